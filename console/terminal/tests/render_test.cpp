// Rendering of the virtual screen: palette, first frame, diff-only frames,
// the too-small notice, centring and the colourless form.
#include "console/terminal/render.h"

#include <gtest/gtest.h>

namespace console::terminal {
namespace {

TEST(Palette, TextPaletteToSgr) {
  struct Row {
    int fg, bg;
    bool blink;
    const char* sgr;
  };
  const Row rows[] = {
      {7, 0, false, "0;37;40"},   {1, 1, false, "0;34;44"},  {3, 3, false, "0;36;46"},
      {4, 4, false, "0;31;41"},   {6, 6, false, "0;33;43"},  {14, 1, false, "0;93;44"},
      {15, 1, true, "0;5;97;44"}, {8, 7, false, "0;90;47"},  {12, 5, false, "0;91;45"},
      {9, 2, false, "0;94;42"},   {11, 0, false, "0;96;40"}, {13, 0, false, "0;95;40"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.fg) + " on " + std::to_string(r.bg));
    Cell c;
    c.fg = static_cast<std::uint8_t>(r.fg);
    c.bg = static_cast<std::uint8_t>(r.bg);
    c.blink = r.blink;
    EXPECT_EQ(sgr_params(c, false), r.sgr);
  }
}

TEST(Palette, NoColorKeepsMenuItemsAndBlinkApart) {
  Cell plain{U'A', 14, 1, false};
  Cell item{U'E', 0, 7, false};
  Cell highlight{U'M', 4, 7, true};
  Cell error{U'H', 15, 1, true};
  EXPECT_EQ(sgr_params(plain, true), "0");
  EXPECT_EQ(sgr_params(item, true), "0;7");
  EXPECT_EQ(sgr_params(highlight, true), "0;7;4;5");
  EXPECT_EQ(sgr_params(error, true), "0;4;5");
}

TEST(Bell, BeepAndErrorToneDifferAndCanBeSilenced) {
  const SoundEvent beep{SoundEvent::Kind::kBeep, 0, 0};
  const SoundEvent tone{SoundEvent::Kind::kTone, 120, 3};
  EXPECT_EQ(bell_bytes(beep, false), "\a");
  EXPECT_EQ(bell_bytes(tone, false), "\a\a");
  EXPECT_EQ(bell_bytes(beep, true), "");
  EXPECT_EQ(bell_bytes(tone, true), "");
}

Screen sample() {
  Screen s;
  s.set_colours(Colours{14, 1, false});
  s.clear();
  s.set_cursor(3, 10);
  for (char32_t ch : std::u32string(U"¿ÑÓ°Ωµ²")) s.put(ch);
  return s;
}

TEST(Renderer, FirstFramePaintsEveryCell) {
  Renderer r(false);
  const std::string out = r.frame(sample(), TermSize{});
  EXPECT_EQ(out.rfind("\x1b[?25l\x1b[0m\x1b[2J\x1b[1;1H\x1b[0;93;44m", 0), 0u);
  // 2000 cells, the texts as UTF-8, one colour change only.
  EXPECT_NE(out.find("¿ÑÓ°Ωµ²"), std::string::npos);
  std::size_t sgr = 0;
  for (std::size_t p = out.find("m"); p != std::string::npos; p = out.find("m", p + 1)) ++sgr;
  EXPECT_EQ(sgr, 2u);  // the reset and the one colour pair
  EXPECT_TRUE(out.ends_with("\x1b[3;17H\x1b[?25h"));
  // The same screen again costs nothing.
  EXPECT_EQ(r.frame(sample(), TermSize{}), "");
}

TEST(Renderer, OneCellChangeWritesOnlyThatCell) {
  Renderer r(false);
  Screen s = sample();
  r.frame(s, TermSize{});
  s.set_colours(Colours{15, 1, true});
  s.set_cursor(24, 19);
  s.put(U'H');
  s.put(U'A');
  EXPECT_EQ(r.frame(s, TermSize{}),
            "\x1b[?25l\x1b[24;19H\x1b[0;5;97;44mHA\x1b[24;21H\x1b[?25h");
  // Only the cursor moved.
  s.set_cursor(1, 81);
  EXPECT_EQ(r.frame(s, TermSize{}), "\x1b[1;80H\x1b[?25h");
}

TEST(Renderer, ChangedCellsInTwoPlacesMoveTheCursorBetweenThem) {
  // The colours in force from the first frame are not sent again.
  Renderer r(false);
  Screen s = sample();
  r.frame(s, TermSize{});
  s.at(5, 80) = Cell{U'x', 14, 1, false};
  s.at(6, 1) = Cell{U'y', 14, 1, false};
  EXPECT_EQ(r.frame(s, TermSize{}),
            "\x1b[?25l\x1b[5;80Hx\x1b[6;1Hy\x1b[3;17H\x1b[?25h");
}

TEST(Renderer, ControlCharactersNeverReachTheTerminal) {
  Renderer r(false);
  Screen s = sample();
  r.frame(s, TermSize{});
  s.at(1, 1) = Cell{U'\x1b', 14, 1, false};
  EXPECT_EQ(r.frame(s, TermSize{}), "\x1b[?25l\x1b[1;1H?\x1b[3;17H\x1b[?25h");
}

TEST(Renderer, SmallTerminalShowsNoticeUntilEnlarged) {
  Renderer r(false);
  const std::string notice = r.frame(sample(), TermSize{20, 30});
  EXPECT_NE(notice.find("VENTANA DEMASIADO PEQUEÑA"), std::string::npos);
  EXPECT_NE(notice.find("AHORA: 30 x 20"), std::string::npos);
  EXPECT_EQ(notice.find("SE NECESITAN 80 COLUMNAS Y 25 FILAS"), std::string::npos)
      << "lines are cut to the width";
  EXPECT_EQ(r.frame(sample(), TermSize{20, 30}), "");
  // Enlarged (and centred in 100 x 31): the whole screen, shifted 3 rows
  // and 10 columns.
  const std::string full = r.frame(sample(), TermSize{31, 100});
  EXPECT_EQ(full.rfind("\x1b[?25l\x1b[0m\x1b[2J\x1b[4;11H", 0), 0u);
  EXPECT_TRUE(full.ends_with("\x1b[6;27H\x1b[?25h"));
}

TEST(Renderer, FinalPaintIsLinesForTheNormalScreen) {
  Renderer r(true);
  const std::string out = r.final_paint(sample());
  std::size_t lines = 0;
  for (std::size_t p = out.find("\x1b[0m\r\n"); p != std::string::npos;
       p = out.find("\x1b[0m\r\n", p + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 24u);  // no line end after row 25: nothing scrolls
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_TRUE(out.ends_with("\x1b[0m\x1b[3;17H")) << out.substr(out.size() - 20);
  EXPECT_EQ(out.find("\x1b[?"), std::string::npos);
  EXPECT_NE(out.find("¿ÑÓ°Ωµ²"), std::string::npos);
}

}  // namespace
}  // namespace console::terminal
