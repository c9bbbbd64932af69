// The fault menu and the three-phase short-circuit study: the network record,
// its data entry and data file, the fault results, and the screens and
// printouts of the study. The bus matrices and their screens are the shared
// routines of faults/; this program calls them with its own sizes and texts.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "console/console.h"
#include "faults/bus_matrices.h"
#include "faults/network.h"

namespace three_phase {

inline constexpr int kMaxBuses = 15;     // the largest network the inversion holds
inline constexpr int kMaxElements = 30;  // element slots 1 to 30
inline constexpr int kBusSlots = 31;     // per-bus tables, buses 0 to 30

// One network per run, filled once (file or keyboard).
struct ThreePhaseNetwork {
  float bus_count = 0;
  float element_count = 0;
  std::array<faults::NetworkElement, kMaxElements + 1> elements{};  // slot 0 unused
};

// Results of the latest calculations; each new calculation overwrites them.
// A value that the formulas cannot define (a division by zero, an overflow)
// is kept as NaN here and shown as a text, never as a number.
struct FaultResults {
  std::array<float, kBusSlots> xr_ratio{};
  std::array<float, kBusSlots> fault_current_pu{};
  float fault_bus = 0;
  float base_kva = 0;
  float bus_kv = 0;
  float base_current = 0;
  float fault_current_a = 0;
  float fault_power_kva = 0;
  std::array<float, kBusSlots> bus_voltage{};
  std::array<float, kMaxElements + 1> contribution_pu{};
  std::array<float, kMaxElements + 1> contribution_ka{};
};

// ------------------------------------------------------------ network data

// Limits on counts and bus numbers, for typed values and for data files:
// nullopt when `value` is acceptable, otherwise a short Spanish reason.
std::optional<std::string> check_bus_count(float value);
std::optional<std::string> check_element_count(float value);
std::optional<std::string> check_bus_number(float value, float bus_count);

// File name asked at row 11, column 10; the file read into `net`. A file that
// breaks the limits ends the program with a report naming file, line, value.
void read_network_file(console::Console& con, ThreePhaseNetwork& net);
// Counts and elements typed in from row 11.
void enter_network(console::Console& con, ThreePhaseNetwork& net);
// The data table screen without its menu.
void show_data_table(console::Console& con, const ThreePhaseNetwork& net);
// Collects the data table printout (header block included); the caller
// finishes the printout.
void print_data_table(console::Console& con, const ThreePhaseNetwork& net);
// The "new data file" screen: name, write, confirmation (or the failure), pause.
void write_network_file(console::Console& con, const ThreePhaseNetwork& net);

// Everything a run holds: the network, its bus matrices (sized for this
// program once, before any data is known) and the latest results.
struct Study {
  ThreePhaseNetwork network;
  faults::BusMatrices matrices{faults::kThreePhaseSizes};
  FaultResults results;
};

// ------------------------------------------------------------ calculation

// X/R = ZBUS(k,k) / RBUS(k,k) for every bus; NaN where RBUS is not available
// or the quotient is not defined.
void compute_xr_ratios(Study& study);
// |-1 / ZBUS(k,k)| for every bus.
void compute_fault_currents_pu(Study& study);
// The faulted bus asked at row 6, column 10 (contributions in per unit).
void ask_fault_bus_pu(console::Console& con, Study& study);
// Bus voltages and per-unit contributions for a fault at `fault_bus`.
void compute_contributions(Study& study);
// Faulted bus, base kVA and bus kV asked at rows 5, 7 and 9, column 10.
void ask_fault_inputs(console::Console& con, Study& study);
// Base current, fault current in A and fault power in kVA at `fault_bus`,
// with the bus voltages and per-unit contributions.
void compute_fault_report(Study& study);
// After the fault current and power screen: the contributions again, and
// each one in kA.
void compute_contributions_ka(Study& study);

// ------------------------------------------------------------ results

// Each screen draws everything above its menu; each print routine collects
// one printout (header block included) that the caller finishes.
void show_xr_screen(console::Console& con, Study& study);
void print_xr_ratios(console::Console& con, Study& study);
void show_fault_current_screen(console::Console& con, Study& study);
void print_fault_currents(console::Console& con, Study& study);
void show_contributions_pu_screen(console::Console& con, Study& study);
void print_contributions_pu(console::Console& con, const Study& study);
// Ends with the pause line and the short beep after its key.
void show_fault_power_screen(console::Console& con, Study& study);
void show_contributions_table(console::Console& con, const Study& study);
void print_fault_report(console::Console& con, const Study& study);

// ------------------------------------------------------------ the program

// The whole program: fault menu, then the three-phase study chain.
void run_bastelio(console::Console& con);

}  // namespace three_phase
