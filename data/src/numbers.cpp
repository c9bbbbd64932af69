// Plain numbers, formatted fields, number parsing and the numeric helpers.
//
// Decided: every rendering rounds the exact binary value of the float to the
// digits shown, exact halves to the even digit, which is what the C library's
// conversions do. Exact halves are not rare in single precision: above 2^20
// a float holds few fractional bits, so kVA and ampere values often end in
// exactly .5 at the seventh digit; rounding them as every standard
// conversion does keeps the figures the same as any other tool shows.
#include "data/numbers.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace data {
namespace {

// Digits of |v| rounded to `decimals` places (>= 0): the integer part
// digits and the fraction digits.
void round_fixed(double magnitude, int decimals, std::string& int_digits,
                 std::string& frac_digits) {
  // A float is at most about 3.4E38: 39 integer digits, plus the decimals a
  // field can ask for.
  // std::to_chars gives the C library's "%.*f" digits (the standard says
  // "as if by printf"), without printf's multiple-precision work.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed,
                                 std::min(decimals, 300));
  std::string s(buf, res.ptr);
  auto point = s.find('.');
  int_digits = s.substr(0, point);
  frac_digits = point == std::string::npos ? "" : s.substr(point + 1);
}

}  // namespace

// Plain numbers. Decided for this suite:
//  - a "0" stands before the point when the value is below 1 (" 0.2236068 ");
//  - fixed notation when the first significant digit's exponent e satisfies
//    -4 <= e < 7 (0.0001 to 9999999.5), E notation otherwise, with the
//    mantissa's trailing zeros dropped and a signed two-digit exponent
//    ("1.234568E+07", "1E-05");
//  - zero and negative zero print as " 0 ";
//  - a NaN or infinity, which the programs check for before printing,
//    would print as kNotANumberText, never as "nan", "inf" or a plausible 0.
bool scaled_decimal(float magnitude, int power, std::uint64_t& scaled) {
  constexpr std::uint64_t kMax = ~std::uint64_t{0};
  if (!(magnitude >= 0) || !std::isfinite(magnitude) || power > 19 || power < -19) return false;
  if (magnitude == 0) {
    scaled = 0;
    return true;
  }
  // The float is m * 2^e exactly, m a whole number below 2^24: its own
  // bits (a subnormal has no hidden bit and the least exponent).
  const auto bits = std::bit_cast<std::uint32_t>(magnitude);
  const int biased = static_cast<int>(bits >> 23);
  const std::uint64_t m = (bits & 0x7FFFFFu) | (biased != 0 ? 0x800000u : 0u);
  const int e = (biased != 0 ? biased : 1) - 150;
  static constexpr std::uint64_t kTens[20] = {1,
                                              10,
                                              100,
                                              1000,
                                              10000,
                                              100000,
                                              1000000,
                                              10000000,
                                              100000000,
                                              1000000000,
                                              10000000000,
                                              100000000000,
                                              1000000000000,
                                              10000000000000,
                                              100000000000000,
                                              1000000000000000,
                                              10000000000000000,
                                              100000000000000000,
                                              1000000000000000000,
                                              10000000000000000000u};
  const std::uint64_t ten = kTens[power < 0 ? -power : power];
  // num / den, num = m * 2^max(e,0) * 10^max(power,0), den the rest.
  std::uint64_t num = m, den = 1;
  if (power >= 0) {
    if (num > kMax / ten) return false;
    num *= ten;
  } else {
    den = ten;
  }
  if (e >= 0) {
    if (e >= 64 || num > (kMax >> e)) return false;
    num <<= e;
  } else {
    if (-e >= 64 || den > (kMax >> -e)) return false;
    den <<= -e;
  }
  std::uint64_t q = num / den;
  const std::uint64_t rem = num % den;
  const std::uint64_t rest = den - rem;  // rem + rest = den, without overflow
  if (rem > rest || (rem == rest && (q & 1) != 0)) ++q;
  scaled = q;
  return true;
}

namespace {

// Seven significant digits of a finite positive magnitude into `digits`
// (without trailing zeros, at least one) and the decimal exponent of the
// first: std::to_chars's "%.6e" digits, which the integer path gives where
// the scaled value fits in 64 bits.
std::size_t significant_digits(float magnitude, char (&digits)[16], int& exponent) {
  std::uint64_t n = 0;
  int e = static_cast<int>(std::floor(std::log10(static_cast<double>(magnitude))));
  bool done = false;
  for (int tries = 0; tries < 4; ++tries) {
    if (!scaled_decimal(magnitude, 6 - e, n)) break;
    if (n >= 10000000) {
      ++e;  // the guess was low, or the digits rounded up to 10^7
    } else if (n < 1000000) {
      --e;
    } else {
      done = true;
      break;
    }
  }
  std::size_t count = 0;
  if (done) {
    exponent = e;
    for (int i = 6; i >= 0; --i) {
      digits[i] = static_cast<char>('0' + n % 10);
      n /= 10;
    }
    count = 7;
  } else {
    char buf[64];
    const char* const end = std::to_chars(buf, buf + sizeof buf, static_cast<double>(magnitude),
                                          std::chars_format::scientific, 6)
                                .ptr;
    const char* const e_pos = std::find(static_cast<const char*>(buf), end, 'e');
    int x = 0;
    for (const char* p = e_pos + 2; p < end; ++p) x = x * 10 + (*p - '0');
    exponent = e_pos + 1 < end && e_pos[1] == '-' ? -x : x;
    for (const char* p = buf; p < e_pos && count < sizeof digits; ++p)
      if (*p >= '0' && *p <= '9') digits[count++] = *p;
  }
  while (count > 1 && digits[count - 1] == '0') --count;
  return count;
}

}  // namespace

void append_plain_number_bare(std::string& out, float value) {
  if (!std::isfinite(value)) {
    out += kNotANumberText;
    return;
  }
  if (value == 0.0f) {
    out += '0';
    return;
  }
  char digits[16];
  int e = 0;
  const std::size_t n = significant_digits(std::fabs(value), digits, e);
  const std::string_view d(digits, n);
  if (value < 0) out += '-';
  if (e >= -4 && e < 7) {
    if (e >= 0) {
      const std::size_t int_len = static_cast<std::size_t>(e + 1);
      out += d.substr(0, std::min(n, int_len));
      if (n < int_len) out.append(int_len - n, '0');
      if (n > int_len) {
        out += '.';
        out += d.substr(int_len);
      }
    } else {
      out += "0.";
      out.append(static_cast<std::size_t>(-e - 1), '0');
      out += d;
    }
    return;
  }
  out += d.substr(0, 1);
  if (n > 1) {
    out += '.';
    out += d.substr(1);
  }
  const int a = std::abs(e);
  out += 'E';
  out += e < 0 ? '-' : '+';
  if (a >= 100) out += static_cast<char>('0' + a / 100);
  out += static_cast<char>('0' + a / 10 % 10);
  out += static_cast<char>('0' + a % 10);
}

std::string plain_number_bare(float value) {
  std::string out;
  append_plain_number_bare(out, value);
  return out;
}

std::string plain_number(float value) {
  std::string bare = plain_number_bare(value);
  if (bare[0] == '-') return bare + " ";
  return " " + bare + " ";
}

std::string shortest_number(float value) {
  if (!std::isfinite(value)) return std::string(kNotANumberText);
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string s(buf, ec == std::errc() ? end : buf);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

// Formatted field. Decided: a value that rounds to zero shows without a
// minus sign; the "0" before the point is dropped only when the field has
// no room for it ("#.##" with -0.5 gives "-.50"); what still does not fit is
// printed whole after "%" with the field's decimals.
std::string format_field(float value, int int_places, int decimals) {
  int frac = decimals < 0 ? 0 : decimals;
  int width = int_places + (decimals < 0 ? 0 : 1 + decimals);
  if (!std::isfinite(value)) return "%" + std::string(kNotANumberText);
  std::string ip, fp;
  round_fixed(std::fabs(static_cast<double>(value)), frac, ip, fp);
  bool zero = ip == "0" && fp.find_first_not_of('0') == std::string::npos;
  std::string sign = (value < 0 && !zero) ? "-" : "";
  std::string tail = decimals < 0 ? "" : "." + fp;
  std::string full = sign + ip + tail;
  auto pad = [&](const std::string& s) {
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
  };
  if (static_cast<int>(full.size()) <= width) return pad(full);
  if (ip == "0" && decimals > 0) {
    std::string without_zero = sign + tail;
    if (static_cast<int>(without_zero.size()) <= width) return pad(without_zero);
  }
  return "%" + full;
}

namespace {

struct Token {
  bool field = false;
  std::string literal;
  int int_places = 0;
  int decimals = -1;
};

std::vector<Token> tokenize(std::string_view format) {
  std::vector<Token> tokens;
  std::string literal;
  std::size_t i = 0;
  auto starts_field = [&](std::size_t k) {
    return format[k] == '#' || (format[k] == '.' && k + 1 < format.size() && format[k + 1] == '#');
  };
  while (i < format.size()) {
    if (!starts_field(i)) {
      literal.push_back(format[i++]);
      continue;
    }
    if (!literal.empty()) tokens.push_back({false, literal, 0, -1});
    literal.clear();
    Token f{true, {}, 0, -1};
    while (i < format.size() && format[i] == '#') {
      ++f.int_places;
      ++i;
    }
    if (i < format.size() && format[i] == '.') {
      ++i;
      f.decimals = 0;
      while (i < format.size() && format[i] == '#') {
        ++f.decimals;
        ++i;
      }
    }
    tokens.push_back(f);
  }
  if (!literal.empty()) tokens.push_back({false, literal, 0, -1});
  return tokens;
}

}  // namespace

std::string format_using(std::string_view format, std::span<const float> values) {
  std::vector<Token> tokens = tokenize(format);
  bool has_field = false;
  for (const Token& t : tokens) has_field = has_field || t.field;
  std::string out;
  if (!has_field) {
    out = std::string(format);
    return out;
  }
  std::size_t t = 0, v = 0;
  while (true) {
    const Token& tok = tokens[t];
    if (tok.field) {
      if (v == values.size()) break;
      out += format_field(values[v++], tok.int_places, tok.decimals);
    } else {
      out += tok.literal;
    }
    if (++t == tokens.size()) {
      if (v == values.size()) break;
      t = 0;
    }
  }
  return out;
}

std::optional<float> parse_number(std::string_view text) {
  std::size_t b = text.find_first_not_of(" \t");
  if (b == std::string_view::npos) return std::nullopt;
  std::size_t e = text.find_last_not_of(" \t");
  std::string_view s = text.substr(b, e - b + 1);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::size_t mantissa_start = i;
  int digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  std::size_t mantissa_end = i;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    int exp_digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  (void)mantissa_end;
  // from_chars takes no leading "+" and no leading "." before digits is
  // fine; the sign is applied afterwards.
  std::string body(s.substr(mantissa_start));
  if (body[0] == '.') body.insert(body.begin(), '0');
  float value = 0.0f;
  auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Overflow is refused; an underflow is taken as the nearest float.
    double d = std::strtod(body.c_str(), nullptr);
    if (!(std::fabs(d) <= static_cast<double>(FLT_MAX))) return std::nullopt;
    value = static_cast<float>(d);
  } else if (ec != std::errc() || ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

float nearest(float x) { return std::nearbyint(x); }

int nearest_int(float x) {
  float r = std::nearbyint(x);
  if (!(r > static_cast<float>(INT_MIN))) return INT_MIN;
  if (!(r < static_cast<float>(INT_MAX))) return INT_MAX;
  return static_cast<int>(r);
}

float int_part(float x) { return std::floor(x); }
float exp_of(float x) { return std::exp(x); }
float ln_of(float x) { return std::log(x); }
float power(float x, float y) { return std::pow(x, y); }
float root(float x) { return std::sqrt(x); }
bool is_finite(float v) { return std::isfinite(v); }

}  // namespace data
