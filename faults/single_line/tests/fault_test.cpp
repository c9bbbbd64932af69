// Sequence matrices, the single-line-to-ground calculation and its screens
// and reports: the worked one-element network, networks of different sizes,
// the refusals that keep every index in bounds, and values that cannot be
// computed.
#include <cmath>

#include "single_line/results_screens.h"
#include "single_line/sequence_matrices.h"
#include "single_line/single_line_fault.h"
#include "test_support.h"

namespace single_line {
namespace {

using console::Console;
using console::RunResult;
using console::ScriptedRun;
using test::run_program;

// Networks from data-file text, and their matrices built as "S" does.
struct Built {
  Networks networks;
  SequenceMatrices matrices;
  RunResult result;
};

void build(Built& b, const std::string& contents) {
  ScriptedRun run;
  run.write_file("red.dat", contents);
  b.result = run.run(
      [&b, &run](Console& con) {
        console::DataReader file("red.dat", (run.dir() / "red.dat").string());
        read_networks(file, b.networks);
        build_sequence_matrices(con, b.networks, b.matrices);
      },
      "");
}

// Ten buses in a chain from the reference, 0.1 + 0.5j each, as both
// sequences.
std::string ten_bus_chain() {
  std::string chain = "10,10\n";
  for (int e = 1; e <= 10; ++e) {
    chain += std::to_string(e - 1) + "," + std::to_string(e) + ",0.1,0.5\n";
  }
  return chain + chain;
}

void expect_close(float actual, float expected, const char* what) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * 2e-7f + 1e-7f) << what;
}

TEST(SingleLineFault, OneElementNetworkInBothUnits) {
  Built b;
  build(b, test::kOneElement);
  EXPECT_FLOAT_EQ(b.matrices.positive.ZBUS(1, 1), 5.0f);
  EXPECT_FLOAT_EQ(b.matrices.zero.ZBUS(1, 1), 5.0f);
  EXPECT_FLOAT_EQ(b.matrices.zero.RBUS(1, 1), 3.0f);

  SingleLineFault f;
  f.fault_bus = 1;
  compute_single_line_fault(f, b.matrices, 1);
  EXPECT_TRUE(f.current_defined);
  expect_close(f.impedance_sum, 15.0f, "impedance_sum");
  expect_close(f.sequence_current, 0.0666667f, "sequence_current");
  expect_close(f.fault_current_pu, 0.2f, "fault_current_pu");
  expect_close(f.V0[1], -0.3333333f, "V0");
  expect_close(f.V1[1], 0.6666667f, "V1");
  expect_close(f.V2[1], -0.3333333f, "V2");
  compute_x0_r0(f, b.matrices.zero, 1);
  EXPECT_TRUE(f.x0_r0_defined[1]);
  expect_close(f.x0_r0[1], 1.6666666f, "x0_r0");

  // Real units through the question screen: 100000 kVA, 115 kV at bus 1.
  ScriptedRun run;
  SingleLineFault real;
  run.run([&](Console& con) { ask_fault_inputs_real(con, real, 1); }, "1\r100000\r115\r");
  ASSERT_EQ(real.fault_mode, FaultMode::kRealUnits);
  expect_close(real.base_current[1], 502.0437f, "base_current");
  compute_single_line_fault(real, b.matrices, 1);
  EXPECT_NEAR(real.fault_current_a, 100.4088f, 1e-4f);
  expect_close(real.fault_power_kva[1], 20000.0f, "fault_power_kva");
}

TEST(SequenceMatrices, NetworksOfTheirOwnSizes) {
  // The two-bus network as both sequences: Z1 = Z0, R1 = R0.
  Built two;
  build(two, test::kTwoBus);
  const float z[2][2] = {{0.067207f, 0.03989f}, {0.03989f, 0.072621f}};
  const float r[2][2] = {{0.0075f, 0.0025f}, {0.0025f, 0.0075f}};
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      SCOPED_TRACE(i * 10 + j);
      EXPECT_EQ(two.matrices.positive.ZBUS(i, j), two.matrices.zero.ZBUS(i, j));
      EXPECT_EQ(two.matrices.positive.RBUS(i, j), two.matrices.zero.RBUS(i, j));
      EXPECT_NEAR(two.matrices.positive.ZBUS(i, j), z[i - 1][j - 1], 5e-6f);
      EXPECT_NEAR(two.matrices.positive.RBUS(i, j), r[i - 1][j - 1], 1e-7f);
    }
  }

  // Three positive buses with two zero buses: each inverted over its own
  // count, every other entry 0.
  Built mixed;
  build(mixed, "3,3\n0,1,0,1\n1,2,0,1\n2,3,0,1\n2,2\n0,1,1,1\n1,2,1,1\n");
  for (int i = 0; i <= 10; ++i) {
    for (int j = 0; j <= 10; ++j) {
      SCOPED_TRACE(i * 100 + j);
      const bool in1 = i >= 1 && i <= 3 && j >= 1 && j <= 3;
      const bool in0 = i >= 1 && i <= 2 && j >= 1 && j <= 2;
      EXPECT_EQ(mixed.matrices.positive.ZBUS(i, j) != 0.0f, in1);
      EXPECT_EQ(mixed.matrices.zero.ZBUS(i, j) != 0.0f, in0);
    }
  }

  // Ten buses in a chain from the reference: inverted whole, Y x Z = I.
  Built ten;
  build(ten, ten_bus_chain());
  const faults::BusMatrices& m = ten.matrices.zero;
  for (int i = 1; i <= 10; ++i) {
    for (int j = 1; j <= 10; ++j) {
      float sum = 0;
      for (int k = 1; k <= 10; ++k) sum += m.YBUS(i, k) * m.ZBUS(k, j);
      EXPECT_NEAR(sum, i == j ? 1.0f : 0.0f, 2e-5f) << i << "," << j;
    }
  }
  EXPECT_NEAR(m.ZBUS(10, 10), 10 * std::sqrt(0.26f), 1e-4f);
}

TEST(SequenceMatrices, PivotFailures) {
  // A zero-sequence bus no element reaches: the positive inversion is done,
  // then "ZANFIRO" and the end.
  Built zero_fails;
  build(zero_fails, "2,2\n0,1,3,4\n1,2,3,4\n2,1\n0,1,3,4\n");
  EXPECT_EQ(zero_fails.result.ended, RunResult::Ended::kEnd);
  EXPECT_NE(zero_fails.result.screen.text_dump().find("ZANFIRO"), std::string::npos);
  EXPECT_NE(zero_fails.matrices.positive.ZBUS(2, 2), 0.0f);
  // A positive failure ends before the zero sequence is inverted.
  Built positive_fails;
  build(positive_fails, "2,1\n0,1,3,4\n1,1\n0,1,3,4\n");
  EXPECT_EQ(positive_fails.result.ended, RunResult::Ended::kEnd);
  EXPECT_EQ(positive_fails.matrices.zero.ZBUS(1, 1), 0.0f);

  // In the program it stands where the cursor was after the data table
  // menu, in the menu colours.
  ScriptedRun run;
  run.write_file("red.dat", "2,2\n0,1,3,4\n1,2,3,4\n2,1\n0,1,3,4\n");
  RunResult r = run_program(run, test::to_results("red.dat"));
  EXPECT_EQ(r.ended, RunResult::Ended::kEnd);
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
  EXPECT_NE(r.screen.row_text(13).find("V1=    1.00000          V2=    0.00000"),
            std::string::npos) << r.screen.row_text(13);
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
      {"U0\r", 5, "DEBE SER UN ENTERO DE 1 A 2"},
      {"U1.5\r", 5, "DEBE SER UN ENTERO DE 1 A 2"},
      {"U3\r", 5, "DEBE SER UN ENTERO DE 1 A 2"},
      {"C1\r0\r", 7, "DEBE SER POSITIVO"},
      {"C1\r100\r-13.8\r", 9, "DEBE SER POSITIVO"},
      {"C2\r100\r0\r", 9, "DEBE SER POSITIVO"},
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
  SequenceMatrices zeros;
  zeros.positive.rbus_available = zeros.zero.rbus_available = true;
  ScriptedRun run;
  SingleLineFault f;
  RunResult r = run.run(
      [&](Console& con) {
        ask_fault_inputs_real(con, f, 1);
        show_fault_results(con, f, zeros, 1);
        print_fault_report(con, f, 1);
        show_x0_r0(con, f, zeros.zero, 1);
        print_x0_r0(con, f, zeros.zero, 1);
      },
      "1\r100\r13.8\r");
  EXPECT_FALSE(f.current_defined);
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

TEST(SingleLineFault, TenZeroBusesScrollBeforeTheMenu) {
  ScriptedRun run;
  run.write_file("red.dat", ten_bus_chain());
  RunResult r = run_program(run, test::to_results("red.dat") + "U10\r");
  // The first buses have scrolled away; the last one stands complete above
  // the menu line.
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
      {"AI", "y1_screen.txt", "y1.prn"},
      {"C2\r100000\r115\rI", "fault_real_screen.txt", "fault_real.prn"},
      {"U1\rI", nullptr, "fault_pu.prn"},
      {"XI", "x0_r0_screen.txt", "x0_r0.prn"},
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
