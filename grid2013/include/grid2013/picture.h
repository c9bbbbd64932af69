// Pictures of the 2013 grid study drawn with cairo: the plan of one design
// to scale, and a sweep's mesh and step voltages against the swept
// quantity. The kind of file follows the name's extension (.svg, .png,
// .pdf); a file is written whole or not at all.
#pragma once

#include <string>
#include <vector>

#include "grid2013/design.h"
#include "grid2013/sweep.h"

namespace grid2013 {

// The rods' places in the plan, in m from the grid's corner (x along Lx,
// y along Ly). The design does not give them, so they are drawn where they
// usually stand: see the definition.
struct Point {
  double x = 0, y = 0;
};
std::vector<Point> rod_positions(const Design& design);

// Writes the plan of `design`: only its geometry (Lx, Ly, NT, NL, h, Nr,
// Lr, rods_on_perimeter) is used. Returns "" on success, else a Spanish
// message naming the fault.
std::string write_plan(const std::string& path, const Design& design);

// Writes Em and Es of `rows` against the swept quantity (the one axis, or
// the total buried length LT when there are several), with the tolerable
// values as lines and the safe designs shaded. Rows with no value are left
// out; at least one must have values.
std::string write_sweep_plot(const std::string& path, const std::vector<SweepAxis>& axes,
                             const std::vector<SweepRow>& rows);

}  // namespace grid2013
