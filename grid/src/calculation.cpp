// The grid calculation: electrode proposal, lengths, decrement factor,
// conductor size, resistances, tolerable voltages, mesh and step voltages,
// safety lengths and verdict. Pure single-precision arithmetic on the two
// records; every stored value is a float, in the order the formulas are
// written. Showing the values is the screens' business.
//
// Decided: every operation is rounded to single precision, not only each
// stored result. Both readings give the published values to four digits;
// this one reproduces the low-resistivity grid's RG, whose denominator
// nearly cancels, as -75.1479, where rounding only once per formula moves
// it by more than the digits a grid resistance is compared to.
#include <cmath>
#include <limits>

#include "console/numbers.h"
#include "grid/grid.h"

namespace grid {

namespace {

constexpr float kUndefined = std::numeric_limits<float>::quiet_NaN();

// The guarded operations: a value outside the domain gives NaN without the
// operation being carried out.
float divide(float a, float b) { return b != 0.0f ? a / b : kUndefined; }
float ln(float x) { return x > 0.0f ? console::ln_of(x) : kUndefined; }
float root(float x) { return x >= 0.0f ? console::root(x) : kUndefined; }

}  // namespace

// A = L*W;  NE = int(0.572*sqrt(A)) + 1
void electrode_proposal(GridDesign& d, GridResults& r) {
  r.A = d.L * d.W;
  const float s = root(r.A);
  d.NE = console::int_part(0.572f * s) + 1.0f;
}

// LC = NT*W + NL*L;  LTOT = NT*W + NL*L + 3.45*NE. Every electrode counts
// 3.45 m here, not its length LR.
void lengths(const GridDesign& d, GridResults& r) {
  r.LC = d.NT * d.W + d.NL * d.L;
  r.LTOT = d.NT * d.W + d.NL * d.L + kElectrodeLength * d.NE;
}

// TA = XR / (2*pi*F)  [s]
void time_constant(const GridDesign& d, GridResults& r) {
  r.TA = divide(d.XR, 2.0f * kPi * d.F);
}

// x = -T/TA;  DF = sqrt(1 + (-e^x - 1)/x) = sqrt(1 + (TA/T)*(1 + e^(-T/TA))).
// This program's factor has the plus sign and the exponent -T/TA; the usual
// guide form is sqrt(1 + (TA/T)*(1 - e^(-2T/TA))). The two agree only for T
// of several time constants.
void decrement_factor(const GridDesign& d, GridResults& r) {
  const float x = divide(-d.T, r.TA);
  const float ex = console::exp_of(x);
  const float q = divide(-ex - 1.0f, x);
  r.DF = root(1.0f + q);
}

// IG = ICC*DF*FC  [A]
void corrected_current(const GridDesign& d, GridResults& r) { r.IG = d.ICC * r.DF * d.FC; }

// Onderdonk: ACM = IG / sqrt( ln(1 + (TM - TAMB)/(234 + TAMB)) / (33*TF*ln 10) )
// [circular mils];  MCM = ACM/1000 [kcmil].
void conductor_size(const GridDesign& d, GridResults& r) {
  const float rise = divide(d.TM - d.TAMB, 234.0f + d.TAMB);
  const float lq = ln(1.0f + rise);
  const float den = 33.0f * d.TF * console::ln_of(10.0f);
  const float ratio = divide(lq, den);
  // A ratio of 0 would divide by a zero root; a negative one has no root.
  const float s = ratio > 0.0f ? root(ratio) : kUndefined;
  r.ACM = divide(r.IG, s);
  r.MCM = r.ACM / 1000.0f;
}

// RSV = RHO*[ 1/LC + (1/sqrt(20*A))*(1 + 1/(1 + H*sqrt(20/A))) ]  [ohm]
void first_grid_resistance(const GridDesign& d, GridResults& r) {
  const float inv_lc = divide(1.0f, r.LC);
  const float s20a = root(20.0f * r.A);
  const float inv_s20a = divide(1.0f, s20a);
  const float h_term = 1.0f + d.H * root(divide(20.0f, r.A));
  const float bracket = inv_lc + inv_s20a * (1.0f + divide(1.0f, h_term));
  r.RSV = d.RHO * bracket;
}

// K = (RHO - RHOS)/(RHO + RHOS);
// S = sum n=1..100 of K^n / sqrt(1 + (2*n*HS/0.08)^2), exactly 100 terms;
// CS = (1/0.96)*(1 + 2*S), 1/0.96 held as 1.0416667.
void surface_layer_factor(const GridDesign& d, GridResults& r) {
  r.K = divide(d.RHO - d.RHOS, d.RHO + d.RHOS);
  float S = 0.0f;
  for (int n = 1; n <= 100; ++n) {
    const float fn = static_cast<float>(n);
    const float kn = console::power(r.K, fn);
    const float v = 2.0f * fn * d.HS / 0.08f;
    const float den = console::root(1.0f + v * v);
    S = S + kn / den;
  }
  r.CS = 1.0416667f * (1.0f + 2.0f * S);
}

// Tolerable voltages for a 70 kg body (0.157/sqrt(T) A through 1000 ohm), with
// the breaker-opening duration T:
//   VPT = (157 + 0.157*6*CS*RHO)/sqrt(T)     VPR = the same with RHOS
//   VTT = (157 + 0.157*1.5*CS*RHO)/sqrt(T)   VTR = the same with RHOS
// The earth values use the rock's CS too.
void tolerable_voltages(const GridDesign& d, GridResults& r) {
  const float st = root(d.T);
  r.VPT = divide(157.0f + 0.157f * 6.0f * r.CS * d.RHO, st);
  r.VPR = divide(157.0f + 0.157f * 6.0f * r.CS * d.RHOS, st);
  r.VTT = divide(157.0f + 0.157f * 1.5f * r.CS * d.RHO, st);
  r.VTR = divide(157.0f + 0.157f * 1.5f * r.CS * d.RHOS, st);
}

// D = W/(NL - 1);  NG = sqrt(NT*NL);  KH = sqrt(1 + H);
// KM = (1/(2 pi))*[ ln(D^2/(16 H DC) + (D + 2H)^2/(8 D DC) - H/(4 DC))
//                   + ln(8/(pi*(2 NG - 1)))/KH ]
//   (inner-conductor correction 1, reference depth 1 m);
// KI = 0.656 + 0.172*NG, this program's irregularity factor, not the guide's
//   0.644 + 0.148*n;
// EM = RHO*IG*KM*KI/LTOT  [V]
void mesh_voltage(const GridDesign& d, GridResults& r) {
  r.D = divide(d.W, d.NL - 1.0f);
  r.NG = root(d.NT * d.NL);
  r.KH = root(1.0f + d.H);
  const float t1 = divide(r.D * r.D, 16.0f * d.H * d.DC);
  const float t2 = divide((r.D + 2.0f * d.H) * (r.D + 2.0f * d.H), 8.0f * r.D * d.DC);
  const float t3 = divide(d.H, 4.0f * d.DC);
  const float first = ln(t1 + t2 - t3);
  const float second = divide(ln(divide(8.0f, kPi * (2.0f * r.NG - 1.0f))), r.KH);
  r.KM = (1.0f / (2.0f * kPi)) * (first + second);
  r.KI = 0.656f + 0.172f * r.NG;
  mesh_voltage_in_force(d, r);
}

// NMAX = max(NT, NL);
// KS = (1/pi)*[ 1/(2H) + 1/(D + H) + (1 - 0.5^(NMAX - 2))/D ];
// KIS = 0.656 + 0.172*NMAX;  ES = RHO*KS*KIS*IG/LTOT  [V]
void step_voltage(const GridDesign& d, GridResults& r) {
  r.NMAX = d.NT > d.NL ? d.NT : d.NL;
  const float bracket = divide(1.0f, 2.0f * d.H) + divide(1.0f, r.D + d.H) +
                        divide(1.0f - console::power(0.5f, r.NMAX - 2.0f), r.D);
  r.KS = (1.0f / kPi) * bracket;
  r.KIS = 0.656f + 0.172f * r.NMAX;
  r.ES = divide(d.RHO * r.KS * r.KIS * r.IG, r.LTOT);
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
  const float L = d.L, W = d.W, LR = d.LR;
  r.AP = root(d.DC * d.H);
  r.RHOA = divide(LR * d.RHO * d.RHOS, d.RHOS * d.HS + (LR - d.BR) * d.RHO);
  r.C1 = root(W * W + L * L);
  r.C2 = root(W * W + (L / 2.0f) * (L / 2.0f));
  const float L2 = L * L, W2 = W * W;
  const float C1cube = r.C1 * r.C1 * r.C1;
  const float k1_bracket = divide(ln(divide(W + r.C1, L)), W) + divide(ln(divide(L + r.C1, W)), L) +
                           divide(W, L2 * LR) + divide(L, W2 * LR) - divide(C1cube, L2 * W2 * LR);
  r.K1 = (1.84f / 2.0f) * root(L * W) * k1_bracket;
  const float sA = root(r.A);
  r.K2 = ln(divide(4.0f * (L + W), L)) + divide(2.0f * r.K1 * (L + W), sA) -
         ln(divide(2.0f * (W + r.C2), L)) -
         0.5f * ln(divide(r.C2 + L / 2.0f, r.C2 - L / 2.0f));
  const float klc = divide(r.K1 * r.LC, sA);
  r.R1 = divide(d.RHO, kPi * r.LC) * (ln(divide(2.0f * r.LC, r.AP)) + klc - r.K2);
  // (sqrt(NE) - 1) squared first, as the formula writes it.
  const float sne = root(d.NE) - 1.0f;
  const float sne2 = sne * sne;
  r.R2 = divide(r.RHOA, 2.0f * kPi * d.NE * LR) *
         (ln(divide(8.0f * LR, d.BR)) - 1.0f + divide(2.0f * r.K1 * LR * sne2, sA));
  r.R12 = divide(r.RHOA, kPi * r.LC) * (ln(divide(2.0f * r.LC, LR)) + klc - r.K2 + 1.0f);
  r.RG = divide(r.R1 * r.R2 - r.R12 * r.R12, r.R1 + r.R2 - 2.0f * r.R12);
}

// EM = RHO*IG*KM*KI/LTOT with KM and KI as they stand (replaced or kept).
void mesh_voltage_in_force(const GridDesign& d, GridResults& r) {
  r.EM = divide(d.RHO * r.IG * r.KM * r.KI, r.LTOT);
}

// LS = KM*KI*RHO*IG*sqrt(T)/(157 + 0.235*CS*rx), first rx = RHO (earth, LSE),
// then rx = RHOS (rock, LSR). The constant is 0.235, not 1.5*0.157.
void safety_lengths(const GridDesign& d, GridResults& r) {
  const float rx[2] = {d.RHO, d.RHOS};
  float ls[2];
  for (int i = 0; i < 2; ++i) {
    ls[i] = divide(r.KM * r.KI * d.RHO * r.IG * root(d.T), 157.0f + 0.235f * r.CS * rx[i]);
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
