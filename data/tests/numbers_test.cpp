// Plain numbers, formatted fields and number parsing.
#include "data/numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace data {
namespace {

TEST(PlainNumber, Boundaries) {
  struct Row {
    float value;
    const char* expected;
  };
  // The first place is a minus or a blank, and negative zero counts as zero. Seven significant
  // digits are kept, so 12345678 becomes 1.234568E+07. Plain notation reaches 9999999, and
  // 10000000 already takes an exponent; at the small end 0.0001 is plain and 0.00001 is not.
  const Row rows[] = {
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {5.0f, " 5 "},
      {-5.0f, "-5 "},
      {0.2236068f, " 0.2236068 "},
      {-0.3333333f, "-0.3333333 "},
      {0.66666663f, " 0.6666666 "},
      {2.0f / 3.0f, " 0.6666667 "},
      {1.6666666f, " 1.666667 "},
      {14.8794f, " 14.8794 "},
      {1377020.0f, " 1377020 "},
      {9999999.0f, " 9999999 "},
      {12345678.0f, " 1.234568E+07 "},
      {10000000.0f, " 1E+07 "},
      {0.0001f, " 0.0001 "},
      {0.00001f, " 1E-05 "},
      {-0.000012345f, "-1.2345E-05 "},
      {100.0f, " 100 "},
      {0.1f, " 0.1 "},
      {502.0437f, " 502.0437 "},
      {1377020.5f, " 1377020 "},
      {std::numeric_limits<float>::infinity(), " DESBORDE "},
      {std::numeric_limits<float>::quiet_NaN(),
       " DESBORDE "},  // an exact half goes to the even digit
      {1377021.5f, " 1377022 "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.expected);
    EXPECT_EQ(plain_number(r.value), r.expected);
  }
}

// The integer path of the number texts against std::to_chars, the C
// library's rounding: exact halves to the even number, and floats of every
// binade from 2^-40 to 2^60 at the powers the fields and plain numbers use
// (an exhaustive run over every float agreed when the path was written).
TEST(ScaledDecimal, RoundsAsToChars) {
  // The expected integer is value times ten to the power, rounded: 0.125 at power 2 is 12.5 and
  // goes to the even 12, while 0.375 gives 37.5 and goes to 38.
  struct Half {
    float value;
    int power;
    std::uint64_t expected;
  };
  for (const Half& h : {Half{0.5f, 0, 0}, Half{1.5f, 0, 2}, Half{2.5f, 0, 2}, Half{0.125f, 2, 12},
                        Half{0.375f, 2, 38}, Half{1377020.5f, 0, 1377020},
                        Half{1377021.5f, 0, 1377022}, Half{0.0f, 5, 0}}) {
    // No row expects 99, so a call that returned true without storing a result would fail the
    // comparison.
    std::uint64_t scaled = 99;
    ASSERT_TRUE(scaled_decimal(h.value, h.power, scaled)) << h.value;
    EXPECT_EQ(scaled, h.expected) << h.value << " e" << h.power;
  }
  std::uint64_t unused = 0;
  EXPECT_FALSE(scaled_decimal(3e38f, 5, unused));  // beyond 64 bits: the caller's fallback
  // Negative values are refused, so a caller has to deal with the sign itself.
  EXPECT_FALSE(scaled_decimal(-1.0f, 0, unused));
  for (int binade = -40; binade <= 60; ++binade) {
    for (const float mantissa : {1.0f, 1.1f, 1.5f, 1.9999999f, 1.2345678f}) {
      // ldexp only moves the exponent, so each mantissa keeps its exact bits in every binade.
      const float v = std::ldexp(mantissa, binade);
      for (int power = 0; power <= 8; ++power) {
        std::uint64_t scaled = 0;
        // A refused pair has no integer to compare: 2^60 at power 8 is about 1.15e26, beyond 64
        // bits.
        if (!scaled_decimal(v, power, scaled)) continue;
        char buf[400];
        // Widening a float to double is exact, so to_chars rounds the very same value.
        const char* end = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v),
                                        std::chars_format::fixed, power)
                              .ptr;
        std::string digits(static_cast<const char*>(buf), end);
        // Without the point the text reads as the scaled integer: 0.125 at power 2 prints as 0.12,
        // becomes 012, and the next step leaves 12.
        digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
        // For all zeros the search finds nothing and returns npos; the minimum then keeps the last
        // digit, so 000 becomes 0, as to_string writes it.
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        EXPECT_EQ(std::to_string(scaled), digits) << v << " e" << power;
      }
    }
  }
}

TEST(FormatUsing, Fields) {
  struct Row {
    const char* format;
    std::vector<float> values;
    const char* expected;
  };
  // A percent sign marks a number wider than its field, judged after rounding: 999.999 becomes
  // 1000.00 and no longer fits. A negative fraction may drop its leading zero to fit, as in -.50,
  // and a value that rounds to zero loses its minus. The format repeats while values remain, and
  // output stops at the first field without one.
  const Row rows[] = {
      {"####.#####", {-0.3333333f}, "  -0.33333"},
      {"###.##### ", {-12.12678f}, "-12.12678 "},
      {"###.##### ", {1000.0f}, "%1000.00000 "},
      {"###.##### ", {-100.0f}, "%-100.00000 "},
      {"###.### ", {22.07715f}, " 22.077 "},
      {"#.##", {0.5f}, "0.50"},
      {"#.##", {-0.5f}, "-.50"},
      {".##", {0.5f}, ".50"},
      {"##", {2.5f}, " 2"},  // exact halves go to the even digit
      {"##", {3.5f}, " 4"},
      {"####.##", {84755.125f}, "%84755.12"},
      {"####.##", {84755.375f}, "%84755.38"},
      {"###.#####", {1e20f}, "%100000002004087734272.00000"},  // whole, as it stands
      {"##", {-0.4f}, " 0"},
      {"####.#####", {-0.000001f}, "   0.00000"},
      {"###.##", {999.999f}, "%1000.00"},
      {"     ##    ####.####", {3.0f, 0.12345f}, "      3       0.1235"},
      {"## ", {1.0f, 2.0f, 3.0f}, " 1  2  3 "},
      {"V= ##  W= ##", {7.0f}, "V=  7  W= "},
      {"SIN CAMPOS", {1.0f}, "SIN CAMPOS"},
      {"###.##### ", {-std::numeric_limits<float>::infinity()}, "%DESBORDE "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.format);
    EXPECT_EQ(format_using(r.format, r.values), r.expected);
  }
}

TEST(ParseNumber, AcceptsWhatPeopleTypeAndRefusesTheRest) {
  struct Row {
    const char* text;
    bool ok;
    float value;
  };
  // Blanks around a number pass but blanks inside do not. Too small a value becomes 0, as 1e-50
  // does, while one too large for a float, such as 1e40, is refused. Words for infinity and NaN,
  // hexadecimal and a decimal comma are refused as well.
  const Row rows[] = {
      {"1.5", true, 1.5f},    {"-.5", true, -0.5f}, {"2E3", true, 2000.0f},
      {" 42 ", true, 42.0f},  {"+7", true, 7.0f},   {"1.5E+07", true, 1.5e7f},
      {"-.25", true, -0.25f}, {"5.", true, 5.0f},   {"1e-50", true, 0.0f},
      {"abc", false, 0},      {"1,5", false, 0},    {"1.2.3", false, 0},
      {"1e40", false, 0},     {"nan", false, 0},    {"inf", false, 0},
      {".", false, 0},        {"-", false, 0},      {"1e", false, 0},
      {"", false, 0},         {"0x10", false, 0},   {"1 2", false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    auto v = parse_number(r.text);
    // An assertion, not an expectation: it leaves the test before an empty optional could be
    // dereferenced below.
    ASSERT_EQ(v.has_value(), r.ok);
    if (r.ok) {
      EXPECT_EQ(*v, r.value);
    }
  }
}

TEST(ShortestNumber, ReadsBackBitForBit) {
  const float values[] = {0.1f,        -0.3333333f, 1e7f,   2.74400f, 1.0f / 3.0f,
                          123456.789f, -0.0f,       1e-30f, 3.4e38f,  0.0f};
  for (float v : values) {
    std::string s = shortest_number(v);
    SCOPED_TRACE(s);
    auto back = parse_number(s);
    ASSERT_TRUE(back.has_value());
    // Negative zero compares equal to zero, so the value check alone would miss a lost sign.
    EXPECT_EQ(std::signbit(*back), std::signbit(v));
    EXPECT_EQ(*back, v);
  }
  EXPECT_EQ(shortest_number(0.5f), "0.5");
}

TEST(ShortestNumber, ANonFiniteValueGetsNoTextThatReadsBack) {
  for (float v : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()}) {
    std::string s = shortest_number(v);
    // A text of 0 would read back as a valid number and hide that the value was not finite.
    EXPECT_NE(s, "0");
    EXPECT_FALSE(parse_number(s).has_value()) << s;
  }
}

TEST(NumericHelpers, NearestRoundsHalvesToEven) {
  EXPECT_EQ(nearest(2.5f), 2.0f);
  EXPECT_EQ(nearest(3.5f), 4.0f);
  EXPECT_EQ(nearest(-2.5f), -2.0f);
  EXPECT_EQ(nearest(2.6f), 3.0f);
  EXPECT_EQ(nearest_int(1.5f), 2);
  // A value beyond the int range gives the largest int; converting it directly would be undefined.
  EXPECT_EQ(nearest_int(1e20f), std::numeric_limits<int>::max());
  // Rounds down rather than toward zero, so -1.5 gives -2 where a cast to int would give -1.
  EXPECT_EQ(int_part(-1.5f), -2.0f);
  EXPECT_EQ(int_part(1.9f), 1.0f);
}

}  // namespace
}  // namespace data
