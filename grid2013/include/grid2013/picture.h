// Pictures of the 2013 grid study drawn with cairo: the plan of one design
// to scale, and a sweep's mesh and step voltages against the swept
// quantity, as the bytes of a picture file. The kind of file follows the
// name's extension (.svg, .png, .pdf); the file itself is the caller's to
// write.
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

// The plan of `design` into `bytes`, in the kind of file `path` names: only
// its geometry (Lx, Ly, NT, NL, h, Nr, Lr, rods_on_perimeter) is used.
// Returns "" on success, else a Spanish message naming the fault.
std::string plan_picture(const std::string& path, const Design& design, std::string& bytes);

// Em and Es of `rows` against the swept quantity (the one axis, or the
// total buried length LT when there are several), with the tolerable values
// as lines and the safe designs shaded, into `bytes` as for plan_picture.
// Rows with no value are left out; at least one must have values.
std::string sweep_picture(const std::string& path, const std::vector<SweepAxis>& axes,
                          const std::vector<SweepRow>& rows, std::string& bytes);

}  // namespace grid2013
