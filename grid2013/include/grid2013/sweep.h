// A design sweep: every combination of conductor counts and rod counts over
// given ranges, one row per design, and the safe design of least buried
// length marked. The range parsing and the marking serve either method; the
// 2013 rows are computed here, the legacy ones by the caller.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid2013/design.h"

namespace grid2013 {

// One swept quantity: NT, NL or Nr from `from` to `to` (both included) in
// steps of `step`.
struct SweepAxis {
  std::string name;
  int from = 0, to = 0, step = 1;
};

// Most designs one sweep may hold.
inline constexpr long kMaxSweepDesigns = 100000;

// Parses "NT=6:20", "Nr=0:40:4" or "NL=8"; on a fault returns nullopt and
// sets `error` to a Spanish text naming the text and the fault.
std::optional<SweepAxis> parse_axis(std::string_view text, std::string& error);

// The axes' combinations, the first axis outermost; each point holds one
// value per axis. Empty with `error` set when two axes share a name or the
// sweep holds more than kMaxSweepDesigns designs.
std::vector<std::vector<int>> sweep_points(const std::vector<SweepAxis>& axes, std::string& error);

// One design of a sweep.
struct SweepRow {
  int NT = 0, NL = 0, Nr = 0;
  double LC = 0;                   // conductor length, m
  double LR = 0;                   // rod length, m
  double LT = 0;                   // total buried length, m
  double Rg = 0;                   // grid resistance, ohm
  double Em = 0, Es = 0;           // mesh and step voltages, V
  double E_touch = 0, E_step = 0;  // their tolerable values, V
  bool safe = false;
  bool least_length_safe = false;
  // Not empty when the design's calculation has no value: the reason, in
  // Spanish; then only the counts and lengths are meaningful and the row
  // is not safe.
  std::string no_value;
};

// Sets least_length_safe on the safe row of least LT, the first one in
// sweep order among equals; on none when no row is safe.
void mark_least_length_safe(std::vector<SweepRow>& rows);

// Applies a point's values to a copy of the design, by axis name.
Design apply_point(const Design& base, const std::vector<SweepAxis>& axes,
                   const std::vector<int>& values);

// The 2013 sweep of a design. Throws std::invalid_argument naming the
// first design that cannot be solved, or a fault of the axes.
std::vector<SweepRow> sweep(const Design& base, const std::vector<SweepAxis>& axes);

}  // namespace grid2013
