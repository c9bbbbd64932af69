// The grounding-grid program: its chain of screens on the console, asking
// the design, solving it with the study core and showing the results, the
// final menu, the printed report and the exit dialog.
#pragma once

#include "console/console.h"
#include "grid/core.h"

namespace grid {

// The program: start-up, passes of input and results screens, the final
// menu, the printed report and the exit dialog. Never returns (the console
// ends it or starts the main menu).
void run_vadozed(console::Console& con);

}  // namespace grid
