// Screen-to-terminal rendering. Only changed runs are written; the cursor is
// moved only when the next changed cell is not the one the terminal will
// write to anyway, and SGR is sent only when it differs from what is in
// force. Autowrap is off while the screen is up (see terminal.cpp), so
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
  out += std::to_string(row);
  out += ';';
  out += std::to_string(col);
  out += 'H';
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

std::string_view bell_bytes(const SoundEvent& event, bool silent) {
  if (silent) return {};
  // Decided: the short beep is one bell and any tone (the programs only use
  // the 120 Hz error tone) two bells, because a terminal cannot play a
  // pitch and the error must be told apart from an accepted key.
  return event.kind == SoundEvent::Kind::kBeep ? "\a" : "\a\a";
}

void Renderer::emit_cell(std::string& out, const Cell& cell) {
  const int key = attr_key(cell);
  if (key != sgr_key_) {
    out += kEsc;
    out += sgr_params(cell, no_color_);
    out += 'm';
    sgr_key_ = key;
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
    out += to_utf8(std::u32string_view(text).substr(
        0, static_cast<std::size_t>(std::max(0, size.cols))));
    ++row;
  }
  sgr_key_ = kUnknown;
  term_row_ = 0;
  term_col_ = 0;
  cursor_row_ = 0;
  cursor_col_ = 0;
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
  std::string out;
  if (repaint) {
    out += "\x1b[0m\x1b[2J";
    sgr_key_ = kUnknown;
    term_row_ = 0;
    term_col_ = 0;
  }
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const Cell& cell = screen.at(r, c);
      if (!repaint && last_->at(r, c) == cell) continue;
      const int tr = r + off.row;
      const int tc = c + off.col;
      if (tr != term_row_ || tc != term_col_) move_to(out, tr, tc);
      emit_cell(out, cell);
      term_row_ = tr;
      // After column 80 the terminal's position is not to be trusted (a
      // pending wrap, or the edge of the terminal): move explicitly next.
      term_col_ = c == kCols ? 0 : tc + 1;
    }
  }
  const int crow = std::clamp(screen.cursor_row(), 1, kRows) + off.row;
  const int ccol = std::clamp(screen.cursor_col(), 1, kCols) + off.col;
  if (!out.empty() || crow != cursor_row_ || ccol != cursor_col_) {
    // The cursor is hidden while cells are written so it does not flicker
    // across the screen, and shown again where the next key is awaited.
    if (!out.empty()) out = "\x1b[?25l" + out;
    move_to(out, crow, ccol);
    out += "\x1b[?25h";
    term_row_ = crow;
    term_col_ = ccol;
    cursor_row_ = crow;
    cursor_col_ = ccol;
  }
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
