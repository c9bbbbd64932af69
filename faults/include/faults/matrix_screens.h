// The matrix screen and the matrix printout of both fault programs, from the
// one description of the matrix rows (faults/matrix_report.h). Titles,
// headings, formats and spacing are the calling program's (a MatrixLayout
// and the text with its column); the menu under the screen and what follows
// a printout are the caller's too. Also what the screens show when an
// inversion could not be done.
#pragma once

#include <string_view>

#include "console/console.h"
#include "console/screen_routines.h"
#include "faults/bus_matrices.h"
#include "faults/matrix_report.h"

namespace faults {

// What an inversion that was not done shows: on a pivot too small,
// "ZANFIRO" printed as one line where the cursor stands in the colours in
// force and the program ended with the screen kept, exit status 1 and the
// sentence of no_solution_message for `network` (named `network_name`)
// after the terminal is restored; the caller places the cursor and sets the
// colours first. A network above the invertible size ends the program with
// a report (the data entry refuses such networks before). A done inversion
// shows nothing and returns.
void show_inversion_failure(console::Console& con, const Inversion& inversion,
                            const MatrixSizes& sizes, const Network& network,
                            std::string_view network_name = "la red");

// Draws the matrix screen: (when clear_first) colours 14 on 9 and a cleared
// screen, the title, then rows 1..n of entries 1..n in 15 on 9. When
// values_available is false, kRbusNotAvailableText stands where the rows
// would. Colours are left at 15 on 9; the caller draws the menu on row 25.
// bus_count is kept within the matrix.
void show_matrix_screen(console::Console& con, const Matrix& matrix, int bus_count, TextAt title,
                        const MatrixLayout& layout, bool values_available = true,
                        bool clear_first = true);

// Prints the matrix as one printout (matrix_report) and hands it to the
// printer. Returns false when the printer failed: its message then stands at
// failure_place and the caller's menu simply waits for its next key without
// redrawing.
bool print_matrix(console::Console& con, const Matrix& matrix, int bus_count, TextAt heading,
                  const MatrixLayout& layout, bool values_available = true,
                  console::Place failure_place = {24, 19});

}  // namespace faults
