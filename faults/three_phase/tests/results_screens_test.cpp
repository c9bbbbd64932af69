// Results screens and printouts: golden snapshots on the worked two-bus
// network, long networks that scroll under their menus, overflowing fields,
// and the texts that stand in for values the formulas leave undefined.
#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>

#include "support.h"

namespace three_phase {
namespace {

using console::RunResult;
using testing::expect_golden;
using testing::kToPerUnit;
using testing::run_program;

RunResult road(const std::string& file, const std::string& keys) {
  console::ScriptedRun run;
  run.write_file("red.dat", file);
  return run_program(run, keys);
}

const std::string kPerUnit = kToPerUnit;
const std::string kFaultAtBus2 = kPerUnit + "C2\r100000\r115\r";

TEST(ResultScreens, GoldenScreensOfTheTwoBusNetwork) {
  struct Row {
    const char* golden;
    std::string keys;
  };
  const Row rows[] = {
      {"xr.screen", "TAred.dat\rSSS"},
      {"fault_current_pu.screen", kPerUnit},
      {"contributions_pu.screen", kPerUnit + "A2\r"},
      {"fault_power.screen", kFaultAtBus2},
      {"contributions_table.screen", kFaultAtBus2 + " "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.golden);
    RunResult result = road(testing::kTwoBusFile, r.keys);
    ASSERT_EQ(result.ended, RunResult::Ended::kKeysRanOut) << result.failure;
    expect_golden(r.golden, testing::screen_dump(result.screen));
  }
}

// An element with R = 0 and X != 0 (here 1-2) takes no part in GBUS: the
// X/R screen and printout carry the note under the values. The two-bus
// goldens above, with every resistance above 0, carry none.
TEST(ResultScreens, NoteUnderXrWhenAnElementHasNoResistance) {
  const std::string file = "2,3\n0\n1\n0.01\n0.1\n1\n2\n0\n0.08\n0\n2\n0.01\n0.12\n";
  RunResult screen = road(file, "TAred.dat\rSSS");
  expect_golden("xr_note.screen", testing::screen_dump(screen.screen));
  RunResult paper = road(file, "TAred.dat\rSSSI");
  ASSERT_EQ(paper.printouts.size(), 1u);
  EXPECT_NE(paper.printouts[0].find("\r\n   NOTA: ELEMENTOS CON R = 0 NO ENTRAN EN GBUS; X/R QUEDA "
                                    "POR DEBAJO DEL REAL\r\n"),
            std::string::npos)
      << paper.printouts[0];
}

TEST(ResultPrintouts, GoldenPrintoutsOfTheTwoBusNetwork) {
  struct Row {
    const char* golden;
    std::string keys;
  };
  const Row rows[] = {
      {"xr.prn", "TAred.dat\rSSSI"},
      {"fault_current_pu.prn", kPerUnit + "I"},
      {"contributions_pu.prn", kPerUnit + "A2\rI"},
      {"fault_report.prn", kFaultAtBus2 + " I"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.golden);
    RunResult result = road(testing::kTwoBusFile, r.keys);
    ASSERT_EQ(result.printouts.size(), 1u);
    expect_golden(r.golden, result.printouts[0]);
  }
}

TEST(ResultPrintouts, ContributionPrintoutsShowTheLastBusAsked) {
  // Bus 1 first, then "C" and bus 2: the printout is bus 2's.
  RunResult pu = road(testing::kTwoBusFile, kPerUnit + "A1\rC2\rI");
  RunResult pu_direct = road(testing::kTwoBusFile, kPerUnit + "A2\rI");
  ASSERT_EQ(pu.printouts.size(), 1u);
  EXPECT_EQ(pu.printouts[0], pu_direct.printouts[0]);
  RunResult report = road(testing::kTwoBusFile, kPerUnit + "C1\r50\r13.8\r C2\r100000\r115\r I");
  RunResult report_direct = road(testing::kTwoBusFile, kFaultAtBus2 + " I");
  ASSERT_EQ(report.printouts.size(), 1u);
  EXPECT_EQ(report.printouts[0], report_direct.printouts[0]);
}

// A chain of `buses` buses from the reference, each element 0.01 + j0.1.
std::string chain(int buses) {
  std::string file = std::to_string(buses) + "," + std::to_string(buses) + "\n";
  for (int b = 1; b <= buses; ++b) file += std::to_string(b - 1) + "\n" + std::to_string(b) + "\n0.01\n0.1\n";
  return file;
}

TEST(ResultScreens, LongNetworksScrollUnderTheirMenus) {
  struct Row {
    const char* name;
    std::string keys;
    std::string title;  // as it stands on an unscrolled screen
    std::string label;  // the label of the last bus
    std::string menu;
    int menu_col;
  };
  const Row rows[] = {
      {"X/R", "TAred.dat\rSSS", "VALOR DE LA RELACION X/R", "PARA EL BUS 8 ", "IMPRIMIR    SEGUIR", 31 + 4},
      {"per unit", "TAred.dat\rSSSS", "  CORRIENTE DE FALLA EN POR UNIDAD", "LA CORRIENTE DE FALLA EN POR UNIDAD PARA EL BUS: 8 ",
       "IMPRIMIR  APORTACIONES EN P.U.", 3},
  };
  for (const Row& r : rows) {
    for (int buses : {7, 8}) {
      SCOPED_TRACE(std::string(r.name) + " " + std::to_string(buses));
      // Seven buses end on row 24 and its line end scrolls rows 1-24 once;
      // eight run three lines further. Either way the last bus stands on
      // rows 22 and 23, row 24 is the blank left by the last line end, and
      // the menu stays on row 25.
      RunResult result = road(chain(buses), r.keys);
      const console::Screen& s = result.screen;
      if (buses == 7) {
        EXPECT_NE(s.row_text(2).find(r.title), std::string::npos) << s.row_text(2);
      } else {
        EXPECT_EQ(s.text_dump().find(r.title), std::string::npos);
      }
      std::string label = r.label;
      label.replace(label.rfind('8'), 1, std::to_string(buses));
      EXPECT_NE(s.row_text(22).find(label), std::string::npos) << s.row_text(22);
      EXPECT_NE(s.row_text(23).find_first_not_of(' '), std::string::npos);
      EXPECT_EQ(s.row_text(24).find_first_not_of(' '), std::string::npos) << s.row_text(24);
      EXPECT_EQ(s.text_at(25, r.menu_col, static_cast<int>(r.menu.size())), r.menu);
    }
  }
}

TEST(ResultScreens, WideContributionsOverflowWithAPercentSign) {
  // One element of tiny impedance: about 19612 per unit flows to bus 1.
  const std::string file = "1,1\n0\n1\n0.00001\n0.00005\n";
  RunResult pu = road(file, "TAred.dat\rSSSSA1\r");
  EXPECT_EQ(pu.screen.text_at(10, 55, 8), "%19611.6") << pu.screen.row_text(10);
  RunResult table = road(file, "TAred.dat\rSSSSC1\r100\r1\r ");
  EXPECT_EQ(table.screen.text_at(7, 39, 8), "%19611.6") << table.screen.row_text(7);
}

bool shows_nan_or_inf(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text.find("nan") != std::string::npos || text.find("inf") != std::string::npos;
}

TEST(ResultScreens, UndefinedValuesShowAsText) {
  // Every element at bus 1 without resistance (GBUS has no inverse): X/R
  // has no value, through the program.
  const std::string file = "1,1\n0\n1\n0\n0.2\n";
  RunResult xr = road(file, "TAred.dat\rSSS");
  EXPECT_EQ(xr.screen.text_at(6, 36, 15), " NO DISPONIBLE ");
  EXPECT_FALSE(shows_nan_or_inf(xr.screen.text_dump()));
  // Element 2 a zero impedance from bus 1 to itself, which typing and data
  // files refuse but a network built by a caller of the core may hold: its
  // contribution has no value. The screens are drawn from the solved result.
  const faults::Network net{1, {{0, 1, 0, 0.2f}, {1, 1, 0, 0}}};
  auto matrices = std::make_unique<faults::BusMatrices>(kMatrixSizes);
  ASSERT_TRUE(build_matrices(*matrices, net).done());
  const Result pu = solve(net, *matrices, {1, {}, {}});
  const Result real = solve(net, *matrices, {1, 100, 1});
  struct Row {
    std::function<void(console::Console&)> draw;
    int row, col;
    std::string text;
  };
  const Row rows[] = {
      {[&](console::Console& con) {
         show_contributions_pu_title(con);
         con.locate(7, 1);  // where the fault bus question leaves the cursor
         show_contributions_pu(con, net, pu);
       },
       11, 55, "INDEFINIDA"},
      {[&](console::Console& con) { show_contributions_table(con, net, real); }, 8, 39, "INDEFINIDA"},
      {[&](console::Console& con) { show_contributions_table(con, net, real); }, 8, 62, "INDEFINIDA"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.col);
    console::ScriptedRun run;
    RunResult result = run.run(r.draw, "");
    EXPECT_EQ(result.screen.text_at(r.row, r.col, static_cast<int>(r.text.size())), r.text);
    EXPECT_FALSE(shows_nan_or_inf(result.screen.text_dump()));
  }
  RunResult rbus = road(file, "TAred.dat\rSSM");
  EXPECT_NE(rbus.screen.text_dump().find(std::string(faults::kRbusNotAvailableText)), std::string::npos);
  EXPECT_FALSE(shows_nan_or_inf(rbus.screen.text_dump()));
  // The printouts of undefined contributions: reports_test.
  const std::string printed[] = {"TAred.dat\rSSMI", "TAred.dat\rSSSI"};
  for (const std::string& keys : printed) {
    SCOPED_TRACE(keys);
    RunResult result = road(file, keys);
    ASSERT_EQ(result.printouts.size(), 1u);
    EXPECT_FALSE(shows_nan_or_inf(result.printouts[0]));
    EXPECT_TRUE(result.printouts[0].find("NO DISPONIBLE") != std::string::npos ||
                result.printouts[0].find("INDEFINIDA") != std::string::npos);
  }
}

}  // namespace
}  // namespace three_phase
