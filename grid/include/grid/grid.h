// The grounding-grid program: the design record, the results record, the
// fifteen calculation steps as pure operations on the two, and the program's
// chain of screens. The console (screen, keys, printer) is the caller's.
#pragma once

#include <array>
#include <string>

#include "console/console.h"

namespace grid {

// pi as the single-precision value the program sets at start.
inline constexpr float kPi = 3.14159274f;

// Length counted for every electrode in the total length, whatever LR is.
inline constexpr float kElectrodeLength = 3.45f;

// Design values of one run; every field starts at 0 and a repeated pass
// starts from the values of the previous one. Lengths in m, currents in A,
// temperatures in degrees C, durations in s, resistivities in ohm*m.
struct GridDesign {
  float L = 0, W = 0;    // site length and width
  float NT = 0, NL = 0;  // transverse (each W long) and longitudinal (each L long) conductors
  float H = 0;           // burial depth
  float NE = 0;          // electrodes (proposed, may be replaced)
  float XR = 0;          // X0/R0 at the faulted bus
  float F = 0;           // frequency, Hz
  float KT = 0;          // breaker-opening duration choice 1..9
  float T = 0;           // breaker-opening duration (table entry KT)
  float ICC = 0;         // initial short-circuit current
  float FC = 0;          // growth factor
  float TAMB = 0;        // ambient temperature
  float TF = 0;          // fusion duration, as typed
  float J = 0;           // joint choice 1..3
  float TM = 0;          // maximum conductor temperature (joint table)
  float DC = 0;          // conductor outside diameter
  float RS = 0;          // soil choice 1..5
  float RHO = 0;         // mean soil resistivity
  float RHOS = 0;        // surface-layer resistivity
  float HS = 0;          // surface-layer thickness
  float LR = 0, BR = 0;  // electrode length and diameter
  float OP = 0;          // final-menu choice
};

// Results of one pass, overwritten by the next. KM and KI may be replaced by
// the user on the mesh-voltage screen and stay replaced until the next pass.
struct GridResults {
  float A = 0;                  // site area, m^2
  float LC = 0, LTOT = 0;       // conductor length; with electrodes, m
  float TA = 0;                 // time constant, s
  float DF = 0;                 // decrement factor
  float IG = 0;                 // corrected current, A
  float ACM = 0, MCM = 0;       // conductor size, circular mils and kcmil
  float RSV = 0;                // first grid resistance, ohm
  float K = 0, CS = 0;          // reflection factor, surface-layer factor
  float VPT = 0, VPR = 0;       // tolerable step voltage, earth and rock, V
  float VTT = 0, VTR = 0;       // tolerable touch voltage, earth and rock, V
  float D = 0, NG = 0, KH = 0;  // spacing, geometric conductor count, depth factor
  float KM = 0, KI = 0, EM = 0; // mesh factor, irregularity factor, mesh voltage (V)
  float NMAX = 0, KS = 0, KIS = 0, ES = 0;  // step factors, step voltage (V)
  float AP = 0, RHOA = 0, C1 = 0, C2 = 0, K1 = 0, K2 = 0;
  float R1 = 0, R2 = 0, R12 = 0, RG = 0;  // grid, electrodes, mutual, combined; ohm
  float LSE = 0, LSR = 0;       // safety lengths, earth and rock, m
  bool FT = false, FS = false, FL = false, FR = false, UNSAFE = false;
};

// The calculation steps, in the order a pass calls them. Where a formula has
// no value for the data (division by zero, logarithm or root of a value that
// is not positive) the step does not evaluate it and stores NaN instead, so
// results_defined() tells the caller to report it rather than show it.
void electrode_proposal(GridDesign& d, GridResults& r);        // 1: A, NE
void lengths(const GridDesign& d, GridResults& r);             // 2: LC, LTOT
void time_constant(const GridDesign& d, GridResults& r);       // 3: TA
void decrement_factor(const GridDesign& d, GridResults& r);    // 4: DF
void corrected_current(const GridDesign& d, GridResults& r);   // 5: IG
void conductor_size(const GridDesign& d, GridResults& r);      // 6: ACM, MCM
void first_grid_resistance(const GridDesign& d, GridResults& r);  // 7: RSV
void surface_layer_factor(const GridDesign& d, GridResults& r);   // 8: K, CS
void tolerable_voltages(const GridDesign& d, GridResults& r);     // 9: VPT..VTR
void mesh_voltage(const GridDesign& d, GridResults& r);        // 10: D..EM
void step_voltage(const GridDesign& d, GridResults& r);        // 11: NMAX..ES
void electrode_grid_resistances(const GridDesign& d, GridResults& r); // 12: AP..RG
void mesh_voltage_in_force(const GridDesign& d, GridResults& r);  // 13: EM again
void safety_lengths(const GridDesign& d, GridResults& r);      // 14: LSE, LSR
void verdict(GridResults& r);                                  // 15: flags

// Steps 8 to 12 in order (what runs behind the waiting notice).
void grid_resistance_steps(const GridDesign& d, GridResults& r);

// True when every value of both records is a finite number.
bool results_defined(const GridDesign& d, const GridResults& r);

// The built-in constant list: the duration table (KT 1..9), then the
// resistivity table (RS 1..4).
inline constexpr const char* kConstantList =
    "0.008,0.05,0.1,0.2,0.3,0.4,0.5,0.75,1.0,10,100,1000,10000";

// Maximum conductor temperature for joint choice J, or the current TM when J
// is not exactly 1, 2 or 3.
float joint_temperature(float J, float current_TM);

// The program: start-up, passes of input and results screens, the final
// menu, the printed report and the exit dialog. Never returns (the console
// ends it or starts the main menu).
void run_vadozed(console::Console& con);

}  // namespace grid
