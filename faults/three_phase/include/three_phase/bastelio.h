// The fault menu and the three-phase short-circuit study on screen: the
// data entry and data file screens, the questions, and the screens and
// printouts of the study. The study itself is the core's (core.h): each
// screen asks, calls solve(), and shows the result. The bus matrices and
// their screens are the shared routines of faults/; this program calls them
// with its own sizes and texts.
#pragma once

#include "console/console.h"
#include "faults/bus_matrices.h"
#include "faults/matrix_screens.h"
#include "faults/network.h"
#include "three_phase/core.h"
#include "three_phase/reports.h"

namespace three_phase {

// Everything a run holds: the network (filled once, file or keyboard), its
// bus matrices (sized for this program once, before any data is known), the
// questions last answered and the result solved from them.
struct Study {
  faults::Network network;
  faults::BusMatrices matrices{kMatrixSizes};
  Query query;
  Result result;
};

// ------------------------------------------------------------ network data

// File name asked at row 11, column 10; the network read from it. A file
// that breaks the limits ends the program with a report naming file, line,
// value.
faults::Network read_network_file(console::Console& con);
// Counts and elements typed in from row 11.
faults::Network enter_network(console::Console& con);
// The data table screen without its menu.
void show_data_table(console::Console& con, const faults::Network& net);
// The "new data file" screen: name, write, confirmation (or the failure), pause.
void write_network_file(console::Console& con, const faults::Network& net);

// ------------------------------------------------------------ questions

// The faulted bus asked at row 6, column 10 (contributions in per unit).
Query ask_fault_bus_pu(console::Console& con, int bus_count);
// Faulted bus, base kVA and bus kV asked at rows 5, 7 and 9, column 10.
Query ask_fault_inputs(console::Console& con, int bus_count);

// ------------------------------------------------------------ results

// Each screen draws everything above its menu from a solved result; none of
// them computes. The printouts are the documents of reports.h, sent with
// console::print_document.
void show_xr_screen(console::Console& con, const Result& result);
void show_fault_current_screen(console::Console& con, const Result& result);
// The contributions screen in two halves, around its question.
void show_contributions_pu_title(console::Console& con);
void show_contributions_pu(console::Console& con, const faults::Network& net, const Result& result);
// The fault current and power screen in two halves, around its questions;
// the second ends with the pause line and the short beep after its key.
void show_fault_power_title(console::Console& con);
void show_fault_power(console::Console& con, const Result& result);
void show_contributions_table(console::Console& con, const faults::Network& net,
                              const Result& result);

// ------------------------------------------------------------ the program

// The whole program: fault menu, then the three-phase study chain.
void run_bastelio(console::Console& con);

}  // namespace three_phase
