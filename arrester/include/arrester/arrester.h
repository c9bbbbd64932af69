// The surge-arrester program: its chain of screens on the console, asking
// the system data and the ratings, solving them with the study core and
// showing the results, the closing menu and the printed report.
#pragma once

#include "arrester/core.h"
#include "console/console.h"

namespace arrester {

// ---------------------------------------------------------------- program

// The whole program: start, screens A, B, C, results, closing menu, report.
// Never returns normally: it ends through the console (end, start program).
void run_rozedo(console::Console& con);

}  // namespace arrester
