// End to end through a real terminal: the fault menu starts this program, a
// study runs on a data file, and the closing menu hands over to the main
// menu or back to the fault menu.
#include "console/e2e.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using console::e2e::TmuxSession;

// Drives the programs in a terminal session, sending keys and reading text and colours back from
// the screen. Each test has its own temporary directory for the data file and the printer output.
// A test starts a program, open_study takes it to the results menu, and the test leaves from there
// through the closing menu. Waiting for a row keeps later keys from reaching a screen that is not
// up yet.
class SingleLineRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two buses and three elements, the same for both sequences. The stream is a temporary, so the
    // file is flushed and closed before a program can open it.
    std::ofstream(dir() / "red.dat") << "2,3\n0,1,0.01,0.1\n1,2,0.02,0.08\n0,2,0.01,0.12\n"
                                        "2,3\n0,1,0.01,0.1\n1,2,0.02,0.08\n0,2,0.01,0.12\n";
  }

  std::unique_ptr<TmuxSession> start(const std::string& program) {
    return std::make_unique<TmuxSession>(
        std::string(KZ_BIN_DIR) + "/" + program,
        std::map<std::string, std::string>{{"KZ_HOME", KZ_BIN_DIR},
                                           {"KZ_PRINTER", (dir() / "impresora.prn").string()}},
        dir().string());
  }

  // From the title screen to the results menu on "red.dat".
  void open_study(TmuxSession& t) {
    ASSERT_TRUE(t.wait_for_row(8, "ABRIR ARCHIVO CON DATOS"));
    t.send_keys("A");
    ASSERT_TRUE(t.wait_for_row(11, "COMO SE LLAMA EL ARCHIVO DE DATOS"));
    t.type_line("red.dat");
    ASSERT_TRUE(t.wait_for_row(5, "SECUENCIA POSITIVA"));
    EXPECT_EQ(t.row(9).substr(0, 50), "       0                1                   0.0100");
    t.send_keys(" ");
    ASSERT_TRUE(t.wait_for_row(25, "SEGUIR"));
    // The heading starts at screen column 33, which is index 32 in the row string.
    EXPECT_EQ(t.row(5).substr(32, 14), "SECUENCIA CERO");
    t.send_keys("S");
    ASSERT_TRUE(t.wait_for_row(19, "SEGUIR"));
  }

  const fs::path& dir() const { return dir_.path(); }

  console::e2e::TempDir dir_;
};

TEST_F(SingleLineRoad, FromTheFaultMenuToTheMainMenu) {
  auto t = start("bastelio");
  ASSERT_TRUE(t->wait_for_row(5, "CALCULO DE FALLAS"));
  t->send_keys("O");
  open_study(*t);
  auto letter = t->colours(14, 20);
  EXPECT_EQ(letter.fg, 4);
  EXPECT_EQ(letter.bg, 7);
  EXPECT_TRUE(letter.blink);
  EXPECT_EQ(t->row(14).substr(9, 43), "MATRIZ DE RESISTENCIAS (SECUENCIA POSITIVA)");

  t->send_keys("C");
  ASSERT_TRUE(t->wait_for_row(5, "EN QUE BUS SE CALCULA LA FALLA"));
  for (const char* answer : {"2", "100000", "115"}) t->type_line(answer);
  ASSERT_TRUE(t->wait_for_row(25, "MENU ANTERIOR"));
  // With element impedances taken as magnitudes, bus 2 sees (0.1005 + 0.0825) in parallel with
  // 0.1204, about 0.07262. Both sequences are equal, so the current is 3 / (3 * 0.07262) =
  // 13.7702.
  EXPECT_EQ(t->row(11).substr(9, 51), "LA CORRIENTE DE FALLA PARA EL BUS 2  ES DE  13.7702");
  EXPECT_EQ(t->row(18).substr(0, 66),
            "    V0=   -0.18310          V1=    0.81690          V2=   -0.18310");
  EXPECT_EQ(t->colours(11, 55).fg, 15);
  t->send_keys("I");
  t->send_keys("M");
  ASSERT_TRUE(t->wait_for_row(19, "SEGUIR"));
  t->send_keys("X");
  ASSERT_TRUE(t->wait_for_row(3, "VALOR DE LA RELACION X0/R0"));
  ASSERT_TRUE(t->wait_for_row(6, "8.96091"));
  // An invalid key: the message with its colon covers the menu line, and
  // "M" still goes back.
  t->send_keys("S");
  ASSERT_TRUE(t->wait_for_row(25, "HA COMETIDO UN ERROR, VUELVA A INTENTARLO:"));
  t->send_keys("M");
  ASSERT_TRUE(t->wait_for_row(19, "SEGUIR"));
  t->send_keys("S");
  ASSERT_TRUE(t->wait_for_row(11, "MENU DE FALLAS"));
  t->send_keys("M");
  ASSERT_TRUE(t->wait_for_row(5, "MENU PRINCIPAL"));

  // Read only after later screens have appeared, so the report requested with "I" is already
  // written. The power is 13.7702 * 100000 = 1377020.
  const std::string printed = console::e2e::read_file(dir() / "impresora.prn");
  EXPECT_NE(printed.find("LA POTENCIA DE CORTO CIRCUITO ES DE  1377020 [KVA]\r\n"),
            std::string::npos);
}

TEST_F(SingleLineRoad, ClosingMenuStartsTheFaultMenu) {
  // Started directly, without the fault menu in front, so open_study finds the title screen at
  // once.
  auto t = start("quervano");
  open_study(*t);
  t->send_keys("S");
  ASSERT_TRUE(t->wait_for_row(11, "MENU DE FALLAS"));
  t->send_keys("F");
  ASSERT_TRUE(t->wait_for_row(5, "CALCULO DE FALLAS"));
}

}  // namespace
