// The three-phase core alone: the worked two-bus network, its invariants,
// the rounding of each formula, undefined values with their reasons, the
// data file and its limits, and the queries solve() refuses.
#include "three_phase/core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace three_phase {
namespace {

using faults::Undefined;
using faults::Value;

// A network with its matrices assembled and inverted (on the heap: the bus
// matrices are large).
struct Solved {
  faults::Network network;
  faults::BusMatrices matrices{kMatrixSizes};
};

std::unique_ptr<Solved> solved(faults::Network net) {
  auto s = std::make_unique<Solved>();
  s->network = std::move(net);
  EXPECT_TRUE(build_matrices(s->matrices, s->network).done());
  return s;
}

std::unique_ptr<Solved> two_bus() {
  return solved({2, {{0, 1, 0.01f, 0.1f}, {1, 2, 0.02f, 0.08f}, {0, 2, 0.01f, 0.12f}}});
}

float n(const Value& v) { return v.number(); }

// About one unit in the 7th significant digit.
void expect_near_rel(float actual, float expected, float rel = 2e-6f) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * rel + 1e-7f);
}

TEST(Solve, TwoBusNetwork) {
  auto s = two_bus();
  const Result plain = solve(s->network, s->matrices, {});
  ASSERT_EQ(plain.xr_ratio.size(), 2u);
  EXPECT_NEAR(n(plain.xr_ratio[0]), 8.9609f, 1e-4f);
  EXPECT_NEAR(n(plain.xr_ratio[1]), 9.6827f, 1e-4f);
  EXPECT_NEAR(n(plain.fault_current_pu[0]), 14.8794f, 1e-4f);
  EXPECT_NEAR(n(plain.fault_current_pu[1]), 13.7702f, 1e-4f);
  EXPECT_FALSE(plain.fault.has_value());
  EXPECT_FALSE(plain.real.has_value());

  const Result r = solve(s->network, s->matrices, {2, 100000, 115});
  ASSERT_TRUE(r.fault && r.real);
  const BusFault& f = *r.fault;
  EXPECT_EQ(f.fault_current_pu, plain.fault_current_pu[1]);
  EXPECT_NEAR(n(f.bus_voltage[0]), 0.45071f, 1e-5f);
  EXPECT_EQ(n(f.bus_voltage[1]), 0.0f);  // cleared: below 1E-4
  EXPECT_NEAR(n(f.contribution_pu[0]), 5.46565f, 1e-5f);
  EXPECT_NEAR(n(f.contribution_pu[1]), 5.46565f, 1e-5f);
  EXPECT_NEAR(n(f.contribution_pu[2]), 8.30455f, 1e-5f);
  // What flows into bus 2 (elements 2 and 3) is its fault current.
  expect_near_rel(n(f.contribution_pu[1]) + n(f.contribution_pu[2]), n(f.fault_current_pu), 4e-7f);
  expect_near_rel(n(r.real->base_current), 502.044f);
  expect_near_rel(n(r.real->fault_current_a), 6913.24f);
  expect_near_rel(n(r.real->fault_power_kva), 1377020.0f);
  EXPECT_NEAR(n(r.real->contribution_ka[0]), 2.74400f, 1.5e-5f);  // on a rounding boundary
  EXPECT_NEAR(n(r.real->contribution_ka[1]), 2.74400f, 1.5e-5f);
  EXPECT_NEAR(n(r.real->contribution_ka[2]), 4.16925f, 1e-5f);

  // The per-unit part of a query does not depend on its real units.
  const Result pu = solve(s->network, s->matrices, {2, {}, {}});
  EXPECT_EQ(pu.fault->contribution_pu, f.contribution_pu);
  EXPECT_FALSE(pu.real.has_value());

  // Without every bus: the same fault and real units, no per-bus values.
  const Result alone = solve(s->network, s->matrices, {2, 100000, 115, false});
  EXPECT_TRUE(alone.xr_ratio.empty());
  EXPECT_TRUE(alone.fault_current_pu.empty());
  ASSERT_TRUE(alone.fault && alone.real);
  EXPECT_EQ(alone.fault->bus_voltage, f.bus_voltage);
  EXPECT_EQ(alone.fault->contribution_pu, f.contribution_pu);
  EXPECT_EQ(alone.fault->fault_current_pu, f.fault_current_pu);
  EXPECT_EQ(alone.real->contribution_ka, r.real->contribution_ka);
  EXPECT_EQ(alone.real->fault_power_kva, r.real->fault_power_kva);
}

// Each formula is rounded once, when its result is stored. Rounding the
// product inside V(j) = 1 - ZBUS(K,j) * F, or C * base current before the
// division by 1000, leaves these values a float step away, and element 1
// then shows 2.74399 kA instead of the 2.74400 of element 2.
TEST(Solve, FormulasAreRoundedOnceWhenStored) {
  auto s = two_bus();
  const Result r = solve(s->network, s->matrices, {2, 100000, 115});
  EXPECT_EQ(n(r.fault->bus_voltage[0]), 0x1.cd86aap-2f);
  EXPECT_EQ(n(r.fault->contribution_pu[0]), 0x1.5dcd34p+2f);
  EXPECT_EQ(n(r.fault->contribution_pu[1]), 0x1.5dcd34p+2f);
  EXPECT_EQ(n(r.real->base_current), 0x1.f60b32p+8f);
  EXPECT_EQ(n(r.real->contribution_ka[0]), 0x1.5f3b3cp+1f);
  EXPECT_EQ(n(r.real->contribution_ka[1]), 0x1.5f3b3cp+1f);
  EXPECT_EQ(n(r.real->contribution_ka[2]), 0x1.0ad4eep+2f);
}

TEST(Solve, ContributionSignFollowsTheElementsDirection) {
  // The middle element entered from bus 2 to bus 1: the same current, now
  // from destination to origin.
  auto s = solved({2, {{0, 1, 0.01f, 0.1f}, {2, 1, 0.02f, 0.08f}, {0, 2, 0.01f, 0.12f}}});
  const Result r = solve(s->network, s->matrices, {2, {}, {}});
  EXPECT_NEAR(n(r.fault->contribution_pu[1]), -5.46565f, 1e-5f);
}

TEST(Solve, VoltageClearingAtTheSinglePrecisionLimit) {
  // One element 0-1: a fault at bus 1 leaves V(1) = 1 - Z * (1 / Z), which
  // rounds to 0 or a tiny residue; either way it is cleared.
  auto s = solved({1, {{0, 1, 0.1f, 0.2f}}});
  const Result r = solve(s->network, s->matrices, {1, {}, {}});
  EXPECT_EQ(n(r.fault->bus_voltage[0]), 0.0f);
  expect_near_rel(n(r.fault->contribution_pu[0]), 1.0f / 0.2236068f);
}

TEST(Solve, UndefinedValuesCarryTheirReason) {
  // Element 2 joins bus 1 to itself with no impedance; every element at
  // bus 1 has zero resistance, so GBUS has no inverse.
  auto s = solved({1, {{0, 1, 0, 0.2f}, {1, 1, 0, 0}}});
  EXPECT_FALSE(s->matrices.rbus_available);
  const Result r = solve(s->network, s->matrices, {1, 100, 13.8f});
  EXPECT_EQ(r.xr_ratio[0], Value::undefined(Undefined::kRbusNotAvailable));
  expect_near_rel(n(r.fault_current_pu[0]), 5.0f);
  expect_near_rel(n(r.fault->contribution_pu[0]), 5.0f);
  EXPECT_EQ(r.fault->contribution_pu[1], Value::undefined(Undefined::kDivisionByZero));
  // The undefined contribution stays undefined in kA; the defined one does not.
  EXPECT_EQ(r.real->contribution_ka[1], Value::undefined(Undefined::kDivisionByZero));
  EXPECT_TRUE(r.real->contribution_ka[0].defined());

  // A base that overflows the fault power: that value alone is undefined.
  const Result big = solve(s->network, s->matrices, {1, 3e38f, 13.8f});
  EXPECT_EQ(big.real->fault_power_kva, Value::undefined(Undefined::kOverflow));
  EXPECT_TRUE(big.real->base_current.defined());
}

TEST(Solve, QueriesOutsideTheNetworkAreRefused) {
  auto s = two_bus();
  struct Row {
    Query query;
    const char* problem;  // nullptr: accepted
  };
  const Row rows[] = {
      {{}, nullptr},
      {{1, {}, {}}, nullptr},
      {{2, 1, 1}, nullptr},
      {{0, {}, {}}, "BUS DE FALLA: DEBE SER UN BUS DE 1 A 2"},
      {{3, {}, {}}, "BUS DE FALLA: DEBE SER UN BUS DE 1 A 2"},
      {{1, 100, {}}, "LA BASE EN KVA Y EL VOLTAJE EN KV VAN JUNTOS"},
      {{{}, 100, 115}, "LA BASE Y EL VOLTAJE NECESITAN UN BUS DE FALLA"},
      {{1, 0, 115}, "BASE EN KVA: DEBE SER POSITIVO"},
      {{1, 100, -1}, "VOLTAJE EN KV: DEBE SER POSITIVO"},
      {{1, 100, std::nanf("")}, "VOLTAJE EN KV: DEBE SER POSITIVO"},
      {{1, INFINITY, 115}, "BASE EN KVA: DEBE SER POSITIVO"},
  };
  for (const Row& row : rows) {
    const std::optional<std::string> problem = check_query(s->network, row.query);
    if (row.problem == nullptr) {
      EXPECT_FALSE(problem) << *problem;
      EXPECT_NO_THROW(solve(s->network, s->matrices, row.query));
    } else {
      EXPECT_EQ(problem.value_or(""), row.problem);
      EXPECT_THROW(solve(s->network, s->matrices, row.query), std::invalid_argument);
    }
  }
}

faults::Network read_text(const std::string& text) {
  data::DataReader file = data::DataReader::from_text("red.dat", text);
  return read_network(file);
}

TEST(NetworkFile, ReadsWritesAndRefusesByItsLimits) {
  const faults::Network net =
      read_text("2,3\n0\n1\n0.01\n0.1\n1\n2\n0.02\n0.08\n0\n2\n0.01\n0.12\n");
  EXPECT_EQ(net.bus_count, 2);
  ASSERT_EQ(net.element_count(), 3);
  EXPECT_EQ(net.element(2).origin, 1);
  EXPECT_EQ(net.element(2).destination, 2);
  EXPECT_EQ(net.element(3).reactance, 0.12f);
  EXPECT_EQ(network_file(net).contents(),
            "2,3\n0\n1\n0.01\n0.1\n1\n2\n0.02\n0.08\n0\n2\n0.01\n0.12\n");

  struct Row {
    const char* contents;
    const char* report;
  };
  const Row rows[] = {
      {"16,1\n",
       "red.dat\", línea 1: el número de buses 16 no es válido (DEBE SER UN ENTERO DE 1 A 15)"},
      {"2,31\n", "línea 1: el número de elementos 31 no es válido (DEBE SER UN ENTERO DE 0 A 30)"},
      {"2,1\n0\n3\n", "línea 3: el bus de destino 3 no es válido (DEBE SER UN BUS DE 0 A 2)"},
      {"2,1\n1.5\n", "línea 2: el bus de origen 1.5 no es válido"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.contents);
    try {
      read_text(row.contents);
      ADD_FAILURE() << "read without complaint";
    } catch (const data::Fatal& f) {
      EXPECT_NE(f.message.find(row.report), std::string::npos) << f.message;
    }
  }
}

}  // namespace
}  // namespace three_phase
