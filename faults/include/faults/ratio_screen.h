// The X/R (X0/R0) screen of both fault programs, from the layout its
// printout uses (faults/ratio_report.h).
#pragma once

#include <vector>

#include "console/console.h"
#include "faults/ratio_report.h"

namespace faults {

// A cleared screen in the title colours, the title, each bus's label in the
// text colours and its ratio in the answer colours, then the note when
// `understated`. The menu under it is the caller's.
void show_ratio_screen(console::Console& con, const RatioLayout& layout,
                       const std::vector<Value>& ratios, bool understated);

}  // namespace faults
