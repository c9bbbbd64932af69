// The matrix screen and the matrix printout of both fault programs: one
// layout for every matrix, rows placed by a column move to T = 40 - 4 * n.
// Titles, headings, formats and spacing are the calling program's (a
// MatrixLayout and the text with its column); the menu under the screen and
// what follows a printout are the caller's too. Also what the screens show
// when an inversion could not be done.
#pragma once

#include <string_view>

#include "console/console.h"
#include "console/screen_routines.h"
#include "faults/bus_matrices.h"

namespace faults {

// A title or heading and the column it starts at.
struct TextAt {
  std::string_view text;
  int column = 1;
};

// Where a program places its matrix screens and printouts.
struct MatrixLayout {
  // Screen: colours 14 on 9, cleared; the title at title_row; then
  // empty_lines_after_title empty lines; rows in 15 on 9 with screen_format.
  int title_row;
  int empty_lines_after_title;
  std::string_view screen_format;
  // Paper: the header block (header_empty_before empty lines before it, one
  // empty line after it when header_empty_after); empty_lines_before_heading;
  // the heading, its line ended; empty_lines_after_heading; rows with
  // paper_format; line_ends_after_rows line ends (the first ends the last
  // row). A failed printout shows the printer's message at failure_place.
  int header_empty_before;
  bool header_empty_after;
  int empty_lines_before_heading;
  int empty_lines_after_heading;
  std::string_view paper_format;
  int line_ends_after_rows;
  console::Place failure_place;
};

// Left column of the matrix rows for n buses, on screen and on paper:
// 40 - 4 * n, and 1 from ten buses on.
int matrix_row_start(int n);

// What the screens and printouts show in place of RBUS when it is not
// available, and in place of a single value computed from it (an X/R ratio).
inline constexpr std::string_view kRbusNotAvailableText =
    "RBUS NO DISPONIBLE: LA MATRIZ GBUS NO TIENE INVERSA";
inline constexpr std::string_view kValueNotAvailableText = "NO DISPONIBLE";

// What an inversion that was not done shows: on a pivot too small,
// "ZANFIRO" printed as one line where the cursor stands in the colours in
// force and the program ended (con.end(), nothing else started); the caller
// places the cursor and sets the colours first. A network above the
// invertible size ends the program with a report (the data entry refuses
// such networks before). A done inversion shows nothing and returns.
void show_inversion_failure(console::Console& con, const Inversion& inversion,
                            const MatrixSizes& sizes);

// Draws the matrix screen: (when clear_first) colours 14 on 9 and a cleared
// screen, the title, then rows 1..n of entries 1..n in 15 on 9. When
// values_available is false, kRbusNotAvailableText stands where the rows
// would. Colours are left at 15 on 9; the caller draws the menu on row 25.
// bus_count is kept within the matrix.
void show_matrix_screen(console::Console& con, const Matrix& matrix, int bus_count,
                        TextAt title, const MatrixLayout& layout,
                        bool values_available = true, bool clear_first = true);

// Prints the matrix as one printout (header block, heading, rows, line ends)
// and hands it to the printer. Returns false when the printer failed: its
// message then stands at layout.failure_place and the caller's menu simply
// waits for its next key without redrawing.
bool print_matrix(console::Console& con, const Matrix& matrix, int bus_count,
                  TextAt heading, const MatrixLayout& layout,
                  bool values_available = true);

}  // namespace faults
