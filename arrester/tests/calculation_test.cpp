// The arrester calculation on the worked examples, the tables read from the
// constant list, and the checks that keep divisors and overflows out.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "arrester/arrester.h"
#include "console/numbers.h"

namespace arrester {
namespace {

// Builds a new list on each call, because read_tables takes its values in sequence and must start
// at the first constant.
ArresterTables tables() {
  console::ConstantList list(kConstantList);
  return read_tables(list);
}

// One unit in the 7th significant digit.
void expect_near7(float expected, float actual) {
  // The relative part scales with the expected value, and the fixed 1e-6 keeps a small tolerance
  // when 0 is expected. For 1600 the allowed difference is about 0.0016.
  EXPECT_NEAR(expected, actual, std::fabs(expected) * 1e-6f + 1e-6f);
}

// The halves are the telling cases. A grounding choice of 2.5 goes to row 2 and gives 0.8, where
// rounding up would reach row 3 and give 1. For the distance, 1.5 and 2.5 both go to choice 2, so
// Kd is 2 each time.
TEST(ArresterTables, ChoicesRoundToTheNearestRowHalvesToEven) {
  const ArresterTables t = tables();
  struct Row {
    float choice;
    float Ce;
  };
  for (Row r : {Row{1, 0.7f}, Row{2, 0.8f}, Row{3, 1}, Row{4, 1}, Row{1.4f, 0.7f},
                Row{2.5f, 0.8f}, Row{3.5f, 1}}) {
    SCOPED_TRACE(r.choice);
    // Exact equality is right here: the coefficient is returned from the table without arithmetic.
    EXPECT_EQ(r.Ce, grounding_coefficient(t, r.choice));
  }
  struct KdRow {
    float choice;
    float Kd;
  };
  for (KdRow r : {KdRow{1, 3}, KdRow{2, 2}, KdRow{3, 1}, KdRow{1.5f, 2}, KdRow{2.5f, 2}}) {
    SCOPED_TRACE(r.choice);
    EXPECT_EQ(r.Kd, distance_factor(t, r.choice));
  }
}

// Calls compute_rating directly, so each row supplies Ce and Kd itself and no default is applied
// to c. With c = 1, Kd = 2 and NBI = 1050, Id is 2 x 2 x 1050 / 320 = 13.125; with c = 2 it is
// half that, 6.5625.
TEST(ArresterCalculation, ArresterVoltageAndDischargeCurrent) {
  struct Row {
    const char* name;
    float Vm, Ce, c, Kd, NBI, previous_Id;
    float Va, Id;
  };
  const Row rows[] = {
      {"nothing typed", 0, 0.8f, 2, 3, 0, 0, 0, 0},
      {"Vm 245, g 1", 245, 0.7f, 2, 3, 0, 0, 171.5f, 0},
      {"Vm 123, g 3", 123, 1, 2, 3, 0, 0, 123, 0},
      {"line ends at the substation", 0, 0.8f, 1, 2, 1050, 0, 0, 13.125f},
      {"substation between lines", 0, 0.8f, 2, 2, 1050, 0, 0, 6.5625f},
      {"other condition keeps Id", 0, 0.8f, 3, 2, 1050, 7.5f, 0, 7.5f},
      {"near 1 is not 1", 0, 0.8f, 1.4f, 2, 1050, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ArresterData data;
    data.Vm = r.Vm;
    data.Ce = r.Ce;
    data.c = r.c;
    data.Kd = r.Kd;
    data.NBI = r.NBI;
    // compute_rating passes the stored Id on as the previous value, so it must be set before the
    // call. The row with c = 3 expects its 7.5 back, and the row with c = 1.4 keeps 0.
    data.Id = r.previous_Id;
    compute_rating(data);
    expect_near7(r.Va, data.Va);
    expect_near7(r.Id, data.Id);
  }
}

// For the worked example S1 = 192 x 100 / 12 = 1600, M1 = (900 - 600) x 100 / 600 = 50, Vt = 900 -
// 180 = 720 and X1 = (720 - 192) / 3200 x 300 = 49.5. A rating above Vt gives a negative distance,
// and negative voltages go through the same formulas without a sign check.
TEST(ArresterCalculation, MarginsAndDistancesOfBothRatings) {
  struct Row {
    const char* name;
    float NBI, Vn1, Vd1;
    float S1, M1, Vt, X1;
  };
  const Row rows[] = {
      {"worked example", 900, 192, 600, 1600, 50, 720, 49.5f},
      {"wave voltage above NBI", 900, 192, 1000, 1600, -10, 720, 49.5f},
      {"rating above 0.8 x NBI", 900, 800, 600, 6666.667f, 50, 720, -1.8f},
      {"negative voltages as typed", 900, -120, -300, -1000, -400, 720, -126},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ArresterData data;
    data.NBI = r.NBI;
    data.Vn1 = r.Vn1;
    data.Vd1 = r.Vd1;
    // The second rating stays the worked example in every row, so a mix-up
    // between the two sides shows.
    data.Vn2 = 192;
    data.Vd2 = 600;
    compute_results(data);
    expect_near7(r.S1, data.S1);
    expect_near7(r.M1, data.M1);
    expect_near7(r.Vt, data.Vt);
    expect_near7(r.X1, data.X1);
    expect_near7(1600, data.S2);
    expect_near7(50, data.M2);
    expect_near7(49.5f, data.X2);
  }
}

// A formula is rounded to single precision once, when its result is stored:
// rounding after every operation shows each of these one digit off in the
// last place.
TEST(ArresterCalculation, EachFormulaIsRoundedOnceWhenStored) {
  struct Row {
    const char* name;
    float value;
    const char* shown;
  };
  // S is already rounded to a float when it enters the distance formula, just as compute_results
  // passes on the stored S1 and S2.
  const float S = front_term(22);
  const Row rows[] = {
      {"discharge current", discharge_current(1, 3, 342.2f, 0), " 6.41625 "},
      {"margin", protection_margin(1293.91f, 1179), " 9.746398 "},
      {"distance", installation_distance(reduced_level(100), 22, S), " 47.45455 "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Compares the printed text, because a difference of one float step would pass the tolerance
    // of expect_near7.
    EXPECT_EQ(r.shown, console::plain_number(r.value));
  }
}

// Only an exact 0, of either sign, stands for the default. 0.5 also rounds to 0 but is refused,
// since the zero test comes before the rounding. At the upper end 4.5 rounds to 4 and is a valid
// grounding, while 3.5 rounds to 4 and is too high for a distance.
TEST(ArresterChecks, ChoicesOutsideTheTablesAreRefused) {
  struct Row {
    float value;
    bool grounding_ok, distance_ok;
  };
  const Row rows[] = {
      {0, true, true},      {1, true, true},     {0.4f, false, false}, {0.5f, false, false},
      {3, true, true},      {3.5f, true, false}, {4.5f, true, false},  {4.6f, false, false},
      {2.5f, true, true},   {-1, false, false},  {-0.0f, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(r.grounding_ok, !check_grounding(r.value).has_value());
    EXPECT_EQ(r.distance_ok, !check_distance(r.value).has_value());
  }
}

TEST(ArresterChecks, DivisorsAndOverflowsAreRefused) {
  const std::optional<std::string> ok;
  const std::string zero = "NO PUEDE SER CERO";
  const std::string reach = "VALOR FUERA DE ALCANCE";
  struct Row {
    float NBI, value;
    std::optional<std::string> rating, wave;
  };
  // With 1e-37 the front term is still finite, but the distance, about 1.3e41, exceeds the float
  // range, and so does the margin. With 3e38 the front term overflows, while the margin is close
  // to -100 and is taken.
  const Row rows[] = {
      {900, 0, zero, zero},
      {900, -0.0f, zero, zero},
      {900, -192, ok, ok},
      {900, 1e-30f, ok, ok},
      {900, 1e-37f, reach, reach},
      {900, 3e38f, reach, ok},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    // Comparing the optionals checks both whether the value is refused and which message is given;
    // the empty `ok` matches an accepted value.
    EXPECT_EQ(r.rating, check_rating_voltage(r.NBI, r.value));
    EXPECT_EQ(r.wave, check_wave_voltage(r.NBI, r.value));
  }
}

}  // namespace
}  // namespace arrester
