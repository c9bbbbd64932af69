// Shared screen conventions: menus, error answers, questions, pauses, exit
// dialogs and the starts of printed reports.
#include "console/screen_routines.h"

#include <gtest/gtest.h>

#include "console/scripted.h"
#include "kz/screen_support.h"

namespace console {
namespace {

using Ended = RunResult::Ended;
// The key tests compare whole sound events with these two: a beep follows an accepted key, a tone
// a refused one.
const SoundEvent kBeep{SoundEvent::Kind::kBeep, 0, 0};
const SoundEvent kErrorTone{SoundEvent::Kind::kTone, 120, 3};

// The accepted string "AIai" names both items twice, so positions 3 and 4 fold back to 1 and 2: a
// typed "a" gives item 1, just as "A" does.
TEST(ChooseByKey, PositionsInTheAcceptedKeys) {
  struct Row {
    const char* keys;
    int item;
    int error_tones;
  };
  // Every row ends in an accepted key, so choose_by_key returns. The literal is split after \x1b
  // because the "a" behind it would otherwise be read as one more hex digit of the escape.
  const Row rows[] = {
      {"A", 1, 0},
      {"a", 1, 0},
      {"I", 2, 0},
      {"i", 2, 0},
      {"xI", 2, 1},  // a letter outside the string
      {"1 \r\x1b"
       "a",
       1, 4},  // digit, blank, Enter, a key with no character
      {"ñA", 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.keys);
    ScriptedRun run;
    int item = 0;
    RunResult result = run.run([&](Console& c) { item = choose_by_key(c, "AIai"); }, r.keys);
    EXPECT_EQ(item, r.item);
    int tones = 0;
    for (const SoundEvent& s : result.sounds) tones += s == kErrorTone;
    EXPECT_EQ(tones, r.error_tones);
    // back() must not meet an empty list; the key accepted at the end of the row supplies the
    // sound.
    EXPECT_EQ(result.sounds.back(), kBeep);  // the valid key is acknowledged last
  }
}

TEST(ChooseByKey, InvalidKeysRewriteTheMessageInPlaceAndLeaveTheMenu) {
  ScriptedRun run;
  auto program = [](Console& c) {
    start_screen(c);
    draw_menu_item(c, 8, 10, {}, "A", "BRIR ARCHIVO CON DATOS");
    draw_menu_item(c, 9, 10, {}, "I", "NTRODUCIR DATOS");
    choose_by_key(c, "AIai");
  };
  // Neither key string holds an accepted letter, so choose_by_key is still waiting when the keys
  // run out, and the captured screen shows the menu together with the message.
  RunResult once = run.run(program, "z");
  RunResult thrice = run.run(program, "zqz");
  // One refusal and three must leave the same screen; a message that moved down or scrolled would
  // shift rows and break this.
  EXPECT_EQ(once.screen, thrice.screen);
  EXPECT_EQ(thrice.sounds.size(), 3u);
  const Screen& s = once.screen;
  // row_text counts from 0 and screen columns from 1, so offset 18 is column 19, the cell examined
  // next.
  EXPECT_EQ(s.row_text(24).substr(18, 41), std::string(kErrorText));
  EXPECT_EQ(s.at(24, 19), (Cell{U'H', 15, 1, true}));
  EXPECT_EQ(s.at(8, 10), (Cell{U'A', 4, 7, true}));
  EXPECT_EQ(s.at(8, 11), (Cell{U'B', 0, 7, false}));
  // The hot letter at column 10 and the 22 characters after it end at column 32. Column 33 proves
  // that the item's colours do not spill past its text.
  EXPECT_EQ(s.at(8, 33), (Cell{U' ', 14, 1, false}));
}

TEST(ErrorAnswer, VariantsKeepTheColoursInForceWhenAsked) {
  ScriptedRun run;
  RunResult r = run.run(
      [](Console& c) {
        start_screen(c);
        draw_menu_item(c, 25, 27, {}, "I", "MPRIMIR");
        // The final false keeps the colours in force, here the 0 on 7 that the menu item leaves
        // behind, so the message neither blinks nor turns to 15 on 1. It is written over the item
        // on the same row.
        error_answer(c, {{25, 19}, "HA COMETIDO UN ERROR, VUELVA A INTENTARLO:", false});
      },
      "");
  EXPECT_EQ(r.screen.row_text(25).substr(18, 42), "HA COMETIDO UN ERROR, VUELVA A INTENTARLO:");
  EXPECT_EQ(r.screen.at(25, 19), (Cell{U'H', 0, 7, false}));
  EXPECT_EQ(r.screen.row_text(24), std::string(80, ' '));  // row 25 did not scroll
}

TEST(Questions, AskAndKeepOrReplace) {
  ScriptedRun run;
  float first = -1, kept = -1, replaced = -1;
  // The keys are used up in order: "3" and Enter answer the question, a lone Enter keeps 230, and
  // "1050" with Enter replaces 900.
  RunResult r = run.run(
      [&](Console& c) {
        start_screen(c);
        first = ask_number(c, 11, 10, "CUANTOS BUSES TIENE EL SISTEMA");
        c.color(3, 9);
        kept = keep_or_replace(c, {5, 10}, "VOLTAJE NOMINAL DEL SISTEMA:", 230, "[KV]", {5, 50});
        replaced = keep_or_replace(c, {6, 10}, "NBI:", 900, "[KV]", {6, 50});
      },
      "3\r\r1050\r");
  EXPECT_EQ(first, 3.0f);
  EXPECT_EQ(kept, 230.0f);
  EXPECT_EQ(replaced, 1050.0f);
  const Screen& s = r.screen;
  // The length counts UTF-8 bytes: "¿" takes two, so these 34 characters need 35. Counted in cells
  // from column 10, the answer therefore lands on column 43.
  EXPECT_EQ(s.row_text(11).substr(9, 35), "¿CUANTOS BUSES TIENE EL SISTEMA? 3");
  EXPECT_EQ(s.at(11, 10), (Cell{U'¿', 15, 1, false}));
  EXPECT_EQ(s.at(11, 11), (Cell{U'C', 3, 1, false}));
  EXPECT_EQ(s.at(11, 43), (Cell{U'3', 15, 1, false}));
  EXPECT_EQ(s.row_text(5).substr(9, 38), "VOLTAJE NOMINAL DEL SISTEMA: 230 [KV] ");
}

TEST(Questions, KeepOrReplaceChecksTheResultingValue) {
  ScriptedRun run;
  // A check returns nullopt to accept a value, or the text of its objection to refuse it.
  NumberCheck positive = [](float v) -> std::optional<std::string> {
    if (v > 0) return std::nullopt;
    return "DEBE SER MAYOR QUE CERO";
  };
  float first_pass = 0, repeat = 0;
  // The first Enter would keep 0, which the check refuses, so the question stays open until "80"
  // and Enter. The last Enter keeps 70, which passes. The check thus applies to a kept value as
  // well as to a typed one.
  run.run(
      [&](Console& c) {
        first_pass = keep_or_replace(c, {1, 1}, "L:", 0, "[M]", {1, 40}, positive);
        repeat = keep_or_replace(c, {2, 1}, "L:", 70, "[M]", {2, 40}, positive);
      },
      "\r80\r\r");
  EXPECT_EQ(first_pass, 80.0f);  // a first-pass 0 is refused
  EXPECT_EQ(repeat, 70.0f);      // Enter keeps the value shown
}

TEST(Pauses, PauseLineAndKeyPause) {
  ScriptedRun run;
  RunResult r = run.run(
      [](Console& c) {
        start_screen(c);
        pause_line(c, {23, 21});
        key_pause(c);
        // Reached only after both pauses have taken their key, "a" and then "b", so an X on the
        // screen proves that neither waited for more.
        c.print("X");
      },
      "ab");
  EXPECT_EQ(r.screen.row_text(23).substr(20, 37), std::string(kPauseText));
  EXPECT_EQ(r.screen.at(23, 21), (Cell{U'O', 0, 7, false}));
  EXPECT_EQ(r.screen.at(25, 1).ch, U'X');
  EXPECT_EQ(r.ended, Ended::kEnd);
}

// One scripted way through the dialog: the keys typed, how the run must end, and where the error
// message must still stand.
struct ExitRow {
  ExitVariant variant;
  std::string keys;
  Ended ended;
  int message_row;  // 0: no message expected
};

TEST(ExitDialog, Variants) {
  const ExitRow rows[] = {
      {ExitVariant::kThreePhase, "m", Ended::kStartProgram, 0},
      {ExitVariant::kThreePhase, "xS", Ended::kEnd, 24},
      {ExitVariant::kSingleLine, "xs", Ended::kEnd, 0},
      {ExitVariant::kGridOrArrester, "xM", Ended::kStartProgram, 17},
  };
  for (const ExitRow& row : rows) {
    SCOPED_TRACE(row.keys);
    ScriptedRun run;
    RunResult r = run.run([&](Console& c) { exit_dialog(c, row.variant); }, row.keys);
    EXPECT_EQ(r.ended, row.ended);
    if (row.ended == Ended::kStartProgram) {
      EXPECT_EQ(r.started, std::string(kMainMenuPath));
    }
    // A 0 only skips this look. The single-line row also has a refused "x", but that variant
    // blanks its screen on leaving, so no message is left to find.
    if (row.message_row != 0) {
      // The message starts at column 19 when it goes to row 24 and at column 10 when it goes to
      // row 17.
      int col = row.message_row == 24 ? 19 : 10;
      EXPECT_EQ(r.screen.at(row.message_row, col).ch, U'H');
    }
  }
}

TEST(ExitDialog, TextsStayWhileTheItemsWait) {
  ScriptedRun run;
  // The refused "x" is the only key, so the run stops with the dialog waiting and its texts still
  // on the screen.
  RunResult common = run.run([](Console& c) { exit_dialog(c, ExitVariant::kThreePhase); }, "x");
  const Screen& s = common.screen;
  // text_at counts characters, unlike the byte offsets of row_text, so the "¿" adds just one to
  // the 25.
  EXPECT_EQ(s.text_at(10, 10, 25), "¿DESEA SALIR DEL PROGRAMA");
  EXPECT_EQ(s.at(10, 27), (Cell{U'P', 14, 1, false}));
  EXPECT_EQ(s.at(10, 10), (Cell{U'¿', 3, 1, false}));
  EXPECT_EQ(s.row_text(11).substr(9, 29), "O REGRESAR AL MENU PRINCIPAL ");
  EXPECT_EQ(s.text_at(15, 15, 14), "MENU PRINCIPAL");
  EXPECT_EQ(s.at(16, 15), (Cell{U'S', 4, 7, true}));
  EXPECT_EQ(s.at(1, 1), (Cell{U' ', 14, 1, false}));  // cleared in the base colours

  RunResult single = run.run([](Console& c) { exit_dialog(c, ExitVariant::kSingleLine); }, "x");
  EXPECT_EQ(single.screen.text_at(10, 10, 26), "¿DESEA SALIR DEL PROGRAMA ");
  // Column 26 is the blank before PROGRAMA. It already carries colour 14, although this variant
  // clears in colour 3, so the colour changes ahead of the blank.
  EXPECT_EQ(single.screen.at(10, 26), (Cell{U' ', 14, 1, false}));
  EXPECT_EQ(single.screen.row_text(11).substr(9, 29), "O REGRESAR AL MENU PRINCIPAL?");
  EXPECT_EQ(single.screen.at(1, 1), (Cell{U' ', 3, 1, false}));

  // Leaving with S clears the single-line screen to 0 on 0, while the three-phase dialog ends with
  // its items still in view.
  RunResult black = run.run([](Console& c) { exit_dialog(c, ExitVariant::kSingleLine); }, "S");
  EXPECT_EQ(black.screen.at(10, 10), (Cell{U' ', 0, 0, false}));
  RunResult unchanged = run.run([](Console& c) { exit_dialog(c, ExitVariant::kThreePhase); }, "S");
  EXPECT_EQ(unchanged.screen.row_text(16).substr(14, 5), "SALIR");

  // Grid and arrester programs redraw the items after an invalid key.
  RunResult redrawn =
      run.run([](Console& c) { exit_dialog(c, ExitVariant::kGridOrArrester); }, "x");
  EXPECT_EQ(redrawn.screen.row_text(17).substr(9, 41), std::string(kErrorText));
  EXPECT_EQ(redrawn.screen.cursor_row(), 17);  // after the items were drawn again
}

// The whole frame of each dialog variant as it waits for its first key and
// after a key it does not take.
TEST(ExitDialog, WholeFrames) {
  // The directory is a macro that the build has to define.
  const std::filesystem::path golden = CONSOLE_GOLDEN_DIR;
  const struct {
    ExitVariant variant;
    const char* name;
  } variants[] = {{ExitVariant::kThreePhase, "three_phase"},
                  {ExitVariant::kSingleLine, "single_line"},
                  {ExitVariant::kGridOrArrester, "grid_or_arrester"}};
  for (const auto& v : variants) {
    SCOPED_TRACE(v.name);
    ScriptedRun run;
    auto dialog = [&](Console& c) { exit_dialog(c, v.variant); };
    RunResult waiting = run.run(dialog, kz::test::KeyRoad());
    RunResult refused = run.run(dialog, kz::test::KeyRoad("x"));
    // Both frames go into one golden file per variant, so a change in either fails the comparison.
    // The file is found by the name in the table, and renaming an entry means renaming its file.
    EXPECT_TRUE(kz::test::matches_golden(
        golden / ("exit_dialog_" + std::string(v.name) + ".golden"),
        kz::test::screen_dump(waiting.screen) + "\n" + kz::test::screen_dump(refused.screen)));
  }
}

TEST(PrintedHeads, HeaderBlockAndStartCodes) {
  ScriptedRun run;
  // Each finish_printout closes one printout, which keeps the three outputs apart. The number
  // given to print_header_block becomes that many leading line ends, and true adds one more after
  // the block.
  RunResult r = run.run(
      [](Console& c) {
        print_header_block(c, 3, false);
        c.finish_printout();
        print_header_block(c, 2, true);
        c.finish_printout();
        printer_start_codes(c, "DISEÑO DE LA MALLA");
        c.finish_printout();
      },
      "");
  ASSERT_EQ(r.printouts.size(), 3u);
  const std::string block = std::string(20, ' ') + "VALMORENTA\r\n" + std::string(29, ' ') +
                            "ORDANISTE\r\n\r\n" + std::string(19, ' ') + "ESDRAVELO\r\n";
  EXPECT_EQ(r.printouts[0], "\r\n\r\n\r\n" + block);
  EXPECT_EQ(r.printouts[1], "\r\n\r\n" + block + "\r\n");
  // The escape byte stands in its own literal because the E after it is a hex digit. The Ñ goes to
  // the printer as the single byte A5, not as its two UTF-8 bytes.
  EXPECT_EQ(r.printouts[2],
            "\x0e\x1b"
            "EDISE\xA5O DE LA MALLA\r\n");
}

TEST(PrintedHeads, APrinterFailureIsShownAndTheProgramGoesOn) {
  ScriptedRun run;
  run.fail_printer("IMPRESORA NO DISPONIBLE");
  bool ok = true;
  RunResult r = run.run(
      [&](Console& c) {
        start_screen(c);
        print_header_block(c, 3, false);
        // The failure surfaces here as false plus a message at the given place, not as an end of
        // the run, so the key question below is still asked and takes the "s".
        ok = finish_printout(c, {24, 19});
        choose_by_key(c, "ISis");
      },
      "s");
  EXPECT_FALSE(ok);
  EXPECT_EQ(r.ended, Ended::kEnd);
  EXPECT_EQ(r.screen.row_text(24).substr(18, 23), "IMPRESORA NO DISPONIBLE");
  EXPECT_EQ(r.screen.at(24, 19).blink, true);
  EXPECT_TRUE(r.printer.empty());
}

}  // namespace
}  // namespace console
