// The design sweep on the legacy method: each design of the sweep is solved
// by the grid program's own core, so its numbers are the screens' numbers.
#pragma once

#include <vector>

#include "grid/core.h"
#include "grid2013/sweep.h"

namespace grid2013 {

// Rows of the legacy sweep of `base`: Nr is the electrode count NE, LR the
// 3.45 m the program counts for each, LT = LTOT, Rg = RG, the tolerable
// values VTR and VPR, and safe is the program's verdict (no flag set).
// Throws std::invalid_argument for a fault of the axes or the first design
// the program refuses, named by its counts.
std::vector<SweepRow> sweep_legacy(const grid::GridDesign& base, const grid::GridTables& tables,
                                   const grid::GridOverrides& overrides,
                                   const std::vector<SweepAxis>& axes);

}  // namespace grid2013
