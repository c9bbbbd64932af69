// The printer-stream interpreter: styles, carriage moves, the right margin
// and the page length as the printer would print them; printer files cut
// into printouts; the text form of the pages.
#include "reports/page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "reports/text.h"

namespace reports {
namespace {

// Opens in binary mode so that CR, LF and control bytes arrive unchanged. A file that cannot be
// opened records a failure with its name, and the test goes on with an empty string.
std::string source_file(const std::string& relative) {
  std::ifstream in(std::string(KZ_SOURCE_DIR) + "/" + relative, std::ios::binary);
  EXPECT_TRUE(in) << relative;
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Puts the one line on a page of its own and renders that, so a test compares the same text
// render_text would give for it. The line end that render_text adds is then taken off. A line
// number past the page throws from `at`.
std::string line_text(const Page& page, std::size_t line) {
  std::vector<Page> one{Page{{page.lines.at(line)}}};
  std::string t = render_text(one);
  t.pop_back();
  return t;
}

TEST(Interpreter, StylesAndCarriage) {
  const Style plain{}, wide{true, false, false}, bold{false, true, false},
      wide_bold{true, true, false}, condensed{false, false, true};
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t line;  // on the first page
    // Counts glyphs in the order printed, not by column: in "AB\rX" the X is glyph 2 although it
    // stands at the left margin over the A.
    std::size_t glyph;
    char32_t ch;
    // Distance from the left margin in points, the sum of the widths before the glyph: 72/10 = 7.2
    // for a plain character, 14.4 for a double-width one. Both 80 plain and 40 double-width
    // characters fill 576 points.
    double x;
    Style style;
  };
  // Literals are split after many escapes because a hex escape takes in each hex digit that
  // follows: "\x1b" directly before "E" would be read as one longer escape, not as ESC and a
  // letter.
  const Case cases[] = {
      {"double width and emphasis of the start codes",
       "\x0e\x1b"
       "ETITULO\r\n",
       0, 1, U'I', 14.4, wide_bold},
      {"double width ends with its line, emphasis goes on",
       "\x0e\x1b"
       "ET\r\nAB",
       1, 1, U'B', 7.2, bold},
      {"double width off within the line",
       "\x0e"
       "A\x14"
       "B",
       0, 1, U'B', 14.4, plain},
      {"emphasis off",
       "\x1b"
       "EA\x1b"
       "FB",
       0, 1, U'B', 7.2, plain},
      {"condensed at 17 per inch",
       "\x0f"
       "AB",
       0, 1, U'B', 72.0 / 17, condensed},
      {"condensed off",
       "\x0f"
       "A\x12"
       "B",
       0, 1, U'B', 72.0 / 17, plain},
      {"code page 437", "\xa5\xea", 0, 1, U'Ω', 7.2, plain},
      {"other control bytes and ESC sequences print nothing",
       "\x07\x1b@A\x1b"
       "xB",
       0, 1, U'B', 7.2, plain},
      {"CR brings the carriage back over the line", "AB\rX", 0, 2, U'X', 0.0, plain},
      {"LF alone starts the next line at the margin", "AB\nC", 1, 0, U'C', 0.0, plain},
      {"the 81st character goes on at the next line", std::string(80, 'A') + "B", 1, 0, U'B', 0.0,
       plain},
      {"a double-width line holds 40 characters", "\x0e" + std::string(40, 'A') + "B", 1, 0, U'B',
       0.0, wide},
  };
  for (const Case& c : cases) {
    const std::vector<Page> pages = interpret(c.bytes);
    ASSERT_FALSE(pages.empty()) << c.what;
    // The sizes are asserted before each index is used; a failed ASSERT leaves the whole test, so
    // the cases after it do not run.
    ASSERT_GT(pages[0].lines.size(), c.line) << c.what;
    const auto& glyphs = pages[0].lines[c.line].glyphs;
    ASSERT_GT(glyphs.size(), c.glyph) << c.what;
    EXPECT_EQ(glyphs[c.glyph].ch, c.ch) << c.what;
    EXPECT_NEAR(glyphs[c.glyph].x, c.x, 1e-9) << c.what;
    EXPECT_EQ(glyphs[c.glyph].style, c.style) << c.what;
  }
}

TEST(Interpreter, PageBreaksWhereThePrinterBreaks) {
  std::string lines;
  // One line more than a page of 66 holds. Each line prints its own number, so the text shows
  // which line landed where: index 65 holds "66", and "67" opens the next page.
  for (int i = 1; i <= 67; ++i) lines += std::to_string(i) + "\r\n";
  std::vector<Page> pages = interpret(lines);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].lines.size(), 66u);
  EXPECT_EQ(line_text(pages[0], 65), "66");
  EXPECT_EQ(line_text(pages[1], 0), "67");

  pages = interpret(
      "A\r\n\x0c"
      "B\r\n\x0c");
  ASSERT_EQ(pages.size(), 2u) << "a form feed at the end leaves no empty page";
  EXPECT_EQ(line_text(pages[1], 0), "B");
}

TEST(TextForm, LinesAsPrinted) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"CR LF to LF, code page 437 to UTF-8, codes dropped",
       "\x1b"
       "EDISE\xa5O\r\n\r\n[\xea*m] 2\xf8\x12\r\n",
       "DISEÑO\n\n[Ω*m] 2°\n"},
      {"double width with a blank between letters, columns kept",
       "\x0e"
       "AB\r\n"
       "ABCD\r\n",
       "A B\nABCD\n"},
      {"blanks at the end of a line left out", "PARA EL BUS: 1 \r\n", "PARA EL BUS: 1\n"},
      {"a character printed over another takes its place", "AB\rX\r\n", "XB\n"},
      {"a last line without its line end", "A\r\nB", "A\nB\n"},
  };
  // Each case goes through interpret and then render_text, so a failure here can come from either;
  // the Interpreter tests above tell which.
  for (const Case& c : cases) EXPECT_EQ(render_text(interpret(c.bytes)), c.text) << c.what;
}

TEST(PrinterFile, EachPrintoutStartsAPage) {
  const std::string grid = source_file("grid/tests/golden/report_unsafe.prn.golden");
  const std::string xr = source_file("faults/three_phase/tests/golden/xr.prn.golden");
  const std::string arrester = source_file("arrester/tests/golden/report.prn.golden");
  const std::string x0r0 = source_file("faults/single_line/tests/golden/x0_r0.prn.golden");
  // Two X/R printouts in a row: the empty lines that end the first stay
  // with it; the three before the second's header block go with that one.
  const std::string file = grid + xr + xr + arrester + x0r0;
  // The parts are string views, so the joined bytes are held in a named variable that lives as
  // long as they are used.
  const std::vector<std::string_view> parts = split_printouts(file);
  ASSERT_EQ(parts.size(), 5u);
  // Comparing each part whole with its source pins both of its ends: a cut misplaced by one empty
  // line would fail two neighbours.
  EXPECT_EQ(parts[0], grid);
  EXPECT_EQ(parts[1], xr);
  EXPECT_EQ(parts[2], xr);
  EXPECT_EQ(parts[3], arrester);
  EXPECT_EQ(parts[4], x0r0);

  const std::vector<Page> pages = interpret_file(file);
  // The grid report runs over 66 lines: two pages, then one each.
  ASSERT_EQ(pages.size(), 6u);
  // The first printout must come out the same inside the joined file as when interpreted alone,
  // with its page break at the same line.
  EXPECT_EQ(render_text({pages[0], pages[1]}), render_text(interpret(grid)));
  // Index 3 because three empty lines come before the name. The same index on the next page shows
  // that the second X/R printout kept its own three.
  EXPECT_EQ(line_text(pages[2], 3), "                    VALMORENTA");
  EXPECT_EQ(line_text(pages[3], 3), "                    VALMORENTA");
  EXPECT_EQ(line_text(pages[4], 0).substr(0, 5), "* * *");
  EXPECT_EQ(line_text(pages[5], 2), "                    VALMORENTA");
  EXPECT_EQ(study_title({pages[2]}), "VALOR DE LA RELACION X/R");
  EXPECT_EQ(study_title({pages[4]}), "SELECCION DE APARTARRAYOS");
  EXPECT_EQ(
      study_title(interpret(source_file("faults/three_phase/tests/golden/data_table.prn.golden"))),
      "ORIGEN DESTINO RESISTENCIA REACTANCIA");
}

TEST(Paper, Names) {
  // The name matches in either case, and the empty or unknown ones below fall back to letter size.
  EXPECT_EQ(paper_from_name("a4"), Paper::kA4);
  EXPECT_EQ(paper_from_name("A4"), Paper::kA4);
  EXPECT_EQ(paper_from_name("carta"), Paper::kLetter);
  EXPECT_EQ(paper_from_name(""), Paper::kLetter);
  EXPECT_EQ(paper_from_name("oficio"), Paper::kLetter);
  // Sizes are in points: 297 mm / 25.4 * 72 is about 841.89, hence the wider tolerance, while 8.5
  // in * 72 is exactly 612.
  EXPECT_NEAR(paper_size(Paper::kA4).height, 841.89, 0.01);
  EXPECT_NEAR(paper_size(Paper::kLetter).width, 612.0, 1e-9);
}

}  // namespace
}  // namespace reports
