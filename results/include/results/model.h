// The result model of a study: what a study found, described once, from
// which every format is written (the command line's text, JSON, CSV and
// HTML, and the report pages). A study's command reads its input, solves
// it and describes the result here; it writes no format itself.
//
// A model is an ordered list of parts, each one of:
//   - a group of header values (key, Spanish label, unit, value): the
//     study's inputs in force and its verdicts;
//   - a table: a CSV name, where it stands in JSON (top level, inside an
//     object, or nested in each row of a parent table), columns with key,
//     Spanish heading, unit, kind and text form, and rows pulled one at a
//     time, so that a table of 10^5 buses is written row by row and never
//     held whole;
//   - a note: lines of text the text and HTML faces show as they stand.
// and a list of warnings.
//
// Every part says on which faces it appears (`Faces`): a value the text
// shows in a sentence of its own may be in the JSON only, a column that
// repeats the parent's key may be in the CSV only.
//
// A cell is a value or "undefined, because ...": a number that is not
// finite, an optional value left out, a value the study cannot give; the
// faces show an undefined cell their own way (JSON null with the reason
// beside it under KEY_reason, an empty CSV field, "NO DEFINIDO" or a text
// the cell carries).
//
// This header is the contract between the studies, the command line's
// writers and the report pages: fields are added, not changed.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace results {

// ---------------------------------------------------------------- faces

// The faces a part or a column appears on (bits).
enum Face : unsigned {
  kText = 1,     // --formato texto
  kJson = 2,     // --formato json
  kCsv = 4,      // --formato csv
  kHtml = 8,     // --formato html
  kReport = 16,  // the report pages (--informe)
};
using Faces = unsigned;
// Every face; the human faces (text, HTML, report); the data faces.
inline constexpr Faces kAllFaces = kText | kJson | kCsv | kHtml | kReport;
inline constexpr Faces kHumanFaces = kText | kHtml | kReport;
inline constexpr Faces kDataFaces = kJson | kCsv;

// ---------------------------------------------------------------- cells

// The kind of a column's values.
enum class Kind {
  kInteger,  // a whole number
  kFloat,    // a number (single precision results or double)
  kComplex,  // two numbers: magnitude and angle in degrees, or R and X
  kText,     // a text
  kBoolean,  // true or false
};

// A complex value as its two numbers, in the order the column names them
// (magnitude and angle in degrees, or R and X). JSON writes them as an
// array of two numbers, CSV as two fields.
struct Pair {
  double first = 0;
  double second = 0;
};

// One cell. A number of single precision keeps its float (its shortest
// digits are the float's, 0.1f is written 0.1); a double its double. A
// number that is not finite is undefined, with the cell's reason.
//
// `reason` is the "because ..." of an undefined cell, in kz's words: it is
// a view, so it must name text that outlives the writing (a string literal
// or a constant); a table of 10^5 rows then copies no reason.
//
// `text`, when not empty, is what the text, HTML and report faces show in
// place of the value's own text form (a choice shown as "-", a factor
// followed by " (dado)"); JSON and CSV never read it.
struct Cell {
  using Value = std::variant<std::monostate, long long, float, double, Pair, std::string, bool>;
  Value value;              // monostate: undefined
  std::string_view reason;  // why it is undefined (JSON KEY_reason)
  std::string text;         // the human faces' text in place of the value's

  Cell() = default;
  Cell(int v) : value(static_cast<long long>(v)) {}
  Cell(long long v) : value(v) {}
  Cell(std::size_t v) : value(static_cast<long long>(v)) {}
  // A number; not finite, it is undefined because of `why`.
  Cell(float v, std::string_view why = "sin valor") : value(v), reason(why) {}
  Cell(double v, std::string_view why = "sin valor") : value(v), reason(why) {}
  Cell(Pair v, std::string_view why = "sin valor") : value(v), reason(why) {}
  Cell(std::string v) : value(std::move(v)) {}
  Cell(const char* v) : value(std::string(v)) {}
  Cell(bool v) : value(v) {}

  // An undefined cell and its reason.
  static Cell undefined(std::string_view why) {
    Cell c;
    c.reason = why;
    return c;
  }
  // The cell shown as `shown` on the human faces.
  Cell&& shown_as(std::string shown) && {
    text = std::move(shown);
    return std::move(*this);
  }

  // The cell made `v` in place, as Cell(v) would make it: a row source
  // that fills the row it is handed back reuses its cells.
  void set(long long v) {
    value = v;
    reason = {};
    text.clear();
  }
  void set(int v) { set(static_cast<long long>(v)); }
  void set(float v, std::string_view why = "sin valor") {
    value = v;
    reason = why;
    text.clear();
  }
  // A text, written into the cell's own string when it holds one.
  void set_text(std::string_view v) {
    if (auto* s = std::get_if<std::string>(&value)) {
      s->assign(v);
    } else {
      value = std::string(v);
    }
    reason = {};
    text.clear();
  }

  // False for monostate and for a number (or pair) that is not finite.
  bool defined() const;
};

// ---------------------------------------------------------------- text forms

// How the human faces show a cell's value. Undefined: `undefined` (the
// screens' "NO DEFINIDO" unless said otherwise).
struct TextForm {
  enum class Style {
    kPlain,        // the screens' plain number (7 significant digits, no exponent
                   // below 1e7): "8.4375", "45.16129"
    kSignificant,  // printf's %.7g: "1.502316", "1e-08"
    kField,        // the screens' field ####.##### without its leading blanks
    kFixed,        // `decimals` decimals ("%.*f"); what rounds to zero is "0.0", never "-0.0"
  };
  Style style = Style::kPlain;
  int places = 0;    // kField: places before the point
  int decimals = 0;  // kField, kFixed: decimals
  std::string_view undefined = "NO DEFINIDO";
};
inline constexpr TextForm kPlainForm{};
inline constexpr TextForm kSignificantForm{TextForm::Style::kSignificant};
inline constexpr TextForm field_form(int places, int decimals) {
  return TextForm{TextForm::Style::kField, places, decimals};
}
inline constexpr TextForm fixed_form(int decimals) {
  return TextForm{TextForm::Style::kFixed, 0, decimals};
}

// The text of one number in `form` (not finite: form.undefined).
std::string number_text(double value, const TextForm& form);
std::string number_text(float value, const TextForm& form);
// The same appended to `out`.
void append_number_text(std::string& out, double value, const TextForm& form);
void append_number_text(std::string& out, float value, const TextForm& form);

// The human faces' text of a cell: its `text` when set; otherwise an
// integer in decimals, a number in `form`, a pair as its two numbers
// joined by `pair_joint` (the two columns of a complex value take
// `part` 1 or 2 alone), a text as it is, a boolean "true" or "false", an
// undefined cell form.undefined.
std::string cell_text(const Cell& cell, const TextForm& form, int part = 0);
// The same appended to `out` (a table's row made in one buffer).
void append_cell_text(std::string& out, const Cell& cell, const TextForm& form, int part = 0);

// ---------------------------------------------------------------- values

// A header value: JSON key, Spanish label, unit, value.
struct Value {
  Value() = default;
  Value(std::string key_, std::string label_, std::string unit_, Cell value_,
        TextForm form_ = kPlainForm)
      : key(std::move(key_)),
        label(std::move(label_)),
        unit(std::move(unit_)),
        value(std::move(value_)),
        form(form_) {}

  std::string key;    // JSON key (and CSV field name)
  std::string label;  // Spanish label on the human faces
  std::string unit;   // "" when none
  Cell value;
  TextForm form = kPlainForm;
};

// A group of header values. In JSON the values stand at the top level, or
// inside the object `json_object` ("network": {"bus_count": 2, ...}; a
// dotted path "network.positive" names an object inside another).
struct Values {
  std::string json_object;  // "" for the top level
  std::vector<Value> values;
  // Text: "LABEL  value unit" lines, labels padded to the longest.
};

// ---------------------------------------------------------------- tables

// A column of a table.
struct Column {
  Column() = default;
  Column(std::string key_, std::string heading_, std::string unit_ = "", Kind kind_ = Kind::kFloat,
         TextForm form_ = kPlainForm, Faces faces_ = kAllFaces)
      : key(std::move(key_)),
        heading(std::move(heading_)),
        unit(std::move(unit_)),
        kind(kind_),
        form(form_),
        faces(faces_) {}
  // A complex value's second field and human column.
  Column&& second(std::string key2_, std::string heading2_) && {
    key2 = std::move(key2_);
    heading2 = std::move(heading2_);
    return std::move(*this);
  }

  // The CSV heading when it differs from the JSON key ("v_pu" beside "v").
  Column&& csv(std::string csv_key_) && {
    csv_key = std::move(csv_key_);
    return std::move(*this);
  }

  // JSON key and CSV heading; in a table of rows, a dotted key
  // ("max.3f.Ikss_kA") puts the cell in objects inside the row's object.
  std::string key;
  std::string csv_key;  // the CSV heading in place of `key`, when not empty
  std::string heading;  // Spanish heading on the human faces
  std::string unit;     // "" when none
  Kind kind = Kind::kFloat;
  TextForm form = kPlainForm;
  Faces faces = kAllFaces;
  // The CSV field of a number as the JSON writes it ("70.0", not "70"),
  // for a record that the CSV copies from the JSON.
  bool csv_as_json = false;
  // A complex column is two CSV fields and, on the human faces, two
  // columns: `key` and `heading` name the first, these the second (empty:
  // one JSON array, one human column with both numbers).
  std::string key2;
  std::string heading2;
};

using Row = std::vector<Cell>;

// Pulls the next row into `row` (its cells in the order of the columns,
// every column present whatever the face) and returns true, or returns
// false at the end. `row` is handed back each time, so a source may reuse
// its storage.
using RowSource = std::function<bool(Row& row)>;

// A source over rows already made.
RowSource rows_of(std::vector<Row> rows);
// A source over rows already made and shared: the rows are not copied
// whole, each pull copies one row.
RowSource rows_of(std::shared_ptr<const std::vector<Row>> rows);
// A table's `rows` over rows already made, held once however many times
// the rows are pulled (the text's widths, the parts of a wide table).
std::function<RowSource()> held_rows(std::shared_ptr<const std::vector<Row>> rows);
std::function<RowSource()> held_rows(std::vector<Row> rows);

struct Table;
// Gives a nested table rows already made, grouped by the integer key of the
// parent's row they stand under (its first cell): `rows_in` finds a
// parent's group, `rows` runs through every group in order.
void nest_rows(Table& table, std::vector<std::pair<long long, std::vector<Row>>> groups);
// The same over groups held elsewhere too: a human table that shows one
// group pulls it with rows_of(groups, index), and the rows are made once.
using RowGroups = std::vector<std::pair<long long, std::vector<Row>>>;
void nest_rows(Table& table, std::shared_ptr<const RowGroups> groups);
RowSource rows_of(std::shared_ptr<const RowGroups> groups, std::size_t group);

// Rows made only when pulled, in groups: group g stands under the parent
// row whose key is `groups[g].first` and has `groups[g].second` rows, and
// `make(g, i, row)` fills row i of group g (every cell of it). A study's
// tables of every bus for every fault then hold only the numbers the study
// found, not a cell for each; the human table of one group pulls it with
// rows_of(generated, g).
struct GeneratedGroups {
  std::vector<std::pair<long long, std::size_t>> groups;
  std::function<void(std::size_t group, std::size_t i, Row& row)> make;
};
void nest_rows(Table& table, std::shared_ptr<const GeneratedGroups> groups);
RowSource rows_of(std::shared_ptr<const GeneratedGroups> groups, std::size_t group);
// A top-level table's `rows` of `count` rows made when pulled by
// `make(i, row)`.
std::function<RowSource()> generated_rows(std::size_t count,
                                          std::function<void(std::size_t i, Row& row)> make);

struct Table {
  std::string name;  // CSV file name without ".csv"
  // Where the table stands in JSON: its key, inside the object
  // `json_object` when not empty; for a nested table (`parent` set), the
  // key inside each row of the parent.
  std::string json_key;
  std::string json_object;
  std::string parent;  // the name of the parent table, or ""

  // How the rows stand in JSON:
  //   kRows: an array of objects, one per row, keyed by the columns;
  //   kRecord: one object: the first column's text is each key, the second
  //     column the value (an undefined value null with KEY_reason beside);
  //   kArrays: an array of arrays of the cells (a matrix).
  enum class JsonForm { kRows, kRecord, kArrays };
  JsonForm json_form = JsonForm::kRows;

  std::vector<Column> columns;

  // The rows. A top-level table: `rows()` starts a pull over all of them.
  // A nested table: `rows_in(parent_row)` starts a pull over the rows
  // under one row of the parent (and `rows()` over all of them for CSV,
  // each with the parent's key in a CSV-only column).
  std::function<RowSource()> rows;
  std::function<RowSource(const Row& parent_row)> rows_in;

  // When set, the human faces show only the rows it accepts (the verdict
  // flags of a record, which the text tells in sentences of its own).
  std::function<bool(const Row& row)> shown_on_human;
  // When set, the faces each row appears on (a verdict the JSON gives at
  // the top level and the CSV as a row of the table); all when unset.
  std::function<Faces(const Row& row)> row_faces;

  // A table with no value at all (a matrix that has no inverse): JSON
  // writes null with `json_key`_reason.
  std::string_view undefined_reason;

  // Human faces: a heading over the table (minor: underlined with "-",
  // otherwise "="), and the layout:
  //   kColumns: headings over aligned columns (widths from the widest
  //     cell: the rows are pulled twice) with `align` ('l'/'r' per column;
  //     empty: the first column left, the rest right);
  //   kPairs: "LABEL  value" lines, the first column the label, the second
  //     the value, labels padded to the longest;
  //   kFixedWidth: every column right aligned in `width` characters, so the
  //     rows are written as they are pulled (a table of 10^5 rows).
  enum class TextLayout { kColumns, kPairs, kFixedWidth };
  std::string heading;
  bool minor_heading = true;
  TextLayout layout = TextLayout::kColumns;
  std::string align;
  int width = 14;
  // kFixedWidth on the text face: a table wider than kTextColumns is
  // written in parts that fit, one after the other, each pulling the rows
  // anew and opening with these columns (indices into `columns`; empty:
  // the first column the text shows), so that each row of a part is known
  // by its key.
  std::vector<std::size_t> text_keys;
};

// The width a text table keeps within (a terminal, a printed page).
inline constexpr int kTextColumns = 100;

// ---------------------------------------------------------------- notes

// Lines the human faces show as they stand, under an optional heading.
struct Note {
  Note() = default;
  Note(std::string heading_, bool minor_, std::vector<std::string> lines_)
      : heading(std::move(heading_)), minor_heading(minor_), lines(std::move(lines_)) {}

  std::string heading;
  bool minor_heading = true;
  std::vector<std::string> lines;
  // When set, the lines are made when the note is written, in place of
  // `lines` (a fault's sentences, from a fault solved only then).
  std::function<std::vector<std::string>()> lines_when_written;
};

// ---------------------------------------------------------------- model

// One part of a model, in the order the faces write them. On the text face
// every part after the title opens with `lead` (a blank line unless said
// otherwise), then its heading, then its body.
// Where a part stands in the report pages: kAuto puts header values among
// the inputs and tables and notes among the results, each on the report
// face only; kInputs, kResults say so; kSummary puts the part in the
// summary at the head of the report (the verdict), whatever its faces.
enum class Section { kAuto, kInputs, kResults, kSummary };

struct Part {
  std::variant<Values, Table, Note> body;
  Faces faces = kAllFaces;
  std::string lead = "\n";
  Section section = Section::kAuto;
};

struct Model {
  std::string study;   // "apartarrayos": JSON "study", file name of -o DIR/
  std::string method;  // "legado", "complejo", "2013"; "" when the study has one
  std::string title;   // the text face's first heading ("APARTARRAYOS")
  std::vector<Part> parts;
  // Warnings of the run, in kz's words. JSON writes them as "warnings" at
  // the end when `json_warnings` is set.
  std::vector<std::string> warnings;
  bool json_warnings = false;
  // The table CSV writes to a single output (standard output, -o FILE);
  // the first with the CSV face when empty. It is also the first file
  // named for -o DIR/.
  std::string csv_main;

  // JSON layout: kIndented (two blanks a level, the whole document) or
  // kStreamed: the opening values on one line, then each top-level table's
  // rows one to a line as they are pulled (the layout of a network of 10^5
  // buses).
  enum class JsonLayout { kIndented, kStreamed };
  JsonLayout json_layout = JsonLayout::kIndented;

  // Keeps a reason made while describing (a cell's reason is a view) and
  // returns the view of the kept text; the model's copies share it.
  std::string_view keep(std::string text);
  std::shared_ptr<std::deque<std::string>> kept = std::make_shared<std::deque<std::string>>();

  // Appends a part and returns its body.
  Values& add_values(Values v, Faces faces = kAllFaces, std::string lead = "\n");
  Table& add_table(Table t, Faces faces = kAllFaces, std::string lead = "\n");
  Note& add_note(Note n, Faces faces = kHumanFaces, std::string lead = "\n");

  // The table named `name`, or nullptr.
  const Table* table(std::string_view name) const;
};

}  // namespace results
