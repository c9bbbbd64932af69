// The printer stream read back as printed pages: one interpreter of the
// bytes the suite sends to its printer, giving the page model that the PDF
// and text writers (reports/pdf.h, reports/text.h) draw; another back end
// is one more writer of the same pages.
//
// The subset of the printer's codes the suite emits, and what the
// interpreter does with each:
//   SO (or ESC SO)  double width from here to the end of the line
//   DC4             double width off
//   ESC E / ESC F   emphasized (bold) on / off
//   SI (or ESC SI)  condensed (17 characters per inch) on
//   DC2             condensed off
//   CR              carriage back to the left margin (what follows prints
//                   over the line)
//   LF              next line, carriage at the left margin
//   FF              next page
// Any other ESC sequence takes the byte after ESC with it and is dropped;
// any other control byte is dropped. Text is code page 437.
//
// The page: 80 columns at 10 characters per inch (8 inches) and 66 lines at
// 6 lines per inch (11 inches). A line that reaches the right margin goes
// on at the start of the next line, and the 67th line is the first of the
// next page, as the printer would print them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reports {

inline constexpr int kPageColumns = 80;
inline constexpr int kPageLines = 66;
inline constexpr double kPointsPerInch = 72.0;
inline constexpr double kCharWidth = kPointsPerInch / 10.0;           // 10 cpi
inline constexpr double kCondensedCharWidth = kPointsPerInch / 17.0;  // 17 cpi
inline constexpr double kLineHeight = kPointsPerInch / 6.0;           // 6 lpi
inline constexpr double kPrintWidth = kPageColumns * kCharWidth;      // 8 in
inline constexpr double kPrintHeight = kPageLines * kLineHeight;      // 11 in

struct Style {
  bool double_width = false;
  bool emphasized = false;
  bool condensed = false;
  friend bool operator==(const Style&, const Style&) = default;
};

// One printed character: `x` its left edge in points from the left margin,
// `column` its column for a monospace text form (0-based; a double-width
// character takes two, a condensed one takes one).
struct Glyph {
  char32_t ch = U' ';
  double x = 0.0;
  int column = 0;
  Style style{};
  friend bool operator==(const Glyph&, const Glyph&) = default;
};

// The characters printed on one line, in the order printed.
struct PageLine {
  std::vector<Glyph> glyphs{};
};

// The lines a page received, from its first down to the last one the paper
// was moved to (at most kPageLines).
struct Page {
  std::vector<PageLine> lines{};
};

// One printout, from the printer's state at power-on (no double width, no
// emphasis, no condensed print), starting at the top of a page.
std::vector<Page> interpret(std::string_view printout);

// A printer file of printouts as the programs have always appended them,
// cut where each printout begins: at its printer start codes (SO ESC E), or
// at its header block (the "VALMORENTA" and "ORDANISTE" lines) together
// with the empty lines just before it, up to three (the most a header block
// has; empty lines beyond them stay with the printout before). The first
// printout starts at the first byte.
std::vector<std::string_view> split_printouts(std::string_view file);

// Every printout of a printer file, each starting a page of its own.
std::vector<Page> interpret_file(std::string_view file);

// The study a printout is about, for titles: its first printed line that is
// not a header line, with the blanks and the "*" frames around it taken
// off and the runs of blanks inside made one ("VALOR DE LA RELACION X/R",
// "SELECCION DE APARTARRAYOS", "ORIGEN DESTINO RESISTENCIA REACTANCIA");
// "" when it prints no such line.
std::string study_title(const std::vector<Page>& pages);

// Paper sizes (KZ_PAPEL: "carta", the default, or "a4").
enum class Paper { kLetter, kA4 };
struct PaperSize {
  double width = 0.0;   // points
  double height = 0.0;  // points
};
PaperSize paper_size(Paper paper);
// KZ_PAPEL read from the environment. Decided: a value that is neither
// "carta" nor "a4" (in any case) gives letter, the default, because a
// printout must not fail over the name of a paper.
Paper paper_from_environment();
Paper paper_from_name(std::string_view name);

}  // namespace reports
