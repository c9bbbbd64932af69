// A printout as data: a Document is a list of blocks (the printed header
// block, the printer start codes, lines of items, label-value-unit lines,
// tables with column formats, empty lines, page breaks). A report is built
// from a study result by a pure function that returns a Document; the
// renderers turn it into what goes out:
//
//   render_printer(doc)   today's printer bytes, exactly (reports/printer.h)
//   play(doc, player)     any other target that walks the items: the console
//                         shows a Document (or one block of it) on the screen
//                         through console::show (console/screen_routines.h),
//                         so a screen and its printout can share one
//                         description of a table.
//
// Positions work as the console's Output does: columns are 1-based; a
// Column move goes to column n, or to column n of the next line when the
// position already stands past n; control codes take no column. Numbers
// are written by the data library: plain numbers (data::plain_number) or
// formatted fields (data::format_using, "####.#####").
//
// Building a report, for example the X/R printout:
//
//   reports::Document doc;
//   doc.add(reports::HeaderBlock{3, false});
//   doc.add(reports::EmptyLines{1});
//   doc.add(reports::text_at(30, "VALOR DE LA RELACION X/R"));
//   doc.add(reports::EmptyLines{1});
//   for (int k = 1; k <= n; ++k) {
//     doc.add(reports::Line{{reports::Column{34}, reports::Text{"PARA EL BUS:"},
//                            reports::plain(float(k))}});
//     doc.add(reports::Line{{reports::Column{37}, reports::plain(xr[k])}});
//     doc.add(reports::EmptyLines{1});
//   }
//   doc.add(reports::EmptyLines{2});
//   std::string bytes = reports::render_printer(doc);
//
// The printer's control codes exist only as PrinterCode values; their bytes
// are known to reports/printer.h alone.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace reports {

// ---------------------------------------------------------------- codes

// The printer operations the suite's printouts use (ESC/P family).
enum class PrinterCode {
  kDoubleWidthLine,  // SO: the rest of the current line in double width
  kDoubleWidthOff,   // DC4: back to normal width within the line
  kEmphasizedOn,     // ESC E: emphasized (bold) print on
  kEmphasizedOff,    // ESC F: emphasized print off
  kCondensedOn,      // SI: condensed print (17 characters per inch) on
  kCondensedOff,     // DC2: condensed print off
  kFormFeed,         // FF: the next line starts a new page
};

// ---------------------------------------------------------------- items

// Text in UTF-8, printed as it stands (code page 437 on paper).
struct Text {
  std::string utf8;
  friend bool operator==(const Text&, const Text&) = default;
};
// Move to column n (1-based), or to column n of the next line when the
// position already stands past n.
struct Column {
  int n = 1;
  friend bool operator==(const Column&, const Column&) = default;
};
// n blanks (none when n <= 0).
struct Blanks {
  int count = 0;
  friend bool operator==(const Blanks&, const Blanks&) = default;
};
// One value. `format` empty: a plain number (sign place, up to 7 significant
// digits, one blank after); otherwise a formatted print ("####.#####", the
// literal text of the format around the field included). A value that is
// not defined prints `undefined_text` as it stands, in place of the number:
// the report decides what stands there ("NO DEFINIDO", " NO DEFINIDO ").
struct Number {
  float value = 0.0f;
  std::string format{};
  bool defined = true;
  std::string undefined_text{};
  friend bool operator==(const Number&, const Number&) = default;
};
// Several values through one format (each takes the next field; the format
// starts over when values remain): one data-table row "##  ##  ###.###".
struct Numbers {
  std::string format;
  std::vector<float> values;
  friend bool operator==(const Numbers&, const Numbers&) = default;
};
// A printer operation at this place of the line (takes no column).
struct Code {
  PrinterCode code;
  friend bool operator==(const Code&, const Code&) = default;
};

using Item = std::variant<Text, Column, Blanks, Number, Numbers, Code>;

// Item helpers.
inline Number plain(float value) { return Number{value, {}, true, {}}; }
inline Number field(std::string format, float value) {
  return Number{value, std::move(format), true, {}};
}
// `value` when `defined`, otherwise `undefined_text` in its place.
inline Number plain_or(float value, bool defined, std::string undefined_text) {
  return Number{value, {}, defined, std::move(undefined_text)};
}
inline Number field_or(std::string format, float value, bool defined, std::string undefined_text) {
  return Number{value, std::move(format), defined, std::move(undefined_text)};
}

// ---------------------------------------------------------------- blocks

// Items on one line. `ends` false leaves the position on the line, so the
// next block goes on where this one stopped (a code before a heading, a
// value that a later block's text follows).
struct Line {
  std::vector<Item> items{};
  bool ends = true;
  friend bool operator==(const Line&, const Line&) = default;
};

// n line ends (empty lines when the position is at column 1).
struct EmptyLines {
  int count = 1;
  friend bool operator==(const EmptyLines&, const EmptyLines&) = default;
};

// The printed header block of the fault programs: `empty_before` empty
// lines, "VALMORENTA" at column 21, "ORDANISTE" at column 30, one empty
// line, "ESDRAVELO" at column 20, and one more empty line when
// `empty_after`.
struct HeaderBlock {
  int empty_before = 0;
  bool empty_after = false;
  friend bool operator==(const HeaderBlock&, const HeaderBlock&) = default;
};

// The printer start codes of the grid and arrester reports: double width
// for the line, emphasized on (never switched off by these reports), then
// the report's title line, ended.
struct StartCodes {
  std::string title;
  friend bool operator==(const StartCodes&, const StartCodes&) = default;
};

// Label, value and unit on one line: a move to `column` first when it is
// above 0, then the label, the value and the unit, and the line ends:
// "CORRIENTE INICIAL:" " 10000 " "[A]".
struct ValueLine {
  int column = 0;
  std::string label{};
  Number value{};
  std::string unit{};
  friend bool operator==(const ValueLine&, const ValueLine&) = default;
};

// A table column: where its cell starts (a Column move or a run of Blanks
// after the previous cell) and how a number in it is written (`format`
// empty: a plain number).
struct TableColumn {
  std::variant<Column, Blanks> position = Blanks{0};
  std::string format{};
  friend bool operator==(const TableColumn&, const TableColumn&) = default;
};
// A cell: a number in its column's format, or a text printed as it stands
// (what stands for an undefined value).
using Cell = std::variant<float, std::string>;
// Rows of cells under columns; each row is one line (its cells beyond the
// columns are ignored, missing cells leave their column empty: the move is
// made, nothing printed). Headings are Lines of their own before it.
struct Table {
  std::vector<TableColumn> columns{};
  std::vector<std::vector<Cell>> rows{};
  friend bool operator==(const Table&, const Table&) = default;
};

// A new page: the printer feeds the form, the next line is the first of
// the next page.
struct PageBreak {
  friend bool operator==(const PageBreak&, const PageBreak&) = default;
};

using Block = std::variant<Line, EmptyLines, HeaderBlock, StartCodes, ValueLine, Table, PageBreak>;

// One printout.
struct Document {
  std::vector<Block> blocks{};

  Document& add(Block block) {
    blocks.push_back(std::move(block));
    return *this;
  }
  Document& append(const Document& other) {
    blocks.insert(blocks.end(), other.blocks.begin(), other.blocks.end());
    return *this;
  }
  friend bool operator==(const Document&, const Document&) = default;
};

// Block helpers.
// A move to `column`, the text, and the line ends.
Line text_at(int column, std::string utf8);
// The text alone on its line, from the current position.
Line text_line(std::string utf8);
// A printer operation at the current position, the line going on.
Line code(PrinterCode code);

// The header lines' texts, for readers of printer files (reports/page.h).
inline constexpr const char* kHeaderLines[] = {"VALMORENTA", "ORDANISTE", "ESDRAVELO"};

// ---------------------------------------------------------------- playing

// A target the items are played into. It keeps its own position: the
// column where the next character goes (1-based).
class Player {
 public:
  virtual ~Player() = default;
  virtual int column() const = 0;
  virtual void text(std::string_view utf8) = 0;
  virtual void line_end() = 0;
  virtual void code(PrinterCode code) = 0;
};

// Plays the blocks in order; Column, Blanks and number formats are worked
// out here, once, for every target.
void play(const Document& doc, Player& player);
void play(const Block& block, Player& player);

}  // namespace reports
