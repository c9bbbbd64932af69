// The grid study without a console: the table look-ups, the fifteen steps
// and `solve`, which runs them in order and finds the first step that has
// no value. Showing the values is the screens' and the reports' business.
//
// Numeric policy of this study, for every step: every value is a float and
// every operation is rounded to single precision, not only each stored
// result. Both readings give the published values to four digits; this one
// reproduces the low-resistivity grid's RG, whose denominator nearly
// cancels, as -75.1479, where rounding only once per formula moves it by
// more than the digits a grid resistance is compared to. Undefined
// operations (division by zero, root or logarithm of a value that is not
// positive) are never evaluated: they give NaN, which `solve` reports as the
// step with no value.
#include "grid/core.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include "data/numbers.h"

namespace grid {

namespace {

constexpr float kUndefined = std::numeric_limits<float>::quiet_NaN();

// The guarded operations: a value outside the domain gives NaN without the
// operation being carried out.
float divide(float a, float b) { return b != 0.0f ? a / b : kUndefined; }
float ln(float x) { return x > 0.0f ? data::ln_of(x) : kUndefined; }
float root(float x) { return x >= 0.0f ? data::root(x) : kUndefined; }

}  // namespace

// A = L*W;  proposal NE = int(0.572*sqrt(A)) + 1, in force unless the
// design names its own count.
void electrode_proposal(const GridDesign& d, GridResults& r) {
  r.A = d.L * d.W;
  const float s = root(r.A);
  const float proposal = data::int_part(0.572f * s) + 1.0f;
  r.NE = d.NE > 0.0f ? d.NE : proposal;
}

// LC = NT*W + NL*L;  LTOT = NT*W + NL*L + 3.45*NE. Every electrode counts
// 3.45 m here, not its length LR.
void lengths(const GridDesign& d, GridResults& r) {
  r.LC = d.NT * d.W + d.NL * d.L;
  r.LTOT = d.NT * d.W + d.NL * d.L + kElectrodeLength * r.NE;
}

// TA = XR / (2*pi*F)  [s]
void time_constant(const GridDesign& d, GridResults& r) { r.TA = divide(d.XR, 2.0f * kPi * d.F); }

// x = -T/TA;  DF = sqrt(1 + (-e^x - 1)/x) = sqrt(1 + (TA/T)*(1 + e^(-T/TA))).
// This program's factor has the plus sign and the exponent -T/TA; the usual
// guide form is sqrt(1 + (TA/T)*(1 - e^(-2T/TA))). The two agree only for T
// of several time constants.
void decrement_factor(const GridDesign&, GridResults& r) {
  const float x = divide(-r.T, r.TA);
  const float ex = data::exp_of(x);
  const float q = divide(-ex - 1.0f, x);
  r.DF = root(1.0f + q);
}

// IG = ICC*DF*FC  [A]
void corrected_current(const GridDesign& d, GridResults& r) { r.IG = d.ICC * r.DF * d.FC; }

// Onderdonk: ACM = IG / sqrt( ln(1 + (TM - TAMB)/(234 + TAMB)) / (33*TF*ln 10) )
// [circular mils];  MCM = ACM/1000 [kcmil].
void conductor_size(const GridDesign& d, GridResults& r) {
  const float rise = divide(r.TM - d.TAMB, 234.0f + d.TAMB);
  const float lq = ln(1.0f + rise);
  const float den = 33.0f * d.TF * data::ln_of(10.0f);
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
  r.RSV = r.RHO * bracket;
}

// K = (RHO - RHOS)/(RHO + RHOS);
// S = sum n=1..100 of K^n / sqrt(1 + (2*n*HS/0.08)^2), exactly 100 terms;
// CS = (1/0.96)*(1 + 2*S), 1/0.96 held as 1.0416667.
void surface_layer_factor(const GridDesign& d, GridResults& r) {
  r.K = divide(r.RHO - d.RHOS, r.RHO + d.RHOS);
  float S = 0.0f;
  for (int n = 1; n <= 100; ++n) {
    const float fn = static_cast<float>(n);
    const float kn = data::power(r.K, fn);
    const float v = 2.0f * fn * d.HS / 0.08f;
    const float den = data::root(1.0f + v * v);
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
  const float st = root(r.T);
  r.VPT = divide(157.0f + 0.157f * 6.0f * r.CS * r.RHO, st);
  r.VPR = divide(157.0f + 0.157f * 6.0f * r.CS * d.RHOS, st);
  r.VTT = divide(157.0f + 0.157f * 1.5f * r.CS * r.RHO, st);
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
                        divide(1.0f - data::power(0.5f, r.NMAX - 2.0f), r.D);
  r.KS = (1.0f / kPi) * bracket;
  r.KIS = 0.656f + 0.172f * r.NMAX;
  r.ES = divide(r.RHO * r.KS * r.KIS * r.IG, r.LTOT);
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
  r.RHOA = divide(LR * r.RHO * d.RHOS, d.RHOS * d.HS + (LR - d.BR) * r.RHO);
  r.C1 = root(W * W + L * L);
  r.C2 = root(W * W + (L / 2.0f) * (L / 2.0f));
  const float L2 = L * L, W2 = W * W;
  const float C1cube = r.C1 * r.C1 * r.C1;
  const float k1_bracket = divide(ln(divide(W + r.C1, L)), W) + divide(ln(divide(L + r.C1, W)), L) +
                           divide(W, L2 * LR) + divide(L, W2 * LR) - divide(C1cube, L2 * W2 * LR);
  r.K1 = (1.84f / 2.0f) * root(L * W) * k1_bracket;
  const float sA = root(r.A);
  r.K2 = ln(divide(4.0f * (L + W), L)) + divide(2.0f * r.K1 * (L + W), sA) -
         ln(divide(2.0f * (W + r.C2), L)) - 0.5f * ln(divide(r.C2 + L / 2.0f, r.C2 - L / 2.0f));
  const float klc = divide(r.K1 * r.LC, sA);
  r.R1 = divide(r.RHO, kPi * r.LC) * (ln(divide(2.0f * r.LC, r.AP)) + klc - r.K2);
  // (sqrt(NE) - 1) squared first, as the formula writes it.
  const float sne = root(r.NE) - 1.0f;
  const float sne2 = sne * sne;
  r.R2 = divide(r.RHOA, 2.0f * kPi * r.NE * LR) *
         (ln(divide(8.0f * LR, d.BR)) - 1.0f + divide(2.0f * r.K1 * LR * sne2, sA));
  r.R12 = divide(r.RHOA, kPi * r.LC) * (ln(divide(2.0f * r.LC, LR)) + klc - r.K2 + 1.0f);
  r.RG = divide(r.R1 * r.R2 - r.R12 * r.R12, r.R1 + r.R2 - 2.0f * r.R12);
}

// EM = RHO*IG*KM*KI/LTOT with KM and KI as they stand (replaced or kept).
void mesh_voltage_in_force(const GridDesign&, GridResults& r) {
  r.EM = divide(r.RHO * r.IG * r.KM * r.KI, r.LTOT);
}

// LS = KM*KI*RHO*IG*sqrt(T)/(157 + 0.235*CS*rx), first rx = RHO (earth, LSE),
// then rx = RHOS (rock, LSR). The constant is 0.235, not 1.5*0.157.
void safety_lengths(const GridDesign& d, GridResults& r) {
  const float rx[2] = {r.RHO, d.RHOS};
  float ls[2];
  for (int i = 0; i < 2; ++i) {
    ls[i] = divide(r.KM * r.KI * r.RHO * r.IG * root(r.T), 157.0f + 0.235f * r.CS * rx[i]);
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

namespace {

bool finite_all(std::initializer_list<float> values) {
  for (float v : values) {
    if (!data::is_finite(v)) return false;
  }
  return true;
}

bool design_finite(const GridDesign& d) {
  return finite_all({d.L,    d.W,  d.NT, d.NL, d.H,  d.NE, d.XR,  d.F,    d.KT, d.ICC, d.FC,
                     d.TAMB, d.TF, d.J,  d.TM, d.DC, d.RS, d.RHO, d.RHOS, d.HS, d.LR,  d.BR});
}

// Every value of the results; the fields of steps not yet run are 0.
bool results_finite(const GridResults& r) {
  return finite_all({r.NE,  r.T,   r.TM, r.RHO,  r.A,   r.LC,  r.LTOT, r.TA,  r.DF,   r.IG, r.ACM,
                     r.MCM, r.RSV, r.K,  r.CS,   r.VPT, r.VPR, r.VTT,  r.VTR, r.D,    r.NG, r.KH,
                     r.KM,  r.KI,  r.EM, r.NMAX, r.KS,  r.KIS, r.ES,   r.AP,  r.RHOA, r.C1, r.C2,
                     r.K1,  r.K2,  r.R1, r.R2,   r.R12, r.RG,  r.LSE,  r.LSR});
}

}  // namespace

GridPass solve(const GridDesign& d, const GridTables& tables, const GridOverrides& overrides) {
  GridPass pass;
  GridResults& r = pass.results;
  // A design value that is not a finite number leaves the first step
  // without a value: nothing can be computed from it.
  if (!design_finite(d)) {
    pass.undefined_step = kElectrodeProposal;
    return pass;
  }
  // Each step in order, with the look-ups just before the step that uses
  // them; the pass stops at the first step with no value.
  const auto run = [&](Step step, auto&& compute) {
    if (!pass.complete()) return;
    compute();
    if (!results_finite(r)) pass.undefined_step = step;
  };
  run(kElectrodeProposal, [&] { electrode_proposal(d, r); });
  run(kLengths, [&] { lengths(d, r); });
  run(kTimeConstant, [&] { time_constant(d, r); });
  run(kDecrementFactor, [&] {
    r.T = breaker_duration(tables, d.KT);
    decrement_factor(d, r);
  });
  run(kCorrectedCurrent, [&] { corrected_current(d, r); });
  run(kConductorSize, [&] {
    r.TM = joint_temperature(d.J, d.TM);
    conductor_size(d, r);
  });
  run(kFirstGridResistance, [&] {
    r.RHO = soil_resistivity(tables, d.RS, d.RHO);
    first_grid_resistance(d, r);
  });
  run(kSurfaceLayerFactor, [&] { surface_layer_factor(d, r); });
  run(kTolerableVoltages, [&] { tolerable_voltages(d, r); });
  run(kMeshVoltage, [&] { mesh_voltage(d, r); });
  run(kStepVoltage, [&] { step_voltage(d, r); });
  run(kGridResistance, [&] { electrode_grid_resistances(d, r); });
  // A grid resistance that is not above 0 is no resistance: the formulas do
  // not apply to this design, and no verdict may be drawn from it.
  if (pass.complete() && !(r.RG > 0.0f)) pass.undefined_step = kGridResistance;
  run(kMeshVoltageInForce, [&] {
    if (overrides.KM) r.KM = *overrides.KM;
    if (overrides.KI) r.KI = *overrides.KI;
    mesh_voltage_in_force(d, r);
  });
  run(kSafetyLengths, [&] { safety_lengths(d, r); });
  run(kVerdict, [&] { verdict(r); });
  return pass;
}

// ---------------------------------------------------------------- tables

GridTables read_tables(data::ConstantList& list) {
  GridTables t;
  for (float& v : t.durations) v = list.next();
  for (float& v : t.resistivities) v = list.next();
  return t;
}

GridTables built_in_tables() {
  data::ConstantList list(kConstantList);
  return read_tables(list);
}

float breaker_duration(const GridTables& tables, float KT) {
  const int n = data::nearest_int(KT);
  if (n < 1 || n > static_cast<int>(tables.durations.size())) return kUndefined;
  return tables.durations[static_cast<std::size_t>(n - 1)];
}

float soil_resistivity(const GridTables& tables, float RS, float typed_RHO) {
  const int n = data::nearest_int(RS);
  if (n == 5) return typed_RHO;
  if (n < 1 || n > static_cast<int>(tables.resistivities.size())) return kUndefined;
  return tables.resistivities[static_cast<std::size_t>(n - 1)];
}

float joint_temperature(float J, float current_TM) {
  if (J == 1.0f) return 1083.0f;
  if (J == 2.0f) return 450.0f;
  if (J == 3.0f) return 250.0f;
  return current_TM;
}

std::string_view joint_name(float J, std::string_view previous) {
  if (J == 1.0f) return "CABLE SOLO";
  if (J == 2.0f) return "SOLDADURA DE LATON";
  if (J == 3.0f) return "CONECTORES";
  return previous;
}

// ---------------------------------------------------------------- checks

std::string screen_sentence(Refusal refusal) {
  switch (refusal) {
    case Refusal::kNotPositive: return "DEBE SER MAYOR QUE 0";
    case Refusal::kConductors: return "DEBE SER UN ENTERO DE 2 O MAS";
    case Refusal::kElectrodes: return "DEBE SER UN ENTERO DE 1 O MAS";
    case Refusal::kBreakerChoice: return "ELIJA UNA OPCION DE 1 A 9";
    case Refusal::kSoilChoice: return "ELIJA UNA OPCION DE 1 A 5";
    case Refusal::kJointChoice: return "ELIJA 1, 2 O 3";
  }
  return {};
}

std::optional<Refusal> refuse_positive(float v) {
  if (v > 0.0f) return std::nullopt;
  return Refusal::kNotPositive;
}

namespace {

std::optional<Refusal> whole_at_least(float v, float minimum, Refusal refusal) {
  if (v >= minimum && data::int_part(v) == v) return std::nullopt;
  return refusal;
}

std::optional<Refusal> choice_up_to(float v, int last, Refusal refusal) {
  const int n = data::nearest_int(v);
  if (n >= 1 && n <= last) return std::nullopt;
  return refusal;
}

std::optional<std::string> worded(std::optional<Refusal> refusal) {
  if (!refusal) return std::nullopt;
  return screen_sentence(*refusal);
}

}  // namespace

std::optional<Refusal> refuse_conductors(float v) {
  return whole_at_least(v, 2.0f, Refusal::kConductors);
}

std::optional<Refusal> refuse_electrodes(float v) {
  return whole_at_least(v, 1.0f, Refusal::kElectrodes);
}

std::optional<Refusal> refuse_breaker_choice(float v) {
  return choice_up_to(v, 9, Refusal::kBreakerChoice);
}

std::optional<Refusal> refuse_soil_choice(float v) {
  return choice_up_to(v, 5, Refusal::kSoilChoice);
}

// A joint choice other than exactly 1, 2 or 3 leaves TM as it is; it is
// refused only while no temperature is kept.
std::optional<Refusal> refuse_joint(float J, float kept_TM) {
  if (J == 1.0f || J == 2.0f || J == 3.0f || kept_TM != 0.0f) return std::nullopt;
  return Refusal::kJointChoice;
}

std::optional<std::string> check_positive(float v) { return worded(refuse_positive(v)); }
std::optional<std::string> check_conductors(float v) { return worded(refuse_conductors(v)); }
std::optional<std::string> check_electrodes(float v) { return worded(refuse_electrodes(v)); }
std::optional<std::string> check_breaker_choice(float v) {
  return worded(refuse_breaker_choice(v));
}
std::optional<std::string> check_soil_choice(float v) { return worded(refuse_soil_choice(v)); }
std::optional<std::string> check_joint(float J, float kept_TM) {
  return worded(refuse_joint(J, kept_TM));
}

std::optional<DesignProblem> check_design(const GridDesign& d) {
  // In the order the screens ask them. NE 0 takes the proposal; the typed
  // resistivity counts only with soil choice 5.
  const std::pair<const char*, std::optional<Refusal>> checks[] = {
      {"L", refuse_positive(d.L)},
      {"W", refuse_positive(d.W)},
      {"NT", refuse_conductors(d.NT)},
      {"NL", refuse_conductors(d.NL)},
      {"H", refuse_positive(d.H)},
      {"NE", d.NE != 0.0f ? refuse_electrodes(d.NE) : std::nullopt},
      {"XR", refuse_positive(d.XR)},
      {"F", refuse_positive(d.F)},
      {"KT", refuse_breaker_choice(d.KT)},
      {"ICC", refuse_positive(d.ICC)},
      {"FC", refuse_positive(d.FC)},
      {"TF", refuse_positive(d.TF)},
      {"J", refuse_joint(d.J, d.TM)},
      {"DC", refuse_positive(d.DC)},
      {"RS", refuse_soil_choice(d.RS)},
      {"RHO", data::nearest_int(d.RS) == 5 ? refuse_positive(d.RHO) : std::nullopt},
      {"LR", refuse_positive(d.LR)},
      {"BR", refuse_positive(d.BR)}};
  for (const auto& [name, refusal] : checks) {
    if (refusal) return DesignProblem{name, *refusal, screen_sentence(*refusal)};
  }
  return std::nullopt;
}

}  // namespace grid
