// The printouts of the single-line-to-ground study as documents: one pure
// function per printout, from the networks or a query and its solved result
// (core.h). The printer renderer turns each into the printer's bytes; the
// data table screens draw the table body they share with the printout from
// table_body() below. The matrix printouts are faults/matrix_report.h's.
#pragma once

#include <string_view>
#include <vector>

#include "faults/matrix_report.h"
#include "faults/network.h"
#include "faults/ratio_report.h"
#include "reports/document.h"
#include "single_line/core.h"

namespace single_line {

// Shown in place of a value the calculation cannot give (an undefined
// Value). Ten characters: it fills a "####.#####" field.
inline constexpr std::string_view kUndefinedText = "INDEFINIDO";
// The same in a plain-number place: the sign blank and the trailing blank.
inline constexpr std::string_view kUndefinedPlain = " INDEFINIDO ";
// The field of the voltages and the X0/R0 ratios.
inline constexpr std::string_view kValueFormat = "####.#####";

// Where this program places its matrix screens and printouts.
inline constexpr faults::MatrixLayout kMatrixLayout{3, 2, "###.### ",   2, true,
                                                    0, 1, "###.##### ", 4};

// What an undefined X0/R0 ratio shows: "NO DISPONIBLE" when RBUS is not
// available, kUndefinedText otherwise.
std::string_view ratio_text(const faults::Value& ratio);

// The X0/R0 screen and printout (faults/ratio_report.h): a ratio in the
// kValueFormat field, or its ratio_text.
reports::Number x0_r0_value(const faults::Value& ratio);
inline constexpr faults::RatioLayout kX0R0Layout{
    "X0/R0", 27, "PARA EL BUS: ", {2, true}, 0, 27, "PARA EL BUS: ", 34, &x0_r0_value};

// Headings line, one empty line before and after, and the element lines:
// what the screen and the paper share under each network's heading.
std::vector<reports::Block> table_body(const faults::Network& net);

reports::Document data_tables_report(const Networks& networks);
// Needs a result with a fault bus (and real units when the query has base
// values).
reports::Document fault_report(const Query& query, const Result& result);
reports::Document x0_r0_report(const Result& result);

}  // namespace single_line
