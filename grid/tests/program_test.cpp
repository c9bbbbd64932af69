// The program's screens, questions, refusals, final menu and printed report,
// driven by scripted keys. Golden files: screen F of both worked examples
// (text then attributes) and the unsafe example's report as raw bytes, the
// screens of the refusals; KZ_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <string>

#include "console/scripted.h"
#include "grid/grid.h"
#include "kz/screen_support.h"

namespace grid {
namespace {

using console::RunResult;
using console::ScriptedRun;

// Screens 1 to 6 of the safe worked example on a first pass, up to the key
// pause after the grid resistance.
const std::string kSafeInputs =
    "50\r50\r10\r10\r0.5\r"  // screen 1
    "\rx"                    // screen 2: the proposal kept
    "10\r60\r3\r"            // screen 3
    "3000\r1\r40\r1\r"       // screen 4
    "2\r0.0112\r2\r"         // screen 5
    "100\r0.1\r3\r0.016\r"   // screen 6
    "x";
// Screens B to F with every value kept.
const std::string kResults =
    "\r\rx"
    "x"
    "x"
    "x"
    "x";
const std::string kUnsafeInputs =
    "70\r70\r8\r8\r0.5\r"
    "\rx"
    "10\r60\r7\r"
    "10000\r1\r40\r1\r"
    "2\r0.0112\r2\r"
    "3000\r0.1\r3\r0.016\r"
    "x";

RunResult run_keys(const std::string& keys, ScriptedRun* with = nullptr) {
  ScriptedRun local;
  ScriptedRun& run = with ? *with : local;
  return run.run([](console::Console& c) { run_vadozed(c); }, keys);
}

// Text of row `n` from column `col`, without trailing blanks.
std::string at(const RunResult& r, int n, int col) {
  std::string t = console::to_utf8(console::to_u32(r.screen.row_text(n)).substr(col - 1));
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

int fg(const RunResult& r, int n, int col) { return r.screen.at(n, col).fg; }

void check_golden(const std::string& name, const std::string& actual) {
  EXPECT_TRUE(kz::test::matches_golden(std::string(GRID_GOLDEN_DIR) + "/" + name, actual));
}

// Up to the final menu's question, for each worked example.
const std::string kSafePass = kSafeInputs + kResults;
const std::string kUnsafePass = kUnsafeInputs + kResults;
// Screens 1 to 6 and B to F answered with Enter (and any key at the pauses).
const std::string kRepeatWithEnter =
    "\r\r\r\r\r"
    "\rx"
    "\r\r\r"
    "\r\r\r\r"
    "\r\r\r"
    "\r\r\r\rx"
    "\r\rx"
    "xxxx";

TEST(GridProgram, ChoicesSelectTheirTableEntries) {
  // Breaker-opening choice 7 is 0.5 s on screen 4.
  RunResult r = run_keys("50\r50\r10\r10\r0.5\r\rx10\r60\r7\r");
  EXPECT_EQ(at(r, 3, 16), "EL FACTOR DE DECREMENTO ES: 1.026183 PARA t= 0.5 [s]");
  // Soil choice 3 is 1000 ohm*m on screen 6.
  r = run_keys("50\r50\r10\r10\r0.5\r\rx10\r60\r3\r3000\r1\r40\r1\r2\r0.0112\r3\r");
  EXPECT_EQ(at(r, 3, 20), "LA RESISTIVIDAD DEL TERRENO ES: 1000 [Ω*m]");
  // Choice 5 asks the value at row 24, column 15.
  r = run_keys("50\r50\r10\r10\r0.5\r\rx10\r60\r3\r3000\r1\r40\r1\r2\r0.0112\r5\r");
  EXPECT_EQ(at(r, 24, 15), "VALOR?");
  r = run_keys("50\r50\r10\r10\r0.5\r\rx10\r60\r3\r3000\r1\r40\r1\r2\r0.0112\r5\r250\r");
  EXPECT_EQ(at(r, 3, 20), "LA RESISTIVIDAD DEL TERRENO ES: 250 [Ω*m]");
}

TEST(GridProgram, FusionDurationAndJointAsTheReportShowsThem) {
  // TF 3 is taken as 3 s, not as line 3 of the list; joint 2 sets 450.
  ScriptedRun run;
  std::string keys = kSafePass;
  keys.replace(keys.find("3000\r1\r40\r1\r"), 12, "3000\r1\r40\r3\r");
  RunResult r = run_keys(keys + "3\r", &run);
  ASSERT_EQ(r.printouts.size(), 1u);
  const std::string& report = r.printouts[0];
  EXPECT_NE(report.find("(FUSION DE LA MALLA): 3 [s]\r\n"), std::string::npos);
  EXPECT_NE(report.find("TIPO DE UNION:SOLDADURA DE LATON\r\n"), std::string::npos);
  EXPECT_NE(report.find("EN EL CONDUCTOR: 450 [\xF8"
                        "C]\r\n"),
            std::string::npos);
}

TEST(GridProgram, ReplacedElectrodeCountIsUsedInTheLengths) {
  RunResult r = run_keys("10\r10\r2\r2\r0.5\r");
  EXPECT_EQ(at(r, 3, 14), "NUMERO DE ELECTRODOS= 6");
  r = run_keys("10\r10\r2\r2\r0.5\r8\r");
  EXPECT_EQ(at(r, 16, 20), " 8  ELECTRODOS*  3.45 m =   27.6 [m]");
  EXPECT_EQ(at(r, 18, 30), "T O T A L = 67.6 [m]");
}

// Keys that lead to a message, and where it must stand.
struct PlacedMessage {
  const char* what;
  std::string keys;
  int row, col;
  const char* message;
};

// Values a later step cannot use are refused in place with a short message
// and asked again at the same place.
TEST(GridProgram, UnusableAnswersAreRefusedInPlace) {
  const std::string to_kt = "50\r50\r10\r10\r0.5\r\rx10\r60\r";
  const std::string to_j = to_kt + "3\r3000\r1\r40\r1\r";
  const std::string to_rs = to_j + "2\r0.0112\r";
  const std::string to_lr = to_rs + "2\r100\r0.1\r";
  const PlacedMessage rows[] = {
      {"length 0", "0\r", 9, 41, "DEBE SER MAYOR QUE 0"},
      {"first-pass Enter", "\r", 9, 41, "DEBE SER MAYOR QUE 0"},
      {"negative width", "50\r-5\r", 12, 41, "DEBE SER MAYOR QUE 0"},
      {"one conductor", "50\r50\r1\r", 15, 41, "DEBE SER UN ENTERO DE 2 O MAS"},
      {"half a conductor", "50\r50\r10\r2.5\r", 18, 41, "DEBE SER UN ENTERO DE 2 O MAS"},
      {"depth 0", "50\r50\r10\r10\r0\r", 21, 41, "DEBE SER MAYOR QUE 0"},
      {"half an electrode", "50\r50\r10\r10\r0.5\r0.5\r", 5, 47, "DEBE SER UN ENTERO DE 1 O MAS"},
      {"frequency negative", "50\r50\r10\r10\r0.5\r\rx10\r-60\r", 9, 41, "DEBE SER MAYOR QUE 0"},
      {"breaker choice 10", to_kt + "10\r", 22, 36, "ELIJA UNA OPCION DE 1 A 9"},
      {"breaker choice 0.4", to_kt + "0.4\r", 22, 36, "ELIJA UNA OPCION DE 1 A 9"},
      {"initial current 0", to_kt + "3\r0\r", 6, 38, "DEBE SER MAYOR QUE 0"},
      {"initial current empty on the first pass", to_kt + "3\r\r", 6, 38, "DEBE SER MAYOR QUE 0"},
      {"initial current negative", to_kt + "3\r-3000\r", 6, 38, "DEBE SER MAYOR QUE 0"},
      {"growth factor empty on the first pass", to_kt + "3\r3000\r\r", 9, 41,
       "DEBE SER MAYOR QUE 0"},
      {"growth factor negative", to_kt + "3\r3000\r-1\r", 9, 41, "DEBE SER MAYOR QUE 0"},
      {"fusion duration 0", to_kt + "3\r3000\r1\r40\r\r", 22, 23, "DEBE SER MAYOR QUE 0"},
      {"joint 4 with no temperature yet", to_j + "4\r", 7, 26, "ELIJA 1, 2 O 3"},
      {"joint 2.5 with no temperature yet", to_j + "2.5\r", 7, 26, "ELIJA 1, 2 O 3"},
      {"diameter 0", to_j + "2\r0\r", 15, 39, "DEBE SER MAYOR QUE 0"},
      {"soil choice 6", to_rs + "6\r", 23, 31, "ELIJA UNA OPCION DE 1 A 5"},
      {"typed resistivity empty", to_rs + "5\r\r", 24, 22, "DEBE SER MAYOR QUE 0"},
      {"electrode length 0", to_lr + "\r", 15, 52, "DEBE SER MAYOR QUE 0"},
      {"electrode diameter 0", to_lr + "3\r\r", 18, 49, "DEBE SER MAYOR QUE 0"},
  };
  for (const PlacedMessage& row : rows) {
    SCOPED_TRACE(row.what);
    RunResult r = run_keys(row.keys);
    EXPECT_EQ(at(r, row.row, row.col), row.message);
    EXPECT_EQ(r.screen.cursor_row(), row.row);
    EXPECT_EQ(r.screen.cursor_col(), row.col);
    ASSERT_FALSE(r.sounds.empty());
    EXPECT_EQ(r.sounds.back().hz, 120);
  }
}

// After the line of intermediate values the cursor stands at the start of
// row 25 (the screen itself is a golden file of EveryScreenOfTheSafePass).
TEST(GridProgram, WaitingNoticeAndLineOfIntermediateValues) {
  RunResult r = run_keys(kSafeInputs.substr(0, kSafeInputs.size() - 1));
  EXPECT_EQ(r.screen.cursor_row(), 25);
  EXPECT_EQ(r.screen.cursor_col(), 1);
}

TEST(GridProgram, ReplacedMeshFactor) {
  // KM replaced by 0.5 in the unsafe example: the mesh voltage and the
  // safety lengths follow it.
  RunResult r = run_keys(kUnsafeInputs + "0.5\r\r");
  EXPECT_EQ(at(r, 18, 33), "KM= 0.5");
  EXPECT_EQ(at(r, 20, 23).substr(0, 29), "VOLTAJE TOQUE DE MALLA= 826.5");
  r = run_keys(kUnsafeInputs + "0.5\r\rxx");
  EXPECT_EQ(at(r, 15, 26).substr(0, 21), "Lseguridad/roca= 1368");
}

// Every screen of the safe worked example as the user sees it when the
// program waits (for an answer or at a key pause), and the first screen of
// a repeated pass.
TEST(GridProgram, EveryScreenOfTheSafePass) {
  const std::string s1 = "50\r50\r10\r10\r";
  const std::string s2 = s1 + "0.5\r\r";
  const std::string s3 = s2 + "x10\r60\r";
  const std::string s4 = s3 + "3\r3000\r1\r40\r";
  const std::string s5 = s4 + "1\r2\r0.0112\r";
  const std::string s6 = s5 + "2\r100\r0.1\r3\r0.016\r";
  const std::string sb = s6 + "x\r\r";
  const std::string sc = sb + "x";
  const std::string sd = sc + "x";
  const std::string se = sd + "x";
  const std::string menu = se + "xx";
  const struct {
    const char* golden;
    std::string keys;
  } rows[] = {
      {"screen_1_design", s1},
      {"screen_2_electrodes", s2},
      {"screen_3_fault_data", s3},
      {"screen_4_currents", s4},
      {"screen_5_joint_and_soil", s5},
      {"screen_6_surface_and_electrodes", s6},
      {"screen_b_mesh_voltage", sb},
      {"screen_c_tolerable_voltages", sc},
      {"screen_d_safety_lengths", sd},
      {"screen_e_step_voltage", se},
      {"final_menu", menu},
      {"screen_1_repeat", menu + "1\r"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.golden);
    check_golden(row.golden + std::string(kz::test::kGoldenExtension),
                 kz::test::screen_dump(run_keys(row.keys).screen));
  }
}

TEST(GridProgram, ScreenFOfBothWorkedExamples) {
  RunResult safe = run_keys(kSafeInputs + "\r\rxxxx");
  EXPECT_EQ(at(safe, 24, 31), "LA MALLA ES SEGURA");
  EXPECT_EQ(fg(safe, 24, 31), 15);
  EXPECT_TRUE(safe.screen.at(24, 31).blink);
  check_golden("screen_f_safe.txt.golden", kz::test::screen_dump(safe.screen));

  RunResult unsafe = run_keys(kUnsafeInputs + "\r\rxxxx");
  EXPECT_EQ(at(unsafe, 8, 5), "VOLTAJE DE TOQUE DE MALLA >  VOLTAJE DE TOQUE CON ROCA");
  EXPECT_EQ(at(unsafe, 12, 1), "");
  EXPECT_EQ(at(unsafe, 16, 9), "LONGITUD DE SEGURIDAD > LONGITUD DE LA MALLA");
  EXPECT_EQ(at(unsafe, 20, 17), "RESISTENCIA DE LA MALLA > 10 [Ω]");
  EXPECT_EQ(at(unsafe, 24, 29), "LA MALLA NO ES SEGURA");
  check_golden("screen_f_unsafe.txt.golden", kz::test::screen_dump(unsafe.screen));
}

TEST(GridProgram, ReportOfTheUnsafeExample) {
  RunResult r = run_keys(kUnsafePass + "3\r3\r");
  ASSERT_EQ(r.printouts.size(), 2u);
  EXPECT_EQ(r.printouts[0], r.printouts[1]);  // printing twice changes nothing
  check_golden("report_unsafe.prn.golden", r.printouts[0]);
  // The screen stays blank while printing; the menu asks again in 14 on 9.
  EXPECT_EQ(at(r, 14, 25), "1) REPETIR   2)FIN   3) IMPRESION?");
  EXPECT_EQ(fg(r, 14, 25), 14);
  EXPECT_EQ(at(r, 1, 1) + at(r, 13, 1) + at(r, 17, 1), "");
}

TEST(GridProgram, RepeatWithEnterGivesTheSameResults) {
  RunResult r = run_keys(kSafePass +
                         "3\r"
                         "1\r" +
                         kRepeatWithEnter + "3\r");
  ASSERT_EQ(r.printouts.size(), 2u);
  EXPECT_EQ(r.printouts[0], r.printouts[1]);
  // The repeat's first screen has no title line.
  r = run_keys(kSafePass + "1\r");
  EXPECT_EQ(at(r, 3, 1), "");
  EXPECT_EQ(at(r, 8, 27), "LONGITUD DEL TERRENO: 50 [m]");
  // Screen 6 shows the kept values in their fields.
  r = run_keys(kSafePass + "1\r" + kRepeatWithEnter.substr(0, 17));
  EXPECT_EQ(at(r, 9, 16), "RESISTIVIDAD SUPERFICIAL DEL TERRENO: ? 100  [Ω*m]");
}

TEST(GridProgram, FinalMenuAnswers) {
  struct Row {
    const char* answer;
    bool prints;
  } rows[] = {{"0", false}, {"2", false},  {"4", false},  {"7", false},
              {"", false},  {"-1", false}, {"2.6", true}, {"3", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.answer);
    RunResult r = run_keys(kSafePass + row.answer + "\r");
    EXPECT_EQ(r.printouts.size(), row.prints ? 1u : 0u);
    if (row.prints) {
      EXPECT_EQ(at(r, 14, 25), "1) REPETIR   2)FIN   3) IMPRESION?");
    } else {
      EXPECT_EQ(at(r, 10, 10), "¿DESEA SALIR DEL PROGRAMA");
      EXPECT_EQ(at(r, 15, 15), "MENU PRINCIPAL");
    }
  }
}

TEST(GridProgram, ExitDialogRedrawsItemsAfterAWrongKey) {
  RunResult r = run_keys(kSafePass + "2\rx");
  EXPECT_EQ(at(r, 17, 10), "HA COMETIDO UN ERROR, VUELVA A INTENTARLO");
  EXPECT_TRUE(r.screen.at(17, 10).blink);
  EXPECT_EQ(at(r, 16, 15), "SALIR");
  r = run_keys(kSafePass + "2\rxm");
  EXPECT_EQ(r.ended, RunResult::Ended::kStartProgram);
  EXPECT_EQ(r.started, "C:\\KZ\\REZIRIR.EXE");
  r = run_keys(kSafePass + "2\rS");
  EXPECT_EQ(r.ended, RunResult::Ended::kEnd);
}

// A combination that still has no value is reported where the result would
// stand; the pass then ends at the final menu and the values are kept.
TEST(GridProgram, UndefinedCombinationIsReportedAndThePassEnds) {
  std::string keys = kSafeInputs;
  keys.replace(keys.find("3000\r1\r40\r"), 10, "3000\r1\r450\r");
  RunResult r = run_keys(keys.substr(0, keys.find("0.0112")));
  EXPECT_EQ(at(r, 11, 16), "NO SE PUEDE CALCULAR EL CALIBRE CON ESTOS VALORES");
  EXPECT_EQ(r.screen.cursor_row(), 25);
  // After the pause: the final menu; printing is refused, repeating works.
  const std::string to_menu = keys.substr(0, keys.find("0.0112")) + "x";
  r = run_keys(to_menu + "3\r");
  EXPECT_TRUE(r.printouts.empty());
  EXPECT_EQ(at(r, 17, 10), "NO HAY RESULTADOS COMPLETOS PARA IMPRIMIR");
  EXPECT_EQ(at(r, 14, 25), "1) REPETIR   2)FIN   3) IMPRESION?");
  r = run_keys(to_menu + "1\r\r\r\r\r\r\rx\r\r\r\r\r40\r");
  EXPECT_EQ(at(r, 14, 24), "LA Icc CORREGIDA ES: 3382.656 [A]");
}

TEST(GridProgram, OtherUndefinedCombinationsAreReportedWhereTheResultWouldStand) {
  const std::string to_rhos = kSafeInputs.substr(0, kSafeInputs.find("100\r0.1"));
  const PlacedMessage rows[] = {
      {"site too large for single precision", "1e30\r1e30\r10\r10\r0.5\r", 23, 20,
       "NO SE PUEDE CALCULAR CON ESTAS DIMENSIONES"},
      {"surface resistivity cancelling the soil's", to_rhos + "-100\r0.1\r3\r0.016\r", 23, 24,
       "NO SE PUEDE CALCULAR LA MALLA CON ESTOS VALORES"},
      {"mesh factor too large", kSafeInputs + "1e38\r1e38\r", 20, 23,
       "NO SE PUEDE CALCULAR EL VOLTAJE CON ESTOS VALORES"},
  };
  for (const PlacedMessage& row : rows) {
    SCOPED_TRACE(row.what);
    RunResult r = run_keys(row.keys);
    EXPECT_EQ(at(r, row.row, row.col), row.message);
    const std::string text = r.screen.text_dump();
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);
    r = run_keys(row.keys + "x");
    EXPECT_EQ(at(r, 14, 25), "1) REPETIR   2)FIN   3) IMPRESION?");
  }
}

// The refusals of a current or growth factor not above 0, and a grid
// resistance not above 0 reported where the resistance would stand (no line
// of intermediate values, no later screen), as the user sees them.
TEST(GridProgram, MendedRefusalsAndResistanceWithoutValueOnGoldenScreens) {
  const std::string to_icc = "50\r50\r10\r10\r0.5\r\rx10\r60\r3\r";
  const std::string to_rs = kSafeInputs.substr(0, kSafeInputs.find("2\r100\r0.1"));
  const struct {
    const char* golden;
    std::string keys;
  } rows[] = {
      {"screen_4_initial_current_0", to_icc + "0\r"},
      {"screen_4_growth_factor_negative", to_icc + "3000\r-1\r"},
      // The worked example in 10 ohm*m soil gives RG = -75.15 ohm.
      {"screen_6_resistance_below_0", to_rs + "1\r100\r0.1\r3\r0.016\r"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.golden);
    const RunResult r = run_keys(row.keys);
    check_golden(row.golden + std::string(kz::test::kGoldenExtension),
                 kz::test::screen_dump(r.screen));
  }
  // After the key pause: the final menu with the values kept; the report is
  // refused as after any incomplete pass.
  const RunResult r = run_keys(to_rs + "1\r100\r0.1\r3\r0.016\rx3\r");
  EXPECT_TRUE(r.printouts.empty());
  EXPECT_EQ(at(r, 17, 10), "NO HAY RESULTADOS COMPLETOS PARA IMPRIMIR");
  EXPECT_EQ(at(r, 14, 25), "1) REPETIR   2)FIN   3) IMPRESION?");
}

TEST(GridProgram, PrinterFailureKeepsTheMessageAndTheDesign) {
  ScriptedRun run;
  run.fail_printer("IMPRESORA NO DISPONIBLE");
  RunResult r = run_keys(kSafePass + "3\r", &run);
  EXPECT_TRUE(r.printouts.empty());
  EXPECT_EQ(at(r, 17, 10), "IMPRESORA NO DISPONIBLE");
  EXPECT_EQ(at(r, 14, 25), "1) REPETIR   2)FIN   3) IMPRESION?");
  EXPECT_EQ(r.sounds.back().hz, 120);
  // The design is kept: a repeat shows the values typed.
  r = run_keys(kSafePass + "3\r1\r", &run);
  EXPECT_EQ(at(r, 8, 27), "LONGITUD DEL TERRENO: 50 [m]");
}

}  // namespace
}  // namespace grid
