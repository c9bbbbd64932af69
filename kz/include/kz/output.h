// The output layer of the command line: what a command hands back (one
// report holding its JSON object, its text rendering and its tables) and
// the writing of that report in the format asked, to standard output, to a
// file or to a directory, whole or not at all.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "reports/report.h"

namespace results {
struct Model;
}

namespace kz {

// Keys keep the order in which a command writes them, so the JSON reads in
// the same order as the text.
using Json = nlohmann::ordered_json;

enum class Format { kTexto, kJson, kCsv, kHtml };

// How CSV is laid out: RFC 4180 with a decimal point (--formato csv), or
// as a spreadsheet in a Spanish locale opens it (--csv-excel): ";" between
// fields, a decimal comma, and a UTF-8 byte-order mark first, by which the
// spreadsheet knows the accents.
struct CsvDialect {
  char separator = ',';
  char decimal = '.';
  bool bom = false;
};
inline constexpr CsvDialect kCsvPlain{};
inline constexpr CsvDialect kCsvExcel{';', ',', true};
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// One CSV cell: empty (a value the study leaves undefined), a whole number,
// a single-precision result or a text.
using Cell = std::variant<std::monostate, long long, float, std::string>;

// One table of a report: `name` is its CSV file name without ".csv".
struct Table {
  std::string name;
  std::vector<std::string> header;
  std::vector<std::vector<Cell>> rows;
};

// A file a command writes beside its output: where, what, and the option
// that asked for it (named in the messages).
struct ReportFile {
  std::string option;
  std::string path;
  std::string contents;
};

struct Report {
  std::string study;           // file name for `-o DIR/` ("malla" -> malla.json)
  Json json = Json::object();  // --formato json
  std::string text;            // --formato texto
  std::vector<Table> tables;   // --formato csv; the first is the main table
  // Written as it stands whatever the format (a template file).
  std::optional<std::string> verbatim;
  // A report too large to be held twice (a network of 10^5 buses): when
  // set, it writes the output piece by piece in place of json, text and
  // tables, in `format`; `table` is one name of `stream_tables` for CSV into
  // a directory, otherwise empty (the main output).
  std::function<void(std::ostream& out, Format format, const std::string& table,
                     const CsvDialect& csv)>
      stream;
  std::vector<std::string> stream_tables;  // CSV tables, the main one first
  CsvDialect csv;                          // the layout of its CSV files
  // The report writes --formato html (one written from a result model);
  // another refuses it.
  bool html = false;
  // Files the command writes beside its output (a picture, a printed
  // report), written with the output or not at all.
  std::vector<ReportFile> files;
  // Warnings on the data, written on standard error ("kz: aviso: ...")
  // before the output, whatever the format.
  std::vector<std::string> warnings;
  // The result model the report is written from (model_report), for the
  // report pages of --informe; null for a report built by hand.
  std::shared_ptr<const results::Model> model;
  // The figures of the report pages (the grid's plan, a sweep's plot),
  // drawn only when --informe asks for the pages.
  std::vector<reports::ReportFigure> figures;
  // Verdicts of the study that fail (a grid that is not safe in a
  // project): written on standard error after the output, which is still
  // written whole, and the run ends with exit code 1.
  std::vector<std::string> failures;
  // The title block's fields the study's input gives (a project file's);
  // the command line's options stand over them.
  std::optional<reports::TitleBlock> title_block;
  // When set, the report pages are laid out by the command (a project's
  // first page and its studies' sections) in place of the model's: it gets
  // the document with its title block and footer filled and adds every
  // block.
  std::function<void(reports::ReportDocument& doc)> pages;
};

// An empty JSON object with room for `keys` keys, so that filling it moves
// none of them (an object grows like a vector, and a fault's report holds
// hundreds of small ones).
Json json_object(std::size_t keys);

// ---------------------------------------------------------------- numbers

// A result as a JSON number in the shortest form that reads back to the
// same float (0.1f is written 0.1, not 0.10000000149011612).
Json json_number(float value);

// The JSON text of `value` laid out as nlohmann's dump(indent) lays it out
// (indent < 0: on one line), with every number from its own std::to_chars
// digits: a float stored by json_number comes out as the float's shortest
// form, any other double as the double's shortest (nlohmann's own printer
// gives 17 digits for some, -0.06606682999999999 for -0.06606683). Every
// JSON output of kz goes through it.
std::string json_text(const Json& value, int indent = -1);

// Sets obj[key] to the number, or, when `value` is not a finite number, to
// null with obj[key + "_reason"] = `reason`: never a made-up number.
void put_number(Json& obj, const std::string& key, float value, std::string_view reason);

// The shortest text that reads back to the same value, for CSV: plain
// notation from 1e-5 up to 1e15 ("0.1", "100000"), where a reader expects
// no exponent, and the exponent form beyond ("1e-07"); "0" for minus zero,
// empty for a value that is not a number.
std::string shortest_text(float value);
std::string shortest_text(double value);
// The same digits with `decimal` for the point (a CSV for a spreadsheet
// that writes decimal commas).
std::string shortest_text(float value, char decimal);
std::string shortest_text(double value, char decimal);

// ---------------------------------------------------------------- text

// A name in lower case ("ZBUS" -> "zbus"), for the table names of the text
// formats; kz's sentences are its own and never made from a screen's text.
std::string lowered(std::string_view name);

// The text form of an undefined value in the text format, as the screens
// show it.
inline constexpr std::string_view kUndefinedText = "NO DEFINIDO";

// The screens' plain number without its sign blank and trailing blank, or
// kUndefinedText.
std::string plain_text(float value);
// A screen's formatted field ("####.#####" is 4 places and 5 decimals)
// without its leading blanks, or kUndefinedText.
std::string field_text(float value, int int_places, int decimals);

// An aligned text table: headings over columns, two blanks between columns,
// widths counted in characters (UTF-8). `align` holds one letter per column,
// 'l' or 'r'; columns beyond it are right aligned, and with an empty `align`
// the first column is left aligned.
std::string text_table(const std::vector<std::string>& headings,
                       const std::vector<std::vector<std::string>>& rows,
                       std::string_view align = "");

// The same table made cell by cell: next_row() opens a row (the headings
// are the first), add() gives its next cell, or the cell's text is appended
// to buffer() and end_cell() given where it started (a row with fewer
// cells than columns is filled with empty ones, cells beyond the columns
// are not shown); append_to() appends the lines. Every cell's text is kept
// in one buffer and measured once.
class TextTable {
 public:
  explicit TextTable(std::size_t columns, std::string_view align = "");
  // Empty again, for a table of `columns` (its buffers kept).
  void reset(std::size_t columns, std::string_view align = "");
  void next_row();
  void add(std::string_view text);
  std::string& buffer() { return text_; }
  void end_cell(std::size_t start) {
    // A cell of an open row within the columns (every cell a table writes
    // row by row): measured here, inline in the caller's loop.
    if (rows_ == 0 || in_row_ >= columns_) return end_cell_apart(start);
    std::uint32_t w = 0;
    const char* const end = text_.data() + text_.size();
    for (const char* p = text_.data() + start; p < end; ++p)
      w += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    if (w > widths_[in_row_]) widths_[in_row_] = w;
    cells_.push_back({text_.size(), w});
    ++in_row_;
  }
  void append_to(std::string& out);

 private:
  struct Cell {
    std::size_t end;      // where the cell's text ends in text_
    std::uint32_t width;  // its characters
  };
  void fill_row();
  void end_cell_apart(std::size_t start);
  std::size_t columns_;
  std::string align_;
  std::vector<std::size_t> widths_;
  std::string text_;
  std::vector<Cell> cells_;
  std::size_t rows_ = 0;
  std::size_t in_row_ = 0;
};

// "NAME ..... value unit" lines: labels padded to the longest one.
std::string text_pairs(const std::vector<std::pair<std::string, std::string>>& pairs);

// A heading line and its underline of "=" (or "-" when `minor`).
std::string text_heading(std::string_view title, bool minor = false);

// ---------------------------------------------------------------- CSV

// One CSV field: a text that starts as a formula ("=", "+", "-", "@") and
// is no number gets a leading apostrophe, a spreadsheet then shows it as
// text; quoted when it holds a comma, a quote or a line end.
// With a dialect: quoted when it holds the dialect's separator, a quote or
// a line end.
std::string csv_field(const std::string& text, const CsvDialect& dialect = kCsvPlain);

// RFC 4180: a header row, CRLF line ends, fields quoted when they hold a
// comma, a quote or a line end; numbers with a dot.
std::string csv_text(const Table& table, const CsvDialect& dialect = kCsvPlain);

// ---------------------------------------------------------------- writing

// Writes `report` in `format`: with no `path` to `out` (CSV: the main table
// only); with a path ending in "/" or naming a directory, into that
// directory (CSV: one file per table, NAME.csv; JSON and text: STUDY.json or
// STUDY.txt); otherwise to that file (CSV: the main table). Every file is
// written to a temporary file beside it and renamed into place only when all
// of them are complete, so a failed run leaves nothing half written. Throws
// Failure (exit code 2) when a file cannot be written.
// `inputs` are the files the run read: a target that is one of them (by
// device and inode, so a link or another spelling of the name is caught) is
// refused, as are a directory, a read-only file and a link that leads
// nowhere. A signal (SIGINT, SIGTERM, SIGHUP, SIGPIPE) while files are
// staged removes the temporaries and ends the run by that signal.
void write_report(const Report& report, Format format, const std::optional<std::string>& path,
                  std::ostream& out, const std::vector<std::string>& inputs = {});

// The checks write_report makes on a single output file `path`, made before
// a study runs so that a target that will be refused is refused at once.
// Throws Failure (exit code 2).
void check_output(const std::string& path, const std::vector<std::string>& inputs);

// A file name as messages quote it: between double quotes, escaped and cut
// (data::shown_text), so no escape sequence of a name reaches the terminal.
std::string quoted_name(const std::string& name);

}  // namespace kz
