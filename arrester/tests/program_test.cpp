// The arrester program driven by keys: defaults of the first pass, refusals
// in place, the results screen and the printed report against golden files,
// the closing menu's rounding, repeated passes and a failing printer.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "arrester/arrester.h"
#include "console/scripted.h"
#include "kz/screen_support.h"

namespace arrester {
namespace {

using console::Cell;
using console::RunResult;
using console::Screen;
using console::ScriptedRun;
using Ended = RunResult::Ended;

const std::string kPause = " ";

// Each answer followed by Enter.
std::string lines(std::initializer_list<std::string_view> answers) {
  std::string keys;
  for (std::string_view a : answers) {
    keys += a;
    keys += '\r';
  }
  return keys;
}

// The answers of one pass, in the order they are asked.
struct Pass {
  std::string Vn{}, Vm{}, f{}, NBI{}, g{};
  std::string c{}, d{}, class_text{}, type_text{};
  std::string Vn1{}, Vn2{}, Id1{}, Id2{}, Vi1{}, Vi2{}, Vd1{}, Vd2{};

  std::string screen_a() const { return lines({Vn, Vm, f, NBI, g}) + kPause; }
  // Screen B's answers, stopping at its pause with Va and Id on the screen.
  std::string screen_b_answers() const { return lines({c, d, class_text, type_text}); }
  std::string screen_b() const { return screen_b_answers() + kPause; }
  std::string screen_c() const { return lines({Vn1, Vn2, Id1, Id2, Vi1, Vi2, Vd1, Vd2}); }
  // Up to the closing menu's question.
  std::string keys() const { return screen_a() + screen_b() + screen_c() + kPause; }
};

// A realistic pass whose first margin and second distance come out negative.
const Pass kReal{"230", "245", "60", "1050", "2",   "1",   "2",    "ESTACION", "OXIDO METALICO",
                 "192", "900", "10", "10",   "500", "590", "1200", "530"};
// The same with both 8/20 us voltages below the NBI: both margins positive.
const Pass kSelectable{
    "230", "245", "60", "1050", "2",   "1",   "2",   "ESTACION", "OXIDO METALICO",
    "192", "900", "10", "10",   "500", "590", "600", "530"};

RunResult run_keys(const std::string& keys) {
  ScriptedRun run;
  return run.run(run_rozedo, keys);
}

// The text that stands on the screen from (row, col), as long as `text`.
void expect_text(const Screen& s, int row, int col, std::string_view text) {
  int count = static_cast<int>(console::to_u32(text).size());
  EXPECT_EQ(text, s.text_at(row, col, count)) << "row " << row << ", column " << col;
}

void expect_golden(const std::string& name, const std::string& actual) {
  EXPECT_TRUE(kz::test::matches_golden(std::string(ARRESTER_GOLDEN_DIR) + "/" + name, actual));
}

// Every screen of the realistic pass as the user sees it when the program
// waits (for an answer or at a key pause), up to the closing question.
TEST(ArresterScreens, EveryScreenOfTheRealisticPass) {
  const std::string a = kReal.screen_a();
  const std::string b = a + kReal.screen_b();
  const std::string c = b + lines({kReal.Vn1, kReal.Vn2, kReal.Id1, kReal.Id2, kReal.Vi1});
  const std::string waves = c + lines({kReal.Vi2, kReal.Vd1});
  const struct {
    const char* golden;
    std::string keys;
  } rows[] = {
      {"screen_a_system_data", a.substr(0, a.size() - kPause.size())},
      {"screen_b_rating", b.substr(0, b.size() - kPause.size())},
      {"screen_c_ratings", c},
      {"screen_c_wave_voltages", waves},
      {"closing_question", kReal.keys()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.golden);
    expect_golden(row.golden + std::string(kz::test::kGoldenExtension),
                  kz::test::screen_dump(run_keys(row.keys).screen));
  }
}

TEST(ArresterScreens, ArresterVoltageAndCurrentFromTheSystemData) {
  struct Row {
    const char* name;
    Pass pass;
    const char* Va;
    const char* Id;
  };
  // The calculation itself, defaults included, is the core's table; these
  // rows show that empty answers reach it as typed and the results stand in
  // place.
  const Row rows[] = {
      {"every answer empty", {}, " 0 [KV]", " 0 [KA]"},
      {"g empty means 2", {.Vm = "245"}, " 196 [KV]", " 0 [KA]"},
      {"c and d empty mean 2 and 1", {.NBI = "1050"}, " 0 [KV]", " 9.84375 [KA]"},
      {"NBI 1050, c 1, d 2", {.NBI = "1050", .c = "1", .d = "2"}, " 0 [KV]", " 13.125 [KA]"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    RunResult result = run_keys(r.pass.screen_a() + r.pass.screen_b_answers());
    ASSERT_EQ(Ended::kKeysRanOut, result.ended);
    expect_text(result.screen, 15, 19, std::string("VOLTAJE NOMINAL DEL APARTARRAYOS:") + r.Va);
    expect_text(result.screen, 16, 25, std::string("CORRIENTE DE DESCARGA:") + r.Id);
  }
}

TEST(ArresterScreens, AnswersThatCannotBeUsedAreAskedAgainInPlace) {
  const Pass p = kReal;
  struct Row {
    const char* name;
    std::string keys;
    int row, col;
    const char* shown;
  };
  const std::string a = p.screen_a(), b = p.screen_b();
  const std::string up_to_a = lines({p.Vn, p.Vm, p.f, p.NBI});
  const std::string up_to_b = lines({p.c});
  const std::string up_to_vd = lines({p.Vn1, p.Vn2, p.Id1, p.Id2, p.Vi1, p.Vi2});
  const Row rows[] = {
      {"g 5", up_to_a + "5\r", 24, 12, "? ELIJA UNA CONDICION DE 1 A 4"},
      {"g 0.4 is not 0", up_to_a + "0.4\r", 24, 12, "? ELIJA UNA CONDICION DE 1 A 4"},
      {"d 4", a + up_to_b + "4\r", 13, 12, "? ELIJA UNA DISTANCIA DE 1 A 3"},
      {"Vn1 0", a + b + "\r", 7, 39, "? NO PUEDE SER CERO"},
      {"Vn2 0", a + b + lines({p.Vn1}) + "0\r", 10, 39, "? NO PUEDE SER CERO"},
      {"Vd1 0", a + b + up_to_vd + "0\r", 4, 39, "? NO PUEDE SER CERO"},
      {"Vd2 0", a + b + up_to_vd + lines({p.Vd1}) + "\r", 7, 39, "? NO PUEDE SER CERO"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    RunResult refused = run_keys(r.keys);
    ASSERT_EQ(Ended::kKeysRanOut, refused.ended);
    expect_text(refused.screen, r.row, r.col, r.shown);
    EXPECT_EQ((console::SoundEvent{console::SoundEvent::Kind::kTone, 120, 3}),
              refused.sounds.back());
  }
  // After a refusal the corrected answer carries on to the same results.
  std::string corrected = up_to_a + "5\r" + p.g + "\r" + kPause + b +
                          lines({"0", p.Vn1, p.Vn2, p.Id1, p.Id2, p.Vi1, p.Vi2, p.Vd1, p.Vd2}) +
                          kPause;
  EXPECT_EQ(run_keys(p.keys()).screen.text_dump(), run_keys(corrected).screen.text_dump());
}

// The results screen and the report of a pass with a negative margin
// ("NO SE PUEDE SELECCIONAR:") and of one whose margins are both positive
// ("SE PUEDE SELECCIONAR:").
TEST(ArresterScreens, ResultsScreenAndPrintedReport) {
  const struct {
    const Pass* pass;
    const char* screen_golden;
    const char* report_golden;
  } cases[] = {
      {&kReal, "results.screen.golden", "report.prn.golden"},
      {&kSelectable, "results_selectable.screen.golden", "report_selectable.prn.golden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen_golden);
    RunResult results = run_keys(c.pass->screen_a() + c.pass->screen_b() + c.pass->screen_c());
    ASSERT_EQ(Ended::kKeysRanOut, results.ended);
    expect_golden(c.screen_golden, kz::test::screen_dump(results.screen));
    RunResult printed = run_keys(c.pass->keys() + "3\r");
    EXPECT_EQ(Ended::kEnd, printed.ended);
    ASSERT_EQ(1u, printed.printouts.size());
    expect_golden(c.report_golden, printed.printouts[0]);
  }

  RunResult printed = run_keys(kReal.keys() + "3\r");
  // The program ends on a screen cleared in blue.
  for (int row = 1; row <= console::kRows; ++row) {
    for (int col = 1; col <= console::kCols; ++col) {
      ASSERT_EQ((Cell{U' ', 14, 1, false}), printed.screen.at(row, col)) << row << "," << col;
    }
  }
}

TEST(ArresterClosingMenu, AnswerIsRoundedToItsChoice) {
  enum class Goes { kRepeat, kReport, kExitDialog };
  struct Row {
    const char* answer;
    Goes goes;
  };
  const Row rows[] = {
      {"1", Goes::kRepeat},     {"1.4", Goes::kRepeat},     {"3.4", Goes::kReport},
      {"2", Goes::kExitDialog}, {"2.5", Goes::kExitDialog}, {"0", Goes::kExitDialog},
      {"", Goes::kExitDialog},  {"-1", Goes::kExitDialog},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.answer);
    RunResult result = run_keys(kReal.keys() + r.answer + "\r");
    EXPECT_EQ(r.goes == Goes::kReport ? 1u : 0u, result.printouts.size());
    EXPECT_EQ(r.goes == Goes::kReport ? Ended::kEnd : Ended::kKeysRanOut, result.ended);
    if (r.goes == Goes::kRepeat) {
      expect_text(result.screen, 3, 22, "***** CALCULO DE APARTARRAYOS *****");
      EXPECT_EQ((Cell{U'*', 10, 1, true}), result.screen.at(3, 22));
    } else if (r.goes == Goes::kExitDialog) {
      expect_text(result.screen, 10, 10, "¿DESEA SALIR DEL PROGRAMA");
    }
  }
}

TEST(ArresterClosingMenu, ExitDialog) {
  // The question itself is a golden file of EveryScreenOfTheRealisticPass.
  RunResult wrong = run_keys(kReal.keys() + "2\rx");
  expect_text(wrong.screen, 17, 10, "HA COMETIDO UN ERROR, VUELVA A INTENTARLO");
  expect_text(wrong.screen, 15, 15, "MENU PRINCIPAL");
  expect_text(wrong.screen, 16, 15, "SALIR");

  RunResult menu_key = run_keys(kReal.keys() + "2\rxm");
  EXPECT_EQ(Ended::kStartProgram, menu_key.ended);
  EXPECT_EQ("C:\\KZ\\REZIRIR.EXE", menu_key.started);
  RunResult leave = run_keys(kReal.keys() + "2\rS");
  EXPECT_EQ(Ended::kEnd, leave.ended);
  EXPECT_TRUE(leave.printouts.empty());
}

TEST(ArresterRepeat, KeptValuesDefaultsAndClearedAnswers) {
  // Second pass: every answer empty except the divisors and NBI, so the
  // defaults of g, c and d show in Va and Id.
  Pass again;
  again.NBI = "1050";
  again.Vn1 = "100";
  again.Vn2 = "100";
  again.Vd1 = "500";
  again.Vd2 = "500";
  Pass first = kReal;
  first.g = "1";
  first.c = "1";
  first.d = "2";

  // Screen A shows the values of the last pass in its labels.
  RunResult asked = run_keys(first.keys() + "1\r" + lines({"", "", "", ""}));
  expect_text(asked.screen, 6, 21, "VOLTAJE NOMINAL DEL SISTEMA: 230 [KV]");
  expect_text(asked.screen, 9, 22, "VOLTAJE MAXIMO DEL SISTEMA: 245 [KV]");
  expect_text(asked.screen, 12, 30, "FRECUENCIA: 60 [Hz]");
  expect_text(asked.screen, 15, 33, "NBI: 1050 [KV]");

  RunResult b = run_keys(first.keys() + "1\r" + again.screen_a() + again.screen_b_answers());
  expect_text(b.screen, 15, 19, "VOLTAJE NOMINAL DEL APARTARRAYOS: 196 [KV]");
  expect_text(b.screen, 16, 25, "CORRIENTE DE DESCARGA: 9.84375 [KA]");

  RunResult c =
      run_keys(first.keys() + "1\r" + again.screen_a() + again.screen_b() + lines({again.Vn1}));
  expect_text(c.screen, 9, 26, "TENSION NOMINAL 2: 900 [KV]");

  RunResult shown =
      run_keys(first.keys() + "1\r" + again.screen_a() + again.screen_b() + again.screen_c());
  const Screen& s = shown.screen;
  expect_text(s, 8, 12, "CLASE:  ");
  expect_text(s, 9, 12, "TIPO:  ");
  expect_text(s, 11, 26, "CORRIENTE DE DESCARGA: 0 [KA]");
  expect_text(s, 12, 35, "NBI: 1050 [KV]");
  expect_text(s, 13, 24, "FRECUENCIA DE OPERACION: 0 [Hz]");
  expect_text(s, 16, 21, " 110 %");
  expect_text(s, 19, 10, " 133.2 [m] DEL TRANSFORMADOR");
}

TEST(ArresterRepeat, ConditionOutsideOneAndTwoKeepsTheLastCurrent) {
  Pass first = kReal;  // c 1, d 2, NBI 1050: Id 13.125
  Pass again = kReal;
  again.NBI = "900";
  again.c = "3";
  RunResult b = run_keys(first.keys() + "1\r" + again.screen_a() + again.screen_b_answers());
  expect_text(b.screen, 16, 25, "CORRIENTE DE DESCARGA: 13.125 [KA]");
}

TEST(ArresterPrinter, FailureIsShownWhileTheClosingQuestionIsAskedAgain) {
  ScriptedRun run;
  run.fail_printer("IMPRESORA NO DISPONIBLE");
  RunResult shown = run.run(run_rozedo, kReal.keys() + "3\r");
  EXPECT_EQ(Ended::kKeysRanOut, shown.ended);
  EXPECT_TRUE(shown.printouts.empty());
  const Screen& s = shown.screen;
  expect_text(s, 17, 10, "IMPRESORA NO DISPONIBLE");
  EXPECT_EQ((Cell{U'I', 15, 1, true}), s.at(17, 10));
  expect_text(s, 14, 25, "1)REPETIR   2)FIN   3)IMPRESION? ");
  EXPECT_EQ((Cell{U'1', 14, 1, false}), s.at(14, 25));
  EXPECT_EQ((Cell{U' ', 14, 1, false}), s.at(1, 1));

  // Asked again, the values are still there: a repeat shows them.
  RunResult repeat = run.run(run_rozedo, kReal.keys() + "3\r" + "1\r" + lines({"", "", ""}));
  expect_text(repeat.screen, 15, 33, "NBI: 1050 [KV]");
  RunResult leave = run.run(run_rozedo, kReal.keys() + "3\r" + "3\r" + "2\rs");
  EXPECT_EQ(Ended::kEnd, leave.ended);
  EXPECT_TRUE(leave.printouts.empty());
}

}  // namespace
}  // namespace arrester
