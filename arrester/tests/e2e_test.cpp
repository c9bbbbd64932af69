// The arrester program in a real terminal at 80 x 25: one pass with real
// values, reached from the main menu when it is built, printed with "3";
// the report must be the same bytes as the golden report and the program
// must end.
#include "console/e2e.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using console::e2e::TmuxSession;

TEST(ArresterEndToEnd, OnePassPrintedFromTheMainMenu) {
  console::e2e::TempDir dir;
  const fs::path bin = KZ_BIN_DIR;
  const fs::path printer = dir.path() / "impresora.prn";
  const bool from_menu = fs::exists(bin / "rezirir");
  // A shell runs the program and stays, so the exit status and the restored
  // terminal can be read after the program ended.
  const fs::path wrapper = dir.path() / "run.sh";
  std::ofstream(wrapper) << "#!/bin/sh\n\"" << (bin / (from_menu ? "rezirir" : "rozedo")).string()
                         << "\"\necho \"FIN STATUS=$?\"\nexec sleep 60\n";
  fs::permissions(wrapper, fs::perms::owner_all);
  TmuxSession t(wrapper.string(), {{"KZ_HOME", bin.string()}, {"KZ_PRINTER", printer.string()}},
                dir.path().string());
  if (from_menu) {
    ASSERT_TRUE(t.wait_for("PARTARRAYOS")) << t.screen_text();
    t.send_keys("A");
  }

  ASSERT_TRUE(t.wait_for_row(3, "***** CALCULO DE APARTARRAYOS *****")) << t.screen_text();
  auto title = t.colours(3, 22);
  EXPECT_EQ(10, title.fg);
  EXPECT_EQ(1, title.bg);
  EXPECT_TRUE(title.blink);
  for (std::string_view a : {"230", "245", "60", "1050", "2"}) t.type_line(a);
  ASSERT_TRUE(t.wait_for_row(24, "           ? 2")) << t.screen_text();
  t.send_keys(" ");

  ASSERT_TRUE(t.wait_for_row(3, "CONDICIONES LINEA-SUBESTACION:")) << t.screen_text();
  for (std::string_view a : {"1", "2", "ESTACION", "OXIDO METALICO"}) t.type_line(a);
  ASSERT_TRUE(t.wait_for_row(16, "CORRIENTE DE DESCARGA: 13.125 [KA]")) << t.screen_text();
  EXPECT_NE(std::string::npos, t.row(15).find("VOLTAJE NOMINAL DEL APARTARRAYOS: 196 [KV]"));
  ASSERT_TRUE(t.wait_for_row(22, "? OXIDO METALICO")) << t.screen_text();
  t.send_keys(" ");

  ASSERT_TRUE(t.wait_for_row(3, "DAME LAS CARACTERISTICAS DE LOS 2 VALORES")) << t.screen_text();
  for (std::string_view a : {"192", "900", "10", "10", "500", "590"}) t.type_line(a);
  ASSERT_TRUE(t.wait_for_row(3, "TENSION 8/20µseg 1: 0 [KV]")) << t.screen_text();
  for (std::string_view a : {"1200", "530"}) t.type_line(a);

  ASSERT_TRUE(t.wait_for_row(5, "SE PUEDE SELECCIONAR:")) << t.screen_text();
  EXPECT_EQ(std::string(20, ' ') + "-12.5 %                     98.1132 %" + std::string(23, ' '),
            t.row(16));
  EXPECT_EQ(std::string(10, ' ') + "60.75 [m] DEL TRANSFORMADOR       -1.2 [m] DEL TRANSFORMADOR" +
                std::string(10, ' '),
            t.row(19));
  auto result = t.colours(16, 21);
  EXPECT_EQ(14, result.fg);
  EXPECT_EQ(3, result.bg);
  t.send_keys(" ");

  ASSERT_TRUE(t.wait_for_row(14, "1)REPETIR   2)FIN   3)IMPRESION? ")) << t.screen_text();
  t.type_line("3");
  ASSERT_TRUE(t.wait_for("FIN STATUS=0")) << t.screen_text();
  EXPECT_EQ(console::e2e::read_file(fs::path(ARRESTER_GOLDEN_DIR) / "report.prn.golden"),
            console::e2e::read_file(printer));
  EXPECT_FALSE(t.alternate_screen());
  EXPECT_TRUE(t.cursor_visible());
}

}  // namespace
