// The single-line-to-ground screens and reports: "ZANFIRO" in the program,
// networks of different sizes, the refusals that keep every index in
// bounds, and values that cannot be computed. The calculation itself is the
// core's (core/tests).
#include <memory>

#include "single_line/core.h"
#include "single_line/results_screens.h"
#include "single_line/single_line_fault.h"
#include "test_support.h"

namespace single_line {
namespace {

using console::Console;
using console::RunResult;
using console::ScriptedRun;
using test::run_program;

// Ten buses in a chain from the reference, 0.1 + 0.5j each, as both
// sequences.
std::string ten_bus_chain() {
  std::string chain = "10,10\n";
  for (int e = 1; e <= 10; ++e) {
    chain += std::to_string(e - 1) + "," + std::to_string(e) + ",0.1,0.5\n";
  }
  return chain + chain;
}

TEST(SequenceMatrices, PivotFailures) {
  // In the program it stands where the cursor was after the data table
  // menu, in the menu colours.
  ScriptedRun run;
  run.write_file("red.dat", "2,2\n0,1,3,4\n1,2,3,4\n2,1\n0,1,3,4\n");
  RunResult r = run_program(run, test::to_results("red.dat"));
  EXPECT_EQ(r.ended, RunResult::Ended::kFailedEnd);
  EXPECT_NE(r.failure.find("la red de secuencia cero no tiene solución: el bus 2 no tiene "
                           "camino al bus 0"),
            std::string::npos)
      << r.failure;
  EXPECT_EQ(r.screen.row_text(25).substr(0, 8), "ZANFIRO ");
  EXPECT_EQ(r.screen.at(25, 1).fg, 0);
  EXPECT_EQ(r.screen.at(25, 1).bg, 7);
  EXPECT_NE(r.screen.row_text(25).find("IMPRIMIR"), std::string::npos);
}

TEST(SingleLineFault, ZeroSequenceWithMoreBusesThanPositive) {
  ScriptedRun run;
  run.write_file("red.dat", "1,1\n0,1,3,4\n2,2\n0,1,3,4\n1,2,3,4\n");
  RunResult r = run_program(run, test::to_results("red.dat") + "U1\r");
  EXPECT_EQ(r.screen.row_text(12).find("PARA EL BUS  2  LOS VOLTAJES SON:"), 9u)
      << r.screen.text_dump();
  // V1 = 1 and V2 = 0 (a negative zero shows without its sign).
  EXPECT_NE(r.screen.row_text(13).find("V1=    1.00000          V2=    0.00000"), std::string::npos)
      << r.screen.row_text(13);
  // The fault bus may not exceed the smaller count.
  RunResult refused = run_program(run, test::to_results("red.dat") + "U2\r");
  EXPECT_NE(refused.screen.row_text(5).find("DEBE SER UN ENTERO DE 1 A 1"), std::string::npos);
}

TEST(SingleLineFault, RefusedAnswersAreAskedAgainInPlace) {
  struct Row {
    std::string keys;
    int row;
    const char* message;
  };
  const Row rows[] = {
      {"U0\r", 5, "DEBE SER UN ENTERO DE 1 A 2"},   {"U1.5\r", 5, "DEBE SER UN ENTERO DE 1 A 2"},
      {"U3\r", 5, "DEBE SER UN ENTERO DE 1 A 2"},   {"C1\r0\r", 7, "DEBE SER POSITIVO"},
      {"C1\r100\r-13.8\r", 9, "DEBE SER POSITIVO"}, {"C2\r100\r0\r", 9, "DEBE SER POSITIVO"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.keys);
    ScriptedRun run;
    run.write_file("red.dat", test::kTwoBus);
    RunResult res = run_program(run, test::to_results("red.dat") + r.keys);
    EXPECT_NE(res.screen.row_text(r.row).find(r.message), std::string::npos)
        << res.screen.text_dump();
    EXPECT_EQ(res.screen.text_dump().find("LA CORRIENTE DE FALLA"), std::string::npos);
  }
}

TEST(SingleLineFault, ValuesThatCannotBeComputedShowAsText) {
  // Z1(1,1) = Z0(1,1) = 0: no division, text on screen and paper.
  Networks nets;
  nets.positive.bus_count = nets.zero.bus_count = 1;
  auto zeros = std::make_unique<SequenceMatrices>();
  zeros->positive.rbus_available = zeros->zero.rbus_available = true;
  ScriptedRun run;
  RunResult r = run.run(
      [&](Console& con) {
        const Query q = ask_fault_inputs_real(con, 1);
        const Result result = solve(nets, *zeros, q);
        EXPECT_FALSE(result.fault->fault_current_pu.defined());
        show_fault_results(con, q, result);
        console::print_document(con, fault_report(q, result));
        show_x0_r0(con, result);
        console::print_document(con, x0_r0_report(result));
      },
      "1\r100\r13.8\r");
  ASSERT_EQ(r.printouts.size(), 2u);
  for (const std::string& out : {r.printouts[0], r.printouts[1]}) {
    EXPECT_EQ(out.find("nan"), std::string::npos);
    EXPECT_EQ(out.find("inf"), std::string::npos);
    EXPECT_NE(out.find("INDEFINIDO"), std::string::npos);
  }
  EXPECT_NE(r.printouts[0].find("ES DE  INDEFINIDO [A]"), std::string::npos) << r.printouts[0];
  EXPECT_NE(r.printouts[0].find("V0= INDEFINIDO          V1= INDEFINIDO"), std::string::npos);
  EXPECT_EQ(r.screen.row_text(6).find("INDEFINIDO"), 35u) << r.screen.text_dump();

  // A zero-sequence RBUS that is not available (all zero-sequence
  // resistances 0): the X0/R0 screen says so.
  ScriptedRun run2;
  run2.write_file("red.dat", "1,1\n0,1,3,4\n1,1\n0,1,0,4\n");
  RunResult x = run_program(run2, test::to_results("red.dat") + "X");
  EXPECT_EQ(x.screen.row_text(6).find("NO DISPONIBLE"), 35u) << x.screen.text_dump();
  RunResult rbus = run_program(run2, test::to_results("red.dat") + "E");
  EXPECT_NE(rbus.screen.text_dump().find("RBUS NO DISPONIBLE"), std::string::npos);
}

TEST(SingleLineFault, TenZeroBusesPauseThenScrollBeforeTheMenu) {
  ScriptedRun run;
  run.write_file("red.dat", ten_bus_chain());
  // Before the first lines, not yet seen, would scroll away, the pause line
  // stands at row 25, column 21 and waits for a key.
  RunResult paused = run_program(run, test::to_results("red.dat") + "U10\r");
  EXPECT_EQ(paused.ended, RunResult::Ended::kKeysRanOut);
  EXPECT_EQ(paused.pauses, 1);
  EXPECT_EQ(paused.screen.row_text(25).find("OPRIMA CUALQUIER TECLA PARA CONTINUAR"), 20u);
  EXPECT_NE(paused.screen.text_dump().find("PARA EL BUS  1  "), std::string::npos);
  RunResult r = run_program(run, test::to_results("red.dat") + "U10\r ");
  EXPECT_EQ(r.pauses, 1);
  // After the key the first buses have scrolled away; the last one stands
  // complete above the menu line.
  const std::string text = r.screen.text_dump();
  EXPECT_EQ(text.find("PARA EL BUS  1  "), std::string::npos) << text;
  int last = 0;
  for (int row = 1; row <= 23; ++row) {
    if (r.screen.row_text(row).find("PARA EL BUS  10  LOS VOLTAJES SON:") == 9) last = row;
  }
  ASSERT_GE(last, 20) << text;
  EXPECT_EQ(r.screen.row_text(last + 1).substr(0, 14), "    V0=   -0.3") << text;
  EXPECT_EQ(r.screen.row_text(25).find("IMPRIMIR      MENU ANTERIOR"), 26u);
  // At bus 10 the base-voltage question is longest; its refusal still fits.
  RunResult kv = run_program(run, test::to_results("red.dat") + "C10\r100\r0\r");
  EXPECT_EQ(kv.screen.row_text(9).substr(52), "BUS  10 ? DEBE SER POSITIVO  ");
  // The ten-bus matrix screen: every row from column 1, all 100 entries.
  RunResult m = run_program(run, test::to_results("red.dat") + "I");
  int entries = 0;
  for (int row = 6; row <= 15; ++row) {
    const std::string t = m.screen.row_text(row);
    for (std::size_t p = 0; p + 8 <= t.size(); p += 8) entries += t[p + 3] == '.';
  }
  EXPECT_EQ(entries, 100) << m.screen.text_dump();
  // On paper each of the ten rows is one line of ten 10-character entries
  // from column 1.
  RunResult paper = run_program(run, test::to_results("red.dat") + "II");
  ASSERT_EQ(paper.printouts.size(), 1u);
  int rows = 0;
  std::size_t from = 0;
  for (std::size_t end; (end = paper.printouts[0].find("\r\n", from)) != std::string::npos;
       from = end + 2) {
    const std::string line = paper.printouts[0].substr(from, end - from);
    if (line.find('.') == std::string::npos) continue;
    ++rows;
    EXPECT_EQ(line.size(), 100u) << line;
    EXPECT_EQ(line.substr(0, 10), "  0.50990 ") << line;
  }
  EXPECT_EQ(rows, 10);
}

// An element with R = 0 and X != 0 in the zero-sequence network: the note
// under the X0/R0 values, on screen and paper. One in the positive network
// alone does not touch X0/R0 and brings no note, and neither does one whose
// X0/R0 values are all "NO DISPONIBLE" (no value to be understated).
TEST(ResultsGolden, NoteUnderX0R0WhenAZeroSequenceElementHasNoResistance) {
  ScriptedRun run;
  run.write_file("red.dat", "1,1\n0,1,3,4\n2,3\n0,1,0.1,0.5\n0,2,0.1,0.5\n1,2,0,0.5\n");
  RunResult screen = run_program(run, test::to_results("red.dat") + "X");
  test::expect_golden("x0_r0_note_screen.txt.golden", test::screen_dump(screen.screen));
  RunResult paper = run_program(run, test::to_results("red.dat") + "XI");
  ASSERT_EQ(paper.printouts.size(), 1u);
  EXPECT_NE(
      paper.printouts[0].find("\r\n  NOTA: ELEMENTOS CON R = 0 NO ENTRAN EN GBUS; X0/R0 QUEDA "
                              "POR DEBAJO DEL REAL\r\n"),
      std::string::npos)
      << paper.printouts[0];
  run.write_file("red.dat", "1,1\n0,1,0,4\n1,1\n0,1,3,4\n");
  RunResult positive_only = run_program(run, test::to_results("red.dat") + "XI");
  EXPECT_EQ(positive_only.screen.text_dump().find("NOTA"), std::string::npos);
  ASSERT_EQ(positive_only.printouts.size(), 1u);
  EXPECT_EQ(positive_only.printouts[0].find("NOTA"), std::string::npos);
  run.write_file("red.dat", "1,1\n0,1,3,4\n1,1\n0,1,0,4\n");
  RunResult not_available = run_program(run, test::to_results("red.dat") + "X");
  EXPECT_EQ(not_available.screen.text_dump().find("NOTA"), std::string::npos);
}

TEST(ResultsGolden, ScreensAndReports) {
  ScriptedRun run;
  run.write_file("red.dat", test::kTwoBus);
  const std::string results = test::to_results("red.dat");
  struct Row {
    std::string keys;
    const char* screen;  // golden of the screen as it stands, or nullptr
    const char* paper;   // golden of the one printout
  };
  const Row rows[] = {
      {"AI", "y1_screen.txt.golden", "y1.prn.golden"},
      {"C2\r100000\r115\rI", "fault_real_screen.txt.golden", "fault_real.prn.golden"},
      {"U1\rI", nullptr, "fault_pu.prn.golden"},
      {"XI", "x0_r0_screen.txt.golden", "x0_r0.prn.golden"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.keys);
    RunResult res = run_program(run, results + r.keys);
    if (r.screen != nullptr) test::expect_golden(r.screen, test::screen_dump(res.screen));
    ASSERT_EQ(res.printouts.size(), 1u);
    test::expect_golden(r.paper, res.printouts[0]);
  }
}

}  // namespace
}  // namespace single_line
