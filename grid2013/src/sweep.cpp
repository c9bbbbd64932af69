// Sweep ranges, their combinations, the 2013 rows and the least-length mark.
#include "grid2013/sweep.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "grid2013/solve.h"

namespace grid2013 {
namespace {

// Succeeds only if the whole text is one int: "6" passes, while "", "6x", "+6", " 6" and a number
// too large for int fail. from_chars stops at the first character it can't use, so the end check
// is what rejects trailing text.
bool parse_int(std::string_view s, int& out) {
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

// On failure returns nullopt and puts a message in error that quotes the text as given; on success
// error is left untouched.
std::optional<SweepAxis> parse_axis(std::string_view text, std::string& error) {
  const std::string quoted = "«" + std::string(text) + "»";
  const auto eq = text.find('=');
  if (eq == std::string_view::npos) {
    error = quoted + ": se esperaba NOMBRE=DESDE:HASTA[:PASO], por ejemplo NT=6:20";
    return std::nullopt;
  }
  SweepAxis axis;
  axis.name = std::string(text.substr(0, eq));
  if (axis.name != "NT" && axis.name != "NL" && axis.name != "Nr") {
    error = quoted + ": solo se pueden barrer NT, NL y Nr";
    return std::nullopt;
  }
  std::string_view rest = text.substr(eq + 1);
  std::vector<std::string_view> parts;
  // A colon always opens another part, even an empty one, so "6:" gives "6" and "" and is then
  // refused by parse_int. At least one part is always pushed, which makes parts[0] below valid
  // even when nothing follows the "=".
  for (std::size_t pos = 0;;) {
    const auto colon = rest.find(':', pos);
    parts.push_back(rest.substr(pos, colon == std::string_view::npos ? rest.npos : colon - pos));
    if (colon == std::string_view::npos) break;
    pos = colon + 1;
  }
  bool ok = parts.size() <= 3 && parse_int(parts[0], axis.from);
  // A lone number is a range of one value: "NT=6" runs from 6 to 6.
  axis.to = axis.from;
  if (ok && parts.size() >= 2) ok = parse_int(parts[1], axis.to);
  if (ok && parts.size() == 3) ok = parse_int(parts[2], axis.step);
  if (!ok) {
    error = quoted + ": los límites y el paso deben ser números enteros (DESDE:HASTA[:PASO])";
    return std::nullopt;
  }
  if (axis.step < 1) {
    error = quoted + ": el paso debe ser 1 o mayor";
    return std::nullopt;
  }
  if (axis.to < axis.from) {
    error = quoted + ": HASTA no puede ser menor que DESDE";
    return std::nullopt;
  }
  // Checking from alone is enough: with to >= from and step >= 1, no swept value lies below it.
  const int least = axis.name == "Nr" ? 0 : 2;
  if (axis.from < least) {
    error = quoted + ": " + axis.name + " debe ser " + std::to_string(least) + " o mayor";
    return std::nullopt;
  }
  return axis;
}

// Each point holds one value per axis, in the order of axes. Failure is told by a non-empty error
// together with an empty result.
std::vector<std::vector<int>> sweep_points(const std::vector<SweepAxis>& axes, std::string& error) {
  long total = 1;
  for (std::size_t i = 0; i < axes.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (axes[i].name == axes[j].name) {
        error = axes[i].name + " se barre dos veces";
        return {};
      }
    }
    // The division drops a remainder, so to is reached only when the step lands on it: 6:11:2
    // counts 5 / 2 + 1 = 3 values, 6, 8 and 10. The limit is tested after each axis, before any
    // point is stored.
    total *= (axes[i].to - axes[i].from) / axes[i].step + 1;
    if (total > kMaxSweepDesigns) {
      error = "el barrido pasa de " + std::to_string(kMaxSweepDesigns) + " diseños";
      return {};
    }
  }
  std::vector<std::vector<int>> points;
  points.reserve(static_cast<std::size_t>(total));
  std::vector<int> current;
  for (const SweepAxis& a : axes) current.push_back(a.from);
  // Odometer over the axes, the last one turning fastest.
  for (;;) {
    points.push_back(current);
    std::size_t i = axes.size();
    while (i > 0) {
      --i;
      // For NT=4:12:2 and Nr=10:30:10 the points run (4,10), (4,20), (4,30), (6,10) and so on, 5 *
      // 3 = 15 in all.
      if (current[i] + axes[i].step <= axes[i].to) {
        current[i] += axes[i].step;
        break;
      }
      // This axis is spent: it goes back to its start and the carry moves to the axis before it. A
      // carry out of the first axis means every combination has been stored.
      current[i] = axes[i].from;
      if (i == 0) return points;
    }
    // With no axes the loop above never runs; the result is one empty point, which stands for the
    // base design unchanged.
    if (axes.empty()) return points;
  }
}

void mark_least_length_safe(std::vector<SweepRow>& rows) {
  SweepRow* best = nullptr;
  for (SweepRow& row : rows) {
    row.least_length_safe = false;
    // The strict comparison keeps the earliest row on a tie. Rows without a value come out of
    // sweep with safe false, so they can't be chosen.
    if (row.safe && (best == nullptr || row.LT < best->LT)) best = &row;
  }
  if (best != nullptr) best->least_length_safe = true;
}

Design apply_point(const Design& base, const std::vector<SweepAxis>& axes,
                   const std::vector<int>& values) {
  Design g = base;
  for (std::size_t i = 0; i < axes.size(); ++i) {
    if (axes[i].name == "NT") g.NT = values[i];
    if (axes[i].name == "NL") g.NL = values[i];
    if (axes[i].name == "Nr") g.Nr = values[i];
  }
  return g;
}

// Throws std::invalid_argument on a bad set of axes or at the first design that check refuses; no
// partial rows are returned.
std::vector<SweepRow> sweep(const Design& base, const std::vector<SweepAxis>& axes) {
  std::string error;
  const auto points = sweep_points(axes, error);
  if (!error.empty()) throw std::invalid_argument(error);
  std::vector<SweepRow> rows;
  rows.reserve(points.size());
  for (const auto& p : points) {
    const Design g = apply_point(base, axes, p);
    if (const auto faults = check(g); !faults.empty()) {
      throw std::invalid_argument("NT = " + std::to_string(g.NT) +
                                  ", NL = " + std::to_string(g.NL) +
                                  ", Nr = " + std::to_string(g.Nr) + ": " + faults.front());
    }
    const Results r = solve(g);
    // A value beyond the range of the numbers gives the row no value (and
    // no verdict), never an inf in a table or a plot.
    bool finite = true;
    for (const double v : {r.LC, r.LR, r.LT, r.Rg, r.Em, r.Es, r.E_touch, r.E_step})
      finite = finite && std::isfinite(v);
    // The literal false is least_length_safe, which can be settled only once all rows exist.
    rows.push_back(SweepRow{g.NT, g.NL, g.Nr, r.LC, r.LR, r.LT, r.Rg, r.Em, r.Es, r.E_touch,
                            r.E_step, finite && r.safe, false,
                            finite ? "" : "el cálculo se sale del alcance de los números"});
  }
  mark_least_length_safe(rows);
  return rows;
}

}  // namespace grid2013
