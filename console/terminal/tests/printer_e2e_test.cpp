// A printer command that never ends, in a real terminal: the program stops
// it when its time is up, shows the failure at its error place, and the key
// typed while it waited is still the next key of the question.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string_view>

#include "console/e2e.h"

namespace {

namespace fs = std::filesystem;
using console::e2e::TmuxSession;

TEST(PrinterEndToEnd, AStuckPrinterCommandIsStoppedAndNoKeyIsLost) {
  console::e2e::TempDir dir;
  const fs::path bin = KZ_BIN_DIR;
  TmuxSession t((bin / "rozedo").string(),
                {{"KZ_HOME", bin.string()},
                 {"KZ_SOUND", "0"},
                 {"KZ_PRINTER", "|sleep 30"},
                 {"KZ_PRINTER_TIEMPO", "1"}},
                dir.path().string());
  ASSERT_TRUE(t.wait_for_row(3, "***** CALCULO DE APARTARRAYOS *****")) << t.screen_text();
  for (std::string_view a : {"230", "245", "60", "1050", "2"}) t.type_line(a);
  ASSERT_TRUE(t.wait_for_row(24, "           ? 2")) << t.screen_text();
  t.send_keys(" ");
  ASSERT_TRUE(t.wait_for_row(3, "CONDICIONES LINEA-SUBESTACION:")) << t.screen_text();
  for (std::string_view a : {"1", "2", "ESTACION", "OXIDO METALICO"}) t.type_line(a);
  ASSERT_TRUE(t.wait_for_row(22, "? OXIDO METALICO")) << t.screen_text();
  t.send_keys(" ");
  ASSERT_TRUE(t.wait_for_row(3, "DAME LAS CARACTERISTICAS DE LOS 2 VALORES")) << t.screen_text();
  for (std::string_view a : {"192", "900", "10", "10", "500", "590", "1200", "530"})
    t.type_line(a);
  ASSERT_TRUE(t.wait_for_row(5, "SE PUEDE SELECCIONAR:")) << t.screen_text();
  t.send_keys(" ");
  ASSERT_TRUE(t.wait_for_row(14, "1)REPETIR   2)FIN   3)IMPRESION? ")) << t.screen_text();

  const auto start = std::chrono::steady_clock::now();
  t.type_line("3");
  t.send_keys("2");  // typed while the printer command holds the program
  ASSERT_TRUE(t.wait_for_row(17, "LA IMPRESORA NO TERMINO A TIEMPO (sleep 30)", 10000))
      << t.screen_text();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  ASSERT_TRUE(t.wait_for_row(14, "1)REPETIR   2)FIN   3)IMPRESION? 2")) << t.screen_text();
}

}  // namespace
