#include "project/chain.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using project::Complex;

// The earth-fault factor of a network without resistance depends on X0/X1
// alone; for a line-to-earth fault it is √3 · √(1 + x + x²) / (2 + x), for a
// line-to-line-to-earth fault 3x / (1 + 2x) (the classic curves of the
// factor against X0/X1). The factor is the larger of the two.
TEST(EarthFaultFactor, FollowsTheClassicCurvesWithoutResistance) {
  for (double x : {0.5, 1.0, 2.0, 3.0, 10.0}) {
    const double one = std::sqrt(3.0) * std::sqrt(1 + x + x * x) / (2 + x);
    const double two = 3 * x / (1 + 2 * x);
    EXPECT_NEAR(project::earth_fault_factor({0, 1}, {0, 1}, Complex{0, x}), std::max(one, two),
                1e-12)
        << "X0/X1 = " << x;
  }
  // Z0 = Z1: the healthy phases keep their voltage.
  EXPECT_NEAR(project::earth_fault_factor({0.1, 1}, {0.1, 1}, Complex{0.1, 1}), 1.0, 1e-12);
  // No zero-sequence path, or one far weaker than the rest: the line voltage.
  EXPECT_DOUBLE_EQ(project::earth_fault_factor({0, 1}, {0, 1}, std::nullopt), std::sqrt(3.0));
  EXPECT_NEAR(project::earth_fault_factor({0, 1}, {0, 1}, Complex{0, 1e9}), std::sqrt(3.0), 1e-6);
}

TEST(HighestVoltage, IsTheNextStandardValueAboveFivePercent) {
  const struct {
    double Un, Um;
  } cases[] = {{115, 123}, {138, 145},   {161, 170}, {230, 245}, {400, 420},
               {500, 550}, {13.8, 17.5}, {34.5, 52}, {69, 72.5}};
  for (const auto& c : cases) EXPECT_EQ(project::highest_voltage_for(c.Un), c.Um) << c.Un;
  EXPECT_FALSE(project::highest_voltage_for(1200).has_value());
  EXPECT_FALSE(project::highest_voltage_for(0).has_value());
}

// The arrester tables' coefficients 0.7, 0.8 and 1.0 cover earth-fault
// factors up to 1.212, 1.386 and 1.732.
TEST(ArresterEarthing, TakesTheSmallestCoefficientThatCoversTheFactor) {
  const arrester::ArresterTables t = arrester::built_in_tables();
  const struct {
    double k;
    int g;
    bool covered;
  } cases[] = {{1.0, 1, true},  {1.21, 1, true},           {1.25, 2, true}, {1.38, 2, true},
               {1.40, 3, true}, {std::sqrt(3.0), 3, true}, {1.9, 3, false}};
  for (const auto& c : cases) {
    const project::Earthing e = project::earthing_for(c.k, t);
    EXPECT_EQ(e.g, c.g) << c.k;
    EXPECT_EQ(e.covered, c.covered) << c.k;
    EXPECT_FLOAT_EQ(e.Ce, t.grounding[c.g - 1][1]);
  }
}

iec60909::ResultadoBarra bus_with(double I1f_kA, double IE2E_kA) {
  iec60909::ResultadoBarra b;
  iec60909::ValoresFalla one, two;
  one.Ikss_kA = {I1f_kA, {}};
  two.IkE2E_kA = {IE2E_kA, {}};
  b.valores[0][static_cast<int>(iec60909::Falla::k1f)] = one;
  b.valores[0][static_cast<int>(iec60909::Falla::k2fT)] = two;
  return b;
}

TEST(GridFault, TakesTheLargerEarthCurrentAndItsImpedancesRatio) {
  const iec60909::Study::Impedancias z{{1, 10}, {1, 10}, Complex{2, 30}};
  // 1f larger: X/R of Z1 + Z2 + Z0.
  auto f = project::grid_fault(bus_with(5.0, 4.0), z);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->from, project::EarthFault::k1f);
  EXPECT_DOUBLE_EQ(f->I_3I0_A, 5000.0);
  EXPECT_NEAR(f->X_R, 50.0 / 4.0, 1e-12);
  // 2fT larger: X/R of Z1 + Z0 + Z1 Z0 / Z2.
  f = project::grid_fault(bus_with(4.0, 5.0), z);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->from, project::EarthFault::k2fT);
  const Complex Z =
      Complex{1, 10} + Complex{2, 30} + Complex{1, 10} * Complex{2, 30} / Complex{1, 10};
  EXPECT_NEAR(f->X_R, Z.imag() / Z.real(), 1e-12);
  // No zero-sequence path: no earth current to design the grid for.
  EXPECT_FALSE(project::grid_fault(bus_with(4.0, 5.0), {{1, 10}, {1, 10}, std::nullopt}));
}

}  // namespace
