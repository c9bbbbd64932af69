// The single-line-to-ground core alone: the sequence matrices of networks
// of their own sizes, the worked one-element network in both units, the
// inversions that fail, values that cannot be computed, and the queries
// solve() refuses.
#include "single_line/core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace single_line {
namespace {

using faults::Undefined;
using faults::Value;

// One element from the reference to bus 1, 3 + 4j, in both sequences.
constexpr const char* kOneElement = "1,1\n0,1,3,4\n1,1\n0,1,3,4\n";
// The two-bus network of three elements, in both sequences.
constexpr const char* kTwoBus =
    "2,3\n0,1,0.01,0.1\n1,2,0.02,0.08\n0,2,0.01,0.12\n"
    "2,3\n0,1,0.01,0.1\n1,2,0.02,0.08\n0,2,0.01,0.12\n";

// Networks from data-file text and their matrices (on the heap: the bus
// matrices are large).
struct Built {
  Networks networks;
  SequenceMatrices matrices;
  SequenceInversion inversion;
};

void build(Built& b, const std::string& contents) {
  data::DataReader file = data::DataReader::from_text("red.dat", contents);
  b.networks = read_networks(file);
  b.inversion = build_sequence_matrices(b.matrices, b.networks);
}

std::unique_ptr<Built> built(const std::string& contents) {
  auto b = std::make_unique<Built>();
  build(*b, contents);
  return b;
}

// Ten buses in a chain from the reference, 0.1 + 0.5j each, as both
// sequences.
std::string ten_bus_chain() {
  std::string chain = "10,10\n";
  for (int e = 1; e <= 10; ++e) {
    chain += std::to_string(e - 1) + "," + std::to_string(e) + ",0.1,0.5\n";
  }
  return chain + chain;
}

void expect_close(const Value& actual, float expected, const char* what) {
  ASSERT_TRUE(actual.defined()) << what;
  EXPECT_NEAR(actual.number(), expected, std::fabs(expected) * 2e-7f + 1e-7f) << what;
}

TEST(Solve, OneElementNetworkInBothUnits) {
  auto b = built(kOneElement);
  ASSERT_TRUE(b->inversion.done());
  EXPECT_FLOAT_EQ(b->matrices.positive.ZBUS(1, 1), 5.0f);
  EXPECT_FLOAT_EQ(b->matrices.zero.ZBUS(1, 1), 5.0f);
  EXPECT_FLOAT_EQ(b->matrices.zero.RBUS(1, 1), 3.0f);

  const Result r = solve(b->networks, b->matrices, {1, {}});
  ASSERT_TRUE(r.fault.has_value());
  EXPECT_FALSE(r.real.has_value());
  const Fault& f = *r.fault;
  expect_close(f.impedance_sum, 15.0f, "impedance_sum");
  expect_close(f.sequence_current, 0.0666667f, "sequence_current");
  expect_close(f.fault_current_pu, 0.2f, "fault_current_pu");
  ASSERT_EQ(f.voltages.size(), 1u);
  expect_close(f.voltages[0].v0, -0.3333333f, "V0");
  expect_close(f.voltages[0].v1, 0.6666667f, "V1");
  expect_close(f.voltages[0].v2, -0.3333333f, "V2");
  ASSERT_EQ(r.x0_r0.size(), 1u);
  expect_close(r.x0_r0[0], 1.6666666f, "x0_r0");

  // Real units: 100000 kVA, 115 kV at bus 1.
  const Result real = solve(b->networks, b->matrices, {1, BaseValues{100000, 115}});
  ASSERT_TRUE(real.real.has_value());
  expect_close(real.real->base_current, 502.0437f, "base_current");
  EXPECT_NEAR(real.real->fault_current_a.number(), 100.4088f, 1e-4f);
  expect_close(real.real->fault_power_kva, 20000.0f, "fault_power_kva");
  EXPECT_EQ(real.fault->voltages[0].v1, f.voltages[0].v1);

  // Without a fault bus only the ratios.
  const Result ratios = solve(b->networks, b->matrices, {});
  EXPECT_FALSE(ratios.fault.has_value());
  EXPECT_EQ(ratios.x0_r0, r.x0_r0);
}

TEST(SequenceMatrices, NetworksOfTheirOwnSizes) {
  // The two-bus network as both sequences: Z1 = Z0, R1 = R0.
  Built two;
  build(two, kTwoBus);
  const float z[2][2] = {{0.067207f, 0.03989f}, {0.03989f, 0.072621f}};
  const float r[2][2] = {{0.0075f, 0.0025f}, {0.0025f, 0.0075f}};
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      SCOPED_TRACE(i * 10 + j);
      EXPECT_EQ(two.matrices.positive.ZBUS(i, j), two.matrices.zero.ZBUS(i, j));
      EXPECT_EQ(two.matrices.positive.RBUS(i, j), two.matrices.zero.RBUS(i, j));
      EXPECT_NEAR(two.matrices.positive.ZBUS(i, j), z[i - 1][j - 1], 5e-6f);
      EXPECT_NEAR(two.matrices.positive.RBUS(i, j), r[i - 1][j - 1], 1e-7f);
    }
  }

  // Three positive buses with two zero buses: each inverted over its own
  // count, every other entry 0.
  Built mixed;
  build(mixed, "3,3\n0,1,0,1\n1,2,0,1\n2,3,0,1\n2,2\n0,1,1,1\n1,2,1,1\n");
  for (int i = 0; i <= 10; ++i) {
    for (int j = 0; j <= 10; ++j) {
      SCOPED_TRACE(i * 100 + j);
      const bool in1 = i >= 1 && i <= 3 && j >= 1 && j <= 3;
      const bool in0 = i >= 1 && i <= 2 && j >= 1 && j <= 2;
      EXPECT_EQ(mixed.matrices.positive.ZBUS(i, j) != 0.0f, in1);
      EXPECT_EQ(mixed.matrices.zero.ZBUS(i, j) != 0.0f, in0);
    }
  }

  // Ten buses in a chain from the reference: inverted whole, Y x Z = I.
  Built ten;
  build(ten, ten_bus_chain());
  const faults::BusMatrices& m = ten.matrices.zero;
  for (int i = 1; i <= 10; ++i) {
    for (int j = 1; j <= 10; ++j) {
      float sum = 0;
      for (int k = 1; k <= 10; ++k) sum += m.YBUS(i, k) * m.ZBUS(k, j);
      EXPECT_NEAR(sum, i == j ? 1.0f : 0.0f, 2e-5f) << i << "," << j;
    }
  }
  EXPECT_NEAR(m.ZBUS(10, 10), 10 * std::sqrt(0.26f), 1e-4f);
}

TEST(SequenceMatrices, PivotFailuresNameTheirSequence) {
  // A zero-sequence bus no element reaches: the positive inversion is done.
  auto zero_fails = built("2,2\n0,1,3,4\n1,2,3,4\n2,1\n0,1,3,4\n");
  EXPECT_EQ(zero_fails->inversion.sequence, Sequence::kZero);
  EXPECT_EQ(zero_fails->inversion.inversion,
            (faults::Inversion{faults::Inversion::Outcome::kPivotTooSmall, 2}));
  EXPECT_NE(zero_fails->matrices.positive.ZBUS(2, 2), 0.0f);
  // A positive failure leaves the zero sequence not inverted.
  auto positive_fails = built("2,1\n0,1,3,4\n1,1\n0,1,3,4\n");
  EXPECT_FALSE(positive_fails->inversion.done());
  EXPECT_EQ(positive_fails->inversion.sequence, Sequence::kPositive);
  EXPECT_EQ(positive_fails->matrices.zero.ZBUS(1, 1), 0.0f);
}

TEST(Solve, ValuesThatCannotBeComputedCarryTheirReason) {
  // Z1(1,1) = Z0(1,1) = 0: no division; every value from the current is
  // undefined, the X0/R0 ratio divides by a zero R0.
  auto zeros = std::make_unique<Built>();
  zeros->networks.positive.bus_count = zeros->networks.zero.bus_count = 1;
  zeros->matrices.positive.rbus_available = zeros->matrices.zero.rbus_available = true;
  const Result r = solve(zeros->networks, zeros->matrices, {1, BaseValues{100, 13.8f}});
  const Value division = Value::undefined(Undefined::kDivisionByZero);
  EXPECT_EQ(r.fault->fault_current_pu, division);
  EXPECT_EQ(r.fault->voltages[0].v0, division);
  EXPECT_EQ(r.real->fault_current_a, division);
  EXPECT_EQ(r.real->fault_power_kva, division);
  EXPECT_EQ(r.x0_r0[0], division);

  // All zero-sequence resistances 0: RBUS is not available.
  auto no_rbus = built("1,1\n0,1,3,4\n1,1\n0,1,0,4\n");
  EXPECT_EQ(solve(no_rbus->networks, no_rbus->matrices, {}).x0_r0[0],
            Value::undefined(Undefined::kRbusNotAvailable));

  // A current beyond the float range: undefined as an overflow.
  auto tiny = std::make_unique<Built>();
  tiny->networks.positive.bus_count = tiny->networks.zero.bus_count = 1;
  tiny->matrices.positive.ZBUS.at(1, 1) = 1e-39f;
  const Result big = solve(tiny->networks, tiny->matrices, {1, {}});
  EXPECT_EQ(big.fault->fault_current_pu, Value::undefined(Undefined::kOverflow));
}

TEST(Solve, QueriesOutsideTheNetworksAreRefused) {
  auto b = built("3,1\n0,1,3,4\n2,1\n0,1,3,4\n");
  struct Row {
    Query query;
    const char* problem;  // nullptr: accepted
  };
  const Row rows[] = {
      {{}, nullptr},
      {{2, {}}, nullptr},
      {{3, {}}, "BUS DE FALLA: DEBE SER UN ENTERO DE 1 A 2"},
      {{0, {}}, "BUS DE FALLA: DEBE SER UN ENTERO DE 1 A 2"},
      {{{}, BaseValues{100, 13.8f}}, "LOS VALORES BASE NECESITAN UN BUS DE FALLA"},
      {{1, BaseValues{0, 13.8f}}, "BASE EN KVA: DEBE SER POSITIVO"},
      {{1, BaseValues{100, INFINITY}}, "VOLTAJE BASE EN KV: DEBE SER POSITIVO"},
  };
  for (const Row& row : rows) {
    const std::optional<std::string> problem = check_query(b->networks, row.query);
    if (row.problem == nullptr) {
      EXPECT_FALSE(problem) << *problem;
    } else {
      EXPECT_EQ(problem.value_or(""), row.problem);
      EXPECT_THROW(solve(b->networks, b->matrices, row.query), std::invalid_argument);
    }
  }
}

TEST(NetworksFile, WritesBothNetworksFourValuesALine) {
  auto b = built(kTwoBus);
  EXPECT_EQ(networks_file(b->networks).contents(),
            "2,3\n0,1,0.01,0.1\n1,2,0.02,0.08\n0,2,0.01,0.12\n"
            "2,3\n0,1,0.01,0.1\n1,2,0.02,0.08\n0,2,0.01,0.12\n");
}

}  // namespace
}  // namespace single_line
