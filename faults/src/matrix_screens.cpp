// Matrix screens and printouts. Rows are not ended: each starts with a
// column move to T, which begins a new line whenever the previous row left
// the position past T, so a row too long for the line simply continues on
// the next one.
#include "faults/matrix_screens.h"

#include <algorithm>
#include <string>

#include "console/numbers.h"
#include "console/screen.h"

namespace faults {

namespace {

int bus_rows(const Matrix& matrix, int bus_count) {
  return std::clamp(bus_count, 0, matrix.last_index());
}

// Column where a line of text stands centred in the 80 columns.
int centred_column(std::string_view text) {
  const int length = static_cast<int>(console::to_u32(text).size());
  return std::max(1, (console::kCols - length) / 2 + 1);
}

// Rows 1..n of the matrix, each from column T, entries in `format`.
void put_rows(console::Output& out, const Matrix& matrix, int n, std::string_view format) {
  const int t = matrix_row_start(n);
  for (int i = 1; i <= n; ++i) {
    out.tab(t);
    // An entry that overflowed single precision prints as "%DESBORDE"
    // (the console's text for a value that is not a finite number).
    for (int j = 1; j <= n; ++j) out.print_using(format, {matrix(i, j)});
  }
}

void put_not_available(console::Output& out) {
  out.tab(centred_column(kRbusNotAvailableText));
  out.print(kRbusNotAvailableText);
}

}  // namespace

// T = (80 - 8 * n) / 2 = 40 - 4 * n.
// Decided: from ten buses on, where 40 - 4 * n is below 1, rows start at
// column 1, because that is the widest start there is: a row then fills its
// line and continues on the next, nothing is cut, and the column move to 1
// still starts every row on a line of its own (after a row that ends exactly
// at column 80 the position stands past it, so no empty line is left).
int matrix_row_start(int n) { return std::max(1, 40 - 4 * n); }

void show_matrix_screen(console::Console& con, const Matrix& matrix, int bus_count,
                        TextAt title, const MatrixLayout& layout, bool values_available,
                        bool clear_first) {
  con.color(console::pair::kBaseFg, console::pair::kBaseBg);
  if (clear_first) con.clear();
  con.locate(layout.title_row, title.column);
  con.println(title.text);
  for (int i = 0; i < layout.empty_lines_after_title; ++i) con.end_line();
  con.color(console::pair::kAnswerFg, console::pair::kBaseBg);
  if (values_available) {
    put_rows(con, matrix, bus_rows(matrix, bus_count), layout.screen_format);
  } else {
    put_not_available(con);
  }
}

bool print_matrix(console::Console& con, const Matrix& matrix, int bus_count, TextAt heading,
                  const MatrixLayout& layout, bool values_available) {
  console::print_header_block(con, layout.header_empty_before, layout.header_empty_after);
  console::Printer& paper = con.printer();
  for (int i = 0; i < layout.empty_lines_before_heading; ++i) paper.end_line();
  paper.tab(heading.column);
  paper.println(heading.text);
  for (int i = 0; i < layout.empty_lines_after_heading; ++i) paper.end_line();
  if (values_available) {
    put_rows(paper, matrix, bus_rows(matrix, bus_count), layout.paper_format);
  } else {
    put_not_available(paper);
  }
  for (int i = 0; i < layout.line_ends_after_rows; ++i) paper.end_line();
  return console::finish_printout(con, layout.failure_place);
}

// Decided: a network above the invertible size (which the data entry
// refuses first) ends the program with a report rather than "ZANFIRO",
// because its matrices could not be held, not because a pivot is small.
void show_inversion_failure(console::Console& con, const Inversion& inversion,
                            const MatrixSizes& sizes) {
  switch (inversion.outcome) {
    case Inversion::Outcome::kDone:
      return;
    case Inversion::Outcome::kPivotTooSmall:
      con.println("ZANFIRO");
      con.end();
    case Inversion::Outcome::kTooManyBuses:
      con.fail("LA RED TIENE " + std::to_string(inversion.bus) +
               " BUSES; SOLO SE PUEDEN INVERTIR REDES DE HASTA " +
               std::to_string(invertible_bus_limit(sizes)) +
               " BUSES. REDUZCA LA RED Y VUELVA A EMPEZAR.");
  }
}

}  // namespace faults
