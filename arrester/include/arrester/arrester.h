// The surge-arrester program: every value of a run, the tables read from the
// program's constant list, the calculation steps and the chain of screens.
// The calculation functions are pure; the screens live in screens.cpp and
// talk to the user only through the console.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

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
ArresterTables read_tables(console::ConstantList& list);

// Every quantity of a run, named by its symbol (kV, kA, Hz, %, m as noted).
// All start at 0 or empty and survive a repeated pass.
struct ArresterData {
  float Vn = 0;   // nominal system voltage, kV (shown only)
  float Vm = 0;   // maximum system voltage, kV
  float f = 0;    // frequency, Hz (shown only)
  float NBI = 0;  // impulse insulation level, kV
  float g = 0;    // grounding condition 1..4 (0 means 2)
  float Ce = 0;   // grounding coefficient
  float c = 0;    // line-substation condition 1 or 2 (0 means 2)
  float d = 0;    // lightning-to-arrester distance choice 1..3 (0 means 1)
  float Kd = 0;   // distance factor
  float Va = 0;   // nominal arrester voltage, kV
  float Id = 0;   // discharge current, kA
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
  float R = 0;             // closing-menu answer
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

// Screen B: Va = Vm x Ce, then Id.
void compute_rating(ArresterData& data);
// After screen C: S1, S2, M1, M2, Vt, X1, X2 in that order.
void compute_results(ArresterData& data);

// ---------------------------------------------------------------- answer checks

// Each returns the short message shown in place of a refused answer, or
// nullopt when the answer is taken.
std::optional<std::string> check_grounding(float g);
std::optional<std::string> check_distance(float d);
// A rating's nominal voltage: not 0, and its front term and distance finite.
std::optional<std::string> check_rating_voltage(float NBI, float Vn_rating);
// A rating's 8/20 us voltage: not 0, and its margin finite.
std::optional<std::string> check_wave_voltage(float NBI, float Vd);

// ---------------------------------------------------------------- program

// The whole program: start, screens A, B, C, results, closing menu, report.
// Never returns normally: it ends through the console (end, start program).
void run_rozedo(console::Console& con);

}  // namespace arrester
