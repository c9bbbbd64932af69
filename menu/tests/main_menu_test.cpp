// The main menu: which key starts which program, the error answer, and the
// screen as drawn.
#include "menu/main_menu.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "console/screen_routines.h"
#include "console/scripted.h"
#include "kz/test_support.h"

namespace menu {
namespace {

using console::RunResult;
using console::ScriptedRun;
using console::SoundEvent;

// The menu function never returns, so a test learns the outcome from the RunResult: how the run
// ended, the path started, the sounds and the screen.
RunResult run_menu(std::string_view keys) {
  ScriptedRun run;
  return run.run([](console::Console& c) { run_main_menu(c); }, keys);
}

TEST(MainMenu, EachKeyStartsItsProgram) {
  struct Row {
    const char* keys;
    RunResult::Ended ended;
    std::string_view started;
  };
  // Both cases of each letter are listed. "S" ends the run with no program started, so its path is
  // empty.
  const Row rows[] = {
      {"F", RunResult::Ended::kStartProgram, console::kFaultsPath},
      {"f", RunResult::Ended::kStartProgram, console::kFaultsPath},
      {"M", RunResult::Ended::kStartProgram, console::kGridPath},
      {"m", RunResult::Ended::kStartProgram, console::kGridPath},
      {"A", RunResult::Ended::kStartProgram, console::kArresterPath},
      {"a", RunResult::Ended::kStartProgram, console::kArresterPath},
      {"S", RunResult::Ended::kEnd, ""},
      {"s", RunResult::Ended::kEnd, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    const RunResult r = run_menu(row.keys);
    EXPECT_EQ(r.ended, row.ended);
    EXPECT_EQ(r.started, row.started);
    // One valid key makes exactly one sound, the beep; an error tone before it would raise the
    // count.
    ASSERT_EQ(r.sounds.size(), 1u);
    EXPECT_EQ(r.sounds[0].kind, SoundEvent::Kind::kBeep);
  }
}

// The key string is split after \x1b because a hex escape takes every hex digit that follows, and
// the "a" would become part of it.
TEST(MainMenu, InvalidKeysGetTheErrorAnswerAndTheMenuWaits) {
  // A digit, a blank, a letter of no item, a key with no character, then a
  // valid key.
  const RunResult r = run_menu(
      "1 x\x1b"
      "a");
  EXPECT_EQ(r.ended, RunResult::Ended::kStartProgram);
  EXPECT_EQ(r.started, console::kArresterPath);
  // Four refused keys give a tone each and the accepted "a" a beep, 5 in all. The assertion stops
  // the test before the loop could index past the end.
  ASSERT_EQ(r.sounds.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.sounds[static_cast<std::size_t>(i)], (SoundEvent{SoundEvent::Kind::kTone, 120, 3}));
  }
  // Screen columns count from 1 and string offsets from 0, so column 19 is offset 18. The message
  // is still there after the valid key.
  EXPECT_EQ(r.screen.row_text(24).substr(18, 41), console::kErrorText);
  const console::Cell& c = r.screen.at(24, 19);
  EXPECT_EQ(c.fg, 15);
  EXPECT_EQ(c.bg, 1);
  EXPECT_TRUE(c.blink);
  // The items are still there.
  EXPECT_EQ(r.screen.row_text(16).substr(9, 5), "SALIR");
}

TEST(MainMenu, ScreenMatchesGolden) {
  // With no keys the screen holds the menu as first drawn, before any answer to a key.
  const RunResult r = run_menu("");
  // Text and attributes are compared together, so a change of colour alone also fails.
  const std::string actual = r.screen.text_dump() + r.screen.attr_dump();
  EXPECT_TRUE(
      kz::test::matches_golden(std::string(KZ_MENU_GOLDEN_DIR) + "/main_menu.txt.golden", actual));
}

}  // namespace
}  // namespace menu
