// Element quantities, assembly order and the Gauss-Jordan inversion, on the
// worked networks and on the networks that must stop with "ZANFIRO".
#include "faults/bus_matrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "console/scripted.h"

namespace faults {
namespace {

struct Branch {
  float origin, destination, resistance, reactance;
};

// An element table as the programs keep it: slot 0 unused.
std::vector<NetworkElement> table(std::initializer_list<Branch> branches) {
  std::vector<NetworkElement> elements(1);
  for (const Branch& b : branches) {
    NetworkElement e;
    e.origin = b.origin;
    e.destination = b.destination;
    e.resistance = b.resistance;
    e.reactance = b.reactance;
    elements.push_back(e);
  }
  return elements;
}

BusMatrices built(float bus_count, std::vector<NetworkElement>& elements,
                  const MatrixSizes& sizes = kThreePhaseSizes) {
  BusMatrices m(sizes);
  build_bus_matrices(m, bus_count, elements, static_cast<float>(elements.size() - 1));
  return m;
}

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
      {0.0f, 0.5f, 0.5f, 2.0f, 0.0f},   // no resistance: YBUS only
      {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},   // no impedance: neither matrix
      {0.25f, 0.0f, 0.25f, 4.0f, 4.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "R=" << row.resistance << " X=" << row.reactance);
    auto elements = table({{0, 1, row.resistance, row.reactance}});
    compute_element_quantities(elements, 1);
    expect_near7(elements[1].impedance_magnitude, row.magnitude);
    expect_near7(elements[1].admittance, row.admittance);
    expect_near7(elements[1].conductance, row.conductance);
  }
}

TEST(ElementQuantities, CountBeyondTheTableStopsAtItsEnd) {
  auto elements = table({{0, 1, 0.1f, 0.2f}});
  compute_element_quantities(elements, 40);
  expect_near7(elements[1].admittance, 4.472136);
  compute_element_quantities(std::span<NetworkElement>{}, 3);  // empty table: nothing to do
}

TEST(Assembly, OrderSelfLoopsReferenceBusAndParallelElements) {
  auto elements = table({
      {0, 1, 0.0f, 0.5f},   // y = 2, g = 0: bus 1 diagonal of YBUS only
      {1, 1, 0.5f, 0.0f},   // from bus 1 to itself: y = g = 2 added once
      {1, 2, 0.0f, 0.25f},  // y = 4 ...
      {2, 1, 0.0f, 0.25f},  // ... twice in parallel, the second reversed
      {2, 3, 0.0f, 0.0f},   // |Z| = 0: takes part in neither matrix
  });
  BusMatrices m = built(3, elements);
  EXPECT_EQ(m.n, 3);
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
  // Bus numbers are rounded halves to even: 1.5 is bus 2, 2.5 is bus 2.
  auto elements = table({{51, 1, 0.1f, 0.2f}, {-1, 1, 0.1f, 0.2f}, {1.5f, 2.5f, 0, 1}});
  BusMatrices m = built(2, elements);
  EXPECT_FLOAT_EQ(m.YBUS(1, 1), 0);
  EXPECT_FLOAT_EQ(m.YBUS(2, 2), 1);  // the rounded self loop on bus 2
  for (int i = 0; i <= 50; ++i) EXPECT_FLOAT_EQ(m.YBUS(0, i), 0);

  auto small = table({{31, 0, 0.1f, 0.2f}});
  BusMatrices s = built(40, small, kSingleLineSizes);
  EXPECT_EQ(s.n, 30);  // kept within the single-line program's 0..30
  EXPECT_FLOAT_EQ(s.YBUS(30, 30), 0);
}

TEST(Matrix, IndicesOutsideNeverReachMemory) {
  Matrix m(10);
  m.at(11, 0) = 5;
  m.at(-1, 3) = 5;
  EXPECT_FLOAT_EQ(m(11, 0), 0);
  EXPECT_FLOAT_EQ(m.at(0, 11), 0);  // the scratch cell is emptied on each access
  m.at(10, 10) = 7;
  EXPECT_FLOAT_EQ(m(10, 10), 7);
  EXPECT_FALSE(m.contains(0, -1));
}

TEST(Inversion, OneElementFromTheReference) {
  auto elements = table({{0, 1, 0.1f, 0.2f}});
  BusMatrices m = built(1, elements);
  expect_near7(elements[1].impedance_magnitude, 0.2236068);
  expect_near7(m.YBUS(1, 1), 4.472136);
  expect_near7(m.GBUS(1, 1), 10);
  ASSERT_EQ(eliminate(m), Inversion::kDone);
  EXPECT_TRUE(m.rbus_available);
  expect_near7(m.ZBUS(1, 1), 0.2236068);
  expect_near7(m.RBUS(1, 1), 0.1);
}

TEST(Inversion, TwoBusNetwork) {
  auto elements = table({{0, 1, 0.01f, 0.1f}, {1, 2, 0.02f, 0.08f}, {0, 2, 0.01f, 0.12f}});
  BusMatrices m = built(2, elements);
  expect_near7(m.YBUS(1, 1), 22.07715);
  expect_near7(m.YBUS(1, 2), -12.12678);
  expect_near7(m.YBUS(2, 1), -12.12678);
  expect_near7(m.YBUS(2, 2), 20.43133);
  expect_near7(m.GBUS(1, 1), 150);
  expect_near7(m.GBUS(1, 2), -50);
  expect_near7(m.GBUS(2, 2), 150);
  ASSERT_EQ(eliminate(m), Inversion::kDone);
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
  auto elements = table({{0, 1, 0.09f, 0.4f}, {1, 2, 0.05f, 0.2f}, {2, 3, 0.06f, 0.26f},
                         {0, 3, 0.08f, 0.22f}});
  BusMatrices m = built(3, elements);
  ASSERT_EQ(eliminate(m), Inversion::kDone);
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
  std::vector<NetworkElement> elements(1);
  for (int b = 1; b <= 10; ++b) {
    NetworkElement chain;
    chain.origin = float(b - 1);
    chain.destination = float(b);
    chain.resistance = 0.01f * float(b);
    chain.reactance = 0.1f;
    NetworkElement tie;
    tie.origin = float(b);
    tie.resistance = 0.05f;
    tie.reactance = 0.5f + 0.1f * float(b);
    elements.push_back(chain);
    elements.push_back(tie);
  }
  BusMatrices m = built(10, elements, kSingleLineSizes);
  ASSERT_EQ(eliminate(m), Inversion::kDone);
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
    Inversion expected;
    bool rbus_available;
  };
  const Row rows[] = {
      {limit, 1, Inversion::kPivotTooSmall, false},
      {-limit, 1, Inversion::kPivotTooSmall, false},
      {above, 1, Inversion::kDone, true},
      {-above, 1, Inversion::kDone, true},
      {1, limit, Inversion::kDone, false},
      {1, -limit, Inversion::kDone, false},
      {1, 0, Inversion::kDone, false},
      {1, above, Inversion::kDone, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.y_pivot << " " << row.g_pivot);
    BusMatrices m(kThreePhaseSizes);
    m.n = 1;
    m.YBUS.at(1, 1) = row.y_pivot;
    m.GBUS.at(1, 1) = row.g_pivot;
    EXPECT_EQ(eliminate(m), row.expected);
    if (row.expected != Inversion::kDone) continue;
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
  ASSERT_EQ(eliminate(m), Inversion::kDone);
  EXPECT_FLOAT_EQ(m.RBUS(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(m.RBUS(1, 2), 0.0f);
  EXPECT_FLOAT_EQ(m.RBUS(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(m.RBUS(2, 2), 0.5f);
}

TEST(Inversion, BusCountZeroGivesEmptyMatrices) {
  auto elements = table({{0, 1, 0.1f, 0.2f}});
  BusMatrices m = built(0, elements);
  ASSERT_EQ(eliminate(m), Inversion::kDone);
  for (int r = 0; r <= 30; ++r)
    for (int c = 0; c <= 30; ++c) {
      EXPECT_FLOAT_EQ(m.ZBUS(r, c), 0);
      EXPECT_FLOAT_EQ(m.RBUS(r, c), 0);
    }
}

// "ZANFIRO" stands where the cursor stood, in the colours in force, and the
// program ends without starting another.
TEST(Inversion, PivotTooSmallPrintsZanfiroAndEnds) {
  struct Row {
    const char* what;
    float bus_count;
    std::vector<NetworkElement> elements;
  };
  Row rows[] = {
      {"bus 3 reached by no element", 3,
       table({{0, 1, 0.01f, 0.1f}, {1, 2, 0.02f, 0.08f}})},
      // y, -y; -y, y: after the first pivot the second is exactly 0.
      {"two buses joined by one element only", 2, table({{1, 2, 0.02f, 0.08f}})},
      {"no elements", 1, table({})},
      {"pivot exactly the single-precision 1E-6", 1, table({{0, 1, 0, 1000000}})},
      {"admittance overflowing a float", 1, table({{0, 1, 0, 1e-40f}})},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    console::ScriptedRun run;
    bool returned = false;
    auto r = run.run(
        [&](console::Console& con) {
          BusMatrices m = built(row.bus_count, row.elements);
          con.color(0, 7);
          con.locate(20, 5);
          invert_bus_matrices(con, m);
          returned = true;
        },
        "");
    EXPECT_FALSE(returned);
    EXPECT_EQ(r.ended, console::RunResult::Ended::kEnd);
    EXPECT_TRUE(r.started.empty());
    EXPECT_EQ(r.screen.row_text(20).substr(0, 12), "    ZANFIRO ");
    EXPECT_EQ(r.screen.at(20, 5).fg, 0);
    EXPECT_EQ(r.screen.at(20, 11).bg, 7);
    EXPECT_EQ(r.screen.cursor_row(), 21);  // printed as one line
    EXPECT_EQ(r.screen.cursor_col(), 1);
  }
}

TEST(Inversion, SuccessfulInversionPrintsNothing) {
  console::ScriptedRun run;
  auto elements = table({{0, 1, 0.1f, 0.2f}});
  auto r = run.run(
      [&](console::Console& con) {
        BusMatrices m = built(1, elements);
        invert_bus_matrices(con, m);
      },
      "");
  EXPECT_EQ(r.ended, console::RunResult::Ended::kEnd);
  EXPECT_EQ(r.screen.row_text(1), std::string(80, ' '));
}

// Every element at bus 2 has zero resistance: GBUS is singular, YBUS is not.
TEST(Inversion, SingularGbusMarksRbusNotAvailable) {
  auto elements = table({{0, 1, 0.01f, 0.1f}, {1, 2, 0.0f, 0.08f}, {0, 2, 0.0f, 0.12f}});
  BusMatrices m = built(2, elements);
  EXPECT_FLOAT_EQ(m.GBUS(2, 2), 0);
  ASSERT_EQ(eliminate(m), Inversion::kDone);
  EXPECT_FALSE(m.rbus_available);
  expect_inverse(m.YBUS, m.ZBUS, 2, 1e-6);
  for (int r = 0; r <= 2; ++r)
    for (int c = 0; c <= 2; ++c) {
      EXPECT_TRUE(std::isfinite(m.RBUS(r, c)));
      EXPECT_FLOAT_EQ(m.RBUS(r, c), 0);
    }

  // The same network with resistance at bus 2 again: available.
  elements[2].resistance = 0.02f;
  BusMatrices ok = built(2, elements);
  ASSERT_EQ(eliminate(ok), Inversion::kDone);
  EXPECT_TRUE(ok.rbus_available);
}

TEST(Inversion, NetworksAboveTheInvertibleSizeEndWithAReport) {
  EXPECT_EQ(invertible_bus_limit(kThreePhaseSizes), 15);
  EXPECT_EQ(invertible_bus_limit(kSingleLineSizes), 10);
  struct Row {
    MatrixSizes sizes;
    float bus_count;
  };
  for (const Row& row : {Row{kThreePhaseSizes, 16}, Row{kSingleLineSizes, 11}}) {
    SCOPED_TRACE(row.bus_count);
    std::vector<NetworkElement> elements(1);
    for (int b = 1; b <= int(row.bus_count); ++b) {
      NetworkElement e;
      e.destination = float(b);
      e.reactance = 0.1f;
      elements.push_back(e);
    }
    console::ScriptedRun run;
    auto r = run.run(
        [&](console::Console& con) {
          BusMatrices m = built(row.bus_count, elements, row.sizes);
          invert_bus_matrices(con, m);
        },
        "");
    EXPECT_EQ(r.ended, console::RunResult::Ended::kFatal);
    EXPECT_NE(r.failure.find("HASTA"), std::string::npos) << r.failure;
  }
}

}  // namespace
}  // namespace faults
