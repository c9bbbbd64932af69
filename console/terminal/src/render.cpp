// Screen-to-terminal rendering. Only changed cells are written, each frame
// in the fewest bytes this renderer knows: between two changed cells on a
// row it writes the unchanged cells again or moves the cursor, whichever is
// shorter; a move is the shortest of a full position, a column position, a
// step right or left (backspaces for a short step), or line feeds and a
// carriage return to a row below; SGR carries only the attributes that
// change. Autowrap is off while the screen is up (see terminal.cpp), so
// writing column 80 never scrolls.
#include "console/terminal/render.h"

#include <algorithm>
#include <string_view>

namespace console::terminal {
namespace {

constexpr std::string_view kEsc = "\x1b[";

// Characters a terminal can show as one cell.
// Decided: anything else (control characters, surrogates, out-of-range
// values) is shown as "?", because a stray byte in a text (a typed file
// name, a data value) must never act as a terminal command, and a visible
// mark tells the user something is there.
char32_t printable(char32_t ch) {
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return U'?';
  if ((ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) return U'?';
  return ch;
}

void append_utf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else {
    out += to_utf8(ch);
  }
}

void move_to(std::string& out, int row, int col) {
  out += kEsc;
  if (row != 1 || col != 1) {
    out += std::to_string(row);
    if (col != 1) {
      out += ';';
      out += std::to_string(col);
    }
  }
  out += 'H';
}

// A CSI with one count, the count left out where it is the default 1.
void csi_count(std::string& out, int n, char final) {
  out += kEsc;
  if (n != 1) out += std::to_string(n);
  out += final;
}

// Moves on the same row from a known column.
std::string horizontal(int from_col, int to_col) {
  std::string out;
  if (from_col == to_col) return out;
  std::string absolute;
  if (to_col == 1) {
    absolute = "\r";
  } else {
    csi_count(absolute, to_col, 'G');
  }
  std::string relative;
  if (to_col > from_col) {
    csi_count(relative, to_col - from_col, 'C');
  } else if (from_col - to_col <= 3) {
    relative.assign(static_cast<std::size_t>(from_col - to_col), '\b');
  } else {
    csi_count(relative, from_col - to_col, 'D');
  }
  return relative.size() < absolute.size() ? relative : absolute;
}

// The shortest bytes from the terminal position (row, col; 0 = unknown) to
// (to_row, to_col). Line feeds only go down (the target row is on the
// terminal, so they never scroll); with OPOST off a line feed keeps the
// column.
std::string move_bytes(int row, int col, int to_row, int to_col) {
  std::string best;
  move_to(best, to_row, to_col);
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (row > 0 && row <= to_row && to_row - row <= 3) {
    const std::string down(static_cast<std::size_t>(to_row - row), '\n');
    if (col > 0) consider(down + horizontal(col, to_col));
    consider((col == 1 ? std::string() : std::string("\r")) + down + horizontal(1, to_col));
  }
  return best;
}

struct Offset {
  int row = 0;
  int col = 0;
};

// A terminal larger than 80 x 25 shows the screen centred.
Offset offset_for(TermSize size) {
  return {std::max(0, (size.rows - kRows) / 2), std::max(0, (size.cols - kCols) / 2)};
}

bool fits(TermSize size) { return size.rows >= kRows && size.cols >= kCols; }

}  // namespace

int ansi_colour(int pc_colour) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pc_colour & 7];
}

std::string sgr_params(const Cell& cell, bool no_color) {
  std::string p = "0";
  if (no_color) {
    // Decided: without colours the menu items (background 7) are set apart
    // in reverse video, and blinking cells (the highlighted letter, the
    // error message) are underlined as well as blinking, because many
    // terminals do not blink and the highlighted letter is the key to press.
    if (cell.bg == 7) p += ";7";
    if (cell.blink) p += ";4;5";
    return p;
  }
  if (cell.blink) p += ";5";
  const int fg = cell.fg & 15;
  p += ';';
  p += std::to_string(fg < 8 ? 30 + ansi_colour(fg) : 90 + ansi_colour(fg - 8));
  p += ';';
  p += std::to_string(40 + ansi_colour(cell.bg & 7));
  return p;
}

int Renderer::attr_key(const Cell& cell) const {
  if (no_color_) return (cell.bg == 7 ? 1 : 0) | (cell.blink ? 2 : 0);
  return (cell.fg & 15) | ((cell.bg & 7) << 4) | (cell.blink ? 128 : 0);
}

// SGR parameters from the attributes of key `from` to those of `cell`: only
// what differs, or the reset and the full set where that is shorter.
std::string Renderer::sgr_change(int from, const Cell& cell) const {
  std::string full = sgr_params(cell, no_color_);
  if (from == kUnknown) return full;
  const int to = attr_key(cell);
  std::string p;
  auto add = [&p](std::string_view param) {
    if (!p.empty()) p += ';';
    p += param;
  };
  if (no_color_) {
    if ((from ^ to) & 1) add(to & 1 ? "7" : "27");
    if ((from ^ to) & 2) add(to & 2 ? "4;5" : "24;25");
  } else {
    if ((from ^ to) & 128) add(to & 128 ? "5" : "25");
    const int fg = cell.fg & 15;
    if ((from ^ to) & 15)
      add(std::to_string(fg < 8 ? 30 + ansi_colour(fg) : 90 + ansi_colour(fg - 8)));
    if ((from ^ to) & 0x70) add(std::to_string(40 + ansi_colour(cell.bg & 7)));
  }
  return full.size() < p.size() ? full : p;
}

std::string_view bell_bytes(const SoundEvent& event, bool silent) {
  if (silent) return {};
  // Decided: the short beep is one bell and any tone (the programs only use
  // the 120 Hz error tone) two bells, because a terminal cannot play a
  // pitch and the error must be told apart from an accepted key.
  return event.kind == SoundEvent::Kind::kBeep ? "\a" : "\a\a";
}

void Renderer::emit_cell(std::string& out, const Cell& cell, int& sgr_key) const {
  const int key = attr_key(cell);
  if (key != sgr_key) {
    out += kEsc;
    out += sgr_change(sgr_key, cell);
    out += 'm';
    sgr_key = key;
  }
  append_utf8(out, printable(cell.ch));
}

std::string Renderer::notice(TermSize size) {
  // Decided: the notice is drawn on a cleared terminal in its default
  // colours, one short line per row, each cut to the width, because the
  // terminal may be far too small for a sentence.
  const std::string lines[] = {
      "VENTANA DEMASIADO PEQUEÑA",
      "SE NECESITAN 80 COLUMNAS Y 25 FILAS",
      "AHORA: " + std::to_string(size.cols) + " x " + std::to_string(size.rows),
      "AGRANDE LA VENTANA PARA CONTINUAR",
  };
  std::string out = "\x1b[?25l\x1b[0m\x1b[2J";
  int row = 1;
  for (const std::string& line : lines) {
    if (row > size.rows) break;
    move_to(out, row, 1);
    const std::u32string text = to_u32(line);
    out += to_utf8(
        std::u32string_view(text).substr(0, static_cast<std::size_t>(std::max(0, size.cols))));
    ++row;
  }
  sgr_key_ = kUnknown;
  term_row_ = 0;
  term_col_ = 0;
  cursor_row_ = 0;
  cursor_col_ = 0;
  cursor_shown_ = false;
  return out;
}

std::string Renderer::frame(const Screen& screen, TermSize size, bool full) {
  const bool size_changed = !last_size_ || *last_size_ != size;
  last_size_ = size;
  if (!fits(size)) {
    // The caller presents the screen again on the next resize; it is then
    // drawn in full.
    last_.reset();
    const bool again = showing_notice_ && !size_changed && !full;
    showing_notice_ = true;
    return again ? std::string() : notice(size);
  }
  const bool repaint = full || size_changed || showing_notice_ || !last_;
  showing_notice_ = false;
  const Offset off = offset_for(size);
  std::string cells;
  bool moved = false;  // cells are written off the visible cursor's row
  if (repaint) {
    cells += "\x1b[0m\x1b[2J";
    sgr_key_ = kUnknown;
    term_row_ = 0;
    term_col_ = 0;
    moved = true;
  }
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const Cell& cell = screen.at(r, c);
      if (!repaint && last_->at(r, c) == cell) continue;
      const int tr = r + off.row;
      const int tc = c + off.col;
      if (tr != term_row_ || tc != term_col_) {
        std::string step = move_bytes(term_row_, term_col_, tr, tc);
        bool rewrite = false;
        if (tr == term_row_ && term_col_ > 0 && tc > term_col_ && tc - term_col_ <= kMaxGap) {
          // The unchanged cells up to this one, written again, against the
          // move; each counted with the SGR the changed cell then needs.
          std::string gap;
          int key = sgr_key_;
          for (int g = term_col_ - off.col; g < c; ++g) emit_cell(gap, screen.at(r, g), key);
          const int gap_key = key;
          emit_cell(gap, cell, key);
          std::string via_move = step;
          key = sgr_key_;
          emit_cell(via_move, cell, key);
          if (gap.size() < via_move.size()) {
            rewrite = true;
            int replay = sgr_key_;
            for (int g = term_col_ - off.col; g < c; ++g) emit_cell(cells, screen.at(r, g), replay);
            sgr_key_ = gap_key;
          }
        }
        if (!rewrite) cells += step;
      }
      if (tr != cursor_row_) moved = true;
      emit_cell(cells, cell, sgr_key_);
      term_row_ = tr;
      // At the terminal's last column the position is not to be trusted (a
      // pending wrap on some terminals): move explicitly next.
      term_col_ = tc >= size.cols ? 0 : tc + 1;
    }
  }
  const int crow = std::clamp(screen.cursor_row(), 1, kRows) + off.row;
  const int ccol = std::clamp(screen.cursor_col(), 1, kCols) + off.col;
  std::string out;
  // The cursor is hidden while cells are written on other rows, so it does
  // not flicker across the screen, and shown again where the next key is
  // awaited; what is typed or erased on its own row is written with the
  // cursor left visible.
  const bool hide = moved && cursor_shown_;
  if (hide) out += "\x1b[?25l";
  out += cells;
  if (crow != term_row_ || ccol != term_col_) out += move_bytes(term_row_, term_col_, crow, ccol);
  if (!cursor_shown_ || hide) out += "\x1b[?25h";
  cursor_shown_ = true;
  term_row_ = crow;
  term_col_ = ccol;
  cursor_row_ = crow;
  cursor_col_ = ccol;
  last_ = screen;
  return out;
}

// Decided: the last frame goes on the normal screen from its top-left
// corner, rows separated by CR LF and no line end after row 25 (one would
// scroll the top row away), then the cursor where the program left it, as a
// program ending on a text console leaves its screen and cursor.
std::string Renderer::final_paint(const Screen& screen) const {
  std::string out = "\x1b[0m\x1b[H\x1b[2J";
  std::string sgr;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const Cell& cell = screen.at(r, c);
      std::string p = sgr_params(cell, no_color_);
      if (p != sgr) {
        out += kEsc;
        out += p;
        out += 'm';
        sgr = std::move(p);
      }
      append_utf8(out, printable(cell.ch));
    }
    // Attributes off before the line end so the terminal does not carry
    // the last colour to the right edge or into the shell's next line.
    out += "\x1b[0m";
    if (r < kRows) out += "\r\n";
    sgr = "0";
  }
  out += "\x1b[" + std::to_string(std::clamp(screen.cursor_row(), 1, kRows)) + ";" +
         std::to_string(std::clamp(screen.cursor_col(), 1, kCols)) + "H";
  return out;
}

}  // namespace console::terminal
