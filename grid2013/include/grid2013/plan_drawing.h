// The plan of a grid design and a sweep's plot drawn into any cairo
// context, for the picture files and for documents that include them.
#pragma once

#include <cairo.h>

#include <vector>

#include "grid2013/design.h"
#include "grid2013/sweep.h"

namespace grid2013 {

// Draws the plan of `design` to scale inside the box (x, y, w, h) of the
// context's user space (points, y downwards), title and dimensions
// included. Each conductor is one stroke and each rod one fill.
void draw_plan(cairo_t* cr, const Design& design, double x, double y, double w, double h);

// Draws a sweep's Em and Es (see sweep_picture) scaled into the box;
// false, drawing nothing, when no row has values.
bool draw_sweep_plot(cairo_t* cr, const std::vector<SweepAxis>& axes,
                     const std::vector<SweepRow>& rows, double x, double y, double w, double h);

}  // namespace grid2013
