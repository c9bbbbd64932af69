// What the results menu leads to: the six sequence matrix screens and their
// printouts (through the shared matrix routines), the fault results under
// the question screens and the printed fault report, and the X0/R0 screen
// and printout. The menus under them are the program flow's.
#pragma once

#include "console/console.h"
#include "single_line/sequence_matrices.h"
#include "single_line/sequence_network.h"
#include "single_line/single_line_fault.h"

namespace single_line {

// The six matrices in the order of the results menu.
enum class SequenceMatrix { kY1, kY0, kZ1, kZ0, kR1, kR0 };

void show_sequence_matrix(console::Console& con, const Networks& networks,
                          const SequenceMatrices& matrices, SequenceMatrix which);
// False when the printer failed (its message stands at row 24, column 19).
bool print_sequence_matrix(console::Console& con, const Networks& networks,
                           const SequenceMatrices& matrices, SequenceMatrix which);

// Runs the calculation for the fault just asked and draws its lines as they
// come, where the cursor stands under the questions.
void show_fault_results(console::Console& con, SingleLineFault& fault,
                        const SequenceMatrices& matrices, int zero_buses);
// The printed report of the calculation on screen (not recomputed).
bool print_fault_report(console::Console& con, const SingleLineFault& fault, int zero_buses);

// Recomputes the ratios and draws the X0/R0 screen (menu excluded).
void show_x0_r0(console::Console& con, SingleLineFault& fault, const faults::BusMatrices& zero,
                int zero_buses);
bool print_x0_r0(console::Console& con, const SingleLineFault& fault,
                 const faults::BusMatrices& zero, int zero_buses);

}  // namespace single_line
