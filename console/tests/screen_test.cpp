// The virtual screen: colours, clearing, line ends, wrapping and scrolling.
#include "console/screen.h"

#include <gtest/gtest.h>

namespace console {
namespace {

// Drives a bare Screen with no console or keys: the tests place the cursor, put characters one at
// a time and read back cells, rows or dumps. Cursor and colours persist between calls, so each
// write continues where the last one ended. How the cursor reached a row matters as well, since a
// line end on row 24 scrolls after flowing text but not after set_cursor.
void write(Screen& s, std::u32string_view text) {
  for (char32_t c : text) s.put(c);
}

TEST(Colours, BlinkAndBackgroundModulo) {
  struct Row {
    int fg, bg;
    Colours expected;
  };
  // A foreground from 16 to 31 is the colour less 16 with blink, so 26 gives 10 blinking. The
  // background is taken modulo 8, so 15 gives 7. For -1 the wrap yields 15, 7 and blink.
  const Row rows[] = {
      {14, 9, {14, 1, false}}, {20, 7, {4, 7, true}},  {31, 9, {15, 1, true}},
      {0, 0, {0, 0, false}},   {26, 9, {10, 1, true}}, {3, 15, {3, 7, false}},
      {-1, -1, {15, 7, true}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.fg) + " on " + std::to_string(r.bg));
    EXPECT_EQ(colours_from(r.fg, r.bg), r.expected);
  }
}

TEST(Screen, ClearUsesTheBackgroundInForce) {
  Screen s;
  EXPECT_EQ(s.at(1, 1), (Cell{U' ', 7, 0, false}));
  s.set_colours(colours_from(14, 9));
  s.set_cursor(10, 10);
  s.clear();
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 1);
  EXPECT_EQ(s.at(25, 80), (Cell{U' ', 14, 1, false}));
}

TEST(Screen, LineEndsScrollRowsOneTo24AndKeepRow25) {
  Screen s;
  s.set_cursor(25, 1);
  write(s, U"MENU");
  s.set_cursor(1, 1);
  write(s, U"TOP");
  s.new_line();
  // The 23 rounds fill rows 2 to 24, and the last line end pushes TOP off row 1 and leaves row 24
  // blank.
  for (int row = 2; row <= 24; ++row) {
    write(s, U"LINE");
    s.new_line();  // the line end on row 24 scrolls: the text came by flow
  }
  EXPECT_EQ(s.cursor_row(), 24);
  EXPECT_EQ(s.row_text(1).substr(0, 4), "LINE");
  EXPECT_EQ(s.row_text(23).substr(0, 4), "LINE");
  EXPECT_EQ(s.row_text(24).substr(0, 4), "    ");
  EXPECT_EQ(s.row_text(25).substr(0, 4), "MENU");

  s.set_cursor(25, 5);
  s.new_line();  // on row 25: nothing moves
  EXPECT_EQ(s.cursor_row(), 25);
  EXPECT_EQ(s.cursor_col(), 1);
  EXPECT_EQ(s.row_text(25).substr(0, 4), "MENU");
  EXPECT_EQ(s.row_text(23).substr(0, 4), "LINE");
}

TEST(Screen, AMessagePutOnRow24StaysThere) {
  Screen s;
  s.set_cursor(23, 1);
  write(s, U"ABOVE");
  // Three rounds would carry ABOVE upwards if even one of these line ends scrolled.
  for (int i = 0; i < 3; ++i) {
    s.set_cursor(24, 19);
    write(s, U"HA COMETIDO");
    s.new_line();
  }
  EXPECT_EQ(s.row_text(24).substr(18, 11), "HA COMETIDO");
  EXPECT_EQ(s.row_text(23).substr(0, 5), "ABOVE");
  // The cursor then stands at the start of row 25.
  EXPECT_EQ(s.cursor_row(), 25);
  EXPECT_EQ(s.cursor_col(), 1);
}

TEST(Screen, TextPastColumn80ContinuesOnTheNextRow) {
  Screen s;
  s.set_cursor(3, 75);
  write(s, U"ABCDEFGH");
  EXPECT_EQ(s.row_text(3).substr(74), "ABCDEF");
  EXPECT_EQ(s.row_text(4).substr(0, 2), "GH");
  EXPECT_EQ(s.cursor_row(), 4);
  EXPECT_EQ(s.cursor_col(), 3);

  // Exactly 80 characters then a line end take one row, not two.
  s.set_cursor(6, 1);
  write(s, std::u32string(80, U'x'));
  s.new_line();
  EXPECT_EQ(s.cursor_row(), 7);
}

TEST(Screen, TextPastTheEndOfRow25ScrollsTheWholeScreen) {
  Screen s;
  s.set_cursor(1, 1);
  write(s, U"FIRST");
  s.set_cursor(25, 78);
  // "123" fills columns 78 to 80; the "4" then has no row below, so all 25 rows move up and FIRST
  // is lost.
  write(s, U"12345");
  EXPECT_EQ(s.row_text(24).substr(77), "123");
  EXPECT_EQ(s.row_text(25).substr(0, 2), "45");
  EXPECT_NE(s.row_text(1).substr(0, 5), "FIRST");
}

TEST(Screen, DumpsShowTextColoursAndBlink) {
  Screen s;
  s.set_colours(colours_from(20, 7));
  s.set_cursor(1, 1);
  write(s, U"¿Ñ");
  EXPECT_EQ(s.row_text(1).substr(0, 4), "¿Ñ");
  std::string attrs = s.attr_dump();
  EXPECT_EQ(attrs.substr(0, 3), "447");
  // Offset 81 skips the 80 foreground marks of row 1 and one separator, reaching that row's
  // backgrounds.
  EXPECT_EQ(attrs.substr(81, 3), "HH0");  // background 7 blinking, then 0
}

}  // namespace
}  // namespace console
