// The values a substation project carries from the fault study at its bus
// to the grounding grid and the surge arresters, each with where it came
// from. Pure functions of the fault study's results; kz proyecto runs the
// studies and fills the designs with them.
#pragma once

#include <complex>
#include <optional>
#include <span>
#include <string>

#include "arrester/core.h"
#include "iec60909/study.h"

namespace project {

using Complex = std::complex<double>;

// The earth-fault factor at a bus: the highest phase-to-earth voltage of a
// healthy phase during a fault to earth (line-to-earth or line-to-line-to-
// earth, whichever gives more) over the phase-to-earth voltage without the
// fault, from the bus's sequence impedances. Without a zero-sequence path
// (an isolated neutral) the healthy phases rise to the line voltage: √3.
double earth_fault_factor(Complex Z1, Complex Z2, std::optional<Complex> Z0);

// The highest voltage for equipment Um (kV) of a system of nominal voltage
// Un: the smallest standard value not below Un · 1.05; nullopt above the
// series.
std::optional<double> highest_voltage_for(double Un_kV);
// The standard values of Um (kV), ascending.
std::span<const double> standard_highest_voltages();

// The arresters' earthing condition for an earth-fault factor k: the
// condition of the smallest earthing coefficient Ce of the arrester tables
// whose √3 multiple covers k (the arrester's voltage Vm · Ce then stands
// above the temporary overvoltage k · Vm / √3). `covered` is false when
// no coefficient covers k; the largest is then given.
struct Earthing {
  int g = 0;     // the condition number (1 to 4)
  float Ce = 0;  // its coefficient
  bool covered = true;
};
Earthing earthing_for(double k, const arrester::ArresterTables& tables);

// The grid's fault current: the larger of the maximum line-to-earth
// current and the maximum earth current of the line-to-line-to-earth
// fault at the bus, and the X/R of that fault's impedance seen by the
// earth current.
enum class EarthFault { k1f, k2fT };
struct GridFault {
  EarthFault from = EarthFault::k1f;
  double I_3I0_A = 0;  // 3I0, A
  double X_R = 0;
};
// From the bus's maximum-case values and sequence impedances; nullopt when
// neither earth current is defined (no zero-sequence path, or the study
// asked neither fault) or the impedance has no positive resistance.
std::optional<GridFault> grid_fault(const iec60909::ResultadoBarra& bus,
                                    const iec60909::Study::Impedancias& z);

}  // namespace project
