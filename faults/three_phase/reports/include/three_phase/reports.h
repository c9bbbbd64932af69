// The printouts of the three-phase study as documents: one pure function per
// printout, from the network and a solved result (core.h). The printer
// renderer turns each into the printer's bytes; the screens draw the tables
// they share with a printout (the data table, the contributions) from the
// same descriptions below.
#pragma once

#include <string_view>
#include <vector>

#include "faults/matrix_report.h"
#include "faults/network.h"
#include "faults/ratio_report.h"
#include "reports/document.h"
#include "three_phase/core.h"

namespace three_phase {

// Where this program places its matrix screens and printouts.
inline constexpr faults::MatrixLayout kMatrixLayout{3, 2, "###.##### ", 3, false,
                                                    1, 2, "###.### ",   3};

// Shown in place of an undefined value: as a plain number (the sign blank
// and the trailing blank kept), and in a "####.#####" field (its width).
inline constexpr std::string_view kUndefinedPlain = " NO DEFINIDO ";
inline constexpr std::string_view kUndefinedField = "INDEFINIDA";
// An X/R ratio that cannot be given, as a plain number.
inline constexpr std::string_view kRatioNotAvailablePlain = " NO DISPONIBLE ";

// The X/R screen and printout (faults/ratio_report.h): a ratio as a plain
// number, or kRatioNotAvailablePlain.
reports::Number xr_value(const faults::Value& ratio);
inline constexpr faults::RatioLayout kXrLayout{"X/R",          29, "PARA EL BUS", {3, false}, 1, 30,
                                               "PARA EL BUS:", 37, &xr_value};

// ------------------------------------------------------------ shared tables

// The data table's headings line, the same on screen and on paper.
reports::Line data_table_headings();
// One line per element: origin, destination, resistance and reactance
// through `row_format` (the screen's and the paper's differ by one column).
std::vector<reports::Block> element_rows(const faults::Network& net, std::string_view row_format);

// Where a contributions table places its row: origin and destination as
// "## " fields from `column`, each followed by its run of blanks, then the
// per-unit contribution; with real units, `gap_before_ka` blanks and the
// contribution in kA.
struct ContributionColumns {
  int column;
  int gap_after_origin;
  int gap_after_destination;
  int gap_before_ka = 0;
};
// The rows of the per-unit contributions (no kA: `real` null) or of both.
std::vector<reports::Block> contribution_rows(const faults::Network& net, const BusFault& fault,
                                              const RealUnits* real,
                                              const ContributionColumns& columns);

// ------------------------------------------------------------ printouts

reports::Document data_table_report(const faults::Network& net);
reports::Document xr_report(const Result& result);
reports::Document fault_currents_report(const Result& result);
// Needs a result with a fault bus.
reports::Document contributions_pu_report(const faults::Network& net, const Result& result);
// Needs a result with a fault bus and real units.
reports::Document fault_report(const faults::Network& net, const Result& result);

}  // namespace three_phase
