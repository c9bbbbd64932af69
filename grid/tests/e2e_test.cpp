// The grid program in a real terminal at 80 x 25: the safe worked example
// typed (from the main menu when it is built), every screen passed, the
// verdict read at its place; then a repeat pass answered with Enter alone
// must give the same screens; the exit dialog ends the program.
#include "console/e2e.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using console::e2e::TmuxSession;

// One pass: each screen is waited for, answered with `values` in order (an
// empty value is Enter alone), and its key pause passed. Returns the text of
// the screens that show results, for comparing two passes.
std::string one_pass(TmuxSession& t, const std::vector<std::string_view>& values) {
  std::size_t next = 0;
  auto answers = [&](std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) t.type_line(values.at(next++));
  };
  std::string seen;
  EXPECT_TRUE(t.wait_for_row(5, "A) DISEÑO PREELIMINAR:")) << t.screen_text();
  answers(5);
  EXPECT_TRUE(t.wait_for_row(3, "NUMERO DE ELECTRODOS= 29")) << t.screen_text();
  answers(1);
  EXPECT_TRUE(t.wait_for_row(18, "T O T A L = 1100.05 [m]")) << t.screen_text();
  seen += t.screen_text();
  t.send_keys(" ");
  EXPECT_TRUE(t.wait_for_row(5, "X0/R0")) << t.screen_text();
  answers(3);
  EXPECT_TRUE(t.wait_for_row(3, "EL FACTOR DE DECREMENTO ES: 1.127552 PARA t= 0.1 [s]"))
      << t.screen_text();
  answers(4);
  EXPECT_TRUE(t.wait_for_row(3, "TIPO DE UNION:")) << t.screen_text();
  answers(3);
  EXPECT_TRUE(t.wait_for_row(3, "LA RESISTIVIDAD DEL TERRENO ES: 100 [Ω*m]")) << t.screen_text();
  answers(4);
  EXPECT_TRUE(t.wait_for_row(23, "RESISTENCIA DE LA MALLA: 1.002268 [Ω]")) << t.screen_text();
  EXPECT_NE(t.row(25).find("RG2= 1.002268"), std::string::npos) << t.screen_text();
  seen += t.screen_text();
  t.send_keys(" ");
  EXPECT_TRUE(t.wait_for_row(3, "B) POTENCIAL DE MALLA :")) << t.screen_text();
  answers(2);
  EXPECT_TRUE(t.wait_for_row(20, "VOLTAJE TOQUE DE MALLA= 511.4612 [V]")) << t.screen_text();
  seen += t.screen_text();
  t.send_keys(" ");
  EXPECT_TRUE(t.wait_for_row(15, "Vtoque/roca= 574.0522 [V]")) << t.screen_text();
  t.send_keys(" ");
  EXPECT_TRUE(t.wait_for_row(15, "Lseguridad/roca= 980.3889 [m]")) << t.screen_text();
  t.send_keys(" ");
  EXPECT_TRUE(t.wait_for_row(12, "VOLTAJE DE PASO DE MALLA=  312.6667  [V]")) << t.screen_text();
  t.send_keys(" ");
  EXPECT_TRUE(t.wait_for_row(24, "LA MALLA ES SEGURA")) << t.screen_text();
  EXPECT_EQ(t.row(24).find("LA MALLA ES SEGURA"), 30u) << t.row(24);
  auto verdict = t.colours(24, 31);
  EXPECT_EQ(15, verdict.fg);
  EXPECT_EQ(1, verdict.bg);
  EXPECT_TRUE(verdict.blink);
  seen += t.screen_text();
  t.send_keys(" ");
  EXPECT_TRUE(t.wait_for_row(14, "1) REPETIR   2)FIN   3) IMPRESION? ")) << t.screen_text();
  EXPECT_EQ(14, t.colours(14, 25).fg);
  return seen;
}

TEST(GridEndToEnd, SafeExampleThenARepeatWithEnterEverywhere) {
  console::e2e::TempDir dir;
  const fs::path bin = KZ_BIN_DIR;
  const bool from_menu = fs::exists(bin / "rezirir");
  // A shell runs the program and stays, so the exit status can be read.
  const fs::path wrapper = dir.path() / "run.sh";
  std::ofstream(wrapper) << "#!/bin/sh\n\"" << (bin / (from_menu ? "rezirir" : "vadozed")).string()
                         << "\"\necho \"FIN STATUS=$?\"\nexec sleep 60\n";
  fs::permissions(wrapper, fs::perms::owner_all);
  TmuxSession t(
      wrapper.string(),
      {{"KZ_HOME", bin.string()}, {"KZ_PRINTER", (dir.path() / "impresora.prn").string()}},
      dir.path().string());
  if (from_menu) {
    ASSERT_TRUE(t.wait_for("ALLA DE TIERRA")) << t.screen_text();
    t.send_keys("M");
  }
  ASSERT_TRUE(t.wait_for_row(3, "***** CALCULANDO MALLAS DE TIERRA *****")) << t.screen_text();

  const std::string first =
      one_pass(t, {"50", "50", "10", "10",     "0.5", "",    "10",  "60", "3",     "3000", "1",
                   "40", "1",  "2",  "0.0112", "2",   "100", "0.1", "3",  "0.016", "",     ""});
  t.type_line("1");
  const std::string repeat = one_pass(t, std::vector<std::string_view>(22, ""));
  EXPECT_EQ(first, repeat);

  t.type_line("2");
  ASSERT_TRUE(t.wait_for_row(16, "SALIR")) << t.screen_text();
  t.send_keys("S");
  ASSERT_TRUE(t.wait_for("FIN STATUS=0")) << t.screen_text();
}

}  // namespace
