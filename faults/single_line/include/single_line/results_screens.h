// What the results menu leads to: the six sequence matrix screens and their
// printouts (through the shared matrix routines), the fault results under
// the question screens and the printed fault report, and the X0/R0 screen
// and printout. The menus under them are the program flow's.
#pragma once

#include "console/console.h"
#include "faults/matrix_screens.h"
#include "single_line/core.h"
#include "single_line/reports.h"

namespace single_line {

// The six matrices in the order of the results menu.
enum class SequenceMatrix { kY1, kY0, kZ1, kZ0, kR1, kR0 };

void show_sequence_matrix(console::Console& con, const Networks& networks,
                          const SequenceMatrices& matrices, SequenceMatrix which);
// False when the printer failed (its message stands at row 24, column 19).
bool print_sequence_matrix(console::Console& con, const Networks& networks,
                           const SequenceMatrices& matrices, SequenceMatrix which);

// The fault results of a query with a fault bus (in real units when it has
// base values), drawn where the cursor stands under the questions. Its
// printout is fault_report (reports.h).
void show_fault_results(console::Console& con, const Query& query, const Result& result);

// The X0/R0 screen (menu excluded); its printout is x0_r0_report.
void show_x0_r0(console::Console& con, const Result& result);

}  // namespace single_line
