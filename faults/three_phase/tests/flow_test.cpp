// The program's flow: the fault menu, the title screen, every menu of the
// study chain, the closing menu and the exit dialog, keys and redraws.
#include <algorithm>

#include "console/screen_routines.h"
#include "support.h"

namespace three_phase {
namespace {

using console::Cell;
using console::RunResult;
using Ended = RunResult::Ended;
using testing::kToPerUnit;
using testing::run_program;

// The sound expected last when a key has been accepted. Comparing whole events also checks that
// both numbers are 0.
const console::SoundEvent kBeep{console::SoundEvent::Kind::kBeep, 0, 0};

// The run with the two-bus network in "red.dat".
RunResult road(const std::string& keys, console::ScriptedRun* shared = nullptr) {
  // A caller passes its own run when it needs a setting on it, such as a failing printer.
  // Otherwise each call starts from a new one, so no state passes between the runs being compared.
  console::ScriptedRun own;
  console::ScriptedRun& run = shared != nullptr ? *shared : own;
  run.write_file("red.dat", testing::kTwoBusFile);
  return run_program(run, keys);
}

TEST(FaultMenu, StartsOnABlackScreenWithTheMenuInPlace) {
  // With no keys the run stops at the first key the program asks for, which leaves the menu
  // exactly as first drawn.
  RunResult r = road("");
  const console::Screen& s = r.screen;
  EXPECT_EQ(s.at(1, 1), (Cell{U' ', 7, 0, false}));  // cleared in the start colours
  // row_text is cut by offsets from 0 while at() takes columns from 1, so offset 24 is column 25
  // in the next checks.
  EXPECT_EQ(s.row_text(5).substr(24, 17), "CALCULO DE FALLAS");
  EXPECT_EQ(s.at(5, 25).fg, 14);
  EXPECT_EQ(s.at(5, 25).bg, 1);
  EXPECT_EQ(s.row_text(7).substr(9, 55), "OBTENCION DE LOS PARAMETROS FUNDAMENTALES DE LAS FALLAS");
  EXPECT_EQ(s.at(7, 10).fg, 3);
  EXPECT_EQ(s.row_text(8).substr(9, 24), "TRIFASICAS Y MONOFASICAS");
  EXPECT_EQ(s.row_text(10).substr(9, 16), "ELIJA UNA OPCION");
  EXPECT_EQ(s.row_text(13).substr(9, 16), "FALLA TRIFASICA ");
  EXPECT_EQ(s.at(13, 10), (Cell{U'F', 0, 7, false}));
  // The key letter stands out by colour and blinking, and it need not be the first letter: FALLA
  // starts in column 10, which puts the T of TRIFASICA in column 16.
  EXPECT_EQ(s.at(13, 16), (Cell{U'T', 4, 7, true}));
  // The second option answers to O, since M already belongs to MENU PRINCIPAL on the row below.
  EXPECT_EQ(s.at(14, 17), (Cell{U'O', 4, 7, true}));
  EXPECT_EQ(s.row_text(15).substr(9, 18), "MENU PRINCIPAL    ");
  // The entry is padded to 18 characters, columns 10 to 27, so the menu colours end there and
  // column 28 is back in the screen's own.
  EXPECT_EQ(s.at(15, 27), (Cell{U' ', 0, 7, false}));  // trailing blanks in menu colours
  EXPECT_EQ(s.at(15, 28), (Cell{U' ', 7, 0, false}));
  EXPECT_EQ(s.at(16, 10), (Cell{U'S', 4, 7, true}));
}

// Each row plays a key sequence from the start of the program and states how the run must end:
// either another program is started, or the keys run out on a screen known by one of its rows.
// Upper and lower case letters are mixed in the sequences, as both must be accepted.
TEST(Menus, KeysLeadWhereTheyShould) {
  struct Row {
    std::string keys;
    Ended ended;
    std::string started;  // kStartProgram
    int row;              // kKeysRanOut: a row and the text that must stand there
    std::string text;
  };
  const std::string to_closing = std::string(kToPerUnit) + "S";
  const Row rows[] = {
      {"O", Ended::kStartProgram, "C:\\KZ\\QUERVANO.EXE", 0, ""},
      {"o", Ended::kStartProgram, "C:\\KZ\\QUERVANO.EXE", 0, ""},
      {"M", Ended::kStartProgram, "C:\\KZ\\REZIRIR.EXE", 0, ""},
      {"m", Ended::kStartProgram, "C:\\KZ\\REZIRIR.EXE", 0, ""},
      {"t", Ended::kKeysRanOut, "", 3,
       "                   CALCULO DE CORRIENTES DE FALLA TRIFASICA"},
      {"s", Ended::kKeysRanOut, "", 10, "         ¿DESEA SALIR DEL PROGRAMA"},
      {"Sm", Ended::kStartProgram, "C:\\KZ\\REZIRIR.EXE", 0, ""},
      {"SxM", Ended::kStartProgram, "C:\\KZ\\REZIRIR.EXE", 0, ""},
      {"ta", Ended::kKeysRanOut, "", 11, "         ¿NOMBRE DEL ARCHIVO DE DATOS? "},
      {"Ti", Ended::kKeysRanOut, "", 11, "         ¿CUANTOS BUSES TIENE EL SISTEMA? "},
      {"TAred.dat\rs", Ended::kKeysRanOut, "", 3,
       "                        LA MATRIZ DE ADMITANCIAS"},
      {"TAred.dat\rSs", Ended::kKeysRanOut, "", 3,
       "                        LA MATRIZ DE IMPEDANCIAS"},
      {"TAred.dat\rSSm", Ended::kKeysRanOut, "", 3,
       "                        LA MATRIZ DE RESISTENCIAS"},
      {"TAred.dat\rSSMM", Ended::kKeysRanOut, "", 3,
       "                        LA MATRIZ DE IMPEDANCIAS"},
      {"TAred.dat\rSSMs", Ended::kKeysRanOut, "", 3,
       "                            VALOR DE LA RELACION X/R"},
      {"TAred.dat\rSSSs", Ended::kKeysRanOut, "", 3,
       "                        CORRIENTE DE FALLA EN POR UNIDAD"},
      {std::string(kToPerUnit) + "a", Ended::kKeysRanOut, "", 6,
       "         ¿EN QUE BUS SE CALCULA LA FALLA? "},
      {std::string(kToPerUnit) + "A1\rc", Ended::kKeysRanOut, "", 6,
       "         ¿EN QUE BUS SE CALCULA LA FALLA? "},
      {std::string(kToPerUnit) + "A1\rm", Ended::kKeysRanOut, "", 3,
       "                        CORRIENTE DE FALLA EN POR UNIDAD"},
      {std::string(kToPerUnit) + "c", Ended::kKeysRanOut, "", 5,
       "         ¿EN QUE BUS ESTA LA FALLA? "},
      {std::string(kToPerUnit) + "C1\r1\r1\r c", Ended::kKeysRanOut, "", 5,
       "         ¿EN QUE BUS ESTA LA FALLA? "},
      {std::string(kToPerUnit) + "C1\r1\r1\r m", Ended::kKeysRanOut, "", 3,
       "                        CORRIENTE DE FALLA EN POR UNIDAD"},
      {std::string(kToPerUnit) + "C1\r1\r1\r s", Ended::kKeysRanOut, "", 3,
       "                   CALCULO DE FALLA TRIFASICA"},
      {to_closing, Ended::kKeysRanOut, "", 3, "                   CALCULO DE FALLA TRIFASICA"},
      {to_closing + "m", Ended::kStartProgram, "C:\\KZ\\REZIRIR.EXE", 0, ""},
      {to_closing + "F", Ended::kStartProgram, "C:\\KZ\\BASTELIO.EXE", 0, ""},
      {to_closing + "f", Ended::kStartProgram, "C:\\KZ\\BASTELIO.EXE", 0, ""},
      {to_closing + "s", Ended::kKeysRanOut, "", 11, "         O REGRESAR AL MENU PRINCIPAL"},
      {to_closing + "SM", Ended::kStartProgram, "C:\\KZ\\REZIRIR.EXE", 0, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.keys);
    RunResult result = road(r.keys);
    EXPECT_EQ(result.ended, r.ended) << result.failure;
    // For runs that stop on a screen the expected name is empty, so this also proves that no other
    // program was started.
    EXPECT_EQ(result.started, r.started);
    // Row 0 marks the runs that end by starting a program, where no screen text is compared.
    // Otherwise only the beginning of the row is, up to the length of the expected text.
    if (r.row > 0) {
      EXPECT_EQ(result.screen.row_text(r.row).substr(0, r.text.size()), r.text);
    }
    if (!result.sounds.empty()) {
      // Only the last sound counts, so "SxM" may sound an error for its x as long as the M after
      // it is answered with the beep.
      EXPECT_EQ(result.sounds.back(), kBeep);
    }
  }
}

// Three runs are compared for each menu: as it first stands, after one invalid key, and after
// three others. The message must not depend on the key or pile up, and nothing outside its own row
// may change.
TEST(Menus, InvalidKeysAnswerInPlaceAndChangeNothingElse) {
  struct Row {
    std::string before;  // keys that bring up the menu
    // Counted from 1, as at() expects; the text comparison below takes 1 off the column to get an
    // offset.
    int row, col;        // where the message must stand
    std::string message;
  };
  const std::string kError(console::kErrorText);
  // The closing menu is the exception: its message goes to row 13, column 10, under its own
  // entries, and not to row 24.
  const Row rows[] = {
      {"", 24, 19, kError},
      {"T", 24, 19, kError},
      {"TAred.dat\r", 24, 19, kError},
      {"TAred.dat\rS", 24, 19, kError},
      {"TAred.dat\rSS", 24, 19, kError},
      {"TAred.dat\rSSM", 24, 19, kError},
      {"TAred.dat\rSSS", 24, 19, kError},
      {kToPerUnit, 24, 19, kError},
      {std::string(kToPerUnit) + "A2\r", 24, 19, kError},
      {std::string(kToPerUnit) + "C2\r1\r1\r ", 24, 19, kError},
      {std::string(kToPerUnit) + "S", 13, 10, "HAS COMETIDO UN ERROR, VUELVE A INTENTARLO"},
      {"S", 24, 19, kError},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.before);
    RunResult before = road(r.before);
    RunResult once = road(r.before + "x");
    // A digit, a blank and the escape character are three separate invalid keys, and each must add
    // one sound, which the count at the end of the loop checks.
    RunResult thrice = road(r.before + "9 \x1b");
    EXPECT_EQ(once.screen, thrice.screen);
    EXPECT_EQ(
        once.screen.row_text(r.row).substr(static_cast<std::size_t>(r.col - 1), r.message.size()),
        r.message);
    EXPECT_EQ(once.screen.at(r.row, r.col),
              (Cell{static_cast<char32_t>(r.message[0]), 15, 1, true}));
    int changed = 0;
    for (int row = 1; row <= 25; ++row) {
      // The message row is left out because it is meant to change; the other 24 rows must match
      // cell for cell.
      if (row == r.row) continue;
      for (int col = 1; col <= 80; ++col)
        changed += !(before.screen.at(row, col) == once.screen.at(row, col));
    }
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(thrice.sounds.size(), before.sounds.size() + 3);
  }
}

// Walks along row 25 one cell at a time, so that a menu shifted by a column, a missing blank or a
// wrong colour is reported with its column.
TEST(Menus, StudyChainMenusStandOnRow25) {
  struct Item {
    std::string highlighted, rest;
  };
  struct Row {
    std::string keys;
    int col;
    std::vector<Item> items;
  };
  const Row rows[] = {
      {"TAred.dat\r",
       18,
       {{"I", "MPRIMIR"}, {"    C", "REAR ARCHIVO DE DATOS"}, {"    S", "EGUIR"}}},
      {"TAred.dat\rS", 31, {{"I", "MPRIMIR"}, {"    S", "EGUIR"}}},
      {"TAred.dat\rSS", 25, {{"I", "MPRIMIR"}, {"    M", "ATRIZ RBUS"}, {"    S", "EGUIR"}}},
      {"TAred.dat\rSSM", 25, {{"I", "MPRIMIR"}, {"    M", "ATRIZ ZBUS"}, {"    S", "EGUIR"}}},
      {"TAred.dat\rSSS", 31, {{"    I", "MPRIMIR"}, {"    S", "EGUIR"}}},
      {kToPerUnit,
       3,
       {{"I", "MPRIMIR"},
        {"  A", "PORTACIONES EN P.U."},
        {"  C", "ORRIENTE, POTENCIA Y APORTACIONES"},
        {"  S", "EGUIR"}}},
      {std::string(kToPerUnit) + "A2\r",
       16,
       {{"I", "MPRIMIR"}, {"    C", "ALCULO DE OTRO BUS"}, {"    M", "ENU ANTERIOR"}}},
      {std::string(kToPerUnit) + "C2\r1\r1\r ",
       11,
       {{"I", "MPRIMIR"},
        {"    C", "ALCULO DE OTRO BUS"},
        {"    M", "ENU ANTERIOR"},
        {"    S", "EGUIR"}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.keys);
    const console::Screen s = road(r.keys).screen;
    // The cells just before and just after the menu must have the screen's background, which
    // catches a menu drawn one blank too wide on either side.
    EXPECT_EQ(s.at(25, r.col - 1).bg, 1) << "nothing before the menu";
    int c = r.col;
    for (const Item& item : r.items) {
      for (const std::string* part : {&item.highlighted, &item.rest}) {
        // Comparing addresses tells which of the two parts is being walked, even when their texts
        // are alike.
        const bool high = part == &item.highlighted;
        for (char ch : *part) {
          // Taking one byte for one column works because these menu texts are plain ASCII.
          EXPECT_EQ(s.at(25, c), (Cell{static_cast<char32_t>(ch),
                                       static_cast<std::uint8_t>(high ? 4 : 0), 7, high}))
              << "column " << c;
          ++c;
        }
      }
    }
    EXPECT_EQ(s.at(25, c).bg, 1) << "nothing after the menu";
  }
}

TEST(Menus, ClosingMenuAndExitDialog) {
  RunResult closing = road(std::string(kToPerUnit) + "S");
  const console::Screen& s = closing.screen;
  EXPECT_EQ(s.row_text(3).substr(19, 26), "CALCULO DE FALLA TRIFASICA");
  EXPECT_EQ(s.at(3, 20).fg, 14);
  EXPECT_EQ(s.row_text(10).substr(9, 14), "MENU PRINCIPAL");
  EXPECT_EQ(s.row_text(11).substr(9, 14), "MENU DE FALLAS");
  EXPECT_EQ(s.at(11, 10), (Cell{U'M', 0, 7, false}));
  // Both entries begin with MENU, so this one answers to the F of FALLAS: M is in column 10, which
  // puts F in column 18.
  EXPECT_EQ(s.at(11, 18), (Cell{U'F', 4, 7, true}));
  EXPECT_EQ(s.row_text(12).substr(9, 5), "SALIR");

  // "S" in the exit dialog ends with the dialog still on screen.
  RunResult dialog = road(std::string(kToPerUnit) + "SS");
  // The same keys with one more S. The end of the program must neither clear nor redraw anything,
  // so both screens have to be equal.
  RunResult ended = road(std::string(kToPerUnit) + "SSs");
  EXPECT_EQ(ended.ended, Ended::kEnd);
  EXPECT_EQ(ended.screen, dialog.screen);
  EXPECT_EQ(dialog.screen.row_text(15).substr(14, 14), "MENU PRINCIPAL");
  EXPECT_EQ(dialog.screen.at(1, 1).bg, 1);
}

// The same keys are run with and without a final I. There must be exactly one printout, and the
// equal screens show that nothing done for printing stays visible.
TEST(Chain, PrintingKeepsEachScreenAsItWas) {
  const std::string rows[] = {
      "TAred.dat\r",
      "TAred.dat\rS",
      "TAred.dat\rSS",
      "TAred.dat\rSSM",
      "TAred.dat\rSSS",
      kToPerUnit,
      std::string(kToPerUnit) + "A2\r",
      std::string(kToPerUnit) + "C2\r1\r1\r ",
  };
  for (const std::string& keys : rows) {
    SCOPED_TRACE(keys);
    RunResult before = road(keys);
    RunResult after = road(keys + "i");
    EXPECT_EQ(after.printouts.size(), 1u);
    EXPECT_EQ(after.screen, before.screen);
  }
}

TEST(Chain, AFailingPrinterLeavesItsMessageUntilTheNextKey) {
  const std::string rows[] = {"TAred.dat\r",
                              "TAred.dat\rS",
                              "TAred.dat\rSS",
                              "TAred.dat\rSSS",
                              kToPerUnit,
                              std::string(kToPerUnit) + "A2\r",
                              std::string(kToPerUnit) + "C2\r1\r1\r "};
  for (const std::string& keys : rows) {
    SCOPED_TRACE(keys);
    console::ScriptedRun run;
    run.fail_printer("IMPRESORA NO LISTA");
    // The run has to be handed in, because the one road makes for itself has no printer failure
    // set.
    RunResult failed = road(keys + "I", &run);
    EXPECT_EQ(failed.printouts.size(), 0u);
    // The printer's message takes the same place as the error for an invalid key, row 24 from
    // column 19.
    EXPECT_EQ(failed.screen.row_text(24).substr(18, 18), "IMPRESORA NO LISTA");
    EXPECT_EQ(failed.screen.at(24, 19).fg, 15);
    // The menu still answers: an invalid key writes its message over it.
    RunResult next = road(keys + "Ix", &run);
    // The error text is 41 characters long and the printer's message only 18, so the whole of the
    // older message is covered.
    EXPECT_EQ(next.screen.row_text(24).substr(18, 41), std::string(console::kErrorText));
  }
}

// The network is accepted when the file is read, and its YBUS screen is shown. Only the next S,
// which asks for the ZBUS screen, finds that some bus has no path to bus 0.
TEST(Chain, ZanfiroWhereTheCursorStandsEndsTheProgram) {
  struct Row {
    const char* name;
    const char* file;
    const char* message;
  };
  // The three files differ in what is cut off: one bus beside a connected one, both buses joined
  // to each other but not to bus 0, and a lone bus with no element.
  const Row rows[] = {
      {"a bus no element reaches", "2,1\n0\n1\n0.1\n0.2\n",
       "la red no tiene solución: el bus 2 no tiene camino al bus 0"},
      {"two buses joined by one element only", "2,1\n1\n2\n0.1\n0.2\n",
       "la red no tiene solución: los buses 1 y 2 no tienen camino al bus 0"},
      {"no elements", "1,0\n", "el bus 1 no tiene camino al bus 0"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    console::ScriptedRun run;
    run.write_file("red.dat", r.file);
    // The same keys with one S fewer give the screen as it stood just before the failure, for the
    // last comparison.
    RunResult ybus = run_program(run, "TAred.dat\rS");
    RunResult end = run_program(run, "TAred.dat\rSS");
    // The run ends with the screen kept and exit status 1 (kFailedEnd),
    // the buses without a path named in the report.
    EXPECT_EQ(end.ended, Ended::kFailedEnd);
    EXPECT_NE(std::string(end.failure).find(r.message), std::string::npos) << end.failure;
    // A failed end must not pass control to the menu or to any other program.
    EXPECT_TRUE(end.started.empty());
    // The YBUS menu leaves the cursor at row 25, column 1 in 0 on 7.
    EXPECT_EQ(end.screen.row_text(25).substr(0, 7), "ZANFIRO");
    EXPECT_EQ(end.screen.at(25, 1), (Cell{U'Z', 0, 7, false}));
    // ZANFIRO covers the first seven columns, and the rest of the YBUS menu row must still stand
    // behind it.
    EXPECT_EQ(end.screen.row_text(25).substr(7), ybus.screen.row_text(25).substr(7));
  }
}

}  // namespace
}  // namespace three_phase
