// Rendering of the virtual screen: palette, first frame, diff-only frames,
// the too-small notice, centring and the colourless form.
#include "console/terminal/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace console::terminal {
namespace {

TEST(Palette, TextPaletteToSgr) {
  struct Row {
    int fg, bg;
    bool blink;
    const char* sgr;
  };
  // Palette bits run blue, green, red and SGR bits run red, green, blue, so the lowest and highest
  // of the three change places: 1 becomes 34, 4 becomes 31, 3 becomes 36. Colours 8 to 15 do the
  // same from 90: 14 is 8 + 6, 6 turns into 3, giving 93. The leading 0 drops whatever attributes
  // were in force.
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

// Without colours the differences move to attributes. Both cells on background 7 become reverse
// (7), underline (4) tells the highlight from the item and the error from plain text, and blink
// keeps its 5.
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
  // The 120 and 3 leave no trace in the bytes: a terminal bell carries no pitch or length, so a
  // tone differs from a beep only by ringing twice.
  const SoundEvent tone{SoundEvent::Kind::kTone, 120, 3};
  EXPECT_EQ(bell_bytes(beep, false), "\a");
  EXPECT_EQ(bell_bytes(tone, false), "\a\a");
  EXPECT_EQ(bell_bytes(beep, true), "");
  EXPECT_EQ(bell_bytes(tone, true), "");
}

// Seven characters from column 10 fill columns 10 to 16 and leave the cursor at row 3, column 17.
// The exact bytes expected in later tests depend on that position and on colours 14 on 1.
Screen sample() {
  Screen s;
  s.set_colours(Colours{14, 1, false});
  s.clear();
  s.set_cursor(3, 10);
  for (char32_t ch : std::u32string(U"¿ÑÓ°Ωµ²")) s.put(ch);
  return s;
}

// A terminal that understands exactly the bytes the renderer may send and
// fails the test on anything else: UTF-8 text written with autowrap off,
// CR, LF (column kept), BS, cursor positions and steps, clear, SGR and
// cursor visibility. Each cell keeps the SGR state it was written with, as
// the parameters a reset-and-set would give ("0;93;44").
class Terminal {
 public:
  Terminal(int rows, int cols)
      : rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows * cols)) {}

  // No partial state is kept between calls, so each call must hold whole sequences. An ASSERT
  // returns only from the method it is in, which is why the random test checks for failures
  // itself.
  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are expected";
        // Parameter bytes lie below 0x40, so the first byte from 0x40 to 0x7E ends the sequence:
        // ESC [3;17H reaches csi as "3;17" and H.
        std::size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
        ASSERT_LT(j, bytes.size()) << "cut escape sequence";
        csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
      } else if (b == '\r') {
        col_ = 1, ++i;
      } else if (b == '\n') {
        ASSERT_LT(row_, rows_) << "a line feed on the last row would scroll";
        ++row_, ++i;
      } else if (b == '\b') {
        col_ = std::max(1, col_ - 1), ++i;
      } else {
        ASSERT_GE(b, 0x20) << "control byte " << int(b);
        // The lead byte gives the length: 0xC3 means 2 bytes, 0xE2 means 3. Whatever its length, a
        // character takes one cell.
        std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        cell(row_, col_) = {std::string(bytes.substr(i, n)), sgr_};
        if (col_ < cols_) ++col_;  // autowrap off: the last column is overwritten
        i += n;
      }
    }
  }

  struct Written {
    std::string text = " ";
    std::string sgr = "0";
  };
  Written& cell(int r, int c) {
    // A position outside is recorded as a failure and then clamped, since a reference must be
    // returned and ASSERT works only in void functions.
    EXPECT_TRUE(r >= 1 && r <= rows_ && c >= 1 && c <= cols_) << r << "," << c;
    r = std::clamp(r, 1, rows_);
    c = std::clamp(c, 1, cols_);
    return cells_[static_cast<std::size_t>((r - 1) * cols_ + (c - 1))];
  }
  int row() const { return row_; }
  int col() const { return col_; }
  bool cursor_shown() const { return cursor_shown_; }

 private:
  void csi(std::string_view params, char final) {
    std::vector<int> n;
    std::string_view rest = params;
    const bool private_mode = !rest.empty() && rest[0] == '?';
    if (private_mode) rest.remove_prefix(1);
    // An omitted number is stored as -1: "4;" gives 4 and -1, and ";5" gives -1 and 5. Empty
    // parameters leave the list empty.
    while (!rest.empty() || (!params.empty() && n.empty())) {
      const std::size_t semi = rest.find(';');
      const std::string_view part = rest.substr(0, semi);
      n.push_back(part.empty() ? -1 : std::stoi(std::string(part)));
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
      if (rest.empty()) n.push_back(-1);
    }
    // Zero and omitted both take the default, as terminals treat them in cursor moves, so ESC [H
    // means row 1, column 1.
    auto arg = [&n](std::size_t k, int dflt) { return k < n.size() && n[k] > 0 ? n[k] : dflt; };
    if (private_mode) {
      ASSERT_EQ(n.size(), 1u);
      ASSERT_EQ(n[0], 25) << "only the cursor's visibility is set in a frame";
      ASSERT_TRUE(final == 'h' || final == 'l');
      cursor_shown_ = final == 'h';
      return;
    }
    switch (final) {
      // Steps C and D stop at the edges, but an absolute position is stored unclamped so that the
      // final check catches one outside the terminal.
      case 'H': row_ = arg(0, 1), col_ = arg(1, 1); break;
      case 'G': col_ = arg(0, 1); break;
      case 'C': col_ = std::min(cols_, col_ + arg(0, 1)); break;
      case 'D': col_ = std::max(1, col_ - arg(0, 1)); break;
      case 'J':
        ASSERT_EQ(arg(0, 0), 2);
        // Cleared cells take the attributes in force, so a clear sent without a reset first would
        // leave its colours in cells not painted afterwards. The cursor stays where it was.
        for (Written& w : cells_) w = {" ", sgr_};
        break;
      case 'm': apply_sgr(n.empty() ? std::vector<int>{0} : n); break;
      default: FAIL() << "unexpected CSI final " << final;
    }
    ASSERT_TRUE(row_ >= 1 && row_ <= rows_ && col_ >= 1 && col_ <= cols_);
  }

  void apply_sgr(const std::vector<int>& params) {
    // Parameters act in order, so in "0;5;97" the 0 clears first and the rest build on it.
    // Parameters without a 0 keep the other attributes.
    for (int p : params) {
      if (p <= 0) {
        blink_ = reverse_ = underline_ = false;
        fg_ = bg_ = 0;
      } else if (p == 5)
        blink_ = true;
      else if (p == 25)
        blink_ = false;
      else if (p == 7)
        reverse_ = true;
      else if (p == 27)
        reverse_ = false;
      else if (p == 4)
        underline_ = true;
      else if (p == 24)
        underline_ = false;
      else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97))
        fg_ = p;
      else if (p >= 40 && p <= 47)
        bg_ = p;
      else
        ADD_FAILURE() << "unexpected SGR " << p;
    }
    // The same spelling sgr_params gives for a cell.
    sgr_ = "0";
    // The strings are compared as text, so the order counts. After 0;93;44, the parameters 5;97
    // give "0;5;97;44", equal to a cell written with the full set.
    if (reverse_) sgr_ += ";7";
    if (underline_) sgr_ += ";4";
    if (blink_) sgr_ += ";5";
    if (fg_) sgr_ += ";" + std::to_string(fg_);
    if (bg_) sgr_ += ";" + std::to_string(bg_);
  }

  int rows_, cols_;
  std::vector<Written> cells_;
  // Counted from 1, as in the escape sequences; cell() subtracts 1 to index the vector.
  int row_ = 1, col_ = 1;
  bool cursor_shown_ = true;
  bool blink_ = false, reverse_ = false, underline_ = false;
  int fg_ = 0, bg_ = 0;
  // Derived from the flags and colours above and rebuilt by apply_sgr after each change.
  std::string sgr_ = "0";
};

// What the terminal must show for `screen` drawn at `off`.
void expect_shows(Terminal& t, const Screen& screen, int off_row, int off_col, bool no_color) {
  // Only the 80 x 25 area is compared; the margins of a larger terminal are not looked at. The
  // first wrong cell ends the check.
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const Cell& want = screen.at(r, c);
      const Terminal::Written& got = t.cell(r + off_row, c + off_col);
      ASSERT_EQ(got.text, to_utf8(std::u32string(1, want.ch))) << "cell " << r << "," << c;
      ASSERT_EQ(got.sgr, sgr_params(want, no_color)) << "cell " << r << "," << c;
    }
  }
  // After a character in the last column the screen's cursor can stand at column 81; the terminal
  // must show it at 80, plus the offset.
  EXPECT_EQ(t.row(), std::clamp(screen.cursor_row(), 1, kRows) + off_row);
  EXPECT_EQ(t.col(), std::clamp(screen.cursor_col(), 1, kCols) + off_col);
  EXPECT_TRUE(t.cursor_shown());
}

TEST(Renderer, RandomEditsShowExactlyTheScreenOnAStrictTerminal) {
  // Screens changed at random, as the programs change them: runs of text in
  // a few colours, single cells, blanks, cursor moves; in colour and without,
  // at 80 x 25 and centred in a larger terminal.
  struct Size {
    TermSize size;
    int off_row, off_col;
  };
  for (const bool no_color : {false, true}) {
    // Offsets are half the spare room: (31 - 25) / 2 = 3 rows and (100 - 80) / 2 = 10 columns.
    for (const Size sz : {Size{TermSize{}, 0, 0}, Size{TermSize{31, 100}, 3, 10}}) {
      SCOPED_TRACE(std::string(no_color ? "NO_COLOR " : "colour ") + std::to_string(sz.size.cols));
      // The fixed seed repeats the same edits, so a failing frame can be reproduced.
      std::mt19937 rng(12345);
      auto pick = [&rng](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
      };
      const std::u32string letters = U"ABCDEFGHIJ0123456789.,;: ¿ÑÓ°Ωµ²═║";
      Renderer r(no_color);
      Terminal t(sz.size.rows, sz.size.cols);
      // Puts the model in the state the set-up leaves. With the cursor hidden beforehand, the
      // first frame itself has to show it.
      t.feed("\x1b[?25l");
      Screen s = sample();
      for (int frame = 0; frame < 400; ++frame) {
        // Zero edits is a useful case: the frame then has at most a cursor move to send.
        const int edits = pick(0, 6);
        for (int e = 0; e < edits; ++e) {
          const Colours colours{static_cast<std::uint8_t>(pick(0, 15)),
                                static_cast<std::uint8_t>(pick(0, 7)), pick(0, 5) == 0};
          s.set_colours(colours);
          if (pick(0, 40) == 0) {
            s.clear();
            continue;
          }
          const int row = pick(1, kRows);
          int col = pick(1, kCols);
          const int len = pick(1, 12);
          for (int k = 0; k < len && col <= kCols; ++k, ++col) {
            s.at(row, col) = Cell{
                letters[static_cast<std::size_t>(pick(0, static_cast<int>(letters.size()) - 1))],
                colours.fg, colours.bg, colours.blink};
          }
        }
        s.set_cursor(pick(1, kRows), pick(1, kCols + 1));
        // The third argument is true at frames 0, 97, 194, 291 and 388, and the picture must be
        // right either way. The terminal keeps its cells between frames, so a change the renderer
        // misses stays visible.
        t.feed(r.frame(s, sz.size, frame % 97 == 0));
        expect_shows(t, s, sz.off_row, sz.off_col, no_color);
        // The helper's ASSERT leaves only the helper; without this return one error would be
        // reported again in the frames after it.
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

TEST(Renderer, FirstFramePaintsEveryCellAndTheSameScreenCostsNothing) {
  Renderer r(false);
  const std::string out = r.frame(sample(), TermSize{});
  // The set-up hid the cursor: the first frame clears, paints, shows it.
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J\x1b[H\x1b[0;93;44m", 0), 0u);
  EXPECT_NE(out.find("¿ÑÓ°Ωµ²"), std::string::npos);
  EXPECT_TRUE(out.ends_with("\x1b[3;17H\x1b[?25h"));
  // A newly built screen with equal content sends nothing, so frames are compared by content, not
  // by object.
  EXPECT_EQ(r.frame(sample(), TermSize{}), "");
}

TEST(Renderer, SmallChangesTakeTheirShortestBytes) {
  struct Case {
    const char* what;
    std::function<void(Screen&)> edit;
    std::string bytes;
  };
  const Case cases[] = {
      {"a digit typed at the cursor: the character alone", [](Screen& s) { s.put(U'5'); }, "5"},
      {"an erased character: back, blank, back",
       [](Screen& s) {
         // Column 16 is just left of the cursor, so backspace, blank, backspace does it in three
         // bytes.
         s.at(3, 16) = Cell{U' ', 14, 1, false};
         s.set_cursor(3, 16);
       },
       "\b \b"},
      {"only the cursor moved: a move, the cursor already shown",
       [](Screen& s) { s.set_cursor(1, 81); }, "\x1b[1;80H"},
      {"a message elsewhere: hidden cursor, only the attributes that change",
       [](Screen& s) {
         // From 14 on 1 to blinking 15 on 1 only 5 and 97 are sent; background 44 is still in
         // force.
         s.set_colours(Colours{15, 1, true});
         s.set_cursor(24, 19);
         s.put(U'H');
         s.put(U'A');
         s.set_cursor(3, 17);
       },
       "\x1b[?25l\x1b[24;19H\x1b[5;97mHA\x1b[3;17H\x1b[?25h"},
      {"a short gap is written again rather than skipped",
       [](Screen& s) {
         // Cells 17 and 19 are unchanged blanks in the current colours. Writing each costs one
         // byte, while even the shortest step, ESC [C, costs three.
         s.at(3, 18) = Cell{U'x', 14, 1, false};
         s.at(3, 20) = Cell{U'y', 14, 1, false};
         s.set_cursor(3, 21);
       },
       " x y"},
      {"the end of one row and the start of the next: a line end",
       [](Screen& s) {
         // With autowrap off the cursor stays in column 80 after the x, so CR LF reaches row 6,
         // column 1 in two bytes.
         s.at(5, 80) = Cell{U'x', 14, 1, false};
         s.at(6, 1) = Cell{U'y', 14, 1, false};
       },
       "\x1b[?25l\x1b[5;80Hx\r\ny\x1b[3;17H\x1b[?25h"},
      {"a control character shows as a question mark",
       [](Screen& s) {
         // Sent as it is, this ESC would start a sequence in the terminal and swallow what
         // follows.
         s.at(1, 1) = Cell{U'\x1b', 14, 1, false};
       },
       "\x1b[?25l\x1b[H?\x1b[3;17H\x1b[?25h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Renderer r(false);
    Screen s = sample();
    // The output is dropped, but the call matters: it makes the sample the picture the next frame
    // is compared with.
    r.frame(s, TermSize{});
    c.edit(s);
    EXPECT_EQ(r.frame(s, TermSize{}), c.bytes);
  }
}

TEST(Renderer, SmallTerminalShowsNoticeUntilEnlarged) {
  Renderer r(false);
  // The size is rows then columns, while the notice prints columns first: {20, 30} reads "30 x
  // 20".
  const std::string notice = r.frame(sample(), TermSize{20, 30});
  EXPECT_NE(notice.find("VENTANA DEMASIADO PEQUEÑA"), std::string::npos);
  EXPECT_NE(notice.find("AHORA: 30 x 20"), std::string::npos);
  // This line has 35 characters and only 30 fit; the 25 of the title are found whole.
  EXPECT_EQ(notice.find("SE NECESITAN 80 COLUMNAS Y 25 FILAS"), std::string::npos)
      << "lines are cut to the width";
  EXPECT_EQ(r.frame(sample(), TermSize{20, 30}), "");
  // Enlarged (and centred in 100 x 31): the whole screen, shifted 3 rows
  // and 10 columns.
  const std::string full = r.frame(sample(), TermSize{31, 100});
  EXPECT_EQ(full.rfind("\x1b[0m\x1b[2J\x1b[4;11H", 0), 0u);
  // The cursor at 3,17 moves by the same offsets to 6,27.
  EXPECT_TRUE(full.ends_with("\x1b[6;27H\x1b[?25h"));
}

TEST(Renderer, FinalPaintIsLinesForTheNormalScreen) {
  Renderer r(true);
  const std::string out = r.final_paint(sample());
  std::size_t lines = 0;
  // Each row ends with a reset before its line end, so its attributes do not run into the next
  // row.
  for (std::size_t p = out.find("\x1b[0m\r\n"); p != std::string::npos;
       p = out.find("\x1b[0m\r\n", p + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 24u);  // no line end after row 25: nothing scrolls
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_TRUE(out.ends_with("\x1b[0m\x1b[3;17H")) << out.substr(out.size() - 20);
  // No private mode may appear here, not even the one that shows the cursor.
  EXPECT_EQ(out.find("\x1b[?"), std::string::npos);
  EXPECT_NE(out.find("¿ÑÓ°Ωµ²"), std::string::npos);
}

}  // namespace
}  // namespace console::terminal
