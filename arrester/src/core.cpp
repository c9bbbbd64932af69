// The surge-arrester study: grounding and distance tables, the defaults of
// the three choices, arrester voltage and discharge current, front terms,
// margins and distances, and the checks that keep a typed value from
// producing a division by zero or an overflow. Every step is stored as a
// float in the order the program uses.
//
// Numeric policy of this study, for every formula: each formula is worked
// out in double from the stored floats and rounded once, when its result is
// stored as a float; so 6 x 342.2 / 320 is stored as 6.41625 and not one
// float step above it, as rounding after every operation would give. A
// result beyond the float range is stored as an infinity (rounding from
// 0x1.ffffffp127 on gives one), which the answer checks refuse before it can
// reach a screen.
#include "arrester/core.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "data/numbers.h"

namespace arrester {

using data::is_finite;
using data::nearest_int;

namespace {
float stored(double value) {
  constexpr double kOverflow = 0x1.ffffffp127;
  if (value >= kOverflow) return std::numeric_limits<float>::infinity();
  if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}
}  // namespace

ArresterTables read_tables(data::ConstantList& list) {
  ArresterTables t;
  for (auto& row : t.grounding) {
    row[0] = list.next();
    row[1] = list.next();
  }
  for (float& k : t.distance) k = list.next();
  return t;
}

ArresterTables built_in_tables() {
  data::ConstantList list(kConstantList);
  return read_tables(list);
}

float grounding_coefficient(const ArresterTables& tables, float g) {
  // The index is clamped so that even a caller that skipped the check can
  // never read outside the table.
  int i = std::clamp(nearest_int(g), 1, 4);
  return tables.grounding[i - 1][1];
}

float distance_factor(const ArresterTables& tables, float d) {
  int i = std::clamp(nearest_int(d), 1, 3);
  return tables.distance[i - 1];
}

// Id = Kd x 2 x NBI / 320 [kA] for a line ending at the substation (c = 1),
// Id = Kd x NBI / 320 [kA] for a substation between lines (c = 2).
// c is compared as typed, not rounded like g and d: it picks no table row,
// and any other answer (1.4, 3) leaves Id as it was, 0 on the first pass.
float discharge_current(float c, float Kd, float NBI, float previous) {
  if (c == 1.0f) return stored(double{Kd} * 2.0 * NBI / 320.0);
  if (c == 2.0f) return stored(double{Kd} * NBI / 320.0);
  return previous;
}

// S = Vn x 100 / 12
float front_term(float Vn_rating) { return stored(double{Vn_rating} * 100.0 / 12.0); }

// M = (NBI - Vd) x 100 / Vd [%]
float protection_margin(float NBI, float Vd) { return stored((double{NBI} - Vd) * 100.0 / Vd); }

// Vt = NBI - 0.2 x NBI [kV]
// The factor is the single-precision 0.2 (0.2000000030), like every number
// of the program.
float reduced_level(float NBI) { return stored(NBI - double{0.2f} * NBI); }

// X = (Vt - Vn) / (S x 2) x 300 [m]
float installation_distance(float Vt, float Vn_rating, float S) {
  return stored((double{Vt} - Vn_rating) / (double{S} * 2.0) * 300.0);
}

void compute_rating(ArresterData& data) {
  data.Va = stored(double{data.Vm} * data.Ce);
  data.Id = discharge_current(data.c, data.Kd, data.NBI, data.Id);
}

void compute_results(ArresterData& data) {
  data.S1 = front_term(data.Vn1);
  data.S2 = front_term(data.Vn2);
  data.M1 = protection_margin(data.NBI, data.Vd1);
  data.M2 = protection_margin(data.NBI, data.Vd2);
  data.Vt = reduced_level(data.NBI);
  data.X1 = installation_distance(data.Vt, data.Vn1, data.S1);
  data.X2 = installation_distance(data.Vt, data.Vn2, data.S2);
}

float grounding_in_force(float g) { return g == 0.0f ? 2.0f : g; }
float condition_in_force(float c) { return c == 0.0f ? 2.0f : c; }
float distance_in_force(float d) { return d == 0.0f ? 1.0f : d; }

ArresterData rate(const ArresterData& data, const ArresterTables& tables) {
  ArresterData out = data;
  out.g = grounding_in_force(data.g);
  out.Ce = grounding_coefficient(tables, out.g);
  out.c = condition_in_force(data.c);
  out.d = distance_in_force(data.d);
  out.Kd = distance_factor(tables, out.d);
  compute_rating(out);
  return out;
}

ArresterData solve(const ArresterData& data, const ArresterTables& tables) {
  ArresterData out = rate(data, tables);
  compute_results(out);
  return out;
}

std::string screen_sentence(Refusal refusal) {
  switch (refusal) {
    case Refusal::kNotZero: return "NO PUEDE SER CERO";
    case Refusal::kOutOfReach: return "VALOR FUERA DE ALCANCE";
    case Refusal::kGroundingRange: return "ELIJA UNA CONDICION DE 1 A 4";
    case Refusal::kDistanceRange: return "ELIJA UNA DISTANCIA DE 1 A 3";
  }
  return {};
}

// Decided: a condition outside the table is asked again (0 still means the
// default), because no coefficient exists for it and guessing one would give
// a plainly wrong arrester voltage. The same for the distance choice.
std::optional<Refusal> refuse_grounding(float g) {
  if (g == 0.0f) return std::nullopt;
  int n = nearest_int(g);
  if (n < 1 || n > 4) return Refusal::kGroundingRange;
  return std::nullopt;
}

std::optional<Refusal> refuse_distance(float d) {
  if (d == 0.0f) return std::nullopt;
  int n = nearest_int(d);
  if (n < 1 || n > 3) return Refusal::kDistanceRange;
  return std::nullopt;
}

// Decided: 0 is refused (it divides the distance) and so is any value whose
// front term or distance would not be a finite number (a magnitude so large
// or so small that single precision overflows); negatives are taken as
// typed.
std::optional<Refusal> refuse_rating_voltage(float NBI, float Vn_rating) {
  if (Vn_rating == 0.0f) return Refusal::kNotZero;
  float S = front_term(Vn_rating);
  float X = installation_distance(reduced_level(NBI), Vn_rating, S);
  if (!is_finite(S) || !is_finite(X)) return Refusal::kOutOfReach;
  return std::nullopt;
}

// Decided: as for the nominal voltage: 0 divides the margin and is refused,
// as is a value whose margin would overflow; negatives are taken as typed.
std::optional<Refusal> refuse_wave_voltage(float NBI, float Vd) {
  if (Vd == 0.0f) return Refusal::kNotZero;
  if (!is_finite(protection_margin(NBI, Vd))) return Refusal::kOutOfReach;
  return std::nullopt;
}

namespace {
std::optional<std::string> worded(std::optional<Refusal> refusal) {
  if (!refusal) return std::nullopt;
  return screen_sentence(*refusal);
}
}  // namespace

std::optional<std::string> check_grounding(float g) { return worded(refuse_grounding(g)); }
std::optional<std::string> check_distance(float d) { return worded(refuse_distance(d)); }
std::optional<std::string> check_rating_voltage(float NBI, float Vn_rating) {
  return worded(refuse_rating_voltage(NBI, Vn_rating));
}
std::optional<std::string> check_wave_voltage(float NBI, float Vd) {
  return worded(refuse_wave_voltage(NBI, Vd));
}

bool selectable(const ArresterData& solved) { return !(solved.M1 < 0) && !(solved.M2 < 0); }

std::optional<std::string> not_selectable_reason(const ArresterData& solved) {
  const bool first = solved.M1 < 0, second = solved.M2 < 0;
  if (!first && !second) return std::nullopt;
  if (first && second) {
    return std::string(
        "los márgenes de protección M1 y M2 son negativos: las tensiones 8/20 µs Vd1 y Vd2 "
        "superan el NBI, y ninguno de los dos valores protege el equipo");
  }
  const std::string n = first ? "1" : "2";
  return "el margen de protección M" + n + " es negativo: la tensión 8/20 µs Vd" + n +
         " supera el NBI, y ese valor no protege el equipo";
}

std::optional<DataProblem> check_data(const ArresterData& data) {
  const std::pair<const char*, std::optional<Refusal>> checks[] = {
      {"g", refuse_grounding(data.g)},
      {"d", refuse_distance(data.d)},
      {"Vn1", refuse_rating_voltage(data.NBI, data.Vn1)},
      {"Vn2", refuse_rating_voltage(data.NBI, data.Vn2)},
      {"Vd1", refuse_wave_voltage(data.NBI, data.Vd1)},
      {"Vd2", refuse_wave_voltage(data.NBI, data.Vd2)}};
  for (const auto& [name, refusal] : checks) {
    if (refusal) return DataProblem{name, *refusal, screen_sentence(*refusal)};
  }
  return std::nullopt;
}

}  // namespace arrester
