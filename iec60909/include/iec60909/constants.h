// Every number IEC 60909-0:2016 fixes, in one place, each with the clause,
// table or equation it comes from: the voltage factor c, the impedance
// correction factors, kappa and the limits of method B, the equivalent
// frequency of method C, mu, q, m and n, the fictitious resistances of
// generators and the R/X of asynchronous motors, the conductor resistance
// at the end temperature. Pure functions, no state.
#pragma once

#include <optional>

namespace iec60909 {

// Table 1 (5.3.1): voltage factor c. Low voltage (100 V to 1000 V): c_max
// 1.05 for systems with a tolerance of +6 %, 1.10 for +10 %; c_min 0.95.
// Above 1 kV: c_max 1.10, c_min 1.00.
inline constexpr double kLowVoltageLimit_kV = 1.0;
struct VoltageFactor {
  double c_max, c_min;
};
inline VoltageFactor voltage_factor(double Un_kV, double lv_tolerance_pct) {
  if (Un_kV <= kLowVoltageLimit_kV) return {lv_tolerance_pct <= 6 ? 1.05 : 1.10, 0.95};
  return {1.10, 1.00};
}

// 6.3.3: network transformers (two windings),
//   K_T = 0.95 c_max / (1 + 0.6 x_T), x_T = X_T / (U_rT^2 / S_rT);
// for three windings the same, per pair of windings with its x_T.
inline double K_T(double c_max, double x_T) { return 0.95 * c_max / (1.0 + 0.6 * x_T); }

// 6.6.1, equation (18): generators connected directly to the network,
//   K_G = Un / U_rG * c_max / (1 + x''d sin phi_rG);
// U_rG (1 + p_G) in place of U_rG where the machine's voltage range is used.
inline double K_G(double Un_kV, double UrG_kV, double pG, double c_max, double xdss,
                  double sin_phi) {
  return Un_kV / (UrG_kV * (1.0 + pG)) * c_max / (1.0 + xdss * sin_phi);
}

// 6.7.1: power station unit with on-load tap changer,
//   K_S = UnQ^2 / U_rG^2 * U_rTLV^2 / U_rTHV^2 * c_max / (1 + |x''d - x_T| sin phi_rG).
inline double K_S(double UnQ_kV, double UrG_kV, double UrTLV_kV, double UrTHV_kV, double c_max,
                  double xdss, double x_T, double sin_phi) {
  const double xd = xdss - x_T;
  return (UnQ_kV * UnQ_kV) / (UrG_kV * UrG_kV) * (UrTLV_kV * UrTLV_kV) / (UrTHV_kV * UrTHV_kV) *
         c_max / (1.0 + (xd < 0 ? -xd : xd) * sin_phi);
}

// 6.7.2: power station unit without on-load tap changer,
//   K_SO = UnQ / (U_rG (1 + p_G)) * U_rTLV / U_rTHV * (1 - p_T) * c_max / (1 + x''d sin phi_rG),
// with 1 - p_T, the sign for the highest partial current on the
// high-voltage side.
inline double K_SO(double UnQ_kV, double UrG_kV, double pG, double UrTLV_kV, double UrTHV_kV,
                   double pT, double c_max, double xdss, double sin_phi) {
  return UnQ_kV / (UrG_kV * (1.0 + pG)) * UrTLV_kV / UrTHV_kV * (1.0 - pT) * c_max /
         (1.0 + xdss * sin_phi);
}

// 7.2.2 and 7.2.3: a fault between the generator and
// the unit transformer. With on-load tap changer
//   K_G,S = c_max / (1 + x''d sin phi_rG),  K_T,S = c_max / (1 - x_T sin phi_rG);
// without, both divided by (1 + p_G).
inline double K_G_inside(double c_max, double pG, double xdss, double sin_phi) {
  return c_max / ((1.0 + pG) * (1.0 + xdss * sin_phi));
}
inline double K_T_inside(double c_max, double pG, double x_T, double sin_phi) {
  return c_max / ((1.0 + pG) * (1.0 - x_T * sin_phi));
}

// 6.6.1: fictitious resistance of a generator for the peak current,
//   R_Gf = 0.05 X''d  (U_rG > 1 kV, S_rG >= 100 MVA)
//   R_Gf = 0.07 X''d  (U_rG > 1 kV, S_rG < 100 MVA)
//   R_Gf = 0.15 X''d  (U_rG <= 1000 V)
inline double RGf_over_Xd(double UrG_kV, double SrG_MVA) {
  if (UrG_kV <= kLowVoltageLimit_kV) return 0.15;
  return SrG_MVA >= 100.0 ? 0.05 : 0.07;
}

// 6.10: asynchronous motors, R_M / X_M when the data give none:
//   0.10 (X_M = 0.995 Z_M)  medium voltage, P_rM / p >= 1 MW
//   0.15 (X_M = 0.989 Z_M)  medium voltage, P_rM / p < 1 MW
//   0.42 (X_M = 0.922 Z_M)  low voltage (groups with their cables)
inline double motor_R_X(double UrM_kV, double PrM_per_pair_MW) {
  if (UrM_kV <= kLowVoltageLimit_kV) return 0.42;
  return PrM_per_pair_MW >= 1.0 ? 0.10 : 0.15;
}

// 6.4: conductor resistance at the end temperature theta_e
// for the minimum currents, R = (1 + alpha (theta_e - 20 C)) R20,
// alpha = 0.004 / K (copper, aluminium and aluminium alloy).
inline constexpr double kAlpha_per_K = 0.004;
inline double resistance_factor(double theta_e_C) {
  return 1.0 + kAlpha_per_K * (theta_e_C - 20.0);
}

// 8.1.1: kappa = 1.02 + 0.98 e^(-3 R/X).
double kappa(double R_X);

// 8.1.2 b), method B: kappa_b = 1.15 kappa, not above 1.8 in low-voltage
// networks nor above 2.0 in medium- and high-voltage networks; the factor
// 1.15 is not needed where R/X stays below 0.3 in every branch.
inline constexpr double kMethodBFactor = 1.15;
inline constexpr double kMethodBBranchRatio = 0.3;
inline constexpr double kMethodBCapLowVoltage = 1.8;
inline constexpr double kMethodBCapHighVoltage = 2.0;
double kappa_b(double R_X, double Un_kV, bool every_branch_below_ratio);

// 8.1.2 c), method C: the impedance at f_c = 20 Hz (50 Hz systems) or 24 Hz
// (60 Hz systems), R/X = R_c / X_c * f_c / f.
inline constexpr double kMethodCRatio = 0.4;
inline double equivalent_frequency(double f_Hz) { return kMethodCRatio * f_Hz; }

// 9.1.1: mu for a synchronous machine against I''kG / IrG
// for t_min = 0.02, 0.05, 0.10 and >= 0.25 s; 1 where the ratio is at most
// 2. Decided: between two of the standard's delays mu is interpolated
// linearly in t_min; below 0.02 s the 0.02 s curve, above 0.25 s the
// 0.25 s curve.
double mu(double Ikss_over_Ir, double tmin_s);

// 9.1.2: q for asynchronous motors against m = P_rM / p in
// MW per pair of poles, for the same four delays (interpolated as mu); not
// above 1 and, decided, not below 0.
double q(double PrM_per_pair_MW, double tmin_s);

// Clause 14 and Annex A: the factor m of the DC component,
//   m = 1 / (2 f Tk ln(kappa - 1)) * (e^(4 f Tk ln(kappa - 1)) - 1),
// 2 in the limit kappa = 2.
double m_factor(double kappa, double f_Hz, double Tk_s);
// Clause 14: n = 1 for far-from-generator short circuits.
inline constexpr double kN_FarFromGenerator = 1.0;

// 9.1.1: a synchronous machine is near to the fault when its partial
// current exceeds twice its rated current.
inline constexpr double kNearToGeneratorRatio = 2.0;

}  // namespace iec60909
