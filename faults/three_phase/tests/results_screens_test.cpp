// Results screens and printouts: golden snapshots on the worked two-bus
// network, long networks that scroll under their menus, overflowing fields,
// and the texts that stand in for values the formulas leave undefined.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>

#include "console/screen_routines.h"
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
      {"xr.screen.golden", "TAred.dat\rSSS"},
      {"fault_current_pu.screen.golden", kPerUnit},
      {"contributions_pu.screen.golden", kPerUnit + "A2\r"},
      {"fault_power.screen.golden", kFaultAtBus2},
      {"contributions_table.screen.golden", kFaultAtBus2 + " "},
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
  expect_golden("xr_note.screen.golden", testing::screen_dump(screen.screen));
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
      {"xr.prn.golden", "TAred.dat\rSSSI"},
      {"fault_current_pu.prn.golden", kPerUnit + "I"},
      {"contributions_pu.prn.golden", kPerUnit + "A2\rI"},
      {"fault_report.prn.golden", kFaultAtBus2 + " I"},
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
  for (int b = 1; b <= buses; ++b)
    file += std::to_string(b - 1) + "\n" + std::to_string(b) + "\n0.01\n0.1\n";
  return file;
}

TEST(ResultScreens, LongNetworksPauseBeforeUnseenLinesScrollAway) {
  struct Row {
    const char* name;
    std::string keys;         // seven buses: to the screen
    std::string keys_paused;  // eight buses: to the screen's pause
    std::string title;        // as it stands on an unscrolled screen
    std::string label;        // the label of the last bus
    std::string menu;
    int menu_col;
  };
  const Row rows[] = {
      {"X/R", "TAred.dat\rSSS", "TAred.dat\rSSS", "VALOR DE LA RELACION X/R", "PARA EL BUS 8 ",
       "IMPRIMIR    SEGUIR", 31 + 4},
      // The X/R screen of eight buses has its own pause on the way.
      {"per unit", "TAred.dat\rSSSS", "TAred.dat\rSSS S", "  CORRIENTE DE FALLA EN POR UNIDAD",
       "LA CORRIENTE DE FALLA EN POR UNIDAD PARA EL BUS: 8 ", "IMPRIMIR  APORTACIONES EN P.U.", 3},
  };
  for (const Row& r : rows) {
    for (int buses : {7, 8}) {
      SCOPED_TRACE(std::string(r.name) + " " + std::to_string(buses));
      // Seven buses end on row 24 and its line end scrolls rows 1-24 once,
      // taking away an empty row 1: the screen fits and no key is added.
      // Eight run three lines further, and the third scroll would take away
      // the title, which no key has shown yet: the pause line stands on row
      // 25 until a key, the title still on row 1. Either way the last bus
      // then stands on rows 22 and 23, row 24 is the blank left by the last
      // line end, and the menu stays on row 25.
      std::string keys = buses == 7 ? r.keys : r.keys_paused;
      if (buses == 8) {
        RunResult paused = road(chain(buses), keys);
        EXPECT_EQ(paused.ended, RunResult::Ended::kKeysRanOut);
        EXPECT_NE(paused.screen.row_text(1).find(r.title), std::string::npos)
            << paused.screen.text_dump();
        EXPECT_EQ(paused.screen.text_at(25, 21, 37), std::string(console::kPauseText));
        EXPECT_EQ(paused.screen.at(25, 21), (console::Cell{U'O', 0, 7, false}));
        keys += " ";
      }
      RunResult result = road(chain(buses), keys);
      const console::Screen& s = result.screen;
      if (buses == 7) {
        EXPECT_EQ(result.pauses, 0);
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

// A 15-bus network from the data table to the closing menu, every pause
// answered with a blank: what each screen writes is seen on some frame
// (a pause or the screen under its menu), nothing scrolls away unseen, and
// every menu stands on row 25 when its screen is done.
TEST(ResultScreens, FifteenBusNetworkPagesThroughEveryLongScreen) {
  // A chain 0-1-...-15 and an element from each bus to bus 0: 30 elements,
  // element e with R = e / 1000 so that each row of the data table is told
  // apart.
  std::string file = "15,30\n";
  for (int b = 1; b <= 15; ++b) {
    file +=
        std::to_string(b - 1) + "\n" + std::to_string(b) + "\n" + std::to_string(b) + "E-3\n0.1\n";
  }
  for (int b = 1; b <= 15; ++b) {
    file += std::to_string(b) + "\n0\n" + std::to_string(15 + b) + "E-3\n0.5\n";
  }
  console::ScriptedRun run;
  run.write_file("red.dat", file);
  std::string keys;
  int answered = 0;
  // Adds `more` and answers each pause it meets; the frames of the pauses
  // and the screen the keys end on.
  auto step = [&](const std::string& more) {
    keys += more;
    std::vector<std::string> frames;
    while (true) {
      RunResult r = run_program(run, keys);
      EXPECT_EQ(r.ended, RunResult::Ended::kKeysRanOut) << r.failure;
      frames.push_back(r.screen.text_dump());
      if (r.pauses == answered) return std::make_pair(frames, r.screen);
      EXPECT_EQ(r.screen.text_at(25, 21, 37), std::string(console::kPauseText));
      keys += " ";
      ++answered;
    }
  };
  auto all_seen = [](const std::vector<std::string>& frames,
                     const std::vector<std::string>& texts) {
    for (const std::string& t : texts) {
      const bool seen = std::any_of(frames.begin(), frames.end(), [&](const std::string& f) {
        return f.find(t) != std::string::npos;
      });
      EXPECT_TRUE(seen) << t;
    }
  };
  auto numbered = [](const std::string& before, const std::string& after) {
    std::vector<std::string> texts;
    for (int k = 1; k <= 15; ++k) texts.push_back(before + std::to_string(k) + after);
    return texts;
  };

  auto [table, table_end] = step("TAred.dat\r");
  EXPECT_GE(table.size(), 2u);
  std::vector<std::string> rows = {"DATOS DEL SISTEMA"};
  for (int b = 1; b <= 30; ++b) {
    char r[16];
    std::snprintf(r, sizeof r, "%.4f", b / 1000.0);
    rows.push_back(r);
  }
  all_seen(table, rows);
  EXPECT_EQ(table_end.text_at(25, 18, 8), "IMPRIMIR");

  for (const char* title :
       {"LA MATRIZ DE ADMITANCIAS DE BUS", "LA MATRIZ DE IMPEDANCIAS DE BUS (ZBUS)",
        "LA MATRIZ DE RESISTENCIAS DE BUS (RBUS)"}) {
    SCOPED_TRACE(title);
    auto [frames, end] = step(std::string(title).find("RBUS") != std::string::npos ? "M" : "S");
    EXPECT_GE(frames.size(), 2u);
    all_seen(frames, {title});
    EXPECT_NE(end.row_text(25).find("IMPRIMIR"), std::string::npos);
  }
  step("M");  // back to ZBUS
  auto [xr, xr_end] = step("S");
  all_seen(xr, {"VALOR DE LA RELACION X/R"});
  all_seen(xr, numbered("PARA EL BUS ", " "));
  EXPECT_EQ(xr_end.text_at(25, 35, 18), "IMPRIMIR    SEGUIR");
  auto [pu, pu_end] = step("S");
  all_seen(pu, numbered("LA CORRIENTE DE FALLA EN POR UNIDAD PARA EL BUS: ", " "));
  EXPECT_EQ(pu_end.text_at(25, 3, 8), "IMPRIMIR");
  auto [power, power_end] = step("C15\r100000\r115\r ");
  all_seen(power, {"APORTACIONES EN [KA]"});
  EXPECT_NE(power_end.row_text(25).find("CALCULO DE OTRO BUS"), std::string::npos);
  auto [closing, closing_end] = step("S");
  EXPECT_EQ(closing.size(), 1u);
  EXPECT_NE(closing_end.row_text(3).find("CALCULO DE FALLA TRIFASICA"), std::string::npos);
  EXPECT_GE(answered, 8);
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
      {[&](console::Console& con) { show_contributions_table(con, net, real); }, 8, 39,
       "INDEFINIDA"},
      {[&](console::Console& con) { show_contributions_table(con, net, real); }, 8, 62,
       "INDEFINIDA"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.col);
    console::ScriptedRun run;
    RunResult result = run.run(r.draw, "");
    EXPECT_EQ(result.screen.text_at(r.row, r.col, static_cast<int>(r.text.size())), r.text);
    EXPECT_FALSE(shows_nan_or_inf(result.screen.text_dump()));
  }
  RunResult rbus = road(file, "TAred.dat\rSSM");
  EXPECT_NE(rbus.screen.text_dump().find(std::string(faults::kRbusNotAvailableText)),
            std::string::npos);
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
