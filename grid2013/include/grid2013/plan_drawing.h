// The plan of a grid design and a sweep's plot drawn into any cairo
// context, for the picture files and for documents that include them.
#pragma once

#include <cairo.h>

#include <utility>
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

// The sweep plot's shaded bands "diseños seguros", in the plot's x units:
// each distinct x of `points` (x, whether that design is safe) owns the
// band half way to its neighbours (to `xmin` and `xmax` at the ends), and
// the band is shaded only when every design at that x is safe, so that no
// unsafe design stands in a shaded band. Neighbouring bands are joined.
std::vector<std::pair<double, double>> safe_bands(
    const std::vector<std::pair<double, bool>>& points, double xmin, double xmax);

}  // namespace grid2013
