// The virtual screen: cells, cursor, colours, line ends and scrolling.
#include "console/screen.h"

#include <algorithm>

namespace console {

Colours colours_from(int fg, int bg) {
  // The second remainder brings negative values into range: -1 gives 31. Foregrounds 16 to 31 are
  // 0 to 15 with blink, so 20 becomes colour 4, blinking.
  int f = ((fg % 32) + 32) % 32;
  int b = ((bg % 8) + 8) % 8;
  return Colours{static_cast<std::uint8_t>(f % 16), static_cast<std::uint8_t>(b), f >= 16};
}

Screen::Screen() { clear(); }

Cell& Screen::at(int row, int col) {
  row = std::clamp(row, 1, kRows);
  col = std::clamp(col, 1, kCols);
  return cells_[row - 1][col - 1];
}

const Cell& Screen::at(int row, int col) const {
  row = std::clamp(row, 1, kRows);
  col = std::clamp(col, 1, kCols);
  return cells_[row - 1][col - 1];
}

void Screen::set_cursor(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
  placed_ = true;
}

// The limit is one past the last column, the state put() leaves after filling a row. Unlike
// set_cursor(), this leaves placed_ as it was.
void Screen::set_column(int col) { col_ = std::clamp(col, 1, kCols + 1); }

void Screen::clear() {
  placed_ = true;
  Cell blank{U' ', colours_.fg, colours_.bg, false};
  for (auto& line : cells_) line.fill(blank);
  row_ = 1;
  col_ = 1;
}

void Screen::scroll_up(int last_row) {
  for (int r = 1; r < last_row; ++r) cells_[r - 1] = cells_[r];
  // Rows below last_row stay as they are; the freed row takes the current colours, without blink.
  Cell blank{U' ', colours_.fg, colours_.bg, false};
  cells_[last_row - 1].fill(blank);
}

void Screen::put(char32_t ch) {
  // The wrap waits until here and brings col_ back to 1, which keeps the index below in range.
  if (col_ > kCols) wrap();
  cells_[row_ - 1][col_ - 1] = Cell{ch, colours_.fg, colours_.bg, colours_.blink};
  ++col_;
  // The cursor may stand one past column 80 until the next character comes:
  // a line that ends exactly at column 80 and is then ended takes one line,
  // not two.
}

void Screen::advance_row() {
  col_ = 1;
  if (row_ < kRows - 1) {
    ++row_;
  } else if (row_ == kRows - 1) {
    // A cursor placed by set_cursor() or clear(), with no row advance since, may step down to the
    // last row. Otherwise the rows above the last one scroll and the cursor stays here, so the
    // last row keeps its text.
    if (placed_) {
      row_ = kRows;
    } else {
      scroll_up(kRows - 1);
    }
  }
  placed_ = false;
}

void Screen::new_line() {
  advance_row();
  // row 25: stays on row 25 (see the header).
}

// Must mirror advance_row() and be asked before it, since that call clears placed_.
int Screen::rows_scrolled_by_new_line() const {
  return row_ == kRows - 1 && !placed_ ? kRows - 1 : 0;
}

int Screen::rows_scrolled_by_put() const {
  if (col_ <= kCols) return 0;
  return row_ == kRows ? kRows : rows_scrolled_by_new_line();
}

void Screen::wrap() {
  // Wrapping on the last row scrolls the whole screen, while a line end there scrolls nothing.
  if (row_ == kRows) {
    col_ = 1;
    scroll_up(kRows);
    placed_ = false;
    return;
  }
  advance_row();
}

std::string Screen::row_text(int row) const {
  std::u32string line;
  for (const Cell& c : cells_[std::clamp(row, 1, kRows) - 1]) line.push_back(c.ch);
  return to_utf8(line);
}

std::string Screen::text_at(int row, int col, int count) const {
  std::u32string text;
  for (int c = col; c < col + count && c <= kCols; ++c) text.push_back(at(row, c).ch);
  return to_utf8(text);
}

std::string Screen::text_dump() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += row_text(r);
    out += '\n';
  }
  return out;
}

std::string Screen::attr_dump() const {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const auto& line : cells_) {
    for (const Cell& c : line) out += kHex[c.fg & 15];
    out += ' ';
    // A blinking background is written as a letter: 2 gives '2' steady and 'C' blinking.
    for (const Cell& c : line) out += c.blink ? static_cast<char>('A' + c.bg) : kHex[c.bg & 7];
    out += '\n';
  }
  return out;
}

}  // namespace console
