// Menus as data. A menu is a table of items; each item is drawn as its lead
// (menu colours), its highlighted part (the highlight colours) and the rest
// of its text (menu colours), and says what choosing it leads to. The key of
// an item is the first character of its highlighted part that is not a
// blank (blanks that lead a highlighted part are drawn with it), taken in
// upper and lower case; the accepted keys and the dispatch both come from
// the table, so an item, its key and its action cannot disagree.
//
//   enum class Next { kTitle, kExit };
//   constexpr console::MenuItem<Next> kItems[] = {
//       {"FALLA ", "T", "RIFASICA", Next::kTitle},
//       {{}, "S", "ALIR", Next::kExit}};
//   console::draw_menu_column(con, {13, 10}, kItems);
//   Next next = console::choose(con, kItems);
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/screen_routines.h"

namespace console {

template <typename Choice>
struct MenuItem {
  std::string_view lead;
  std::string_view highlighted;
  std::string_view rest;
  Choice choice;
};

// The key letter of a highlighted part: its first character that is not a
// blank, an upper-case ASCII letter. Anything else is a fault in the menu's
// table and throws std::logic_error.
char menu_letter(std::string_view highlighted);

// The accepted keys of items with these highlighted parts, in the form
// choose_by_key takes: the letters in order, then the same in lower case.
// Two items with one letter throw std::logic_error.
std::string menu_keys(std::span<const std::string_view> highlighted);

template <typename Choice>
std::string menu_keys(std::span<const MenuItem<Choice>> items) {
  std::vector<std::string_view> parts;
  parts.reserve(items.size());
  for (const MenuItem<Choice>& item : items) parts.push_back(item.highlighted);
  return menu_keys(std::span<const std::string_view>(parts));
}

// The items one under another, the first at `first`, each line ended;
// colours are left at the menu colours.
template <typename Choice>
void draw_menu_column(Console& con, Place first, std::span<const MenuItem<Choice>> items) {
  int row = first.row;
  for (const MenuItem<Choice>& item : items) {
    draw_menu_item(con, row++, first.col, item.lead, item.highlighted, item.rest);
  }
}

// The items side by side on one line from `start`, the line ended after the
// last; colours are left at the menu colours.
template <typename Choice>
void draw_menu_row(Console& con, Place start, std::span<const MenuItem<Choice>> items) {
  con.locate(start.row, start.col);
  for (const MenuItem<Choice>& item : items) {
    draw_menu_item_inline(con, item.lead, item.highlighted, item.rest);
  }
  con.end_line();
}

// Waits for the key of one of the items (others get the error answer, and
// `redraw` when given) and returns that item's choice.
template <typename Choice>
Choice choose(Console& con, std::span<const MenuItem<Choice>> items, const ErrorAnswer& error = {},
              const std::function<void()>& redraw = {}) {
  const int position = choose_by_key(con, menu_keys(items), error, redraw);
  return items[static_cast<std::size_t>(position - 1)].choice;
}

// The same for a table given as an array.
template <typename Choice, std::size_t N>
void draw_menu_column(Console& con, Place first, const MenuItem<Choice> (&items)[N]) {
  draw_menu_column(con, first, std::span<const MenuItem<Choice>>(items));
}
template <typename Choice, std::size_t N>
void draw_menu_row(Console& con, Place start, const MenuItem<Choice> (&items)[N]) {
  draw_menu_row(con, start, std::span<const MenuItem<Choice>>(items));
}
template <typename Choice, std::size_t N>
Choice choose(Console& con, const MenuItem<Choice> (&items)[N], const ErrorAnswer& error = {},
              const std::function<void()>& redraw = {}) {
  return choose(con, std::span<const MenuItem<Choice>>(items), error, redraw);
}

}  // namespace console
