// Sweep ranges, their combinations, the least-length mark and a 2013 sweep
// of the standard's square grid.
#include "grid2013/sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "examples.h"
#include "grid2013/solve.h"

namespace grid2013 {
namespace {

using namespace examples;

// Exercises the sweep in the order its parts are used: reading an axis from text, combining axes,
// marking the shortest safe row, then whole sweeps of the square example. The first three need no
// electrical calculation, so a failure there points at the sweep code alone. The last two go
// through check and solve, comparing one row with a direct solve and expecting a refusal to name
// the design at fault.
TEST(Grid2013Sweep, ParsesRangesAndNamesTheirFaults) {
  struct Row {
    const char* text;
    bool ok;
    int from, to, step;
    const char* error;
  };
  // The numbers of the refused rows are placeholders that are not compared. "NT=" and a fourth
  // part share the message about whole numbers, because both fail while the limits are being read.
  const Row rows[] = {
      {"NT=6:20", true, 6, 20, 1, ""},
      {"Nr=0:40:4", true, 0, 40, 4, ""},
      {"NL=8", true, 8, 8, 1, ""},
      {"NT=2:2", true, 2, 2, 1, ""},
      {"NT6:20", false, 0, 0, 0, "NOMBRE=DESDE:HASTA"},
      {"H=1:2", false, 0, 0, 0, "solo se pueden barrer"},
      {"NT=6:x", false, 0, 0, 0, "números enteros"},
      {"NT=6:20:2:1", false, 0, 0, 0, "números enteros"},
      {"NT=", false, 0, 0, 0, "números enteros"},
      {"NT=6:20:0", false, 0, 0, 0, "el paso"},
      {"NT=20:6", false, 0, 0, 0, "HASTA no puede ser menor"},
      {"NT=1:6", false, 0, 0, 0, "NT debe ser 2 o mayor"},
      {"Nr=-4:8", false, 0, 0, 0, "Nr debe ser 0 o mayor"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::string error;
    const auto axis = parse_axis(row.text, error);
    // Stops the test on a mismatch, so the fields below are read only from an axis that exists.
    ASSERT_EQ(axis.has_value(), row.ok) << error;
    if (row.ok) {
      EXPECT_EQ(axis->from, row.from);
      EXPECT_EQ(axis->to, row.to);
      EXPECT_EQ(axis->step, row.step);
    } else {
      EXPECT_NE(error.find(row.error), std::string::npos) << error;
      // The message must quote the text as typed, so that the user can tell which of several
      // ranges is wrong.
      EXPECT_NE(error.find(row.text), std::string::npos) << error;
    }
  }
}

TEST(Grid2013Sweep, CombinesTheAxesLastOneFastest) {
  std::string error;
  const auto points = sweep_points({{"NT", 6, 8, 1}, {"Nr", 0, 9, 4}}, error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(points.size(), 9u);  // Nr = 0, 4, 8: the step stops short of 9
  EXPECT_EQ(points[0], (std::vector<int>{6, 0}));
  EXPECT_EQ(points[1], (std::vector<int>{6, 4}));
  // Three Nr values belong to each NT, so NT first moves on at index 3.
  EXPECT_EQ(points[3], (std::vector<int>{7, 0}));
  EXPECT_EQ(points[8], (std::vector<int>{8, 8}));

  EXPECT_TRUE(sweep_points({{"NT", 6, 8, 1}, {"NT", 6, 8, 1}}, error).empty());
  EXPECT_NE(error.find("NT se barre dos veces"), std::string::npos);
  // sweep_points writes to `error` only when it refuses and does not clear it, so the earlier
  // message has to be removed first.
  error.clear();
  // 999 values fit within the limit, but the second axis brings the product to 999 x 999 = 998001.
  EXPECT_TRUE(sweep_points({{"NT", 2, 1000, 1}, {"NL", 2, 1000, 1}}, error).empty());
  EXPECT_NE(error.find("100000"), std::string::npos);
}

TEST(Grid2013Sweep, MarksTheSafeDesignOfLeastLength) {
  auto row = [](double LT, bool safe) {
    SweepRow r;
    r.LT = LT;
    r.safe = safe;
    return r;
  };
  // Shorter but unsafe rows do not count; among equal lengths the first.
  std::vector<SweepRow> rows{row(100, true), row(80, false), row(90, true), row(90, true)};
  mark_least_length_safe(rows);
  EXPECT_EQ((std::vector<bool>{rows[0].least_length_safe, rows[1].least_length_safe,
                               rows[2].least_length_safe, rows[3].least_length_safe}),
            (std::vector<bool>{false, false, true, false}));
  // With no safe row there is no mark, not even on the shortest.
  std::vector<SweepRow> unsafe{row(100, false), row(80, false)};
  mark_least_length_safe(unsafe);
  EXPECT_FALSE(unsafe[0].least_length_safe || unsafe[1].least_length_safe);
}

TEST(Grid2013Sweep, SweepOfTheSquareGrid) {
  const Design base = square_example();
  const std::vector<SweepAxis> axes{{"NT", 6, 20, 1}, {"NL", 6, 20, 1}};
  const auto rows = sweep(base, axes);
  // 15 values on each axis give 15 x 15 = 225 rows.
  ASSERT_EQ(rows.size(), 225u);
  // Every row is the single-design calculation of its design.
  const auto it = std::find_if(rows.begin(), rows.end(),
                               [](const SweepRow& r) { return r.NT == 11 && r.NL == 11; });
  ASSERT_NE(it, rows.end());
  const Results single = solve(base);
  EXPECT_DOUBLE_EQ(it->Em, single.Em);
  EXPECT_DOUBLE_EQ(it->Es, single.Es);
  EXPECT_DOUBLE_EQ(it->Rg, single.Rg);
  // 11 x 70 + 11 x 70 = 1540 m, and the base has no rods to add.
  EXPECT_DOUBLE_EQ(it->LT, 1540);
  EXPECT_FALSE(it->safe);
  // Exactly one mark, on a safe row no safe row undercuts.
  const auto marked = std::count_if(rows.begin(), rows.end(),
                                    [](const SweepRow& r) { return r.least_length_safe; });
  // This has to stop the test when there is no mark, because the search below is dereferenced
  // without a check.
  ASSERT_EQ(marked, 1);
  const SweepRow& best = *std::find_if(rows.begin(), rows.end(),
                                       [](const SweepRow& r) { return r.least_length_safe; });
  EXPECT_TRUE(best.safe);
  EXPECT_LT(best.Em, best.E_touch);
  for (const SweepRow& r : rows) {
    if (r.safe) {
      EXPECT_GE(r.LT, best.LT);
    }
  }
}

TEST(Grid2013Sweep, RodsSweptOnADesignWithoutRodLengthAreRefused) {
  Design base = square_example();  // Nr = 0, Lr = 0
  try {
    // The first point, Nr = 0, needs no rod length and passes. The second, Nr = 4, is refused, and
    // the exception discards the row already solved.
    sweep(base, {{"Nr", 0, 8, 4}});
    FAIL() << "a rod count with no rod length was accepted";
  } catch (const std::invalid_argument& e) {
    // The point's values come before the fault's own text, so the match covers the end of the
    // point and the start of the fault.
    EXPECT_NE(std::string(e.what()).find("Nr = 4: Lr = 0 m"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace grid2013
