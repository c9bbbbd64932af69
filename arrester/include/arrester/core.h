// The surge-arrester study without a console: the record of a study, the
// tables of the program's constant list, the calculation with its defaults,
// and the checks of the typed values. Screens, the printed report and the
// command line call `rate` and `solve`; none of them computes a value
// itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/constant_list.h"

namespace arrester {

// The program's built-in constant list: four (condition number, Ce) pairs,
// then the three distance factors Kd.
inline constexpr std::string_view kConstantList = " 1, 0.7, 2, 0.8, 3, 1, 4, 1,  3,  2, 1";

// Grounding table (column 0 the condition number, read and never used;
// column 1 the grounding coefficient Ce) and the distance-factor vector Kd.
struct ArresterTables {
  float grounding[4][2] = {};
  float distance[3] = {};
};

// Reads the tables from the constant list, row by row, then the Kd vector.
ArresterTables read_tables(data::ConstantList& list);
// The tables of the built-in list, as the program reads them at start.
ArresterTables built_in_tables();

// Every quantity of a study, named by its symbol (kV, kA, Hz, %, m as
// noted): the typed values, then what `solve` computes from them. All start
// at 0 or empty and survive a repeated pass.
struct ArresterData {
  float Vn = 0;            // nominal system voltage, kV (shown only)
  float Vm = 0;            // maximum system voltage, kV
  float f = 0;             // frequency, Hz (shown only)
  float NBI = 0;           // impulse insulation level, kV
  float g = 0;             // grounding condition 1..4 (0 means 2)
  float Ce = 0;            // grounding coefficient
  float c = 0;             // line-substation condition 1 or 2 (0 means 2)
  float d = 0;             // lightning-to-arrester distance choice 1..3 (0 means 1)
  float Kd = 0;            // distance factor
  float Va = 0;            // nominal arrester voltage, kV
  float Id = 0;            // discharge current, kA
  std::string class_text;  // arrester class as typed ("class" is a keyword)
  std::string type_text;   // arrester type as typed
  float Vn1 = 0, Vn2 = 0;  // nominal voltages of the two nearest ratings, kV
  float Id1 = 0, Id2 = 0;  // their discharge currents, kA (only Id1 is shown)
  float Vi1 = 0, Vi2 = 0;  // their 1.2/50 us wave voltages, kV (shown only)
  float Vd1 = 0, Vd2 = 0;  // their 8/20 us wave voltages, kV
  float S1 = 0, S2 = 0;    // front term of each rating
  float M1 = 0, M2 = 0;    // protection margin of each rating, %
  float Vt = 0;            // reduced insulation level, kV
  float X1 = 0, X2 = 0;    // distance of each rating from the transformer, m
};

// ---------------------------------------------------------------- calculation
// Each formula is evaluated in double from its float operands and rounded
// once to the float it is stored in; a result beyond the float range comes
// back as an infinity (the answer checks keep such inputs out).

// Ce for condition g (nearest integer 1..4) and Kd for choice d (1..3).
// Precondition: the choice is in range (the screens refuse the rest).
float grounding_coefficient(const ArresterTables& tables, float g);
float distance_factor(const ArresterTables& tables, float d);

// Id = Kd x 2 x NBI / 320 when c = 1, Kd x NBI / 320 when c = 2; any other
// c keeps `previous`.
float discharge_current(float c, float Kd, float NBI, float previous);

// Front term S = Vn x 100 / 12 of a rating.
float front_term(float Vn_rating);
// Margin M = (NBI - Vd) x 100 / Vd, in %.
float protection_margin(float NBI, float Vd);
// Reduced insulation level Vt = NBI - 0.2 x NBI, kV.
float reduced_level(float NBI);
// Distance X = (Vt - Vn) / (S x 2) x 300, in m.
float installation_distance(float Vt, float Vn_rating, float S);

// Va = Vm x Ce, then Id.
void compute_rating(ArresterData& data);
// S1, S2, M1, M2, Vt, X1, X2 in that order.
void compute_results(ArresterData& data);

// The defaults of the three choices: a grounding condition of 0 means 2, a
// line-substation condition of 0 means 2, a distance choice of 0 means 1.
float grounding_in_force(float g);
float condition_in_force(float c);
float distance_in_force(float d);

// The arrester rating from the system data: the defaults applied to g, c
// and d, Ce and Kd looked up, then Va and Id (an Id of `data` is kept when c
// is neither 1 nor 2). The ratings' results are left as they are.
ArresterData rate(const ArresterData& data, const ArresterTables& tables);
// The whole study: `rate`, then the margins and distances of both ratings.
ArresterData solve(const ArresterData& data, const ArresterTables& tables);

// ---------------------------------------------------------------- verdict

// Whether the two ratings can be selected: a negative protection margin
// (M1 or M2 below 0, the rating's 8/20 us voltage above the NBI) means that
// rating does not protect the equipment. A margin of exactly 0 protects to
// the limit and is taken.
bool selectable(const ArresterData& solved);
// Why a solved record is not selectable, in Spanish, naming the margins
// below 0; nullopt when it is selectable.
std::optional<std::string> not_selectable_reason(const ArresterData& solved);

// ---------------------------------------------------------------- answer checks

// Why an answer is refused, as data: each face words it in its own
// sentence. The ranges are fixed: a condition 1 to 4, a distance 1 to 3.
enum class Refusal {
  kNotZero,         // a rating's nominal or 8/20 us voltage of 0
  kOutOfReach,      // a value whose distance or margin is not finite
  kGroundingRange,  // a grounding condition outside 1..4
  kDistanceRange,   // a distance choice outside 1..3
};
// The sentence the screens show in place of a refused answer.
std::string screen_sentence(Refusal refusal);

// Each returns the refusal of an answer, or nullopt when it is taken. A
// choice of 0 is taken (its default).
std::optional<Refusal> refuse_grounding(float g);
std::optional<Refusal> refuse_distance(float d);
// A rating's nominal voltage: not 0, and its front term and distance finite.
std::optional<Refusal> refuse_rating_voltage(float NBI, float Vn_rating);
// A rating's 8/20 us voltage: not 0, and its margin finite.
std::optional<Refusal> refuse_wave_voltage(float NBI, float Vd);

// The same checks worded for the screens: the short message shown in place
// of a refused answer.
std::optional<std::string> check_grounding(float g);
std::optional<std::string> check_distance(float d);
std::optional<std::string> check_rating_voltage(float NBI, float Vn_rating);
std::optional<std::string> check_wave_voltage(float NBI, float Vd);

// The first refusal of a whole record (g, d, Vn1, Vn2, Vd1, Vd2 in the
// order the screens ask them), with the field's name: for callers that take
// the data in one piece. `message` is the screens' sentence.
struct DataProblem {
  std::string field;
  Refusal refusal;
  std::string message;
};
std::optional<DataProblem> check_data(const ArresterData& data);

}  // namespace arrester
