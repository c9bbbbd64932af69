// The chain of screens: every menu's invalid-key answer, where each key
// leads, what is redrawn after a printout, and the ways out of the program.
#include "console/screen_routines.h"
#include "test_support.h"

namespace single_line {
namespace {

using console::RunResult;
using console::ScriptedRun;
using console::SoundEvent;
using test::run_program;

// Starts from a fresh ScriptedRun holding only red.dat, so no file or printout carries over from
// one table row to the next. With a null printer_failure the printer is left working.
RunResult run_one_element(const std::string& keys, const char* printer_failure = nullptr) {
  ScriptedRun run;
  run.write_file("red.dat", test::kOneElement);
  if (printer_failure != nullptr) run.fail_printer(printer_failure);
  return run_program(run, keys);
}

// Expands to A, the file name, Enter, a space for the pause between the two tables, and S. The
// first key appended to it is therefore answered by the results menu.
const std::string kResults = test::to_results("red.dat");

// Each script stops right after the invalid key, so the final screen and the last sound are the
// menu's answer to it.
TEST(Menus, InvalidKeysAreAnsweredAtEachMenusPlace) {
  struct Row {
    const char* menu;
    std::string keys;  // reach the menu, then one invalid key
    int row, col;
    const char* text;
    int fg, bg;
    bool blink;
  };
  // The rows hold c_str() pointers into this string, so it must stay alive and unchanged until the
  // loop ends.
  const std::string error(console::kErrorText);
  const Row rows[] = {
      {"data source", "7", 24, 19, error.c_str(), 15, 1, true},
      {"data table", test::open_file("red.dat") + "x", 24, 19, error.c_str(), 15, 1, true},
      {"results", kResults + " ", 24, 19, error.c_str(), 15, 1, true},
      {"matrix", kResults + "A9", 24, 19, error.c_str(), 15, 1, true},
      {"rbus", kResults + "e\x1b", 24, 19, error.c_str(), 15, 1, true},
      {"fault", kResults + "U1\rS", 24, 19, error.c_str(), 15, 1, true},
      {"x0/r0", kResults + "XS", 25, 19, "HA COMETIDO UN ERROR, VUELVA A INTENTARLO:", 0, 7, false},
      {"closing", kResults + "SX", 24, 19, error.c_str(), 0, 7, false},
      {"exit dialog", kResults + "SSF", 24, 19, error.c_str(), 15, 1, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.menu);
    RunResult res = run_one_element(r.keys);
    // Running out of keys shows that the menu was still waiting, so the invalid key neither ended
    // the program nor started another one.
    ASSERT_EQ(res.ended, RunResult::Ended::kKeysRanOut);
    ASSERT_FALSE(res.sounds.empty());
    // Only the last sound counts, since screens passed on the way may have made their own.
    EXPECT_EQ(res.sounds.back(), (SoundEvent{SoundEvent::Kind::kTone, 120, 3}));
    // Screen columns count from 1 and find() from 0, so a message at column 19 must be found at
    // 18.
    EXPECT_EQ(res.screen.row_text(r.row).find(r.text), static_cast<std::size_t>(r.col - 1))
        << res.screen.text_dump();
    const console::Cell& c = res.screen.at(r.row, r.col);
    EXPECT_EQ(c.fg, r.fg);
    EXPECT_EQ(c.bg, r.bg);
    EXPECT_EQ(c.blink, r.blink);
  }
}

TEST(Menus, ResultsMenuKeysLeadToTheirScreensAndBack) {
  struct Row {
    // Holds the menu key and also the answers its screen asks for: "u1\r" gives one answer,
    // "c1\r100\r13.8\r" gives three.
    std::string key;
    int col;
    const char* title;
  };
  const Row rows[] = {
      {"a", 11, "MATRIZ DE ADMITANCIAS DE BUS DE SECUENCIA POSITIVA (YBUS)"},
      {"d", 13, "MATRIZ DE ADMITANCIAS DE BUS DE SECUENCIA CERO (YBUS)"},
      {"i", 11, "MATRIZ DE IMPEDANCIAS DE BUS DE SECUENCIA POSITIVA (ZBUS)"},
      {"p", 13, "MATRIZ DE IMPEDANCIAS DE BUS DE SECUENCIA CERO (ZBUS)"},
      {"r", 11, "MATRIZ DE RESISTENCIAS DE BUS DE SECUENCIA POSITIVA (RBUS)"},
      {"E", 16, "MATRIZ DE RESISTENCIAS DE BUS DE SECUENCIA CERO"},
      {"u1\r", 20, "CORRIENTE Y POTENCIA EN POR UNIDAD"},
      {"c1\r100\r13.8\r", 20, "CORRIENTE Y POTENCIA"},
      {"x", 27, "VALOR DE LA RELACION X0/R0"},
      {"s", 20, "CALCULO DE FALLA MONOFASICA"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    // The refused "7" comes first to show that the results menu still takes a valid key after an
    // error.
    RunResult there = run_one_element(kResults + "7" + r.key);
    EXPECT_EQ(there.screen.row_text(3).find(r.title), static_cast<std::size_t>(r.col - 1))
        << there.screen.text_dump();
    // S leads to the closing menu, where M starts another program, so there is no way back to
    // test.
    if (r.key == "s") continue;
    RunResult back = run_one_element(kResults + r.key + "m");
    EXPECT_EQ(back.screen.row_text(19).find("SEGUIR"), 9u);
    EXPECT_EQ(back.screen.row_text(3).find("CALCULO DE CORRIENTES DE FALLA MONOFASICA"), 18u);
  }
}

TEST(Menus, ResultsMenuDrawsThreeItemsInTwoStrokes) {
  RunResult r = run_one_element(kResults);
  test::expect_golden("results_menu.txt.golden", test::screen_dump(r.screen));
  struct Letter {
    int row, col;
    char32_t ch;
    const char* text;
  };
  // The texts start at column 10. In "MATRIZ DE RESISTENCIAS" ten characters precede the R, which
  // puts it at column 20 and the E at 21; nine precede the X of "RELACION X0/R0", which puts it at
  // 19.
  const Letter letters[] = {{14, 20, U'R', "MATRIZ DE RESISTENCIAS (SECUENCIA POSITIVA)"},
                            {15, 21, U'E', "MATRIZ DE RESISTENCIAS (SECUENCIA CERO)"},
                            {18, 19, U'X', "RELACION X0/R0"}};
  for (const Letter& l : letters) {
    SCOPED_TRACE(l.text);
    EXPECT_EQ(r.screen.row_text(l.row).find(l.text), 9u);
    EXPECT_EQ(r.screen.at(l.row, l.col).ch, l.ch);
    EXPECT_TRUE(r.screen.at(l.row, l.col).blink);
    EXPECT_EQ(r.screen.at(l.row, l.col).fg, 4);
    // The cells on both sides must not blink, which proves that the highlight covers the key
    // letter alone.
    EXPECT_FALSE(r.screen.at(l.row, l.col - 1).blink);
    EXPECT_FALSE(r.screen.at(l.row, l.col + 1).blink);
    EXPECT_EQ(r.screen.at(l.row, l.col + 1).bg, 7);
  }
}

TEST(Menus, WhatStaysOnScreenAfterAPrintout) {
  // An invalid key first leaves its message; a screen drawn anew after the
  // printout loses it, a screen that only redraws its menu line keeps it.
  struct Row {
    const char* screen;
    // The last key must be the "I" that prints, because the loop cuts it off to get the screen as
    // it stood before printing.
    std::string keys;
    bool message_kept;
  };
  const Row rows[] = {
      {"data table", test::open_file("red.dat") + "7I", true},
      {"ybus", kResults + "A7I", true},
      {"zbus zero", kResults + "P7I", true},
      {"rbus positive", kResults + "R7I", false},
      {"rbus zero", kResults + "E7I", false},
      {"fault", kResults + "U1\r7I", true},
      {"x0/r0", kResults + "X7I", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.screen);
    RunResult res = run_one_element(r.keys);
    EXPECT_EQ(res.printouts.size(), 1u);
    const bool kept = res.screen.text_dump().find("HA COMETIDO UN ERROR") != std::string::npos;
    EXPECT_EQ(kept, r.message_kept) << res.screen.text_dump();
    if (r.screen != std::string("data table")) {
      EXPECT_EQ(res.screen.row_text(25).find("IMPRIMIR"), 26u) << res.screen.text_dump();
    }
    // A failed printout leaves the printer's message and draws nothing anew.
    RunResult failed = run_one_element(r.keys, "IMPRESORA SIN PAPEL");
    // The same keys without the final "I" give the screen that a failed printout has to leave in
    // place.
    RunResult before = run_one_element(r.keys.substr(0, r.keys.size() - 1));
    EXPECT_EQ(failed.screen.row_text(24).find("IMPRESORA SIN PAPEL"), 18u);
    // Row 24 is left out because the printer's message is written there; these rows sample the
    // rest of the screen.
    for (int row : {1, 3, 10, 23, 25}) {
      EXPECT_EQ(failed.screen.row_text(row), before.screen.row_text(row)) << row;
    }
  }
  // Two "I" on a matrix screen print the same matrix twice.
  RunResult twice = run_one_element(kResults + "AII");
  // Must be an ASSERT, since the next line indexes both printouts.
  ASSERT_EQ(twice.printouts.size(), 2u);
  EXPECT_EQ(twice.printouts[0], twice.printouts[1]);
  // The X0/R0 menu line hidden by its message still takes "I" and "M".
  RunResult hidden = run_one_element(kResults + "X7M");
  EXPECT_EQ(hidden.screen.row_text(19).find("SEGUIR"), 9u);
}

TEST(Menus, ClosingMenuAndExitDialog) {
  struct Row {
    // Keys typed after the S that opens the closing menu. A second S opens the exit dialog, so
    // "SM" is M pressed in the dialog and "Ss" leaves the program.
    std::string keys;
    RunResult::Ended ended;
    const char* started;
  };
  const Row rows[] = {
      {"M", RunResult::Ended::kStartProgram, "C:\\KZ\\REZIRIR.EXE"},
      {"f", RunResult::Ended::kStartProgram, "C:\\KZ\\BASTELIO.EXE"},
      {"SM", RunResult::Ended::kStartProgram, "C:\\KZ\\REZIRIR.EXE"},
      {"Ss", RunResult::Ended::kEnd, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.keys);
    RunResult res = run_one_element(kResults + "S" + r.keys);
    EXPECT_EQ(res.ended, r.ended);
    // A run that ends without starting another program must leave this text empty.
    EXPECT_EQ(res.started, r.started);
  }
  RunResult dialog = run_one_element(kResults + "SS7");
  test::expect_golden("exit_dialog.txt.golden", test::screen_dump(dialog.screen));
  RunResult left = run_one_element(kResults + "SSS");
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const console::Cell& c = left.screen.at(row, col);
      // ASSERT stops at the first cell that is not black and blank; EXPECT could report up to 25 x
      // 80 = 2000 failures.
      ASSERT_TRUE(c.ch == U' ' && c.bg == 0 && c.fg == 0) << row << "," << col;
    }
  }
  RunResult closing = run_one_element(kResults + "S");
  test::expect_golden("closing_menu.txt.golden", test::screen_dump(closing.screen));
}

TEST(Menus, TitleScreenAndDataTableMenu) {
  // With no keys at all the run stops at the first screen that waits for one.
  RunResult title = run_one_element("");
  test::expect_golden("title_screen.txt.golden", test::screen_dump(title.screen));
  // Lower-case keys work like upper case; "c" writes a file and the tables
  // come back with their pause between them.
  ScriptedRun run;
  run.write_file("red.dat", test::kOneElement);
  // The first space passes the pause between the tables, and the second ends the pause after the
  // file is written. The keys then run out at the positive table, whose title and pause line are
  // checked below.
  RunResult created = run_program(run, "ared.dat\r ccopia.dat\r ");
  EXPECT_EQ(run.read_file("copia.dat"), test::kOneElement);
  EXPECT_EQ(created.screen.row_text(5).find("SECUENCIA POSITIVA"), 30u);
  EXPECT_EQ(created.screen.row_text(25).find("OPRIMA CUALQUIER TECLA PARA CONTINUAR"), 20u);
}

}  // namespace
}  // namespace single_line
