// Matrix screens and printouts, from the rows of matrix_report.h, and what
// an inversion that was not done shows.
#include "faults/matrix_screens.h"

#include <string>

namespace faults {

void show_matrix_screen(console::Console& con, const Matrix& matrix, int bus_count, TextAt title,
                        const MatrixLayout& layout, bool values_available, bool clear_first) {
  con.color(console::pair::kBaseFg, console::pair::kBaseBg);
  if (clear_first) con.clear();
  con.locate(layout.title_row, title.column);
  con.println(title.text);
  for (int i = 0; i < layout.empty_lines_after_title; ++i) con.end_line();
  con.color(console::pair::kAnswerFg, console::pair::kBaseBg);
  for (const reports::Block& row :
       matrix_rows(matrix, bus_count, layout.screen_format, values_available)) {
    console::show(con, row);
  }
}

bool print_matrix(console::Console& con, const Matrix& matrix, int bus_count, TextAt heading,
                  const MatrixLayout& layout, bool values_available, console::Place failure_place) {
  return console::print_document(
      con, matrix_report(matrix, bus_count, heading, layout, values_available), failure_place);
}

// Decided: a network above the invertible size (which the data entry
// refuses first) ends the program with a report rather than "ZANFIRO",
// because its matrices could not be held, not because a pivot is small.
void show_inversion_failure(console::Console& con, const Inversion& inversion,
                            const MatrixSizes& sizes, const Network& network,
                            std::string_view network_name) {
  switch (inversion.outcome) {
    case Inversion::Outcome::kDone: return;
    case Inversion::Outcome::kPivotTooSmall:
      con.println("ZANFIRO");
      con.end_failed(no_solution_message(network, inversion, network_name));
    case Inversion::Outcome::kTooManyBuses:
      con.fail("LA RED TIENE " + std::to_string(inversion.bus) +
               " BUSES; SOLO SE PUEDEN INVERTIR REDES DE HASTA " +
               std::to_string(invertible_bus_limit(sizes)) +
               " BUSES. REDUZCA LA RED Y VUELVA A EMPEZAR.");
  }
}

}  // namespace faults
