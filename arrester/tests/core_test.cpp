// The arrester study core on the worked examples, the tables read from the
// constant list, the defaults of the choices, and the checks that keep
// divisors and overflows out. Links the core alone.
#include "arrester/core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "data/numbers.h"
#include "kz/test_support.h"

namespace arrester {
namespace {

ArresterTables tables() { return built_in_tables(); }

// Within half a unit of the 7th significant digit.
void expect_near7(float expected, float actual) {
  EXPECT_TRUE(kz::test::within_digits(expected, actual, 7));
}

TEST(ArresterTables, ChoicesRoundToTheNearestRowHalvesToEven) {
  const ArresterTables t = tables();
  struct Row {
    float choice;
    float Ce;
  };
  for (Row r : {Row{1, 0.7f}, Row{2, 0.8f}, Row{3, 1}, Row{4, 1}, Row{1.4f, 0.7f}, Row{2.5f, 0.8f},
                Row{3.5f, 1}}) {
    SCOPED_TRACE(r.choice);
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

// The rating from the typed system data, the core's defaults included: 0
// (an empty answer) means grounding 2, line-substation 2, distance 1.
TEST(ArresterCalculation, ArresterVoltageAndDischargeCurrent) {
  struct Row {
    const char* name;
    float Vm, g, c, d, NBI, previous_Id;
    float Va, Id;
  };
  const Row rows[] = {
      {"nothing typed", 0, 0, 0, 0, 0, 0, 0, 0},
      {"Vm 245, g 1", 245, 1, 0, 0, 0, 0, 171.5f, 0},
      {"Vm 123, g 3", 123, 3, 0, 0, 0, 0, 123, 0},
      {"g empty means 2", 245, 0, 0, 0, 0, 0, 196, 0},
      {"line ends at the substation", 0, 0, 1, 2, 1050, 0, 0, 13.125f},
      {"substation between lines", 0, 0, 2, 2, 1050, 0, 0, 6.5625f},
      {"c and d empty mean 2 and 1", 0, 0, 0, 0, 1050, 0, 0, 9.84375f},
      {"rounded once when stored", 0, 0, 1, 0, 342.2f, 0, 0, 6.41625f},
      {"other condition keeps Id", 0, 0, 3, 2, 1050, 7.5f, 0, 7.5f},
      {"near 1 is not 1", 0, 0, 1.4f, 2, 1050, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ArresterData data;
    data.Vm = r.Vm;
    data.g = r.g;
    data.c = r.c;
    data.d = r.d;
    data.NBI = r.NBI;
    data.Id = r.previous_Id;
    const ArresterData rated = rate(data, tables());
    expect_near7(r.Va, rated.Va);
    expect_near7(r.Id, rated.Id);
    // Rating again what is rated changes nothing.
    EXPECT_EQ(rate(rated, tables()).Id, rated.Id);
  }
}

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
  const float S = front_term(22);
  const Row rows[] = {
      {"discharge current", discharge_current(1, 3, 342.2f, 0), " 6.41625 "},
      {"margin", protection_margin(1293.91f, 1179), " 9.746398 "},
      {"distance", installation_distance(reduced_level(100), 22, S), " 47.45455 "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.shown, data::plain_number(r.value));
  }
}

// The choices in force after their defaults, the worked example solved
// whole, and the checks of a whole record.
TEST(ArresterStudy, DefaultsAndTheWholeStudy) {
  ArresterData typed;
  const ArresterData rated = rate(typed, tables());
  EXPECT_EQ(rated.g, 2.0f);
  EXPECT_EQ(rated.Ce, 0.8f);
  EXPECT_EQ(rated.c, 2.0f);
  EXPECT_EQ(rated.d, 1.0f);
  EXPECT_EQ(rated.Kd, 3.0f);

  // The worked example: Vm 245, g 1, c 1, d 2, ratings 192 kV / 600 kV.
  typed.Vm = 245, typed.g = 1, typed.c = 1, typed.d = 2, typed.NBI = 900;
  typed.Vn1 = typed.Vn2 = 192, typed.Vd1 = typed.Vd2 = 600;
  const ArresterData solved = solve(typed, tables());
  expect_near7(171.5f, solved.Va);
  expect_near7(11.25f, solved.Id);
  expect_near7(50, solved.M1);
  expect_near7(49.5f, solved.X2);
  EXPECT_FALSE(check_data(typed).has_value());

  typed.d = 4;
  auto problem = check_data(typed);
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->field, "d");
  typed.d = 0, typed.Vd2 = 0;
  problem = check_data(typed);
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->field, "Vd2");
  EXPECT_EQ(problem->message, "NO PUEDE SER CERO");
}

// Selectable unless a margin is below 0 (a rating whose 8/20 us voltage is
// above the NBI); a margin of exactly 0 is taken. The reason names the
// negative margins.
TEST(ArresterStudy, ANegativeMarginIsNotSelectable) {
  struct Row {
    float Vd1, Vd2;
    bool selectable;
    const char* named;  // in the reason
  };
  const Row rows[] = {
      {600, 600, true, nullptr}, {900, 900, true, nullptr},      {1200, 600, false, "M1 "},
      {600, 901, false, "M2 "},  {1200, 1000, false, "M1 y M2"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Vd1);
    SCOPED_TRACE(r.Vd2);
    ArresterData typed;
    typed.NBI = 900, typed.Vn1 = typed.Vn2 = 192, typed.Vd1 = r.Vd1, typed.Vd2 = r.Vd2;
    const ArresterData solved = solve(typed, tables());
    EXPECT_EQ(selectable(solved), r.selectable);
    const std::optional<std::string> reason = not_selectable_reason(solved);
    ASSERT_EQ(reason.has_value(), !r.selectable);
    if (reason) {
      EXPECT_NE(reason->find(r.named), std::string::npos) << *reason;
      EXPECT_NE(reason->find("supera"), std::string::npos) << *reason;
    }
  }
}

TEST(ArresterChecks, ChoicesOutsideTheTablesAreRefused) {
  struct Row {
    float value;
    bool grounding_ok, distance_ok;
  };
  const Row rows[] = {
      {0, true, true},    {1, true, true},     {0.4f, false, false}, {0.5f, false, false},
      {3, true, true},    {3.5f, true, false}, {4.5f, true, false},  {4.6f, false, false},
      {2.5f, true, true}, {-1, false, false},  {-0.0f, true, true},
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
  const Row rows[] = {
      {900, 0, zero, zero},  {900, -0.0f, zero, zero},    {900, -192, ok, ok},
      {900, 1e-30f, ok, ok}, {900, 1e-37f, reach, reach}, {900, 3e38f, reach, ok},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(r.rating, check_rating_voltage(r.NBI, r.value));
    EXPECT_EQ(r.wave, check_wave_voltage(r.NBI, r.value));
  }
}

}  // namespace
}  // namespace arrester
