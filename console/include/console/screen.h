// The virtual 80 x 25 colour text screen: a plain value of cells, the cursor
// and the colours in force. It is the one source of truth for what a program
// shows; terminal backends only render it. No I/O here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "reports/utf8.h"

namespace console {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

struct Cell {
  char32_t ch = U' ';
  std::uint8_t fg = 7;  // 0-15, the text palette
  std::uint8_t bg = 0;  // 0-7
  bool blink = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Colours in force for the next output, as the programs set them.
struct Colours {
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool blink = false;
  friend bool operator==(const Colours&, const Colours&) = default;
};

// Colours from the numbers the programs use: foreground 0-15, 16-31 the same
// colour blinking; background taken modulo 8 (9 shows blue). Negative or
// larger numbers are taken modulo 32 and 8 so no value can leave the palette.
Colours colours_from(int fg, int bg);

class Screen {
 public:
  Screen();

  // 1-based row 1..25 and column 1..80; out of range is clamped.
  Cell& at(int row, int col);
  const Cell& at(int row, int col) const;

  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  void set_cursor(int row, int col);
  // Moves along the current row only; unlike set_cursor this does not count
  // as placing the cursor on a row (see new_line). Column 1..81.
  void set_column(int col);

  const Colours& colours() const { return colours_; }
  void set_colours(Colours c) { colours_ = c; }

  // All cells blank in the current background (foreground of the colours in
  // force, no blink); cursor to row 1, column 1.
  void clear();

  // Writes one character at the cursor in the colours in force and moves the
  // cursor right. Past column 80 the text continues at column 1 of the next
  // row (see new_line for what happens at the bottom).
  void put(char32_t ch);

  // Ends the line: cursor to column 1 of the next row.
  //   rows 1-23: the next row.
  //   row 24, reached by the flow of text (line ends, wrapping): rows 1-24
  //           scroll up one and the cursor stays on row 24, so a long
  //           listing scrolls above the menu or pause line of row 25.
  //   row 24, placed there by a cursor move: the cursor goes to column 1 of
  //           row 25 and nothing scrolls, so a message put on row 24 (the
  //           error answer, a notice, a verdict) stays where it was put.
  //   row 25: Decided: the cursor goes to column 1 of row 25 and nothing
  //           scrolls, because a menu line drawn on row 25 ends its line
  //           there and must stay where it is.
  void new_line();

  // Decided: text that runs past column 80 of row 25 scrolls all 25 rows up
  // one and continues on row 25, because a long line printed from row 25
  // (the grid program's line of intermediate values) must lose nothing.
  void wrap();

  // The last row that the next new_line() (or put()) scrolls up with all
  // rows above it: 24, 25, or 0 when it scrolls nothing.
  int rows_scrolled_by_new_line() const;
  int rows_scrolled_by_put() const;

  // Text lines (25 lines, trailing blanks kept, UTF-8) and attribute lines:
  // for each cell one character, the foreground as hex digit 0-f, then a
  // line of backgrounds 0-7 and blink marks. Used by golden snapshots.
  std::string text_dump() const;
  std::string attr_dump() const;
  std::string row_text(int row) const;  // UTF-8, trailing blanks kept
  // `count` cells of a row from column `col`, as UTF-8 (cells, not bytes).
  std::string text_at(int row, int col, int count) const;

  friend bool operator==(const Screen&, const Screen&) = default;

 private:
  void scroll_up(int last_row);
  void advance_row();

  std::array<std::array<Cell, kCols>, kRows> cells_{};
  int row_ = 1;
  int col_ = 1;
  bool placed_ = true;  // the cursor's row was set by a cursor move
  Colours colours_{};
};

// UTF-8 <-> UTF-32 for the program texts (all literals are UTF-8 source).
using reports::to_u32;
using reports::to_utf8;

}  // namespace console
