// The grid calculation: electrode proposal, lengths, decrement factor,
// conductor size, resistances, tolerable voltages, mesh and step voltages,
// safety lengths and verdict. Pure operations on the two records: every
// stored value is a float, each formula worked out from the stored floats
// and rounded once when stored. Showing the values is the screens' business.
#include <cmath>
#include <limits>

#include "console/numbers.h"
#include "grid/grid.h"

namespace grid {

namespace {

using std::exp;
using std::log;
using std::pow;
using std::sqrt;

constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();
constexpr double kPiD = kPi;            // the single-precision pi, widened
constexpr double kInvPoint96 = 1.0416667f;  // 1/0.96 held as a single

// Each formula is worked out in double from the stored floats and rounded
// once, when its result is stored as a float, so a value does not depend on
// the order in which the terms of one formula are taken. A result beyond the
// float range is stored as an infinity, and an undefined one as NaN; either
// makes results_defined() false.
float stored(double value) {
  constexpr double kOverflow = 0x1.ffffffp127;
  if (value >= kOverflow) return std::numeric_limits<float>::infinity();
  if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// The guarded operations: a value outside the domain gives NaN without the
// operation being carried out.
double divide(double a, double b) { return b != 0.0 ? a / b : kUndefined; }
double ln(double x) { return x > 0.0 ? log(x) : kUndefined; }
double root(double x) { return x >= 0.0 ? sqrt(x) : kUndefined; }

}  // namespace

// A = L*W;  NE = int(0.572*sqrt(A)) + 1
void electrode_proposal(GridDesign& d, GridResults& r) {
  r.A = stored(double{d.L} * d.W);
  d.NE = stored(std::floor(0.572 * root(r.A)) + 1.0);
}

// LC = NT*W + NL*L;  LTOT = NT*W + NL*L + 3.45*NE. Every electrode counts
// 3.45 m here, not its length LR.
void lengths(const GridDesign& d, GridResults& r) {
  r.LC = stored(double{d.NT} * d.W + double{d.NL} * d.L);
  r.LTOT = stored(double{d.NT} * d.W + double{d.NL} * d.L + double{kElectrodeLength} * d.NE);
}

// TA = XR / (2*pi*F)  [s]
void time_constant(const GridDesign& d, GridResults& r) {
  r.TA = stored(divide(d.XR, 2.0 * kPiD * d.F));
}

// x = -T/TA;  DF = sqrt(1 + (-e^x - 1)/x) = sqrt(1 + (TA/T)*(1 + e^(-T/TA))).
// This program's factor has the plus sign and the exponent -T/TA; the usual
// guide form is sqrt(1 + (TA/T)*(1 - e^(-2T/TA))). The two agree only for T
// of several time constants.
void decrement_factor(const GridDesign& d, GridResults& r) {
  const float x = stored(divide(-double{d.T}, r.TA));
  r.DF = stored(root(1.0 + divide(-exp(double{x}) - 1.0, x)));
}

// IG = ICC*DF*FC  [A]
void corrected_current(const GridDesign& d, GridResults& r) {
  r.IG = stored(double{d.ICC} * r.DF * d.FC);
}

// Onderdonk: ACM = IG / sqrt( ln(1 + (TM - TAMB)/(234 + TAMB)) / (33*TF*ln 10) )
// [circular mils];  MCM = ACM/1000 [kcmil].
void conductor_size(const GridDesign& d, GridResults& r) {
  const double ratio =
      divide(ln(1.0 + divide(double{d.TM} - d.TAMB, 234.0 + d.TAMB)), 33.0 * d.TF * log(10.0));
  // A ratio of 0 would divide by a zero root; a negative one has no root.
  r.ACM = stored(ratio > 0.0 ? divide(r.IG, root(ratio)) : kUndefined);
  r.MCM = stored(r.ACM / 1000.0);
}

// RSV = RHO*[ 1/LC + (1/sqrt(20*A))*(1 + 1/(1 + H*sqrt(20/A))) ]  [ohm]
void first_grid_resistance(const GridDesign& d, GridResults& r) {
  const double A = r.A;
  r.RSV = stored(d.RHO * (divide(1.0, r.LC) + divide(1.0, root(20.0 * A)) *
                                                  (1.0 + divide(1.0, 1.0 + d.H * root(divide(20.0, A))))));
}

// K = (RHO - RHOS)/(RHO + RHOS);
// S = sum n=1..100 of K^n / sqrt(1 + (2*n*HS/0.08)^2), exactly 100 terms, S
// stored after every term; CS = (1/0.96)*(1 + 2*S), 1/0.96 held as 1.0416667.
void surface_layer_factor(const GridDesign& d, GridResults& r) {
  r.K = stored(divide(double{d.RHO} - d.RHOS, double{d.RHO} + d.RHOS));
  float S = 0.0f;
  for (int n = 1; n <= 100; ++n) {
    const double v = 2.0 * n * d.HS / 0.08;
    S = stored(S + pow(double{r.K}, n) / sqrt(1.0 + v * v));
  }
  r.CS = stored(kInvPoint96 * (1.0 + 2.0 * S));
}

// Tolerable voltages for a 70 kg body (0.157/sqrt(T) A through 1000 ohm), with
// the breaker-opening duration T:
//   VPT = (157 + 0.157*6*CS*RHO)/sqrt(T)     VPR = the same with RHOS
//   VTT = (157 + 0.157*1.5*CS*RHO)/sqrt(T)   VTR = the same with RHOS
// The earth values use the rock's CS too.
void tolerable_voltages(const GridDesign& d, GridResults& r) {
  const double st = root(d.T);
  const double CS = r.CS;
  r.VPT = stored(divide(157.0 + 0.157 * 6.0 * CS * d.RHO, st));
  r.VPR = stored(divide(157.0 + 0.157 * 6.0 * CS * d.RHOS, st));
  r.VTT = stored(divide(157.0 + 0.157 * 1.5 * CS * d.RHO, st));
  r.VTR = stored(divide(157.0 + 0.157 * 1.5 * CS * d.RHOS, st));
}

// D = W/(NL - 1);  NG = sqrt(NT*NL);  KH = sqrt(1 + H);
// KM = (1/(2 pi))*[ ln(D^2/(16 H DC) + (D + 2H)^2/(8 D DC) - H/(4 DC))
//                   + ln(8/(pi*(2 NG - 1)))/KH ]
//   (inner-conductor correction 1, reference depth 1 m);
// KI = 0.656 + 0.172*NG, this program's irregularity factor, not the guide's
//   0.644 + 0.148*n;
// EM = RHO*IG*KM*KI/LTOT  [V]
void mesh_voltage(const GridDesign& d, GridResults& r) {
  r.D = stored(divide(d.W, d.NL - 1.0));
  r.NG = stored(root(double{d.NT} * d.NL));
  r.KH = stored(root(1.0 + d.H));
  const double D = r.D, H = d.H, DC = d.DC, NG = r.NG;
  r.KM = stored(1.0 / (2.0 * kPiD) *
                (ln(divide(D * D, 16.0 * H * DC) + divide((D + 2.0 * H) * (D + 2.0 * H), 8.0 * D * DC) -
                    divide(H, 4.0 * DC)) +
                 divide(ln(divide(8.0, kPiD * (2.0 * NG - 1.0))), r.KH)));
  r.KI = stored(0.656 + 0.172 * NG);
  mesh_voltage_in_force(d, r);
}

// NMAX = max(NT, NL);
// KS = (1/pi)*[ 1/(2H) + 1/(D + H) + (1 - 0.5^(NMAX - 2))/D ];
// KIS = 0.656 + 0.172*NMAX;  ES = RHO*KS*KIS*IG/LTOT  [V]
void step_voltage(const GridDesign& d, GridResults& r) {
  r.NMAX = d.NT > d.NL ? d.NT : d.NL;
  const double D = r.D, H = d.H;
  r.KS = stored(1.0 / kPiD *
                (divide(1.0, 2.0 * H) + divide(1.0, D + H) + divide(1.0 - pow(0.5, r.NMAX - 2.0), D)));
  r.KIS = stored(0.656 + 0.172 * r.NMAX);
  r.ES = stored(divide(double{d.RHO} * r.KS * r.KIS * r.IG, r.LTOT));
}

// Resistances of the grid with its electrodes, A = L*W throughout:
//   AP = sqrt(DC*H);  RHOA = LR*RHO*RHOS/(RHOS*HS + (LR - BR)*RHO)
//     (the electrode diameter BR stands in the second term);
//   C1 = sqrt(W^2 + L^2);  C2 = sqrt(W^2 + (L/2)^2);
//   K1 = (1.84/2)*sqrt(L*W)*[ ln((W + C1)/L)/W + ln((L + C1)/W)/L
//        + W/(L^2 LR) + L/(W^2 LR) - C1^3/(L^2 W^2 LR) ]  (LR, not the depth);
//   K2 = ln(4(L + W)/L) + 2 K1 (L + W)/sqrt(A) - ln(2(W + C2)/L)
//        - 1/2 ln((C2 + L/2)/(C2 - L/2));
//   R1 = RHO/(pi LC)*[ ln(2 LC/AP) + K1 LC/sqrt(A) - K2 ];
//   R2 = RHOA/(2 pi NE LR)*[ ln(8 LR/BR) - 1 + 2 K1 LR (sqrt(NE) - 1)^2/sqrt(A) ];
//   R12 = RHOA/(pi LC)*[ ln(2 LC/LR) + K1 LC/sqrt(A) - K2 + 1 ];
//   RG = (R1 R2 - R12^2)/(R1 + R2 - 2 R12)  [ohm], used as computed.
void electrode_grid_resistances(const GridDesign& d, GridResults& r) {
  const double L = d.L, W = d.W, LR = d.LR, BR = d.BR, NE = d.NE;
  const double RHO = d.RHO, RHOS = d.RHOS, LC = r.LC, sA = root(r.A);
  r.AP = stored(root(double{d.DC} * d.H));
  r.RHOA = stored(divide(LR * RHO * RHOS, RHOS * d.HS + (LR - BR) * RHO));
  r.C1 = stored(root(W * W + L * L));
  r.C2 = stored(root(W * W + (L / 2.0) * (L / 2.0)));
  const double C1 = r.C1, C2 = r.C2;
  r.K1 = stored(1.84 / 2.0 * root(L * W) *
                (divide(ln(divide(W + C1, L)), W) + divide(ln(divide(L + C1, W)), L) +
                 divide(W, L * L * LR) + divide(L, W * W * LR) - divide(C1 * C1 * C1, L * L * W * W * LR)));
  const double K1 = r.K1;
  r.K2 = stored(ln(divide(4.0 * (L + W), L)) + divide(2.0 * K1 * (L + W), sA) -
                ln(divide(2.0 * (W + C2), L)) - 0.5 * ln(divide(C2 + L / 2.0, C2 - L / 2.0)));
  const double K2 = r.K2;
  r.R1 = stored(divide(RHO, kPiD * LC) * (ln(divide(2.0 * LC, r.AP)) + divide(K1 * LC, sA) - K2));
  const double sne = root(NE) - 1.0;
  r.R2 = stored(divide(r.RHOA, 2.0 * kPiD * NE * LR) *
                (ln(divide(8.0 * LR, BR)) - 1.0 + divide(2.0 * K1 * LR * sne * sne, sA)));
  r.R12 = stored(divide(r.RHOA, kPiD * LC) *
                 (ln(divide(2.0 * LC, LR)) + divide(K1 * LC, sA) - K2 + 1.0));
  const double R1 = r.R1, R2 = r.R2, R12 = r.R12;
  r.RG = stored(divide(R1 * R2 - R12 * R12, R1 + R2 - 2.0 * R12));
}

// EM = RHO*IG*KM*KI/LTOT with KM and KI as they stand (replaced or kept).
void mesh_voltage_in_force(const GridDesign& d, GridResults& r) {
  r.EM = stored(divide(double{d.RHO} * r.IG * r.KM * r.KI, r.LTOT));
}

// LS = KM*KI*RHO*IG*sqrt(T)/(157 + 0.235*CS*rx), first rx = RHO (earth, LSE),
// then rx = RHOS (rock, LSR). The constant is 0.235, not 1.5*0.157.
void safety_lengths(const GridDesign& d, GridResults& r) {
  const float rx[2] = {d.RHO, d.RHOS};
  float ls[2];
  for (int i = 0; i < 2; ++i) {
    ls[i] = stored(divide(double{r.KM} * r.KI * d.RHO * r.IG * root(d.T),
                          157.0 + 0.235 * r.CS * rx[i]));
  }
  r.LSE = ls[0];
  r.LSR = ls[1];
}

// Strict tests against the rock values only; any flag makes the grid unsafe.
void verdict(GridResults& r) {
  r.FT = r.EM > r.VTR;
  r.FS = r.ES > r.VPR;
  r.FL = r.LSR > r.LTOT;
  r.FR = r.RG > 10.0f;
  r.UNSAFE = r.FT || r.FS || r.FL || r.FR;
}

void grid_resistance_steps(const GridDesign& d, GridResults& r) {
  surface_layer_factor(d, r);
  tolerable_voltages(d, r);
  mesh_voltage(d, r);
  step_voltage(d, r);
  electrode_grid_resistances(d, r);
}

bool results_defined(const GridDesign& d, const GridResults& r) {
  const float values[] = {
      d.L,   d.W,   d.NT,   d.NL,  d.H,   d.NE,   d.XR,  d.F,   d.KT,   d.T,   d.ICC,
      d.FC,  d.TAMB, d.TF,  d.J,   d.TM,  d.DC,   d.RS,  d.RHO, d.RHOS, d.HS,  d.LR,
      d.BR,  r.A,   r.LC,   r.LTOT, r.TA, r.DF,   r.IG,  r.ACM, r.MCM,  r.RSV, r.K,
      r.CS,  r.VPT, r.VPR,  r.VTT, r.VTR, r.D,    r.NG,  r.KH,  r.KM,   r.KI,  r.EM,
      r.NMAX, r.KS, r.KIS,  r.ES,  r.AP,  r.RHOA, r.C1,  r.C2,  r.K1,   r.K2,  r.R1,
      r.R2,  r.R12, r.RG,   r.LSE, r.LSR};
  for (float v : values) {
    if (!console::is_finite(v)) return false;
  }
  return true;
}

float joint_temperature(float J, float current_TM) {
  if (J == 1.0f) return 1083.0f;
  if (J == 2.0f) return 450.0f;
  if (J == 3.0f) return 250.0f;
  return current_TM;
}

}  // namespace grid
