// The IEEE Std 80-2013 calculation of one grid design: tolerable voltages,
// decrement factor, conductor size, grid resistance (Sverak, and Schwarz
// with rods), ground potential rise, mesh and step voltages and the verdict.
// Names follow the standard's symbols. Texts for people are Spanish.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "grid2013/design.h"

namespace grid2013 {

// A value that some designs leave undefined: `value` is set, or `reason`
// says in Spanish why there is none.
struct Maybe {
  std::optional<double> value;
  std::string reason;
};

// The coefficients and partial resistances of Schwarz's equations.
struct Schwarz {
  double k1 = 0, k2 = 0;          // shape coefficients
  double R1 = 0, R2 = 0, Rm = 0;  // grid, rods, mutual, ohm
};

struct Results {
  // Geometry.
  double A = 0;   // grid area Lx*Ly, m^2
  double Lp = 0;  // perimeter, m
  double LC = 0;  // length of the grid conductors, m
  double LR = 0;  // length of all rods, m
  double LT = 0;  // total buried length LC + LR, m
  double Dx = 0;  // spacing of the transverse conductors along Lx, m
  double Dy = 0;  // spacing of the longitudinal conductors along Ly, m
  double D = 0;   // spacing used: the larger of Dx and Dy, m

  // Surface layer and tolerable voltages.
  double Cs = 1;       // surface-layer derating factor
  double rho_s = 0;    // resistivity under the feet: the layer's, or rho
  double E_touch = 0;  // tolerable touch voltage, V
  double E_step = 0;   // tolerable step voltage, V

  // Currents.
  double Ta = 0;           // time constant X/R / (2 pi f), s
  double Df = 0;           // decrement factor
  double IG = 0;           // grid current Df*Sf*3I0, A
  double I_conductor = 0;  // current the conductor carries, Df*3I0, A

  // Conductor size.
  double Tm = 0;                   // maximum temperature used, C
  double A_mm2 = 0;                // required cross-section, mm^2
  double A_kcmil = 0;              // the same, kcmil
  double A_design_mm2 = 0;         // cross-section of the design's diameter d, mm^2
  bool conductor_adequate = true;  // A_design_mm2 >= A_mm2

  // Resistance and ground potential rise.
  double Rg_sverak = 0;            // ohm
  Maybe Rg_schwarz;                // ohm; only with rods
  std::optional<Schwarz> schwarz;  // its coefficients, when computed
  double Rg = 0;                   // the resistance used: Sverak's, ohm
  double GPR = 0;                  // IG*Rg, V
  bool gpr_below_touch = false;    // GPR < E_touch: safe without further checks

  // Mesh and step voltages.
  double na = 0, nb = 0, nc = 0, nd = 0, n = 0;
  double Ki = 0, Kii = 0, Kh = 0, Km = 0, Ks = 0;
  double LM = 0;  // effective length for the mesh voltage, m
  double LS = 0;  // effective length for the step voltage, m
  double Em = 0;  // mesh voltage, V
  double Es = 0;  // step voltage, V

  bool safe = false;                  // gpr_below_touch, or Em < E_touch and Es < E_step
  std::vector<std::string> warnings;  // Spanish, one per finding
};

// Solves a design that check() accepts; throws std::invalid_argument with
// the first finding of check() otherwise.
Results solve(const Design& design);

}  // namespace grid2013
