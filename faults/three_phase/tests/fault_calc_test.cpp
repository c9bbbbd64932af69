// The fault calculation on the worked two-bus network, its invariants, the
// refusals of the fault questions, and values the formulas leave undefined.
#include <cmath>
#include <memory>

#include "support.h"

namespace three_phase {
namespace {

using console::RunResult;
using testing::kToPerUnit;
using testing::run_program;

struct El {
  float origin, destination, resistance, reactance;
};

// A study with its matrices assembled and inverted (on the heap: the bus
// matrices are large).
std::unique_ptr<Study> study_of(float buses, std::initializer_list<El> elements) {
  auto study = std::make_unique<Study>();
  ThreePhaseNetwork& net = study->network;
  net.bus_count = buses;
  int e = 0;
  for (const El& el : elements) {
    faults::NetworkElement& slot = net.elements[static_cast<std::size_t>(++e)];
    slot.origin = el.origin;
    slot.destination = el.destination;
    slot.resistance = el.resistance;
    slot.reactance = el.reactance;
  }
  net.element_count = static_cast<float>(e);
  faults::build_bus_matrices(study->matrices, net.bus_count, std::span(net.elements),
                             net.element_count);
  EXPECT_EQ(faults::eliminate(study->matrices), faults::Inversion::kDone);
  return study;
}

std::unique_ptr<Study> two_bus() {
  return study_of(2, {{0, 1, 0.01f, 0.1f}, {1, 2, 0.02f, 0.08f}, {0, 2, 0.01f, 0.12f}});
}

// About one unit in the 7th significant digit.
void expect_near_rel(float actual, float expected, float rel = 2e-6f) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * rel + 1e-7f);
}

TEST(FaultCalculation, TwoBusNetwork) {
  auto s = two_bus();
  FaultResults& r = s->results;
  compute_xr_ratios(*s);
  compute_fault_currents_pu(*s);
  EXPECT_NEAR(r.xr_ratio[1], 8.9609f, 1e-4f);
  EXPECT_NEAR(r.xr_ratio[2], 9.6827f, 1e-4f);
  EXPECT_NEAR(r.fault_current_pu[1], 14.8794f, 1e-4f);
  EXPECT_NEAR(r.fault_current_pu[2], 13.7702f, 1e-4f);

  r.fault_bus = 2;
  compute_contributions(*s);
  EXPECT_EQ(r.bus_voltage[0], 1.0f);
  EXPECT_NEAR(r.bus_voltage[1], 0.45071f, 1e-5f);
  EXPECT_EQ(r.bus_voltage[2], 0.0f);  // cleared: below 1E-4
  EXPECT_NEAR(r.contribution_pu[1], 5.46565f, 1e-5f);
  EXPECT_NEAR(r.contribution_pu[2], 5.46565f, 1e-5f);
  EXPECT_NEAR(r.contribution_pu[3], 8.30455f, 1e-5f);
  // What flows into bus 2 (elements 2 and 3) is its fault current.
  expect_near_rel(r.contribution_pu[2] + r.contribution_pu[3], r.fault_current_pu[2], 4e-7f);

  r.base_kva = 100000;
  r.bus_kv = 115;
  compute_fault_report(*s);
  expect_near_rel(r.base_current, 502.044f);
  expect_near_rel(r.fault_current_a, 6913.24f);
  expect_near_rel(r.fault_power_kva, 1377020.0f);
  compute_contributions_ka(*s);
  EXPECT_NEAR(r.contribution_ka[1], 2.74400f, 1.5e-5f);  // lies on a rounding boundary
  EXPECT_NEAR(r.contribution_ka[2], 2.74400f, 1.5e-5f);
  EXPECT_NEAR(r.contribution_ka[3], 4.16925f, 1e-5f);
}

// Each formula is rounded once, when its result is stored. Rounding the
// product inside V(j) = 1 - ZBUS(K,j) * F, or C * base current before the
// division by 1000, leaves these values a float step away, and element 1
// then shows 2.74399 kA instead of the 2.74400 of element 2.
TEST(FaultCalculation, FormulasAreRoundedOnceWhenStored) {
  auto s = two_bus();
  FaultResults& r = s->results;
  r.fault_bus = 2;
  r.base_kva = 100000;
  r.bus_kv = 115;
  compute_fault_report(*s);
  compute_contributions_ka(*s);
  EXPECT_EQ(r.bus_voltage[1], 0x1.cd86aap-2f);
  EXPECT_EQ(r.contribution_pu[1], 0x1.5dcd34p+2f);
  EXPECT_EQ(r.contribution_pu[2], 0x1.5dcd34p+2f);
  EXPECT_EQ(r.base_current, 0x1.f60b32p+8f);
  EXPECT_EQ(r.contribution_ka[1], 0x1.5f3b3cp+1f);
  EXPECT_EQ(r.contribution_ka[2], 0x1.5f3b3cp+1f);
  EXPECT_EQ(r.contribution_ka[3], 0x1.0ad4eep+2f);
}

TEST(FaultCalculation, ContributionSignFollowsTheElementsDirection) {
  // The middle element entered from bus 2 to bus 1: the same current, now
  // from destination to origin.
  auto s = study_of(2, {{0, 1, 0.01f, 0.1f}, {2, 1, 0.02f, 0.08f}, {0, 2, 0.01f, 0.12f}});
  s->results.fault_bus = 2;
  compute_contributions(*s);
  EXPECT_NEAR(s->results.contribution_pu[2], -5.46565f, 1e-5f);
}

TEST(FaultCalculation, VoltageClearingAtTheSinglePrecisionLimit) {
  // One element 0-1: a fault at bus 1 leaves V(1) = 1 - Z * (1 / Z), which
  // rounds to 0 or a tiny residue; either way it is cleared, while the
  // reference keeps 1.
  auto s = study_of(1, {{0, 1, 0.1f, 0.2f}});
  s->results.fault_bus = 1;
  compute_contributions(*s);
  EXPECT_EQ(s->results.bus_voltage[1], 0.0f);
  EXPECT_EQ(s->results.bus_voltage[0], 1.0f);
  expect_near_rel(s->results.contribution_pu[1], 1.0f / 0.2236068f);
}

TEST(FaultCalculation, UndefinedValuesAreMarkedNotComputed) {
  // Element 2 joins bus 1 to itself with no impedance; every element at
  // bus 1 has zero resistance, so GBUS has no inverse.
  auto s = study_of(1, {{0, 1, 0, 0.2f}, {1, 1, 0, 0}});
  EXPECT_FALSE(s->matrices.rbus_available);
  compute_xr_ratios(*s);
  EXPECT_TRUE(std::isnan(s->results.xr_ratio[1]));
  compute_fault_currents_pu(*s);
  expect_near_rel(s->results.fault_current_pu[1], 5.0f);
  s->results.fault_bus = 1;
  compute_contributions(*s);
  expect_near_rel(s->results.contribution_pu[1], 5.0f);
  EXPECT_TRUE(std::isnan(s->results.contribution_pu[2]));
}

TEST(FaultQuestions, OutOfRangeAnswersAreRefusedInPlace) {
  struct Row {
    std::string keys;
    int row, answer_col;
    std::string message;
  };
  const std::string power = std::string(kToPerUnit) + "C";
  const std::string per_unit = std::string(kToPerUnit) + "A";
  const Row rows[] = {
      {per_unit + "0\r", 6, 43, "DEBE SER UN BUS DE 1 A 2"},
      {per_unit + "3\r", 6, 43, "DEBE SER UN BUS DE 1 A 2"},
      {per_unit + "1.5\r", 6, 43, "DEBE SER UN BUS DE 1 A 2"},
      {power + "-2\r", 5, 37, "DEBE SER UN BUS DE 1 A 2"},
      {power + "2\r0\r", 7, 64, "DEBE SER POSITIVO"},
      {power + "2\r-5\r", 7, 64, "DEBE SER POSITIVO"},
      {power + "2\r100\r0\r", 9, 47, "DEBE SER POSITIVO"},
      {power + "2\r100\r\r", 9, 47, "DEBE SER POSITIVO"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.keys);
    console::ScriptedRun run;
    run.write_file("red.dat", testing::kTwoBusFile);
    RunResult result = run_program(run, r.keys);
    const std::string text = result.screen.row_text(r.row);
    // Byte offsets: the opening "¿" takes two bytes of the UTF-8 row text.
    EXPECT_EQ(text.substr(static_cast<std::size_t>(r.answer_col), r.message.size()), r.message) << text;
    EXPECT_EQ(result.screen.at(r.row, r.answer_col).fg, 15);
  }
}

}  // namespace
}  // namespace three_phase
