// Printer settings through a real terminal: a printer command that never
// ends is stopped when its time is up, its failure shown at the error
// place, and the key typed while it waited is still the next key of the
// question; with pdf:DIR the printout becomes a PDF named after the
// program.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/e2e.h"

namespace {

namespace fs = std::filesystem;
using console::e2e::TmuxSession;

// The arrester's worked pass, up to its closing question.
::testing::AssertionResult pass_to_closing_question(TmuxSession& t) {
  auto fail = [&t](const char* where) {
    return ::testing::AssertionFailure() << where << "\n" << t.screen_text();
  };
  if (!t.wait_for_row(3, "***** CALCULO DE APARTARRAYOS *****")) return fail("title");
  for (std::string_view a : {"230", "245", "60", "1050", "2"}) t.type_line(a);
  if (!t.wait_for_row(24, "           ? 2")) return fail("screen A");
  t.send_keys(" ");
  if (!t.wait_for_row(3, "CONDICIONES LINEA-SUBESTACION:")) return fail("screen B");
  for (std::string_view a : {"1", "2", "ESTACION", "OXIDO METALICO"}) t.type_line(a);
  if (!t.wait_for_row(22, "? OXIDO METALICO")) return fail("screen B answers");
  t.send_keys(" ");
  if (!t.wait_for_row(3, "DAME LAS CARACTERISTICAS DE LOS 2 VALORES")) return fail("screen C");
  for (std::string_view a : {"192", "900", "10", "10", "500", "590", "1200", "530"}) t.type_line(a);
  if (!t.wait_for_row(5, "SE PUEDE SELECCIONAR:")) return fail("results");
  t.send_keys(" ");
  if (!t.wait_for_row(14, "1)REPETIR   2)FIN   3)IMPRESION? ")) return fail("closing question");
  return ::testing::AssertionSuccess();
}

TEST(PrinterEndToEnd, AStuckPrinterCommandIsStoppedAndNoKeyIsLost) {
  console::e2e::TempDir dir;
  const fs::path bin = KZ_BIN_DIR;
  TmuxSession t((bin / "rozedo").string(),
                {{"KZ_HOME", bin.string()},
                 {"KZ_SOUND", "0"},
                 {"KZ_PRINTER", "|sleep 30"},
                 {"KZ_PRINTER_TIEMPO", "1"}},
                dir.path().string());
  ASSERT_TRUE(pass_to_closing_question(t));

  const auto start = std::chrono::steady_clock::now();
  t.type_line("3");
  t.send_keys("2");  // typed while the printer command holds the program
  ASSERT_TRUE(t.wait_for_row(17, "LA IMPRESORA NO TERMINO A TIEMPO (sleep 30)", 10000))
      << t.screen_text();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  ASSERT_TRUE(t.wait_for_row(14, "1)REPETIR   2)FIN   3)IMPRESION? 2")) << t.screen_text();
}

// Ctrl-C while a printer command holds the program ends it at once, not
// when the printer's time is up.
TEST(PrinterEndToEnd, CtrlCWhileAPrintoutIsHandedOverEndsTheProgram) {
  console::e2e::TempDir dir;
  const fs::path bin = KZ_BIN_DIR;
  TmuxSession t((bin / "rozedo").string(),
                {{"KZ_HOME", bin.string()},
                 {"KZ_SOUND", "0"},
                 {"KZ_PRINTER", "|echo $$ > printer.pid; exec sleep 120"},
                 {"KZ_PRINTER_TIEMPO", "120"}},
                dir.path().string());
  ASSERT_TRUE(pass_to_closing_question(t));
  t.type_line("3");
  // Only once the printer command runs, so that the key is not read as a
  // key of the question.
  const fs::path pid_file = dir.path() / "printer.pid";
  std::string pid;
  for (int i = 0; i < 2000 && pid.empty(); ++i) {
    pid = console::e2e::read_file(pid_file);
    if (pid.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(pid.empty());
  t.send_key("C-c");
  EXPECT_TRUE(t.wait_exit(20000)) << t.screen_text();
  ::kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);  // the printer command, by its id
}

TEST(PrinterEndToEnd, APdfDirectoryGetsOneFilePerPrintout) {
  console::e2e::TempDir dir;
  const fs::path bin = KZ_BIN_DIR;
  TmuxSession t((bin / "rozedo").string(),
                {{"KZ_HOME", bin.string()}, {"KZ_SOUND", "0"}, {"KZ_PRINTER", "pdf:informes"}},
                dir.path().string());
  ASSERT_TRUE(pass_to_closing_question(t));
  t.type_line("3");
  ASSERT_TRUE(t.wait_exit()) << t.screen_text();
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir.path() / "informes")) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files[0].filename().string();
  EXPECT_EQ(name.substr(0, 7), "rozedo-") << name;
  EXPECT_EQ(name.substr(name.size() - 7), "-01.pdf") << name;
  EXPECT_EQ(console::e2e::read_file(files[0]).substr(0, 5), "%PDF-");
}

}  // namespace
