// Designs shared by the 2013 tests.
#pragma once

#include "grid2013/design.h"

namespace grid2013::examples {

// The standard's first worked example: 70 m x 70 m, 11 x 11 conductors of
// d = 0.01 m at 0.5 m, 400 ohm*m soil under 0.102 m of 2500 ohm*m rock,
// 3I0 = 3180 A, Sf = 0.6, 0.5 s, 70 kg. A tiny X/R makes Df = 1 as there.
inline Design square_example() {
  Design g;
  g.Lx = g.Ly = 70;
  g.NT = g.NL = 11;
  g.h = 0.5;
  g.d = 0.01;
  g.rho = 400;
  g.surface = SurfaceLayer{2500, 0.102};
  g.I_3I0 = 3180;
  g.Sf = 0.6;
  g.X_R = 0.001;
  g.f = 60;
  g.tf = g.ts = 0.5;
  g.body_kg = 70;
  return g;
}

// The same with 20 rods of 7.5 m on the perimeter (the second example).
inline Design square_with_rods() {
  Design g = square_example();
  g.Nr = 20;
  g.Lr = 7.5;
  g.dr = 0.02;
  g.rods_on_perimeter = true;
  return g;
}

// 84 m x 63 m at 7 m spacing, X/R 16.2 so that Df > 1.
inline Design rectangle() {
  Design g = square_example();
  g.Lx = 84;
  g.Ly = 63;
  g.NT = 13;
  g.NL = 10;
  g.X_R = 16.2;
  return g;
}

}  // namespace grid2013::examples
