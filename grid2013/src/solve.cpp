// The IEEE Std 80-2013 equations for one rectangular grid, in the order the
// standard's design procedure uses them. Every input is checked by check()
// first, so no formula here meets a zero divisor or a non-positive logarithm;
// the one value that can still be meaningless (Schwarz's combined
// resistance) is returned as undefined with its reason.
#include "grid2013/solve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

namespace grid2013 {
namespace {

constexpr double kPi = std::numbers::pi;

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

// Shape coefficients of Schwarz's equations from the linear approximations
// of the standard's curves, x = length-to-width ratio of the grid (>= 1):
//   curve A, h = 0:           k1 = -0.04x + 1.41, k2 =  0.15x + 5.50
//   curve B, h = sqrt(A)/10:  k1 = -0.05x + 1.20, k2 =  0.10x + 4.68
//   curve C, h = sqrt(A)/6:   k1 = -0.05x + 1.13, k2 = -0.05x + 4.40
// Decided: between two curves k1 and k2 are interpolated linearly in
// h/sqrt(A); deeper than curve C the curve C values are used and a warning
// says so, since the curves give nothing beyond it.
Schwarz shape_coefficients(double x, double h_rel, std::vector<std::string>& warnings) {
  const double a1 = -0.04 * x + 1.41, a2 = 0.15 * x + 5.50;
  const double b1 = -0.05 * x + 1.20, b2 = 0.10 * x + 4.68;
  const double c1 = -0.05 * x + 1.13, c2 = -0.05 * x + 4.40;
  Schwarz s;
  if (h_rel <= 0.1) {
    const double t = h_rel / 0.1;
    s.k1 = a1 + t * (b1 - a1);
    s.k2 = a2 + t * (b2 - a2);
  } else if (h_rel <= 1.0 / 6.0) {
    const double t = (h_rel - 0.1) / (1.0 / 6.0 - 0.1);
    s.k1 = b1 + t * (c1 - b1);
    s.k2 = b2 + t * (c2 - b2);
  } else {
    s.k1 = c1;
    s.k2 = c2;
    warnings.push_back("h/√A = " + num(h_rel) +
                       " pasa de 1/6: k1 y k2 de Schwarz se toman de la curva h = √A/6");
  }
  return s;
}

}  // namespace

Results solve(const Design& g) {
  if (const auto faults = check(g); !faults.empty()) throw std::invalid_argument(faults.front());
  Results r;
  auto warn = [&](std::string text) { r.warnings.push_back(std::move(text)); };

  // Geometry: NT conductors Ly long spread along Lx, NL conductors Lx long
  // spread along Ly.
  r.A = g.Lx * g.Ly;
  r.Lp = 2 * (g.Lx + g.Ly);
  r.LC = g.NT * g.Ly + g.NL * g.Lx;
  r.LR = g.Nr * g.Lr;
  r.LT = r.LC + r.LR;
  r.Dx = g.Lx / (g.NT - 1);
  r.Dy = g.Ly / (g.NL - 1);
  // Decided by the method: the larger spacing is the conservative one.
  r.D = std::max(r.Dx, r.Dy);
  if (std::abs(r.Dx - r.Dy) > 1e-9 * r.D) {
    warn("las separaciones difieren (Dx = " + num(r.Dx) + " m, Dy = " + num(r.Dy) +
         " m): se usa la mayor, D = " + num(r.D) + " m");
  }

  // Surface layer: Cs = 1 - 0.09*(1 - rho/rho_s)/(2*hs + 0.09); without a
  // layer Cs = 1 and the feet stand on the soil, rho_s = rho.
  if (g.surface) {
    r.rho_s = g.surface->rho_s;
    r.Cs = 1 - 0.09 * (1 - g.rho / r.rho_s) / (2 * g.surface->hs + 0.09);
  } else {
    r.rho_s = g.rho;
    r.Cs = 1;
  }

  // Tolerable voltages (V): E = (1000 + c*Cs*rho_s) * k / sqrt(ts), c = 1.5
  // for touch and 6 for step, k = 0.116 for 50 kg and 0.157 for 70 kg.
  const double k = g.body_kg == 50 ? 0.116 : 0.157;
  r.E_touch = (1000 + 1.5 * r.Cs * r.rho_s) * k / std::sqrt(g.ts);
  r.E_step = (1000 + 6 * r.Cs * r.rho_s) * k / std::sqrt(g.ts);
  if (g.ts < 0.03 || g.ts > 3.0) {
    warn("ts = " + num(g.ts) +
         " s está fuera del intervalo de validez de las tensiones tolerables (0.03 s a 3 s)");
  }

  // Decrement factor: Ta = (X/R)/(2 pi f) s,
  // Df = sqrt(1 + (Ta/tf)*(1 - exp(-2 tf/Ta))); Ta = 0 gives the limit 1.
  r.Ta = g.X_R / (2 * kPi * g.f);
  r.Df = r.Ta > 0 ? std::sqrt(1 + (r.Ta / g.tf) * (1 - std::exp(-2 * g.tf / r.Ta))) : 1.0;
  r.IG = r.Df * g.Sf * g.I_3I0;
  // The split factor reduces only the current into the soil; the conductor
  // carries the whole asymmetrical fault current.
  r.I_conductor = r.Df * g.I_3I0;

  // Conductor size, I in kA, tc = tf in s:
  // A[mm^2] = I / sqrt((TCAP*1e-4/(tc*alpha_r*rho_r)) * ln((K0 + Tm)/(K0 + Ta)))
  // and 1 kcmil = 0.506707479 mm^2.
  const MaterialConstants& mat = constants(g.material);
  r.Tm = g.Tm.value_or(mat.Tm_fusing);
  const double root = std::sqrt((mat.TCAP * 1e-4 / (g.tf * mat.alpha_r * mat.rho_r)) *
                                std::log((mat.K0 + r.Tm) / (mat.K0 + g.Tamb)));
  r.A_mm2 = (r.I_conductor / 1000) / root;
  r.A_kcmil = r.A_mm2 / 0.506707479;
  r.A_design_mm2 = kPi * g.d * g.d / 4 * 1e6;
  r.conductor_adequate = r.A_design_mm2 >= r.A_mm2;
  if (!r.conductor_adequate) {
    warn("el conductor de d = " + num(g.d * 1000) + " mm (" + num(r.A_design_mm2) +
         " mm²) es más delgado que la sección requerida A = " + num(r.A_mm2) + " mm²");
  }

  // Sverak: Rg = rho*[1/LT + 1/sqrt(20 A)*(1 + 1/(1 + h*sqrt(20/A)))], ohm.
  r.Rg_sverak =
      g.rho * (1 / r.LT + 1 / std::sqrt(20 * r.A) * (1 + 1 / (1 + g.h * std::sqrt(20 / r.A))));
  r.Rg = r.Rg_sverak;

  // Schwarz, with rods:
  //   R1 = rho/(pi LC) [ln(2 LC/a') + k1 LC/sqrt(A) - k2], a' = sqrt(a*2h), a = d/2
  //   R2 = rho/(2 pi Nr Lr) [ln(4 Lr/b) - 1 + 2 k1 Lr/sqrt(A) (sqrt(Nr) - 1)^2], b = dr/2
  //   Rm = rho/(pi LC) [ln(2 LC/Lr) + k1 LC/sqrt(A) - k2 + 1]
  //   Rg = (R1 R2 - Rm^2)/(R1 + R2 - 2 Rm)
  if (g.Nr > 0) {
    const double x = std::max(g.Lx, g.Ly) / std::min(g.Lx, g.Ly);
    Schwarz s = shape_coefficients(x, g.h / std::sqrt(r.A), r.warnings);
    const double a_eq = std::sqrt(g.d / 2 * 2 * g.h);
    const double sqA = std::sqrt(r.A);
    s.R1 = g.rho / (kPi * r.LC) * (std::log(2 * r.LC / a_eq) + s.k1 * r.LC / sqA - s.k2);
    const double sq_nr = std::sqrt(static_cast<double>(g.Nr));
    s.R2 =
        g.rho / (2 * kPi * g.Nr * g.Lr) *
        (std::log(4 * g.Lr / (g.dr / 2)) - 1 + 2 * s.k1 * g.Lr / sqA * (sq_nr - 1) * (sq_nr - 1));
    s.Rm = g.rho / (kPi * r.LC) * (std::log(2 * r.LC / g.Lr) + s.k1 * r.LC / sqA - s.k2 + 1);
    const double den = s.R1 + s.R2 - 2 * s.Rm;
    const double rg = den > 0 ? (s.R1 * s.R2 - s.Rm * s.Rm) / den : 0;
    if (den > 0 && rg > 0 && std::isfinite(rg)) {
      r.Rg_schwarz.value = rg;
    } else {
      r.Rg_schwarz.reason =
          "las ecuaciones de Schwarz no dan una resistencia positiva para este diseño";
    }
    r.schwarz = s;
  } else {
    r.Rg_schwarz.reason = "sin picas";
  }

  r.GPR = r.IG * r.Rg;
  r.gpr_below_touch = r.GPR < r.E_touch;

  // Geometric factor n = na*nb*nc*nd with na = 2 LC/Lp,
  // nb = sqrt(Lp/(4 sqrt(A))) (1 for a square), nc = nd = 1 for square and
  // rectangular grids.
  r.na = 2 * r.LC / r.Lp;
  r.nb = g.Lx == g.Ly ? 1.0 : std::sqrt(r.Lp / (4 * std::sqrt(r.A)));
  r.nc = 1;
  r.nd = 1;
  r.n = r.na * r.nb * r.nc * r.nd;

  // Ki = 0.644 + 0.148 n; Kii = 1 with rods on the perimeter or corners,
  // else 1/(2n)^(2/n); Kh = sqrt(1 + h/h0), h0 = 1 m.
  // Decided: a design without rods takes the without-rods Kii whatever
  // rods_on_perimeter says, since there is no rod to stand anywhere.
  r.Ki = 0.644 + 0.148 * r.n;
  const bool perimeter_rods = g.Nr > 0 && g.rods_on_perimeter;
  r.Kii = perimeter_rods ? 1.0 : 1 / std::pow(2 * r.n, 2 / r.n);
  r.Kh = std::sqrt(1 + g.h / 1.0);

  // Km = 1/(2 pi) [ln(D^2/(16 h d) + (D + 2h)^2/(8 D d) - h/(4 d))
  //                + Kii/Kh ln(8/(pi (2n - 1)))]
  const double D = r.D, h = g.h, d = g.d;
  r.Km = 1 / (2 * kPi) *
         (std::log(D * D / (16 * h * d) + (D + 2 * h) * (D + 2 * h) / (8 * D * d) - h / (4 * d)) +
          r.Kii / r.Kh * std::log(8 / (kPi * (2 * r.n - 1))));
  // Ks = 1/pi [1/(2h) + 1/(D + h) + 1/D (1 - 0.5^(n - 2))]
  r.Ks = 1 / kPi * (1 / (2 * h) + 1 / (D + h) + 1 / D * (1 - std::pow(0.5, r.n - 2)));

  // LM = LC + [1.55 + 1.22 Lr/sqrt(Lx^2 + Ly^2)] LR with rods on the
  // perimeter or corners, else LC + LR; LS = 0.75 LC + 0.85 LR.
  r.LM = perimeter_rods ? r.LC + (1.55 + 1.22 * g.Lr / std::hypot(g.Lx, g.Ly)) * r.LR : r.LC + r.LR;
  r.LS = 0.75 * r.LC + 0.85 * r.LR;

  r.Em = g.rho * r.Km * r.Ki * r.IG / r.LM;
  r.Es = g.rho * r.Ks * r.Ki * r.IG / r.LS;
  r.safe = r.gpr_below_touch || (r.Em < r.E_touch && r.Es < r.E_step);

  // The ranges within which the standard's simplified equations hold.
  if (r.n > 25) warn("n = " + num(r.n) + " está fuera del intervalo de validez (n ≤ 25)");
  if (g.h < 0.25 || g.h > 2.5) {
    warn("h = " + num(g.h) + " m está fuera del intervalo de validez (0.25 m ≤ h ≤ 2.5 m)");
  }
  if (!(g.d < 0.25 * g.h)) {
    warn("d = " + num(g.d) +
         " m está fuera del intervalo de validez (d < 0.25·h = " + num(0.25 * g.h) + " m)");
  }
  if (!(r.D > 2.5)) {
    warn("D = " + num(r.D) + " m está fuera del intervalo de validez (D > 2.5 m)");
  }
  return r;
}

}  // namespace grid2013
