// Element quantities, assembly order and the Gauss-Jordan inversion, on the
// worked networks and on the networks whose inversion cannot be done.
#include "faults/bus_matrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace faults {
namespace {

// The sizes of the two programs: three-phase and single-line-to-ground.
constexpr MatrixSizes kThreePhaseSizes{50, 30, 30};
constexpr MatrixSizes kSingleLineSizes{30, 10, 30};

BusMatrices built(int bus_count, std::initializer_list<NetworkElement> elements,
                  const MatrixSizes& sizes = kThreePhaseSizes) {
  BusMatrices m(sizes);
  build_bus_matrices(m, Network{bus_count, std::vector<NetworkElement>(elements)});
  return m;
}

BusMatrices built(const Network& net, const MatrixSizes& sizes = kThreePhaseSizes) {
  BusMatrices m(sizes);
  build_bus_matrices(m, net);
  return m;
}

constexpr Inversion kDone{};

// Relative tolerance of about one unit in the 7th significant digit.
void expect_near7(float actual, double expected) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * 2e-7 + 1e-12);
}

// Y x Z is the identity over the block 1..n, to single-precision accuracy.
void expect_inverse(const Matrix& y, const Matrix& z, int n, double tolerance) {
  for (int r = 1; r <= n; ++r) {
    for (int c = 1; c <= n; ++c) {
      double sum = 0;
      for (int k = 1; k <= n; ++k) sum += double(y(r, k)) * z(k, c);
      SCOPED_TRACE(testing::Message() << "entry " << r << "," << c);
      EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, tolerance);
    }
  }
}

TEST(ElementQuantities, ExactZeroRules) {
  struct Row {
    float resistance, reactance;
    float magnitude, admittance, conductance;
  };
  const Row rows[] = {
      {0.1f, 0.2f, 0.2236068f, 4.472136f, 10.0f},
      {0.0f, 0.5f, 0.5f, 2.0f, 0.0f},  // no resistance: YBUS only
      {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},  // no impedance: neither matrix
      {0.25f, 0.0f, 0.25f, 4.0f, 4.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "R=" << row.resistance << " X=" << row.reactance);
    const ElementQuantities q = element_quantities({0, 1, row.resistance, row.reactance});
    expect_near7(q.impedance_magnitude, row.magnitude);
    expect_near7(q.admittance, row.admittance);
    expect_near7(q.conductance, row.conductance);
  }
}

TEST(Assembly, OrderSelfLoopsReferenceBusAndParallelElements) {
  BusMatrices m = built(3, {
                               {0, 1, 0.0f, 0.5f},   // y = 2, g = 0: bus 1 diagonal of YBUS only
                               {1, 1, 0.5f, 0.0f},   // from bus 1 to itself: y = g = 2 added once
                               {1, 2, 0.0f, 0.25f},  // y = 4 ...
                               {2, 1, 0.0f, 0.25f},  // ... twice in parallel, the second reversed
                               {2, 3, 0.0f, 0.0f},   // |Z| = 0: takes part in neither matrix
                           });
  EXPECT_EQ(m.n, 3);
  ASSERT_EQ(m.quantities.size(), 5u);  // one per element, in order
  EXPECT_FLOAT_EQ(m.quantities[3].admittance, 4);
  EXPECT_FLOAT_EQ(m.YBUS(1, 1), 2 + 2 + 4 + 4);
  EXPECT_FLOAT_EQ(m.YBUS(2, 2), 8);
  EXPECT_FLOAT_EQ(m.YBUS(1, 2), -8);
  EXPECT_FLOAT_EQ(m.YBUS(2, 1), -8);
  EXPECT_FLOAT_EQ(m.YBUS(3, 3), 0);
  EXPECT_FLOAT_EQ(m.GBUS(1, 1), 2);
  EXPECT_FLOAT_EQ(m.GBUS(2, 2), 0);
  // The reference bus collects its share in row and column 0 only.
  EXPECT_FLOAT_EQ(m.YBUS(0, 0), 2);
  EXPECT_FLOAT_EQ(m.YBUS(0, 1), -2);
  EXPECT_FLOAT_EQ(m.YBUS(1, 0), -2);
}

TEST(Assembly, BusNumbersOutsideTheMatrixAddNothing) {
  BusMatrices m = built(2, {{51, 1, 0.1f, 0.2f}, {-1, 1, 0.1f, 0.2f}, {2, 2, 0, 1}});
  EXPECT_FLOAT_EQ(m.YBUS(1, 1), 0);
  EXPECT_FLOAT_EQ(m.YBUS(2, 2), 1);  // the self loop on bus 2
  for (int i = 0; i <= 50; ++i) EXPECT_FLOAT_EQ(m.YBUS(0, i), 0);

  BusMatrices s = built(40, {{31, 0, 0.1f, 0.2f}}, kSingleLineSizes);
  EXPECT_EQ(s.n, 30);  // kept within the single-line program's 0..30
  EXPECT_FLOAT_EQ(s.YBUS(30, 30), 0);
}

// An index outside the table is the caller's fault: it throws and touches
// nothing; the table itself is untouched.
TEST(Matrix, IndicesOutsideAreRefused) {
  Matrix m(10);
  EXPECT_THROW(m.at(11, 0) = 5, std::out_of_range);
  EXPECT_THROW(m.at(-1, 3) = 5, std::out_of_range);
  EXPECT_THROW((void)m(0, 11), std::out_of_range);
  m.at(10, 10) = 7;
  EXPECT_FLOAT_EQ(m(10, 10), 7);
  EXPECT_FALSE(m.contains(0, -1));
  for (int r = 0; r <= 10; ++r)
    for (int c = 0; c <= 10; ++c) EXPECT_FLOAT_EQ(m(r, c), r == 10 && c == 10 ? 7 : 0);

  Network net{1, {{0, 1, 1, 1}}};
  EXPECT_THROW((void)net.element(0), std::out_of_range);
  EXPECT_THROW((void)net.element(2), std::out_of_range);
  EXPECT_EQ(net.element(1).destination, 1);
}

TEST(Inversion, OneElementFromTheReference) {
  BusMatrices m = built(1, {{0, 1, 0.1f, 0.2f}});
  expect_near7(m.quantities[0].impedance_magnitude, 0.2236068);
  expect_near7(m.YBUS(1, 1), 4.472136);
  expect_near7(m.GBUS(1, 1), 10);
  ASSERT_EQ(invert(m), kDone);
  EXPECT_TRUE(m.rbus_available);
  expect_near7(m.ZBUS(1, 1), 0.2236068);
  expect_near7(m.RBUS(1, 1), 0.1);
}

TEST(Inversion, TwoBusNetwork) {
  BusMatrices m = built(2, {{0, 1, 0.01f, 0.1f}, {1, 2, 0.02f, 0.08f}, {0, 2, 0.01f, 0.12f}});
  expect_near7(m.YBUS(1, 1), 22.07715);
  expect_near7(m.YBUS(1, 2), -12.12678);
  expect_near7(m.YBUS(2, 1), -12.12678);
  expect_near7(m.YBUS(2, 2), 20.43133);
  expect_near7(m.GBUS(1, 1), 150);
  expect_near7(m.GBUS(1, 2), -50);
  expect_near7(m.GBUS(2, 2), 150);
  ASSERT_EQ(invert(m), kDone);
  ASSERT_TRUE(m.rbus_available);
  EXPECT_NEAR(m.ZBUS(1, 1), 0.067207, 1e-6);
  EXPECT_NEAR(m.ZBUS(1, 2), 0.03989, 1e-5);
  EXPECT_NEAR(m.ZBUS(2, 1), 0.03989, 1e-5);
  EXPECT_NEAR(m.ZBUS(2, 2), 0.072621, 1e-6);
  expect_near7(m.RBUS(1, 1), 0.0075);
  expect_near7(m.RBUS(1, 2), 0.0025);
  expect_near7(m.RBUS(2, 1), 0.0025);
  expect_near7(m.RBUS(2, 2), 0.0075);
  expect_inverse(m.YBUS, m.ZBUS, 2, 1e-6);
  // Nothing outside the 2 x 2 block.
  EXPECT_FLOAT_EQ(m.ZBUS(3, 3), 0);
  EXPECT_FLOAT_EQ(m.ZBUS(0, 0), 0);
}

// Every step W(i,j) - W(i,k) * W(k,j) is rounded once, when stored: on this
// ring the product rounded on its own first leaves eight of the nine ZBUS
// entries one float step away (and RBUS(2,2) as well).
TEST(Inversion, EachEliminationStepIsRoundedOnceWhenStored) {
  BusMatrices m = built(
      3, {{0, 1, 0.09f, 0.4f}, {1, 2, 0.05f, 0.2f}, {2, 3, 0.06f, 0.26f}, {0, 3, 0.08f, 0.22f}});
  ASSERT_EQ(invert(m), kDone);
  ASSERT_TRUE(m.rbus_available);
  const float zbus[3][3] = {{0x1.09bf46p-2f, 0x1.78887cp-3f, 0x1.5fec86p-4f},
                            {0x1.78887cp-3f, 0x1.1aee2cp-2f, 0x1.087052p-3f},
                            {0x1.5fec84p-4f, 0x1.087052p-3f, 0x1.7af502p-3f}};
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 3; ++c) {
      SCOPED_TRACE(testing::Message() << "ZBUS " << r << "," << c);
      EXPECT_EQ(m.ZBUS(r, c), zbus[r - 1][c - 1]);
    }
  }
  EXPECT_EQ(m.RBUS(2, 2), 0x1.1eb852p-4f);
}

TEST(Inversion, TenBusesFillTheSingleLineMatrices) {
  // A chain 0-1-2-...-10 with a tie from every bus to the reference.
  Network net{10, {}};
  for (int b = 1; b <= 10; ++b) {
    net.elements.push_back({b - 1, b, 0.01f * float(b), 0.1f});
    net.elements.push_back({b, 0, 0.05f, 0.5f + 0.1f * float(b)});
  }
  BusMatrices m = built(net, kSingleLineSizes);
  ASSERT_EQ(invert(m), kDone);
  ASSERT_TRUE(m.rbus_available);
  expect_inverse(m.YBUS, m.ZBUS, 10, 2e-5);
  expect_inverse(m.GBUS, m.RBUS, 10, 2e-5);
  EXPECT_GT(m.ZBUS(10, 10), 0);
  EXPECT_EQ(m.ZBUS.last_index(), 10);
}

TEST(Inversion, PivotLimitIsTheSinglePrecisionMillionth) {
  // 1E-6 itself fails; the next float above it passes. On the GBUS side the
  // same limit only marks RBUS as not available.
  const float limit = 1E-6f;
  const float above = std::nextafter(limit, 1.0f);
  struct Row {
    float y_pivot, g_pivot;
    bool done;
    bool rbus_available;
  };
  const Row rows[] = {
      {limit, 1, false, false}, {-limit, 1, false, false}, {above, 1, true, true},
      {-above, 1, true, true},  {1, limit, true, false},   {1, -limit, true, false},
      {1, 0, true, false},      {1, above, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.y_pivot << " " << row.g_pivot);
    BusMatrices m(kThreePhaseSizes);
    m.n = 1;
    m.YBUS.at(1, 1) = row.y_pivot;
    m.GBUS.at(1, 1) = row.g_pivot;
    const Inversion expected = row.done ? kDone : Inversion{Inversion::Outcome::kPivotTooSmall, 1};
    EXPECT_EQ(invert(m), expected);
    if (!row.done) continue;
    EXPECT_EQ(m.rbus_available, row.rbus_available);
    EXPECT_FLOAT_EQ(m.ZBUS(1, 1), 1.0f / row.y_pivot);
    EXPECT_FLOAT_EQ(m.RBUS(1, 1), row.rbus_available ? 1.0f / row.g_pivot : 0.0f);
  }
}

// The rows to eliminate are chosen on the YBUS side alone: where W(i, k) is
// exactly 0 the GBUS row is left as it is, even when V(i, k) is not 0.
TEST(Inversion, RowsSkippedByTheYbusSideAreSkippedInBoth) {
  BusMatrices m(kThreePhaseSizes);
  m.n = 2;
  m.YBUS.at(1, 1) = 2;
  m.YBUS.at(2, 2) = 2;
  m.GBUS.at(1, 1) = 2;
  m.GBUS.at(1, 2) = 1;
  m.GBUS.at(2, 1) = 1;
  m.GBUS.at(2, 2) = 2;
  ASSERT_EQ(invert(m), kDone);
  EXPECT_FLOAT_EQ(m.RBUS(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(m.RBUS(1, 2), 0.0f);
  EXPECT_FLOAT_EQ(m.RBUS(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(m.RBUS(2, 2), 0.5f);
}

TEST(Inversion, BusCountZeroGivesEmptyMatrices) {
  BusMatrices m = built(0, {{0, 1, 0.1f, 0.2f}});
  ASSERT_EQ(invert(m), kDone);
  for (int r = 0; r <= 30; ++r)
    for (int c = 0; c <= 30; ++c) {
      EXPECT_FLOAT_EQ(m.ZBUS(r, c), 0);
      EXPECT_FLOAT_EQ(m.RBUS(r, c), 0);
    }
}

// The bus of a failing pivot is part of the result: the first diagonal that
// is too small once the buses before it are eliminated.
TEST(Inversion, PivotTooSmallNamesItsBus) {
  struct Row {
    const char* what;
    Network network;
    int bus;
  };
  const Row rows[] = {
      {"bus 3 reached by no element", {3, {{0, 1, 0.01f, 0.1f}, {1, 2, 0.02f, 0.08f}}}, 3},
      // y, -y; -y, y: after the first pivot the second is exactly 0.
      {"two buses joined by one element only", {2, {{1, 2, 0.02f, 0.08f}}}, 2},
      {"no elements", {1, {}}, 1},
      {"pivot exactly the single-precision 1E-6", {1, {{0, 1, 0, 1000000}}}, 1},
      {"admittance overflowing a float", {1, {{0, 1, 0, 1e-40f}}}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    BusMatrices m = built(row.network);
    EXPECT_EQ(invert(m), (Inversion{Inversion::Outcome::kPivotTooSmall, row.bus}));
  }
}

// Every element at bus 2 has zero resistance: GBUS is singular, YBUS is not.
TEST(Inversion, SingularGbusMarksRbusNotAvailable) {
  Network net{2, {{0, 1, 0.01f, 0.1f}, {1, 2, 0.0f, 0.08f}, {0, 2, 0.0f, 0.12f}}};
  BusMatrices m = built(net);
  EXPECT_FLOAT_EQ(m.GBUS(2, 2), 0);
  ASSERT_EQ(invert(m), kDone);
  EXPECT_FALSE(m.rbus_available);
  expect_inverse(m.YBUS, m.ZBUS, 2, 1e-6);
  for (int r = 0; r <= 2; ++r)
    for (int c = 0; c <= 2; ++c) {
      EXPECT_TRUE(std::isfinite(m.RBUS(r, c)));
      EXPECT_FLOAT_EQ(m.RBUS(r, c), 0);
    }

  // The same network with resistance at bus 2 again: available.
  net.element(2).resistance = 0.02f;
  BusMatrices ok = built(net);
  ASSERT_EQ(invert(ok), kDone);
  EXPECT_TRUE(ok.rbus_available);
}

TEST(Inversion, NetworksAboveTheInvertibleSizeAreNotInverted) {
  EXPECT_EQ(invertible_bus_limit(kThreePhaseSizes), 15);
  EXPECT_EQ(invertible_bus_limit(kSingleLineSizes), 10);
  for (const auto& [sizes, buses] :
       {std::pair{kThreePhaseSizes, 16}, std::pair{kSingleLineSizes, 11}}) {
    SCOPED_TRACE(buses);
    Network net{buses, {}};
    for (int b = 1; b <= buses; ++b) net.elements.push_back({0, b, 0, 0.1f});
    BusMatrices m = built(net, sizes);
    EXPECT_EQ(invert(m), (Inversion{Inversion::Outcome::kTooManyBuses, buses}));
    EXPECT_FALSE(m.rbus_available);
  }
}

// The refusals of an element's impedance, at their edges: both zero; an
// admittance 1 / |Z| that no longer fits in a float (|Z| below about
// 2.94E-39), from either part; a negative value's magnitude counts.
TEST(ElementImpedance, RefusedWhenZeroOrItsAdmittanceOverflows) {
  struct Row {
    float r, x;
    std::optional<std::string_view> refusal;
  };
  const Row rows[] = {
      {0, 0, kZeroImpedanceText},
      {0, 1e-38f, std::nullopt},
      {1e-38f, 0, std::nullopt},
      {0, 1e-39f, kImpedanceTooSmallText},
      {1e-39f, 0, kImpedanceTooSmallText},
      {-1e-39f, 1e-39f, kImpedanceTooSmallText},
      {0, -0.1f, std::nullopt},
      {0.01f, 0.1f, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.r) + " " + std::to_string(row.x));
    const std::optional<std::string> got = check_element_impedance(row.r, row.x);
    ASSERT_EQ(got.has_value(), row.refusal.has_value());
    if (got) {
      EXPECT_EQ(*got, *row.refusal);
    }
  }
  EXPECT_TRUE(has_element_without_resistance(Network{1, {{0, 1, 0.1f, 1}, {0, 1, 0, 1}}}));
  EXPECT_FALSE(has_element_without_resistance(Network{1, {{0, 1, 0.1f, 1}, {0, 1, 0.1f, 0}}}));
}

}  // namespace
}  // namespace faults
