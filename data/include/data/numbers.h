// Number rendering (plain numbers and formatted fields), the parsing of typed
// and filed numbers, and the numeric helpers of the programs. Everything is
// single precision; pure functions, no I/O. The console and the study
// cores share them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace data {

// What stands in place of a value that is not a finite number (a plain
// number shows it after its sign blank; a formatted field after "%").
inline constexpr std::string_view kNotANumberText = "DESBORDE";

// Plain number: sign place (blank or "-"), at most 7 significant digits with
// trailing zeros dropped, then one blank: " 5 ", "-0.2236068 ", " 1.234568E+07 ".
std::string plain_number(float value);

// The same without the sign blank and the trailing blank, for data files and
// for places where a number is written inside a text ("-5", "0.5").
std::string plain_number_bare(float value);
// The same appended to `out` (a table of thousands of numbers makes no
// string for each).
void append_plain_number_bare(std::string& out, float value);

// The finite `magnitude` (>= 0) times 10^power, rounded to a whole number
// as the C library's conversions round (the exact binary value, halves to
// the even number), into `scaled`: false, leaving it, when a step would not
// fit in 64 bits. What "%.*f" and std::to_chars would give in digits, made
// with one integer division (a table of thousands of numbers); the callers
// fall back on std::to_chars when it is false.
bool scaled_decimal(float magnitude, int power, std::uint64_t& scaled);

// Shortest text that reads back to exactly the same float ("0.1", "1E+07",
// "-2.5E-07"); what data files are written with. A value that is not finite
// has no such text: it gives kNotANumberText, which parse_number refuses, so
// it can never be read back as a made-up number (DataWriter refuses to
// write a file that holds one).
std::string shortest_number(float value);

// Formatted print of `values` through `format` ("###.#####  " and the like).
// Each run of "#" with at most one "." is a field; other characters are
// printed unchanged; each value takes the next field, and the format starts
// over when values remain after its last field. After the last value the
// literal text up to the next field (or the end of the format) is printed.
// A format without any field prints its text once and the values are ignored.
std::string format_using(std::string_view format, std::span<const float> values);

// One field: `int_places` digit places before the point (the minus sign takes
// one), `decimals` after it (-1: the field has no point).
std::string format_field(float value, int int_places, int decimals);

// A number as a person types it or an older file holds it: optional blanks,
// optional sign, digits with at most one point (at least one digit), optional
// exponent E/e with optional sign and digits, optional blanks. Anything else,
// and any value that overflows a float, is refused (nullopt). "nan", "inf",
// "1,5", "1.2.3" are refused.
std::optional<float> parse_number(std::string_view text);

// Numeric helpers of the programs.
float nearest(float x);    // nearest integer, halves to the even neighbour
int nearest_int(float x);  // the same as an int, clamped to the int range
float int_part(float x);   // the greatest integer not above x
float exp_of(float x);     // e^x
float ln_of(float x);      // natural logarithm
float power(float x, float y);
float root(float x);  // square root

// True when v is a finite float (neither NaN nor infinite).
bool is_finite(float v);

}  // namespace data
