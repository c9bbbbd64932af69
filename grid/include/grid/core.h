// The grounding-grid study without a console: the design record, the
// program's constant tables, the user's replacements of the mesh factors,
// the fifteen calculation steps and `solve`, which runs them in order and
// says which step, if any, has no value. Screens, the printed report and the
// command line all call `solve`; none of them computes a step itself.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "data/constant_list.h"

namespace grid {

// pi as the single-precision value the program sets at start.
inline constexpr float kPi = 3.14159274f;

// Length counted for every electrode in the total length, whatever LR is.
inline constexpr float kElectrodeLength = 3.45f;

// Design values of one study. Lengths in m, currents in A, temperatures in
// degrees C, durations in s, resistivities in ohm*m. Choices are reals and
// are rounded to the nearest integer (halves to even) where they select a
// table entry; the look-ups are `solve`'s.
struct GridDesign {
  float L = 0, W = 0;    // site length and width
  float NT = 0, NL = 0;  // transverse (each W long) and longitudinal (each L long) conductors
  float H = 0;           // burial depth
  float NE = 0;          // electrodes; 0 takes the program's proposal (step 1)
  float XR = 0;          // X0/R0 at the faulted bus
  float F = 0;           // frequency, Hz
  float KT = 0;          // breaker-opening duration choice 1..9 (duration table)
  float ICC = 0;         // initial short-circuit current
  float FC = 0;          // growth factor
  float TAMB = 0;        // ambient temperature
  float TF = 0;          // fusion duration, taken as typed (not a line of the list)
  float J = 0;           // joint choice: exactly 1, 2 or 3 selects the joint table
  float TM = 0;          // maximum conductor temperature kept when J selects nothing
  float DC = 0;          // conductor outside diameter
  float RS = 0;          // soil choice 1..4 (resistivity table) or 5 (RHO as typed)
  float RHO = 0;         // mean soil resistivity typed for soil choice 5
  float RHOS = 0;        // surface-layer resistivity
  float HS = 0;          // surface-layer thickness
  float LR = 0, BR = 0;  // electrode length and diameter
};

// The program's constant tables, read once at start from its built-in
// constant list: the breaker-opening durations (KT 1..9, s), then the
// resistivities of the soil choices (RS 1..4, ohm*m).
struct GridTables {
  std::array<float, 9> durations{};
  std::array<float, 4> resistivities{};
};

// The built-in constant list: the duration table, then the resistivity
// table.
inline constexpr std::string_view kConstantList =
    "0.008,0.05,0.1,0.2,0.3,0.4,0.5,0.75,1.0,10,100,1000,10000";

// Reads the two tables in their order from a constant list.
GridTables read_tables(data::ConstantList& list);
// The tables of the built-in list, as the program reads them at start.
GridTables built_in_tables();

// The user's replacements of the mesh factor KM and the irregularity factor
// KI (step 13). An empty one keeps the factor step 10 computed.
struct GridOverrides {
  std::optional<float> KM, KI;
};

// Results of one pass. The first four fields are the values in force that
// `solve` takes from the design and the tables; KM and KI are the factors in
// force (replaced or as computed).
struct GridResults {
  float NE = 0;                  // electrodes in force (the proposal when the design has 0)
  float T = 0;                   // breaker-opening duration, duration table entry KT, s
  float TM = 0;                  // maximum conductor temperature in force, degrees C
  float RHO = 0;                 // mean soil resistivity in force, ohm*m
  float A = 0;                   // site area, m^2
  float LC = 0, LTOT = 0;        // conductor length; with electrodes, m
  float TA = 0;                  // time constant, s
  float DF = 0;                  // decrement factor
  float IG = 0;                  // corrected current, A
  float ACM = 0, MCM = 0;        // conductor size, circular mils and kcmil
  float RSV = 0;                 // first grid resistance, ohm
  float K = 0, CS = 0;           // reflection factor, surface-layer factor
  float VPT = 0, VPR = 0;        // tolerable step voltage, earth and rock, V
  float VTT = 0, VTR = 0;        // tolerable touch voltage, earth and rock, V
  float D = 0, NG = 0, KH = 0;   // spacing, geometric conductor count, depth factor
  float KM = 0, KI = 0, EM = 0;  // mesh factor, irregularity factor, mesh voltage (V)
  float NMAX = 0, KS = 0, KIS = 0, ES = 0;  // step factors, step voltage (V)
  float AP = 0, RHOA = 0, C1 = 0, C2 = 0, K1 = 0, K2 = 0;
  float R1 = 0, R2 = 0, R12 = 0, RG = 0;  // grid, electrodes, mutual, combined; ohm
  float LSE = 0, LSR = 0;                 // safety lengths, earth and rock, m
  bool FT = false, FS = false, FL = false, FR = false, UNSAFE = false;
};

// The steps of a pass, numbered in the order `solve` runs them.
enum Step : int {
  kElectrodeProposal = 1,  // A, NE
  kLengths,                // LC, LTOT
  kTimeConstant,           // TA
  kDecrementFactor,        // T (duration table), DF
  kCorrectedCurrent,       // IG
  kConductorSize,          // TM (joint table), ACM, MCM
  kFirstGridResistance,    // RHO (resistivity table), RSV
  kSurfaceLayerFactor,     // K, CS
  kTolerableVoltages,      // VPT, VPR, VTT, VTR
  kMeshVoltage,            // D, NG, KH, KM, KI, EM
  kStepVoltage,            // NMAX, KS, KIS, ES
  kGridResistance,         // AP .. RG; RG must be above 0
  kMeshVoltageInForce,     // KM, KI replaced; EM again
  kSafetyLengths,          // LSE, LSR
  kVerdict,                // FT, FS, FL, FR, UNSAFE
};

// What `solve` gives: the results of the steps that ran, and the first step
// that has no value (0 when every step has one). A step has no value when
// one of its formulas is undefined for the data (division by zero, root or
// logarithm of a value that is not positive, a choice that selects no table
// entry, a value beyond single precision), or when the grid resistance is
// not above 0, where the formulas do not apply to the design. The steps
// after it are not run and their fields stay 0.
struct GridPass {
  GridResults results;
  int undefined_step = 0;

  bool complete() const { return undefined_step == 0; }
  // True when steps 1 to `step` all have a value.
  bool has_value_through(int step) const { return undefined_step == 0 || undefined_step > step; }
};

// Runs steps 1 to 15 in order on the design, with the tables' look-ups and
// the replacements of step 13.
GridPass solve(const GridDesign& design, const GridTables& tables,
               const GridOverrides& overrides = {});

// ---------------------------------------------------------------- the steps
// Each step is a pure operation on the design and the results of the steps
// before it; where a formula has no value for the data the step does not
// evaluate it and stores NaN instead. `solve` runs them in this order and
// sets the values in force just before the step that first uses them: T
// (step 4), TM (step 6), RHO (step 7) from the tables, KM and KI replaced
// (step 13).
void electrode_proposal(const GridDesign& d, GridResults& r);          // 1
void lengths(const GridDesign& d, GridResults& r);                     // 2
void time_constant(const GridDesign& d, GridResults& r);               // 3
void decrement_factor(const GridDesign& d, GridResults& r);            // 4
void corrected_current(const GridDesign& d, GridResults& r);           // 5
void conductor_size(const GridDesign& d, GridResults& r);              // 6
void first_grid_resistance(const GridDesign& d, GridResults& r);       // 7
void surface_layer_factor(const GridDesign& d, GridResults& r);        // 8
void tolerable_voltages(const GridDesign& d, GridResults& r);          // 9
void mesh_voltage(const GridDesign& d, GridResults& r);                // 10
void step_voltage(const GridDesign& d, GridResults& r);                // 11
void electrode_grid_resistances(const GridDesign& d, GridResults& r);  // 12
void mesh_voltage_in_force(const GridDesign& d, GridResults& r);       // 13
void safety_lengths(const GridDesign& d, GridResults& r);              // 14
void verdict(GridResults& r);                                          // 15

// Table look-ups. A choice that selects no entry gives NaN (never a read
// outside the table).
float breaker_duration(const GridTables& tables, float KT);
float soil_resistivity(const GridTables& tables, float RS, float typed_RHO);
// Maximum conductor temperature for joint choice J, or `current_TM` when J
// is not exactly 1, 2 or 3.
float joint_temperature(float J, float current_TM);
// The joint's name for choice J, or `previous` when J is not exactly 1, 2
// or 3.
std::string_view joint_name(float J, std::string_view previous);

// ---------------------------------------------------------------- checks
// Why a design's value is refused, as data: each face words it in its own
// sentence. The bounds are fixed by the check that refuses.
enum class Refusal {
  kNotPositive,    // L W H XR F ICC FC TF DC LR BR, RHO: not above 0
  kConductors,     // NT, NL: not a whole number of 2 or more
  kElectrodes,     // NE: not a whole number of 1 or more
  kBreakerChoice,  // KT: not 1..9 after rounding
  kSoilChoice,     // RS: not 1..5 after rounding
  kJointChoice,    // J: not exactly 1, 2 or 3 while no temperature is kept
};
// The sentence the screens show in place of a refused value.
std::string screen_sentence(Refusal refusal);

// The refusals of the design's values (each returns the refusal, or nullopt
// when the value is taken). Values a later step cannot use are refused where
// they are asked, because the user can only mend them there.
std::optional<Refusal> refuse_positive(float v);
std::optional<Refusal> refuse_conductors(float v);
std::optional<Refusal> refuse_electrodes(float v);
std::optional<Refusal> refuse_breaker_choice(float v);
std::optional<Refusal> refuse_soil_choice(float v);
// J: exactly 1, 2 or 3, or anything while a temperature is kept (TM not 0).
std::optional<Refusal> refuse_joint(float J, float kept_TM);

// The same checks worded for the screens (the short message, or nullopt).
std::optional<std::string> check_positive(float v);        // L W H XR F ICC FC TF DC LR BR
std::optional<std::string> check_conductors(float v);      // NT, NL: whole, 2 or more
std::optional<std::string> check_electrodes(float v);      // NE: whole, 1 or more
std::optional<std::string> check_breaker_choice(float v);  // KT: 1..9 after rounding
std::optional<std::string> check_soil_choice(float v);     // RS: 1..5 after rounding
std::optional<std::string> check_joint(float J, float kept_TM);

// The first refusal of a whole design (the typed resistivity only with soil
// choice 5; NE 0 takes the proposal), with the field's name: for callers
// that take a design in one piece. `message` is the screens' sentence.
struct DesignProblem {
  std::string field;
  Refusal refusal;
  std::string message;
};
std::optional<DesignProblem> check_design(const GridDesign& d);

}  // namespace grid
