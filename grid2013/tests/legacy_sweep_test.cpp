// The sweep on the legacy method: every row is the grid program's own
// result for its design, and the method's refusals are named.
#include "grid2013/legacy_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace grid2013 {
namespace {

// The grid program's safe worked example (50 m x 50 m, 10 x 10 conductors).
grid::GridDesign safe_design() {
  grid::GridDesign d;
  d.L = 50, d.W = 50, d.NT = 10, d.NL = 10, d.H = 0.5f;
  d.XR = 10, d.F = 60, d.KT = 3;
  d.ICC = 3000, d.FC = 1, d.TAMB = 40, d.TF = 1, d.J = 2, d.DC = 0.0112f;
  d.RS = 2, d.RHOS = 100, d.HS = 0.1f, d.LR = 3, d.BR = 0.016f;
  return d;
}

TEST(Grid2013LegacySweep, RowsAreTheProgramsResults) {
  const grid::GridTables tables = grid::built_in_tables();
  const std::vector<SweepAxis> axes{{"NT", 4, 12, 2}, {"Nr", 10, 30, 10}};
  const auto rows = sweep_legacy(safe_design(), tables, {}, axes);
  ASSERT_EQ(rows.size(), 15u);
  for (const SweepRow& row : rows) {
    SCOPED_TRACE("NT " + std::to_string(row.NT) + " Nr " + std::to_string(row.Nr));
    grid::GridDesign d = safe_design();
    d.NT = static_cast<float>(row.NT);
    d.NE = static_cast<float>(row.Nr);
    const grid::GridPass pass = grid::solve(d, tables);
    ASSERT_TRUE(pass.complete());
    EXPECT_EQ(row.Em, pass.results.EM);
    EXPECT_EQ(row.Es, pass.results.ES);
    EXPECT_EQ(row.Rg, pass.results.RG);
    EXPECT_EQ(row.LT, pass.results.LTOT);
    EXPECT_EQ(row.E_touch, pass.results.VTR);
    EXPECT_EQ(row.safe, !pass.results.UNSAFE);
    EXPECT_TRUE(row.no_value.empty());
  }
  // The worked example itself (NT 10, 29 electrodes by proposal) is safe
  // with 1100 m; swept electrodes mark the shortest safe design.
  const auto marked =
      std::find_if(rows.begin(), rows.end(), [](const SweepRow& r) { return r.least_length_safe; });
  ASSERT_NE(marked, rows.end());
  for (const SweepRow& r : rows) {
    if (r.safe) {
      EXPECT_GE(r.LT, marked->LT);
    }
  }
}

TEST(Grid2013LegacySweep, RowsWithoutValueAndRefusals) {
  const grid::GridTables tables = grid::built_in_tables();
  // 10 ohm*m soil under 100 ohm*m rock: the grid resistance is not above 0
  // for the worked example, so that design has no value and is not safe.
  grid::GridDesign low = safe_design();
  low.RS = 5;
  low.RHO = 10;
  const auto rows = sweep_legacy(low, tables, {}, {{"NT", 10, 10, 1}});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_FALSE(rows[0].no_value.empty());
  EXPECT_FALSE(rows[0].safe);
  EXPECT_FALSE(rows[0].least_length_safe);

  EXPECT_THROW(sweep_legacy(safe_design(), tables, {}, {{"Nr", 0, 8, 4}}), std::invalid_argument);
  grid::GridDesign bad = safe_design();
  bad.DC = 0;
  try {
    sweep_legacy(bad, tables, {}, {{"NT", 4, 6, 1}});
    FAIL() << "a design the program refuses was swept";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("NT = 4"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("DC"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace grid2013
