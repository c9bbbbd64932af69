// The matrix table of both fault programs as a description: one layout for
// every matrix, rows placed by a column move to T = 40 - 4 * n, drawn on the
// screen (faults/matrix_screens.h) and printed from the same blocks.
// Titles, headings, formats and spacing are the calling program's.
#pragma once

#include <string_view>
#include <vector>

#include "faults/bus_matrices.h"
#include "reports/document.h"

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
  // row).
  int header_empty_before;
  bool header_empty_after;
  int empty_lines_before_heading;
  int empty_lines_after_heading;
  std::string_view paper_format;
  int line_ends_after_rows;
};

// What the screens and printouts show in place of RBUS when it is not
// available, and in place of a single value computed from it (an X/R ratio).
inline constexpr std::string_view kRbusNotAvailableText =
    "RBUS NO DISPONIBLE: LA MATRIZ GBUS NO TIENE INVERSA";
inline constexpr std::string_view kValueNotAvailableText = "NO DISPONIBLE";

// Left column of the matrix rows for n buses, on screen and on paper:
// 40 - 4 * n, and 1 from ten buses on.
int matrix_row_start(int n);

// Rows 1..n of entries 1..n (bus_count kept within the matrix) in `format`,
// each row a line that is not ended: the column move to T that starts it
// begins a new line whenever the previous row left the position past T.
// When values_available is false, kRbusNotAvailableText centred instead.
std::vector<reports::Block> matrix_rows(const Matrix& matrix, int bus_count,
                                        std::string_view format, bool values_available);

// The matrix printout: header block, heading, rows, line ends.
reports::Document matrix_report(const Matrix& matrix, int bus_count, TextAt heading,
                                const MatrixLayout& layout, bool values_available = true);

}  // namespace faults
