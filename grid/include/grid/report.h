// The grounding-grid printout as data: a pure function from a solved design
// to a reports::Document, and the lines that the screens show as the report
// prints them (the cable lengths of screen 2, the safety lengths of screen
// D), described once for both.
#pragma once

#include <array>
#include <string_view>

#include "grid/core.h"
#include "reports/document.h"

namespace grid {

// The three cable-length lines: NT conductors, NL conductors, electrodes,
// each "count * length = product [m]". Screen 2 places each at its row.
std::array<reports::Line, 3> cable_length_lines(const GridDesign& d, const GridResults& r);

// The two safety-length lines ("tierra", then "roca"). Screen D places each
// at its row.
std::array<reports::Line, 2> safety_length_lines(const GridResults& r);

// The printed report of a complete pass (`r` solved from `d` with every step
// given a value), item by item with the report's own texts. `joint` is the
// joint name the report prints (joint_name(), kept from report to report
// when the choice selects none).
reports::Document report(const GridDesign& d, const GridResults& r, std::string_view joint);

}  // namespace grid
