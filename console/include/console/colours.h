// The suite's colour roles: each place of a screen names the role it is
// drawn in, and the role alone says which colours that is. Colours are the
// text palette's (foreground 0-31 with blinking from 16, background 0-15).
#pragma once

#include "console/console.h"

namespace console {

// A role: the foreground and background numbers the programs set.
struct Role {
  int fg;
  int bg;
  friend bool operator==(const Role&, const Role&) = default;
};

namespace role {
inline constexpr Role kTitle{14, 9};   // titles; a program's screens start in it (yellow on blue)
inline constexpr Role kText{3, 9};     // descriptive text, labels, headings (cyan on blue)
inline constexpr Role kAnswer{15, 9};  // values and typed answers (bright white on blue)
inline constexpr Role kMenu{0, 7};     // menu items, the pause line (black on grey)
inline constexpr Role kHighlight{20, 7};  // a menu item's letter (blinking red on grey)
inline constexpr Role kError{31, 9};      // error answers (blinking white on blue)
inline constexpr Role kHeading{
    26, 9};  // grid and arrester titles and headings (blinking light green on blue)
inline constexpr Role kListHeading{11,
                                   9};  // the heading of a grid choice list (light cyan on blue)
inline constexpr Role kAdvice{10, 9};   // the grid's recommended conductor (light green on blue)
inline constexpr Role kResults{14, 3};  // the arrester's results screen (yellow on cyan)
}  // namespace role

// Draws what follows in the role's colours.
inline void use(Console& con, Role role) { con.color(role.fg, role.bg); }

}  // namespace console
