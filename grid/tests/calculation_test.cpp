// The calculation steps against the worked examples and the hand-checked
// edge cases, in single precision with a tolerance of four significant
// digits (the published figures) unless a value is exact by construction.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "grid/grid.h"

namespace grid {
namespace {

// Within half a unit of the 4th significant digit of `expected`.
void expect_4_digits(const char* name, float actual, double expected) {
  SCOPED_TRACE(name);
  // The scale is one unit of the fourth digit: for 3383 the logarithm's floor is 3, giving 1 and a
  // tolerance of 0.5; for 0.9753 it is -1, giving 0.0001. The absolute value admits negative
  // figures. Zero has no leading digit, so zeros are compared with EXPECT_EQ instead.
  const double scale = std::pow(10.0, std::floor(std::log10(std::fabs(expected))) - 3.0);
  EXPECT_NEAR(actual, expected, 0.5 * scale + 1e-9) << name;
}

// NE is left unset because the proposal step fills it in. RHO equals RHOS here, which makes K zero
// and each earth value equal to its rock value.
GridDesign safe_design() {
  GridDesign d;
  d.L = 50, d.W = 50, d.NT = 10, d.NL = 10, d.H = 0.5f;
  d.XR = 10, d.F = 60, d.T = 0.1f;
  d.ICC = 3000, d.FC = 1, d.TAMB = 40, d.TF = 1, d.TM = 450, d.DC = 0.0112f;
  d.RHO = 100, d.RHOS = 100, d.HS = 0.1f, d.LR = 3, d.BR = 0.016f;
  return d;
}

// The surface layer of 3000 over soil of 100 separates the earth and rock values: K becomes (100 -
// 3000) / (100 + 3000) = -0.9355.
GridDesign unsafe_design() {
  GridDesign d = safe_design();
  d.L = 70, d.W = 70, d.NT = 8, d.NL = 8, d.T = 0.5f, d.ICC = 10000, d.RHOS = 3000;
  return d;
}

// Every step of a pass in order, with the electrode proposal kept.
GridResults full_pass(GridDesign& d) {
  // One GridResults is handed through all the steps, and later ones read what earlier ones stored,
  // so the calls cannot be reordered freely.
  GridResults r;
  // Writes the proposed count into d.NE, which is why the design is taken by non-const reference;
  // callers see the change.
  electrode_proposal(d, r);
  lengths(d, r);
  time_constant(d, r);
  decrement_factor(d, r);
  corrected_current(d, r);
  conductor_size(d, r);
  first_grid_resistance(d, r);
  grid_resistance_steps(d, r);
  // Takes KM and KI as they stand in the results instead of computing them, so a replaced factor
  // takes effect here.
  mesh_voltage_in_force(d, r);
  safety_lengths(d, r);
  // Sees only the results, so it must come last, once the voltages, lengths and resistance it
  // judges are all in place.
  verdict(r);
  return r;
}

// The pointer to member lets one loop check many fields, and the name identifies the failing row
// in the output.
struct Expected {
  const char* name;
  float GridResults::*field;
  double value;
};

TEST(GridCalculation, SafeWorkedExampleFieldByField) {
  GridDesign d = safe_design();
  GridResults r = full_pass(d);
  // The count is a whole number, so it is compared exactly, and it is read from the design where
  // the proposal stored it.
  EXPECT_EQ(d.NE, 29.0f);
  const std::vector<Expected> rows = {
      {"LC", &GridResults::LC, 1000},      {"LTOT", &GridResults::LTOT, 1100},
      {"DF", &GridResults::DF, 1.128},     {"IG", &GridResults::IG, 3383},
      {"MCM", &GridResults::MCM, 30.83},   {"RSV", &GridResults::RSV, 0.9753},
      {"CS", &GridResults::CS, 1.042},     {"VPT", &GridResults::VPT, 806.8},
      {"VPR", &GridResults::VPR, 806.8},   {"VTT", &GridResults::VTT, 574.1},
      {"VTR", &GridResults::VTR, 574.1},   {"D", &GridResults::D, 5.556},
      {"NG", &GridResults::NG, 10},        {"KH", &GridResults::KH, 1.225},
      {"KM", &GridResults::KM, 0.7000},    {"KI", &GridResults::KI, 2.376},
      {"EM", &GridResults::EM, 511.5},     {"KS", &GridResults::KS, 0.4279},
      {"KIS", &GridResults::KIS, 2.376},   {"ES", &GridResults::ES, 312.7},
      {"AP", &GridResults::AP, 0.07483},   {"RHOA", &GridResults::RHOA, 97.28},
      {"C1", &GridResults::C1, 70.71},     {"C2", &GridResults::C2, 55.90},
      {"K1", &GridResults::K1, 1.368},     {"K2", &GridResults::K2, 5.625},
      {"R1", &GridResults::R1, 1.016},     {"R2", &GridResults::R2, 1.685},
      {"R12", &GridResults::R12, 0.9051},  {"RG", &GridResults::RG, 1.002},
      {"LSE", &GridResults::LSE, 980.4},   {"LSR", &GridResults::LSR, 980.4}};
  for (const Expected& row : rows) expect_4_digits(row.name, r.*row.field, row.value);
  // Equal resistivities subtract to exactly zero, so no tolerance is needed.
  EXPECT_EQ(r.K, 0.0f);
  // All four limits hold: 511.5 V is below 574.1 V, 312.7 V below 806.8 V, 980.4 m below 1100 m,
  // and 1.002 Ω below 10 Ω.
  EXPECT_FALSE(r.FT || r.FS || r.FL || r.FR || r.UNSAFE);
  EXPECT_TRUE(results_defined(d, r));
}

TEST(GridCalculation, UnsafeWorkedExampleFieldByField) {
  GridDesign d = unsafe_design();
  GridResults r = full_pass(d);
  EXPECT_EQ(d.NE, 41.0f);
  const std::vector<Expected> rows = {
      {"LTOT", &GridResults::LTOT, 1261},  {"DF", &GridResults::DF, 1.026},
      {"IG", &GridResults::IG, 10260},     {"MCM", &GridResults::MCM, 93.52},
      {"RSV", &GridResults::RSV, 0.7183},  {"K", &GridResults::K, -0.9355},
      {"CS", &GridResults::CS, 0.5415},    {"VPT", &GridResults::VPT, 294.2},
      {"VPR", &GridResults::VPR, 2386},    {"VTT", &GridResults::VTT, 240.1},
      {"VTR", &GridResults::VTR, 763.1},   {"KM", &GridResults::KM, 0.9032},
      {"KI", &GridResults::KI, 2.032},     {"EM", &GridResults::EM, 1493},
      {"KS", &GridResults::KS, 0.3800},    {"ES", &GridResults::ES, 628.1},
      {"RHOA", &GridResults::RHOA, 1504},  {"K1", &GridResults::K1, 1.368},
      {"K2", &GridResults::K2, 5.625},     {"R1", &GridResults::R1, 0.7550},
      {"R2", &GridResults::R2, 18.95},     {"R12", &GridResults::R12, 10.20},
      {"RG", &GridResults::RG, 126.9},     {"LSE", &GridResults::LSE, 7846},
      {"LSR", &GridResults::LSR, 2472}};
  for (const Expected& row : rows) expect_4_digits(row.name, r.*row.field, row.value);
  // Three of the four limits are exceeded: 1493 V against 763.1 V on touch, a safety length of
  // 2472 m against 1261 m of grid, and 126.9 Ω against 10 Ω. Only the step voltage, 628.1 V
  // against 2386 V, stays within its limit, so this also shows that one satisfied limit does not
  // clear UNSAFE.
  EXPECT_TRUE(r.FT);
  EXPECT_FALSE(r.FS);
  EXPECT_TRUE(r.FL);
  EXPECT_TRUE(r.FR);
  EXPECT_TRUE(r.UNSAFE);
}

TEST(GridCalculation, NegativeResistanceIsUsedAsComputedAndSetsNoFlag) {
  GridDesign d = safe_design();
  // Soil of 10 under a surface layer of 100 is enough to drive the combined resistance below zero.
  d.RHO = 10;
  GridResults r = full_pass(d);
  expect_4_digits("RHOA", r.RHOA, 75.30);
  // The three parts are checked before RG because it is built from them: 0.1016 + 1.304 - 2 *
  // 0.7006 leaves only about 0.004 to divide by, so small differences in the parts grow large in
  // RG.
  expect_4_digits("R1", r.R1, 0.1016);
  expect_4_digits("R2", r.R2, 1.304);
  expect_4_digits("R12", r.R12, 0.7006);
  // The denominator nearly cancels: about 1e-5 relative between readings.
  EXPECT_NEAR(r.RG, -75.15, 75.15 * 2e-4);
  // A tenth of the safe example's 511.5 V, since the mesh voltage is proportional to the soil
  // resistivity.
  expect_4_digits("EM", r.EM, 51.15);
  expect_4_digits("VTR", r.VTR, 540.3);
  // The flag asks only whether RG is above 10, which -75.15 is not.
  EXPECT_FALSE(r.FR);
  EXPECT_FALSE(r.UNSAFE);
}

TEST(GridCalculation, ReplacedMeshFactorCarriesIntoVoltageAndSafetyLength) {
  GridDesign d = unsafe_design();
  GridResults r = full_pass(d);
  // Overwritten after the full pass, because running the earlier steps again would compute KM
  // anew.
  r.KM = 0.5f;
  // EM scales with KM: 1493 * 0.5 / 0.9032 is about 826.5. The safety lengths must be recomputed
  // afterwards, as they follow the same factor. The verdict is not run again, so the flags still
  // describe the first pass.
  mesh_voltage_in_force(d, r);
  safety_lengths(d, r);
  expect_4_digits("EM", r.EM, 826.5);
  expect_4_digits("LSR", r.LSR, 1368);
}

TEST(GridCalculation, DecrementFactorForTheDurationsOfTheList) {
  struct Row {
    float XR, T;
    double DF;
  } rows[] = {{10, 0.008f, 2.602}, {10, 0.05f, 1.269}, {10, 0.1f, 1.128},
              {10, 0.5f, 1.026},   {10, 1.0f, 1.013},  {20, 0.008f, 3.652}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "XR " << row.XR << " T " << row.T);
    GridDesign d;
    // Only the inputs these two steps need are set. The factor falls towards 1 as the fault lasts
    // longer, from 2.602 at 0.008 s to 1.013 at 1 s.
    d.XR = row.XR, d.F = 60, d.T = row.T;
    GridResults r;
    time_constant(d, r);
    // The time constant is XR / (2 * pi * F) = 10 / 377 = 0.02653 s and does not depend on T, so
    // one figure serves all the rows with XR 10.
    if (row.XR == 10) expect_4_digits("TA", r.TA, 0.02653);
    decrement_factor(d, r);
    expect_4_digits("DF", r.DF, row.DF);
  }
}

TEST(GridCalculation, ConductorSizeForTheThreeJoints) {
  struct Row {
    float TM, TF;
    double MCM;
  } rows[] = {{1083, 1, 69.57}, {450, 1, 91.14}, {250, 0.5f, 81.72}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "TM " << row.TM);
    GridDesign d;
    d.TAMB = 40, d.TF = row.TF, d.TM = row.TM;
    GridResults r;
    // Setting the current directly isolates this step from the decrement factor. Size is
    // proportional to current, so the 91.14 for 450 degrees agrees with the safe example: 91.14 *
    // 0.3383 = 30.83.
    r.IG = 10000;
    conductor_size(d, r);
    expect_4_digits("MCM", r.MCM, row.MCM);
  }
}

TEST(GridCalculation, EqualResistivitiesGiveEqualEarthAndRockValues) {
  GridDesign d = safe_design();
  d.RHO = d.RHOS = 400;
  GridResults r = full_pass(d);
  EXPECT_EQ(r.K, 0.0f);
  // The same 1.042 as in the safe example at 100, so with K at zero the factor does not depend on
  // the resistivity itself.
  EXPECT_FLOAT_EQ(r.CS, 1.0416667f);
  // Exact equality is intended: with equal resistivities both sides go through the same
  // arithmetic.
  EXPECT_EQ(r.VPT, r.VPR);
  EXPECT_EQ(r.VTT, r.VTR);
  EXPECT_EQ(r.LSE, r.LSR);
}

TEST(GridCalculation, ElectrodeProposalAndJointTable) {
  struct Row {
    float side, NE;
  } rows[] = {{50, 29}, {70, 41}, {10, 6}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.side);
    GridDesign d;
    d.L = d.W = row.side;
    d.NE = 99;  // always replaced by the proposal
    GridResults r;
    electrode_proposal(d, r);
    // The count grows with the side, not the area: from 50 m to 70 m it rises from 29 to 41, about
    // 1.4 times.
    EXPECT_EQ(d.NE, row.NE);
  }
  // The second argument is the temperature kept so far. It is returned only when the choice is not
  // exactly 1, 2 or 3, so choice 3 ignores the 1083 passed with it.
  EXPECT_EQ(joint_temperature(1, 0), 1083.0f);
  EXPECT_EQ(joint_temperature(2, 0), 450.0f);
  EXPECT_EQ(joint_temperature(3, 1083), 250.0f);
  EXPECT_EQ(joint_temperature(2.5f, 450), 450.0f);  // not rounded
  EXPECT_EQ(joint_temperature(0, 250), 250.0f);
}

// Combinations that still leave a formula without a value come out as
// undefined results, never as a number computed from an undefined operation.
TEST(GridCalculation, UndefinedCombinationsAreFlaggedNotComputed) {
  struct Row {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(GridDesign&);
  } rows[] = {
      {"ambient not below the joint temperature", [](GridDesign& d) { d.TAMB = 450; }},
      {"ambient at -234", [](GridDesign& d) { d.TAMB = -234; }},
      {"surface resistivity cancelling the soil's", [](GridDesign& d) { d.RHOS = -100; }},
      {"apparent resistivity denominator zero",
       [](GridDesign& d) { d.HS = 0, d.BR = d.LR; }},
      {"site too narrow for C2 - L/2", [](GridDesign& d) { d.W = 1e-4f, d.L = 1e4f; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row starts from a fresh safe design, so exactly one change is responsible for the
    // outcome.
    GridDesign d = safe_design();
    row.change(d);
    // The pass does not stop at the failing step; the check afterwards has to detect it. With RHOS
    // at -100 and RHO at 100, for instance, the sum that K is divided by is zero.
    GridResults r = full_pass(d);
    EXPECT_FALSE(results_defined(d, r));
  }
}

}  // namespace
}  // namespace grid
