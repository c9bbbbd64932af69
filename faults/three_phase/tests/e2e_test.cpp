// End to end through a real terminal: the main menu starts this program,
// the study runs on a data file, and the closing menu starts the main menu
// again.
#include "console/e2e.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using console::e2e::TmuxSession;

// Google Test builds a new fixture object for each test, so each one works in its own dir_, with a
// freshly written red.dat and its own printer file.
class ThreePhaseRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counts come first (2 buses, 3 elements), then origin, destination, resistance and
    // reactance of each element. The stream is a temporary, closed at the end of this statement,
    // so the file is complete before a program reads it.
    std::ofstream(dir() / "red.dat")
        << "2,3\n0\n1\n0.01\n0.1\n1\n2\n0.02\n0.08\n0\n2\n0.01\n0.12\n";
  }

  std::unique_ptr<TmuxSession> start_main_menu() {
    return std::make_unique<TmuxSession>(
        std::string(KZ_BIN_DIR) + "/rezirir",
        std::map<std::string, std::string>{{"KZ_HOME", KZ_BIN_DIR},
                                           {"KZ_PRINTER", (dir() / "impresora.prn").string()}},
        dir().string());
  }

  // From the main menu to the data table of "red.dat".
  void open_data_table(TmuxSession& t) {
    // Each key is sent only once the screen that takes it is showing. A failed ASSERT leaves this
    // helper alone, not the calling test, whose own next wait then has to stop it.
    ASSERT_TRUE(t.wait_for("MENU PRINCIPAL"));
    t.send_keys("F");
    ASSERT_TRUE(t.wait_for_row(5, "CALCULO DE FALLAS"));
    t.send_keys("T");
    ASSERT_TRUE(t.wait_for_row(8, "ABRIR ARCHIVO CON DATOS"));
    t.send_keys("A");
    ASSERT_TRUE(t.wait_for_row(11, "NOMBRE DEL ARCHIVO DE DATOS"));
    t.type_line("red.dat");
    ASSERT_TRUE(t.wait_for_row(3, "DATOS DEL SISTEMA"));
  }

  const fs::path& dir() const { return dir_.path(); }

  console::e2e::TempDir dir_;
};

TEST_F(ThreePhaseRoad, MainMenuToTheDataTable) {
  auto t = start_main_menu();
  open_data_table(*t);
  // The title on row 3 can appear while the rest is still being drawn, so the checks start once
  // the last row is there.
  ASSERT_TRUE(t->wait_for_row(25, "SEGUIR"));
  // Offsets in a row's text count from 0 but colours() counts columns from 1: offset 29 here is
  // column 30 below.
  EXPECT_EQ(t->row(3).substr(29, 17), "DATOS DEL SISTEMA");
  EXPECT_EQ(t->row(5),
            "     ORIGEN              DESTINO                RESISTENCIA         REACTANCIA  ");
  EXPECT_EQ(t->row(7),
            "       0                    1                      0.0100               0.1000  ");
  EXPECT_EQ(t->row(9),
            "       0                    2                      0.0100               0.1200  ");
  EXPECT_EQ(t->row(25).substr(17, 44), "IMPRIMIR    CREAR ARCHIVO DE DATOS    SEGUIR");
  auto title = t->colours(3, 30);
  EXPECT_EQ(title.fg, 14);
  EXPECT_EQ(title.bg, 1);
  auto value = t->colours(7, 8);
  EXPECT_EQ(value.fg, 15);
  auto key = t->colours(25, 18);
  EXPECT_EQ(key.fg, 4);
  EXPECT_EQ(key.bg, 7);
  EXPECT_TRUE(key.blink);
}

TEST_F(ThreePhaseRoad, WholeStudyBackToTheMainMenu) {
  auto t = start_main_menu();
  open_data_table(*t);
  t->send_keys("S");
  ASSERT_TRUE(t->wait_for_row(3, "LA MATRIZ DE ADMITANCIAS DE BUS"));
  // The entry between buses 1 and 2 is minus the inverse of the magnitude of their element's
  // impedance: sqrt(0.02² + 0.08²) = 0.0824621, and 1 / 0.0824621 = 12.12678.
  ASSERT_TRUE(t->wait_for("-12.12678"));
  t->send_keys("S");
  ASSERT_TRUE(t->wait_for_row(3, "LA MATRIZ DE IMPEDANCIAS DE BUS (ZBUS)"));
  t->send_keys("S");
  ASSERT_TRUE(t->wait_for_row(3, "VALOR DE LA RELACION X/R"));
  t->send_keys("S");
  ASSERT_TRUE(t->wait_for_row(3, "CORRIENTE DE FALLA EN POR UNIDAD"));
  t->send_keys("C");
  ASSERT_TRUE(t->wait_for_row(5, "EN QUE BUS ESTA LA FALLA"));
  // Fault bus, base kVA and kV. The base current is 100000 / (sqrt(3) * 115) = 502.044 A. With
  // 13.7702 per unit at bus 2, that gives 6913.24 A and 1377020 kVA.
  for (const char* answer : {"2", "100000", "115"}) t->type_line(answer);
  ASSERT_TRUE(t->wait_for_row(17, "1377020 [KVA]"));
  EXPECT_EQ(t->row(15).substr(9, 61),
            "LA CORRIENTE DE FALLA TRIFASICA EN EL BUS ES DE  6913.241 [A]");
  t->send_keys(" ");
  ASSERT_TRUE(t->wait_for_row(5, "APORTACIONES EN [KA]"));
  // Element 3 carries 8.30455 per unit, and 8.30455 * 502.044 / 1000 = 4.16925 kA.
  EXPECT_EQ(t->row(9).substr(0, 71),
            "          0            2                 8.30455                4.16925");
  // No wait stands between these keys, because a successful printout leaves the screen as it was
  // and gives nothing to wait for.
  t->send_keys("I");
  t->send_keys("S");
  ASSERT_TRUE(t->wait_for_row(11, "MENU DE FALLAS"));
  t->send_keys("M");
  ASSERT_TRUE(t->wait_for_row(5, "MENU PRINCIPAL"));
  // The printer file is read only after the main menu is back, when the program that wrote it has
  // passed on control.
  const std::string printed = console::e2e::read_file(dir() / "impresora.prn");
  EXPECT_NE(printed.find("LA POTENCIA DE CORTO CIRCUITO EN EL BUS  2 \r\n"), std::string::npos);
}

}  // namespace

// A network without solution: "ZANFIRO" stays on the screen after the
// program ends, the exit status is 1, and the report below it names the
// bus that has no path to bus 0.
TEST_F(ThreePhaseRoad, NetworkWithoutSolutionKeepsZanfiroAndEndsWithStatus1) {
  std::ofstream(dir() / "sin.dat") << "2,1\n0\n1\n0.1\n0.2\n";
  const fs::path script = dir() / "run-bastelio";
  {
    // The inner block closes the stream, so the whole script is on disk before it is run.
    std::ofstream out(script);
    // $? has to be read straight after the program. The sleep then keeps the terminal session
    // alive, so its last screen can still be read.
    out << "#!/bin/sh\n\"" << KZ_BIN_DIR << "/bastelio\"\necho \"FIN STATUS=$?\"\nexec sleep 60\n";
  }
  fs::permissions(script, fs::perms::owner_all);
  TmuxSession t(script.string(), {{"KZ_HOME", KZ_BIN_DIR}}, dir().string());
  ASSERT_TRUE(t.wait_for_row(5, "CALCULO DE FALLAS")) << t.screen_text();
  t.send_keys("T");
  ASSERT_TRUE(t.wait_for_row(8, "ABRIR ARCHIVO CON DATOS"));
  t.send_keys("A");
  ASSERT_TRUE(t.wait_for_row(11, "NOMBRE DEL ARCHIVO DE DATOS"));
  t.type_line("sin.dat");
  ASSERT_TRUE(t.wait_for_row(3, "DATOS DEL SISTEMA"));
  t.send_keys("S");
  ASSERT_TRUE(t.wait_for_row(3, "LA MATRIZ DE ADMITANCIAS DE BUS")) << t.screen_text();
  t.send_keys("S");
  // The status line is echoed after the program has ended, so its last output is already on the
  // screen when this wait succeeds.
  ASSERT_TRUE(t.wait_for("FIN STATUS=1")) << t.screen_text();
  const std::string screen = t.screen_text();
  EXPECT_NE(screen.find("ZANFIRO"), std::string::npos) << screen;
  EXPECT_NE(screen.find("bastelio: la red no tiene solución: el bus 2 no tiene camino al bus 0"),
            std::string::npos)
      << screen;
}
