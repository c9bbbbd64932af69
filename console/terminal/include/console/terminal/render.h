// Rendering of the virtual screen as escape sequences for a UTF-8
// xterm-like terminal. Pure: a frame in, the bytes to write out; the
// renderer keeps the last frame it produced so the next one carries only
// what changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/screen.h"

namespace console::terminal {

// ANSI colour number (0-7, as in SGR 30+n / 40+n) of a text-palette colour
// 0-7: PC order blue-green-cyan-red-magenta-brown against ANSI order
// red-green-yellow-blue-magenta-cyan.
int ansi_colour(int pc_colour);

// SGR parameters for a cell ("0;97;44" or, without colours, "0;7").
std::string sgr_params(const Cell& cell, bool no_color);

// Bytes that sound `event` on the terminal bell; "" when `silent`
// (KZ_SOUND=0).
std::string_view bell_bytes(const SoundEvent& event, bool silent);

struct TermSize {
  int rows = kRows;
  int cols = kCols;
  friend bool operator==(const TermSize&, const TermSize&) = default;
};

class Renderer {
 public:
  explicit Renderer(bool no_color) : no_color_(no_color) {}

  // Bytes that bring the terminal from the last frame to `screen` and leave
  // the visible cursor at the screen's cursor. `full` repaints everything
  // (first frame, resize, Ctrl-L). Returns "" when nothing changed.
  std::string frame(const Screen& screen, TermSize size, bool full = false);

  // The frame for the normal screen after the program ended: from the
  // top-left corner, each row's 80 cells in their colours, attributes reset
  // at each row's end, CR LF between rows, then the program's cursor.
  std::string final_paint(const Screen& screen) const;

  // True while the terminal is too small and the notice stands instead of
  // the screen.
  bool showing_notice() const { return showing_notice_; }

 private:
  std::string notice(TermSize size);
  // Appends the cell, with the SGR change from `sgr_key` when it needs one.
  void emit_cell(std::string& out, const Cell& cell, int& sgr_key) const;
  std::string sgr_change(int from, const Cell& cell) const;
  // Cells with equal keys need the same SGR.
  int attr_key(const Cell& cell) const;
  static constexpr int kUnknown = -1;
  // Longest run of unchanged cells weighed against a cursor move: a move
  // costs at most 8 bytes ("ESC[25;80H"), so longer gaps never pay.
  static constexpr int kMaxGap = 8;

  bool no_color_;
  std::optional<Screen> last_;
  std::optional<TermSize> last_size_;
  bool showing_notice_ = false;
  // Terminal state as left by the previous frame.
  int sgr_key_ = kUnknown;  // attr_key of the SGR in force
  int term_row_ = 0;        // 1-based terminal position, 0 = unknown
  int term_col_ = 0;
  int cursor_row_ = 0;  // where the visible cursor was left
  int cursor_col_ = 0;
  bool cursor_shown_ = false;  // false until a frame shows it
};

}  // namespace console::terminal
