// The question screens of the single-line-to-ground fault at one bus. Each
// answer is checked by the core's rule and refused in place; the answers
// make the query that solve() takes (core.h).
#pragma once

#include "console/console.h"
#include "single_line/core.h"

namespace single_line {

// Results menu "U": the per-unit question screen; leaves the cursor one
// empty line below the question.
Query ask_fault_bus_pu(console::Console& con, int bus_limit);

// Results menu "C": bus, base kVA and base kV of the bus. Leaves the cursor
// one empty line below the last question.
Query ask_fault_inputs_real(console::Console& con, int bus_limit);

}  // namespace single_line
