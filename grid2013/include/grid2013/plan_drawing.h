// The plan of a 2013 grid design drawn into any cairo context, for the
// picture files and for documents that include the plan.
#pragma once

#include <cairo.h>

#include "grid2013/design.h"

namespace grid2013 {

// Draws the plan of `design` to scale inside the box (x, y, w, h) of the
// context's user space (points, y downwards), title and dimensions
// included. Each conductor is one stroke and each rod one fill.
void draw_plan(cairo_t* cr, const Design& design, double x, double y, double w, double h);

}  // namespace grid2013
