// The grid study core against the worked examples and the hand-checked
// edge cases, in single precision with a tolerance of four significant
// digits (the published figures) unless a value is exact by construction;
// the steps that have no value, the table look-ups and the design checks.
// Links the core alone.
#include "grid/core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kz/test_support.h"

namespace grid {
namespace {

// Within half a unit of the 4th significant digit of `expected` (the
// published figures).
void expect_4_digits(const char* name, float actual, double expected) {
  EXPECT_TRUE(kz::test::within_digits(expected, actual, 4)) << name;
}

// Breaker-opening choice 3 (0.1 s), brass-weld joint (450 degrees C), humid
// soil (100 ohm*m); the electrode proposal in force.
GridDesign safe_design() {
  GridDesign d;
  d.L = 50, d.W = 50, d.NT = 10, d.NL = 10, d.H = 0.5f;
  d.XR = 10, d.F = 60, d.KT = 3;
  d.ICC = 3000, d.FC = 1, d.TAMB = 40, d.TF = 1, d.J = 2, d.DC = 0.0112f;
  d.RS = 2, d.RHOS = 100, d.HS = 0.1f, d.LR = 3, d.BR = 0.016f;
  return d;
}

// Choice 7 (0.5 s).
GridDesign unsafe_design() {
  GridDesign d = safe_design();
  d.L = 70, d.W = 70, d.NT = 8, d.NL = 8, d.KT = 7, d.ICC = 10000, d.RHOS = 3000;
  return d;
}

const GridTables kTables = built_in_tables();

GridPass solved(const GridDesign& d, const GridOverrides& overrides = {}) {
  return solve(d, kTables, overrides);
}

struct Expected {
  const char* name;
  float GridResults::*field;
  double value;
};

TEST(GridCalculation, SafeWorkedExampleFieldByField) {
  const GridPass pass = solved(safe_design());
  ASSERT_TRUE(pass.complete());
  const GridResults& r = pass.results;
  EXPECT_EQ(r.NE, 29.0f);
  EXPECT_EQ(r.T, 0.1f);
  EXPECT_EQ(r.TM, 450.0f);
  EXPECT_EQ(r.RHO, 100.0f);
  const std::vector<Expected> rows = {
      {"LC", &GridResults::LC, 1000},     {"LTOT", &GridResults::LTOT, 1100},
      {"DF", &GridResults::DF, 1.128},    {"IG", &GridResults::IG, 3383},
      {"MCM", &GridResults::MCM, 30.83},  {"RSV", &GridResults::RSV, 0.9753},
      {"CS", &GridResults::CS, 1.042},    {"VPT", &GridResults::VPT, 806.8},
      {"VPR", &GridResults::VPR, 806.8},  {"VTT", &GridResults::VTT, 574.1},
      {"VTR", &GridResults::VTR, 574.1},  {"D", &GridResults::D, 5.556},
      {"NG", &GridResults::NG, 10},       {"KH", &GridResults::KH, 1.225},
      {"KM", &GridResults::KM, 0.7000},   {"KI", &GridResults::KI, 2.376},
      {"EM", &GridResults::EM, 511.5},    {"KS", &GridResults::KS, 0.4279},
      {"KIS", &GridResults::KIS, 2.376},  {"ES", &GridResults::ES, 312.7},
      {"AP", &GridResults::AP, 0.07483},  {"RHOA", &GridResults::RHOA, 97.28},
      {"C1", &GridResults::C1, 70.71},    {"C2", &GridResults::C2, 55.90},
      {"K1", &GridResults::K1, 1.368},    {"K2", &GridResults::K2, 5.625},
      {"R1", &GridResults::R1, 1.016},    {"R2", &GridResults::R2, 1.685},
      {"R12", &GridResults::R12, 0.9051}, {"RG", &GridResults::RG, 1.002},
      {"LSE", &GridResults::LSE, 980.4},  {"LSR", &GridResults::LSR, 980.4}};
  for (const Expected& row : rows) expect_4_digits(row.name, r.*row.field, row.value);
  EXPECT_EQ(r.K, 0.0f);
  EXPECT_FALSE(r.FT || r.FS || r.FL || r.FR || r.UNSAFE);
}

TEST(GridCalculation, UnsafeWorkedExampleFieldByField) {
  const GridPass pass = solved(unsafe_design());
  ASSERT_TRUE(pass.complete());
  const GridResults& r = pass.results;
  EXPECT_EQ(r.NE, 41.0f);
  const std::vector<Expected> rows = {
      {"LTOT", &GridResults::LTOT, 1261}, {"DF", &GridResults::DF, 1.026},
      {"IG", &GridResults::IG, 10260},    {"MCM", &GridResults::MCM, 93.52},
      {"RSV", &GridResults::RSV, 0.7183}, {"K", &GridResults::K, -0.9355},
      {"CS", &GridResults::CS, 0.5415},   {"VPT", &GridResults::VPT, 294.2},
      {"VPR", &GridResults::VPR, 2386},   {"VTT", &GridResults::VTT, 240.1},
      {"VTR", &GridResults::VTR, 763.1},  {"KM", &GridResults::KM, 0.9032},
      {"KI", &GridResults::KI, 2.032},    {"EM", &GridResults::EM, 1493},
      {"KS", &GridResults::KS, 0.3800},   {"ES", &GridResults::ES, 628.1},
      {"RHOA", &GridResults::RHOA, 1504}, {"K1", &GridResults::K1, 1.368},
      {"K2", &GridResults::K2, 5.625},    {"R1", &GridResults::R1, 0.7550},
      {"R2", &GridResults::R2, 18.95},    {"R12", &GridResults::R12, 10.20},
      {"RG", &GridResults::RG, 126.9},    {"LSE", &GridResults::LSE, 7846},
      {"LSR", &GridResults::LSR, 2472}};
  for (const Expected& row : rows) expect_4_digits(row.name, r.*row.field, row.value);
  EXPECT_TRUE(r.FT);
  EXPECT_FALSE(r.FS);
  EXPECT_TRUE(r.FL);
  EXPECT_TRUE(r.FR);
  EXPECT_TRUE(r.UNSAFE);
}

// A grid resistance that is not above 0 is no result: step 12 has no value
// and nothing after it runs, so no verdict is drawn. The computed value
// stays in the results.
TEST(GridCalculation, ResistanceNotAboveZeroLeavesStep12WithoutValue) {
  GridDesign low = safe_design();
  low.RS = 1;  // 10 ohm*m
  GridDesign rods = unsafe_design();
  rods.NT = rods.NL = 10, rods.RS = 5, rods.RHO = 400;
  struct Row {
    const char* what;
    GridDesign d;
  } rows[] = {{"50 x 50 m in 10 ohm*m", low}, {"70 x 70 m, 41 rods in 400 ohm*m", rods}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const GridPass pass = solved(row.d);
    EXPECT_EQ(pass.undefined_step, kGridResistance);
    EXPECT_TRUE(pass.has_value_through(kStepVoltage));
    EXPECT_FALSE(pass.has_value_through(kGridResistance));
    EXPECT_LT(pass.results.RG, 0.0f);
    EXPECT_EQ(pass.results.LSR, 0.0f);
    EXPECT_FALSE(pass.results.UNSAFE);
  }
  const GridResults& r = solved(low).results;
  // The denominator nearly cancels: about 1e-5 relative between readings.
  EXPECT_NEAR(r.RG, -75.15, 75.15 * 2e-4);
  expect_4_digits("RHOA", r.RHOA, 75.30);
  expect_4_digits("R1", r.R1, 0.1016);
  expect_4_digits("R2", r.R2, 1.304);
  expect_4_digits("R12", r.R12, 0.7006);
  expect_4_digits("VTR", r.VTR, 540.3);
}

// The replacements are an input of step 13: the mesh voltage and the safety
// lengths follow them; step 10's own factors are untouched by them.
TEST(GridCalculation, ReplacedMeshFactorCarriesIntoVoltageAndSafetyLength) {
  const GridPass computed = solved(unsafe_design());
  GridOverrides overrides;
  overrides.KM = 0.5f;
  const GridPass pass = solved(unsafe_design(), overrides);
  ASSERT_TRUE(pass.complete());
  EXPECT_EQ(pass.results.KM, 0.5f);
  EXPECT_EQ(pass.results.KI, computed.results.KI);
  expect_4_digits("EM", pass.results.EM, 826.5);
  expect_4_digits("LSR", pass.results.LSR, 1368);
  // Replacements equal to the computed factors change nothing.
  overrides.KM = computed.results.KM;
  overrides.KI = computed.results.KI;
  const GridPass same = solved(unsafe_design(), overrides);
  EXPECT_EQ(same.results.EM, computed.results.EM);
  EXPECT_EQ(same.results.LSR, computed.results.LSR);
  // A replacement too large for single precision leaves step 13 without a
  // value.
  overrides.KM = overrides.KI = 1e38f;
  EXPECT_EQ(solved(unsafe_design(), overrides).undefined_step, kMeshVoltageInForce);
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
    d.XR = row.XR, d.F = 60;
    GridResults r;
    r.T = row.T;
    time_constant(d, r);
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
    d.TAMB = 40, d.TF = row.TF;
    GridResults r;
    r.TM = row.TM;
    r.IG = 10000;
    conductor_size(d, r);
    expect_4_digits("MCM", r.MCM, row.MCM);
  }
}

TEST(GridCalculation, EqualResistivitiesGiveEqualEarthAndRockValues) {
  GridDesign d = safe_design();
  d.RS = 5, d.RHO = d.RHOS = 400;
  const GridResults r = solved(d).results;
  EXPECT_EQ(r.RHO, 400.0f);
  EXPECT_EQ(r.K, 0.0f);
  EXPECT_FLOAT_EQ(r.CS, 1.0416667f);
  EXPECT_EQ(r.VPT, r.VPR);
  EXPECT_EQ(r.VTT, r.VTR);
  EXPECT_EQ(r.LSE, r.LSR);
}

TEST(GridCalculation, ElectrodeProposalAndTableLookUps) {
  struct Row {
    float side, NE;
  } rows[] = {{50, 29}, {70, 41}, {10, 6}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.side);
    GridDesign d;
    d.L = d.W = row.side;
    GridResults r;
    electrode_proposal(d, r);
    EXPECT_EQ(r.NE, row.NE);
    d.NE = 8;  // a count of the design's own is in force
    electrode_proposal(d, r);
    EXPECT_EQ(r.NE, 8.0f);
  }
  EXPECT_EQ(joint_temperature(1, 0), 1083.0f);
  EXPECT_EQ(joint_temperature(2, 0), 450.0f);
  EXPECT_EQ(joint_temperature(3, 1083), 250.0f);
  EXPECT_EQ(joint_temperature(2.5f, 450), 450.0f);  // not rounded
  EXPECT_EQ(joint_temperature(0, 250), 250.0f);
  EXPECT_EQ(joint_name(1, ""), "CABLE SOLO");
  EXPECT_EQ(joint_name(3, "CABLE SOLO"), "CONECTORES");
  EXPECT_EQ(joint_name(4, "CABLE SOLO"), "CABLE SOLO");
  // Choices are rounded to the nearest integer; none reads outside a table.
  EXPECT_EQ(breaker_duration(kTables, 1), 0.008f);
  EXPECT_EQ(breaker_duration(kTables, 8.6f), 1.0f);
  EXPECT_EQ(soil_resistivity(kTables, 3.2f, 7), 1000.0f);
  EXPECT_EQ(soil_resistivity(kTables, 4.6f, 7), 7.0f);
  EXPECT_TRUE(std::isnan(breaker_duration(kTables, 0.4f)));
  EXPECT_TRUE(std::isnan(breaker_duration(kTables, 10)));
  EXPECT_TRUE(std::isnan(soil_resistivity(kTables, 6, 7)));
  EXPECT_TRUE(std::isnan(soil_resistivity(kTables, -1e30f, 7)));
}

// Combinations that still leave a formula without a value come out as the
// first step with no value, never as a number computed from an undefined
// operation; the steps after it do not run.
TEST(GridCalculation, UndefinedCombinationsNameTheirStep) {
  struct Row {
    const char* what;
    void (*change)(GridDesign&);
    int step;
  } rows[] = {
      {"site too large for single precision", [](GridDesign& d) { d.L = d.W = 1e30f; },
       kElectrodeProposal},
      {"design value not finite", [](GridDesign& d) { d.HS = INFINITY; }, kElectrodeProposal},
      {"frequency 0", [](GridDesign& d) { d.F = 0; }, kTimeConstant},
      {"breaker choice outside the table", [](GridDesign& d) { d.KT = 10; }, kDecrementFactor},
      {"joint 4 with no temperature kept", [](GridDesign& d) { d.J = 4; }, kConductorSize},
      {"ambient not below the joint temperature", [](GridDesign& d) { d.TAMB = 450; },
       kConductorSize},
      {"ambient at -234", [](GridDesign& d) { d.TAMB = -234; }, kConductorSize},
      {"soil choice outside the table", [](GridDesign& d) { d.RS = 6; }, kFirstGridResistance},
      {"surface resistivity cancelling the soil's", [](GridDesign& d) { d.RHOS = -100; },
       kSurfaceLayerFactor},
      {"apparent resistivity denominator zero", [](GridDesign& d) { d.HS = 0, d.BR = d.LR; },
       kGridResistance},
      {"site too narrow for C2 - L/2", [](GridDesign& d) { d.W = 1e-4f, d.L = 1e4f; },
       kGridResistance},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    GridDesign d = safe_design();
    row.change(d);
    const GridPass pass = solved(d);
    EXPECT_EQ(pass.undefined_step, row.step);
    EXPECT_FALSE(pass.complete());
    EXPECT_EQ(pass.results.LSE, 0.0f);  // step 14 never ran
  }
  // A joint choice that selects nothing keeps the temperature given.
  GridDesign kept = safe_design();
  kept.J = 4, kept.TM = 1083;
  const GridPass pass = solved(kept);
  EXPECT_TRUE(pass.complete());
  EXPECT_EQ(pass.results.TM, 1083.0f);
}

// The refusals a design is checked with, in the order the screens ask.
TEST(GridCalculation, DesignChecks) {
  EXPECT_FALSE(check_design(safe_design()).has_value());
  struct Row {
    const char* what;
    void (*change)(GridDesign&);
    const char* field;
    const char* message;
  } rows[] = {
      {"length 0", [](GridDesign& d) { d.L = 0; }, "L", "DEBE SER MAYOR QUE 0"},
      {"one conductor", [](GridDesign& d) { d.NT = 1; }, "NT", "DEBE SER UN ENTERO DE 2 O MAS"},
      {"half a conductor", [](GridDesign& d) { d.NL = 2.5f; }, "NL",
       "DEBE SER UN ENTERO DE 2 O MAS"},
      {"half an electrode", [](GridDesign& d) { d.NE = 0.5f; }, "NE",
       "DEBE SER UN ENTERO DE 1 O MAS"},
      {"breaker choice 0.4", [](GridDesign& d) { d.KT = 0.4f; }, "KT", "ELIJA UNA OPCION DE 1 A 9"},
      {"initial current 0", [](GridDesign& d) { d.ICC = 0; }, "ICC", "DEBE SER MAYOR QUE 0"},
      {"growth factor negative", [](GridDesign& d) { d.FC = -1; }, "FC", "DEBE SER MAYOR QUE 0"},
      {"joint 2.5 with no temperature", [](GridDesign& d) { d.J = 2.5f; }, "J", "ELIJA 1, 2 O 3"},
      {"soil choice 6", [](GridDesign& d) { d.RS = 6; }, "RS", "ELIJA UNA OPCION DE 1 A 5"},
      {"typed resistivity 0", [](GridDesign& d) { d.RS = 5, d.RHO = 0; }, "RHO",
       "DEBE SER MAYOR QUE 0"},
      {"electrode diameter 0", [](GridDesign& d) { d.BR = 0; }, "BR", "DEBE SER MAYOR QUE 0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    GridDesign d = safe_design();
    row.change(d);
    const auto problem = check_design(d);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->field, row.field);
    EXPECT_EQ(problem->message, row.message);
  }
}

}  // namespace
}  // namespace grid
