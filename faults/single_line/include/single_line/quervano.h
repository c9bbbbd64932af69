// The single-line-to-ground program: its chain of screens from the title and
// data source menu to the closing menu. Each screen is a function that
// returns the next one, so the chain never grows the stack, however many
// keys are pressed.
#pragma once

#include "console/console.h"

namespace single_line {

// The whole program; leaves only by starting another program or ending
// (console outcomes).
void run_quervano(console::Console& con);

}  // namespace single_line
