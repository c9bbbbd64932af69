// Matrix screens and printouts in both programs' layouts: where rows start,
// how long they are, how they wrap, the "%" overflow, the text shown when
// RBUS is not available, and a failing printer.
#include "faults/matrix_screens.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/scripted.h"
#include "kz/test_support.h"
#include "single_line/results_screens.h"
#include "three_phase/bastelio.h"

namespace faults {
namespace {

// The two programs' own layouts and sizes.
constexpr const MatrixLayout& kThreePhaseLayout = three_phase::kMatrixLayout;
constexpr const MatrixLayout& kSingleLineLayout = single_line::kMatrixLayout;
constexpr const MatrixSizes& kThreePhaseSizes = three_phase::kMatrixSizes;
constexpr const MatrixSizes& kSingleLineSizes = single_line::kMatrixSizes;

using console::Console;
using console::RunResult;

// Entry (i, j) = i + j / 100, so that every entry shows where it came from.
Matrix numbered(int n) {
  Matrix m(30);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) m.at(i, j) = float(i) + float(j) / 100.0f;
  return m;
}

// Row i of numbered(n) as the format shows it.
std::string numbered_row(int i, int n, int decimals) {
  std::string row;
  for (int j = 1; j <= n; ++j) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(decimals);
    s << float(i) + float(j) / 100.0f;
    const std::string number = s.str();
    const int width = decimals == 5 ? 9 : 7;
    row += std::string(std::size_t(width) - number.size(), ' ') + number + " ";
  }
  return row;
}

// A screen line: `text` from column `col`, blanks elsewhere.
std::string line_at(int col, const std::string& text) {
  std::string s = std::string(std::size_t(col - 1), ' ') + text;
  return s + std::string(s.size() < 80 ? 80 - s.size() : 0, ' ');
}

std::vector<std::string> paper_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(bytes.substr(start, at - start));
  lines.push_back(bytes.substr(start));
  return lines;
}

RunResult show(const Matrix& m, int n, const MatrixLayout& layout, bool available = true) {
  console::ScriptedRun run;
  return run.run(
      [&](Console& con) {
        show_matrix_screen(con, m, n, {"TITULO", 25}, layout, available);
      },
      "");
}

std::string printed(const Matrix& m, int n, const MatrixLayout& layout, bool available = true) {
  console::ScriptedRun run;
  RunResult r = run.run(
      [&](Console& con) {
        EXPECT_TRUE(print_matrix(con, m, n, {"MATRIZ", 35}, layout, available));
      },
      "");
  EXPECT_EQ(r.printouts.size(), 1u);
  return r.printouts.empty() ? std::string() : r.printouts[0];
}

void expect_golden(const std::string& name, const std::string& actual) {
  EXPECT_TRUE(kz::test::matches_golden(std::string(FAULTS_GOLDEN_DIR) + "/" + name, actual));
}

TEST(MatrixRowStart, FortyLessFourPerBusAndColumnOneFromTenBuses) {
  const int rows[][2] = {{0, 40}, {1, 36}, {3, 28}, {6, 16}, {9, 4}, {10, 1}, {15, 1}, {50, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0]);
    EXPECT_EQ(matrix_row_start(row[0]), row[1]);
  }
}

// Screen rows from row 6 (title on row 3, two empty lines), one line each:
// row i of the matrix on screen row 5 + i, its first `shown` characters from
// column `col`; the line after the last row stays empty.
TEST(MatrixScreen, RowsStartAtTAndWrapAsTheColumnMoveDoes) {
  struct Case {
    const char* what;
    const MatrixLayout* layout;
    int n, col;
    std::size_t shown;
  };
  const Case cases[] = {
      {"three buses, 30 characters from column 28", &kThreePhaseLayout, 3, 28, 30},
      {"six buses fit, columns 16 to 75", &kThreePhaseLayout, 6, 16, 60},
      // 70 characters from column 12: the last entry's blank wraps to column
      // 1 and the next row still starts at column 12 of that line.
      {"seven buses wrap", &kThreePhaseLayout, 7, 12, 69},
      {"single-line, three buses, 24 characters from column 28", &kSingleLineLayout, 3, 28, 24},
      {"single-line, nine buses, columns 4 to 75", &kSingleLineLayout, 9, 4, 72},
      // 80 characters from column 1 fill each line exactly, without an
      // empty line between rows.
      {"single-line, ten buses, whole lines", &kSingleLineLayout, 10, 1, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int decimals = c.layout == &kThreePhaseLayout ? 5 : 3;
    RunResult r = show(numbered(c.n), c.n, *c.layout);
    EXPECT_EQ(r.screen.row_text(3), line_at(25, "TITULO"));
    for (int i = 1; i <= c.n; ++i) {
      SCOPED_TRACE(testing::Message() << "matrix row " << i);
      const std::string row = numbered_row(i, c.n, decimals);
      EXPECT_EQ(r.screen.row_text(5 + i), line_at(c.col, row.substr(0, c.shown)));
    }
    EXPECT_EQ(r.screen.row_text(6 + c.n), line_at(1, ""));
  }
}

// Ten buses in the three-phase layout: rows of 100 characters from column 1
// take two lines each; twenty lines from row 6 scroll the screen once, and
// every character of every row is still there.
TEST(MatrixScreen, TenBusesLoseNothing) {
  RunResult r = show(numbered(10), 10, kThreePhaseLayout);
  EXPECT_EQ(r.screen.row_text(2), line_at(25, "TITULO"));
  for (int i = 1; i <= 10; ++i) {
    SCOPED_TRACE(i);
    const int first = 5 + 2 * (i - 1);
    const std::string second = r.screen.row_text(first + 1);
    EXPECT_EQ(r.screen.row_text(first) + second.substr(0, 20), numbered_row(i, 10, 5));
    EXPECT_EQ(second.substr(20), std::string(60, ' '));
  }
  EXPECT_EQ(r.screen.row_text(25), line_at(1, ""));
}

// Entries that do not fit their field, negative ones, and entries that
// overflowed the float range (YBUS sums of huge admittances), which must
// never show as a number: the console would print them as 0.
TEST(MatrixScreen, ValuesThatDoNotFitNegativeAndOverflowedEntries) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float entries[4];  // (1,1), (1,2), (2,1), (2,2)
    std::string three_phase[2], single_line[2], paper[2];
  };
  const Case cases[] = {
      // 999.99999 rounds to 1000 in single precision.
      {"too wide and negative",
       {1000, -100, -12.12678f, 999.99999f},
       {"%1000.00000 %-100.00000 ", "-12.12678 %1000.00000 "},
       {"%1000.000 %-100.000 ", "-12.127 %1000.000 "},
       {"%1000.000 %-100.000 ", "-12.127 %1000.000 "}},
      {"overflowed",
       {kInf, -kInf, 1.5f, 2.5f},
       {"%DESBORDE %DESBORDE ", "  1.50000   2.50000 "},
       {"%DESBORDE %DESBORDE ", "  1.500   2.500 "},
       {"%DESBORDE %DESBORDE ", "  1.500   2.500 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix m(30);
    m.at(1, 1) = c.entries[0];
    m.at(1, 2) = c.entries[1];
    m.at(2, 1) = c.entries[2];
    m.at(2, 2) = c.entries[3];
    for (const auto& [layout, rows] : {std::pair{&kThreePhaseLayout, c.three_phase},
                                       std::pair{&kSingleLineLayout, c.single_line}}) {
      SCOPED_TRACE(layout->screen_format);
      RunResult r = show(m, 2, *layout);
      EXPECT_EQ(r.screen.row_text(6), line_at(32, rows[0]));
      // The first row ended past column 32, so the second starts on a new line.
      EXPECT_EQ(r.screen.row_text(7), line_at(32, rows[1]));
    }
    std::vector<std::string> paper = paper_lines(printed(m, 2, kThreePhaseLayout));
    EXPECT_EQ(paper[11], std::string(31, ' ') + c.paper[0]);
    EXPECT_EQ(paper[12], std::string(31, ' ') + c.paper[1]);
  }
}

TEST(MatrixScreen, ColoursAndClearing) {
  console::ScriptedRun run;
  RunResult r = run.run(
      [](Console& con) {
        con.print("OLD");
        show_matrix_screen(con, numbered(1), 1, {"LA MATRIZ", 25}, kThreePhaseLayout);
      },
      "");
  const console::Cell& title = r.screen.at(3, 25);
  EXPECT_EQ(title.fg, 14);
  EXPECT_EQ(title.bg, 1);
  const console::Cell& value = r.screen.at(6, 38);  // "  1.01000" from column 36
  EXPECT_EQ(value.ch, U'1');
  EXPECT_EQ(value.fg, 15);
  EXPECT_EQ(value.bg, 1);
  EXPECT_EQ(r.screen.at(1, 1).ch, U' ');
  EXPECT_EQ(r.screen.at(25, 80).bg, 1);
  EXPECT_EQ(r.screen.colours().fg, 15);

  // Without clearing, what stood on the screen stays.
  r = run.run(
      [](Console& con) {
        con.print("OLD");
        show_matrix_screen(con, numbered(1), 1, {"LA MATRIZ", 25}, kThreePhaseLayout, true, false);
      },
      "");
  EXPECT_EQ(r.screen.row_text(1).substr(0, 3), "OLD");
  EXPECT_EQ(r.screen.at(3, 25).fg, 14);
}

// The single-line program's paper: its header block (two empty lines before,
// one after), the heading ended, one empty line, rows in "###.##### " from
// the same T as on screen, four line ends.
TEST(MatrixPrintout, SingleLineLayout) {
  const std::string expected =
      "\r\n\r\n" + line_at(21, "VALMORENTA").substr(0, 30) + "\r\n" +
      line_at(30, "ORDANISTE").substr(0, 38) + "\r\n\r\n" + line_at(20, "ESDRAVELO").substr(0, 28) +
      "\r\n\r\n" + std::string(34, ' ') + "MATRIZ\r\n\r\n" + std::string(27, ' ') +
      numbered_row(1, 3, 5) + "\r\n" + std::string(27, ' ') + numbered_row(2, 3, 5) + "\r\n" +
      std::string(27, ' ') + numbered_row(3, 3, 5) + "\r\n\r\n\r\n\r\n";
  EXPECT_EQ(printed(numbered(3), 3, kSingleLineLayout), expected);

  // Ten buses: T is 1 on paper too, and each 100-character row is one line.
  std::vector<std::string> paper = paper_lines(printed(numbered(10), 10, kSingleLineLayout));
  ASSERT_EQ(paper.size(), 9u + 10u + 4u);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(paper[std::size_t(8 + i)], numbered_row(i, 10, 5));
}

// The worked two-bus network in the three-phase layout: the ZBUS screen and
// the YBUS printout, against their golden files.
TEST(MatrixPrintout, TwoBusNetworkGolden) {
  const Network net{2, {{0, 1, 0.01f, 0.1f}, {1, 2, 0.02f, 0.08f}, {0, 2, 0.01f, 0.12f}}};
  console::ScriptedRun run;
  RunResult r = run.run(
      [&](Console& con) {
        BusMatrices m(kThreePhaseSizes);
        build_bus_matrices(m, net);
        EXPECT_TRUE(print_matrix(con, m.YBUS, 2, {"MATRIZ YBUS", 35}, kThreePhaseLayout));
        show_inversion_failure(con, invert(m), kThreePhaseSizes, net);
        show_matrix_screen(con, m.ZBUS, 2, {"LA MATRIZ DE IMPEDANCIAS DE BUS (ZBUS)", 25},
                           kThreePhaseLayout);
      },
      "");
  ASSERT_EQ(r.printouts.size(), 1u);
  expect_golden("ybus_two_bus.prn.golden", r.printouts[0]);
  expect_golden("zbus_two_bus.screen.golden", r.screen.text_dump() + r.screen.attr_dump());
  EXPECT_NE(r.printouts[0].find("  22.077 -12.127 \r\n"), std::string::npos);
}

TEST(MatrixScreens, RbusNotAvailableShowsTextInsteadOfValues) {
  Matrix m = numbered(3);
  RunResult r = show(m, 3, kThreePhaseLayout, false);
  const std::string text(kRbusNotAvailableText);
  const int col = (80 - int(text.size())) / 2 + 1;
  EXPECT_EQ(r.screen.row_text(6), line_at(col, text));
  EXPECT_EQ(r.screen.at(6, col).fg, 15);
  for (int row = 7; row <= 25; ++row) EXPECT_EQ(r.screen.row_text(row), line_at(1, ""));

  for (const MatrixLayout* layout : {&kThreePhaseLayout, &kSingleLineLayout}) {
    const std::string paper = printed(m, 3, *layout, false);
    EXPECT_NE(paper.find(std::string(std::size_t(col - 1), ' ') + text + "\r\n"),
              std::string::npos);
    EXPECT_EQ(paper.find("1.0"), std::string::npos);
  }
}

TEST(MatrixPrintout, FailingPrinterShowsItsMessage) {
  console::ScriptedRun run;
  run.fail_printer("LA IMPRESORA NO RESPONDE");
  bool done = true;
  RunResult r = run.run(
      [&](Console& con) {
        done = print_matrix(con, numbered(2), 2, {"MATRIZ ZBUS", 35}, kThreePhaseLayout);
      },
      "");
  EXPECT_FALSE(done);
  EXPECT_EQ(r.screen.row_text(24).substr(18, 24), "LA IMPRESORA NO RESPONDE");
  EXPECT_EQ(r.screen.at(24, 19).fg, 15);
  EXPECT_TRUE(r.screen.at(24, 19).blink);
}

// A network from (origin, destination, resistance, reactance) rows.
Network network_of(int bus_count, std::initializer_list<NetworkElement> elements) {
  return Network{bus_count, std::vector<NetworkElement>(elements)};
}

// "ZANFIRO" stands where the cursor stood, in the colours in force, and the
// program ends without starting another, the screen kept, with a failure
// that names the buses without a path to bus 0, or the bus whose pivot was
// too small when every bus has one.
TEST(InversionFailure, PivotTooSmallPrintsZanfiroAndEnds) {
  struct Row {
    const char* what;
    Network network;
    const char* message;
  };
  const Row rows[] = {
      {"bus 3 reached by no element", network_of(3, {{0, 1, 0.01f, 0.1f}, {1, 2, 0.02f, 0.08f}}),
       "la red no tiene solución: el bus 3 no tiene camino al bus 0 (la referencia)"},
      // y, -y; -y, y: after the first pivot the second is exactly 0.
      {"two buses joined by one element only", network_of(2, {{1, 2, 0.02f, 0.08f}}),
       "la red no tiene solución: los buses 1 y 2 no tienen camino al bus 0"},
      {"no elements", network_of(1, {}), "el bus 1 no tiene camino al bus 0"},
      {"three buses without a path", network_of(4, {{0, 2, 0, 1}, {1, 3, 0, 1}}),
       "los buses 1, 3 y 4 no tienen camino"},
      {"pivot exactly the single-precision 1E-6", network_of(1, {{0, 1, 0, 1000000}}),
       "la red no tiene solución: el pivote del bus 1 es demasiado pequeño"},
      {"admittance overflowing a float", network_of(1, {{0, 1, 0, 1e-40f}}),
       "el pivote del bus 1 es demasiado pequeño"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    console::ScriptedRun run;
    bool returned = false;
    auto r = run.run(
        [&](console::Console& con) {
          BusMatrices m(kThreePhaseSizes);
          build_bus_matrices(m, row.network);
          con.color(0, 7);
          con.locate(20, 5);
          show_inversion_failure(con, invert(m), kThreePhaseSizes, row.network);
          returned = true;
        },
        "");
    EXPECT_FALSE(returned);
    EXPECT_EQ(r.ended, console::RunResult::Ended::kFailedEnd);
    EXPECT_NE(r.failure.find(row.message), std::string::npos) << r.failure;
    EXPECT_TRUE(r.started.empty());
    EXPECT_EQ(r.screen.row_text(20).substr(0, 12), "    ZANFIRO ");
    EXPECT_EQ(r.screen.at(20, 5).fg, 0);
    EXPECT_EQ(r.screen.at(20, 11).bg, 7);
    EXPECT_EQ(r.screen.cursor_row(), 21);  // printed as one line
    EXPECT_EQ(r.screen.cursor_col(), 1);
  }
}

TEST(InversionFailure, DoneShowsNothingAndTooManyBusesEndsWithAReport) {
  console::ScriptedRun run;
  auto done = run.run(
      [&](console::Console& con) {
        show_inversion_failure(con, Inversion{}, kThreePhaseSizes, {});
      },
      "");
  EXPECT_EQ(done.ended, console::RunResult::Ended::kEnd);
  EXPECT_EQ(done.screen.row_text(1), std::string(80, ' '));

  for (const auto& [sizes, buses] :
       {std::pair{kThreePhaseSizes, 16}, std::pair{kSingleLineSizes, 11}}) {
    SCOPED_TRACE(buses);
    std::vector<NetworkElement> elements;
    for (int b = 1; b <= buses; ++b) elements.push_back({0, b, 0, 0.1f});
    auto r = run.run(
        [&](console::Console& con) {
          BusMatrices m(sizes);
          const Network net{buses, elements};
          build_bus_matrices(m, net);
          show_inversion_failure(con, invert(m), sizes, net);
        },
        "");
    EXPECT_EQ(r.ended, console::RunResult::Ended::kFatal);
    EXPECT_NE(r.failure.find("LA RED TIENE " + std::to_string(buses) + " BUSES"), std::string::npos)
        << r.failure;
    EXPECT_NE(r.failure.find("HASTA " + std::to_string(invertible_bus_limit(sizes))),
              std::string::npos);
  }
}

}  // namespace
}  // namespace faults
