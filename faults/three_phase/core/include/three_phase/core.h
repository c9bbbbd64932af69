// The three-phase short-circuit study without any screen: the network's
// limits and its data file, the bus matrices at this program's sizes, and
// solve(network, matrices, query) -> result. The screens, the printouts and
// the command line all call it; none of them computes.
//
// Numeric policy (kept exactly, so the screens' numbers do not move by one
// bit): every stored value is a float; each formula is worked out in double
// from the stored floats, in the order of operations written in core.cpp,
// and rounded once when its result is stored (the bus-matrix inversion does
// the same for each elimination step). A value the formulas cannot define
// is an undefined faults::Value with its reason, never NaN or infinity.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/data_file.h"
#include "faults/bus_matrices.h"
#include "faults/network.h"
#include "faults/value.h"

namespace three_phase {

inline constexpr int kMaxBuses = 15;     // the largest network the inversion holds
inline constexpr int kMaxElements = 30;  // elements 1 to 30

// YBUS/GBUS 51 x 51, ZBUS/RBUS 31 x 31, working matrices 31 x 31.
inline constexpr faults::MatrixSizes kMatrixSizes{50, 30, 30};

// ------------------------------------------------------------ network data

// Limits on counts and bus numbers, for typed values and for data files:
// nullopt when `value` is acceptable, otherwise a short Spanish reason.
std::optional<std::string> check_bus_count(float value);
std::optional<std::string> check_element_count(float value);
std::optional<std::string> check_bus_number(float value, int bus_count);

// The network of a data file: bus count, element count, then origin,
// destination, resistance and reactance of each element. Each value is
// checked as it is read; the first one out of its limits ends the run with
// the file's report naming file, line and value (data::Fatal), and so does
// a file that goes on after the last value its counts announce.
faults::Network read_network(data::DataReader& file);

// The data file of a network: the two counts on the first line, then every
// value of every element on a line of its own.
data::DataWriter network_file(const faults::Network& network);

// ------------------------------------------------------------ the study

// What the questions ask. A result is computed for every bus (X/R,
// per-unit fault current) unless `every_bus` is false (a caller that
// solves one fault after another and has them already); a fault bus adds
// the voltages and contributions of a fault there; base kVA and kV
// together add the real units.
struct Query {
  std::optional<int> fault_bus;
  std::optional<float> base_kva;
  std::optional<float> bus_kv;
  bool every_bus = true;
};

// The checks of the fault questions: a bus from 1 to bus_count, a base and a
// voltage greater than zero. nullopt accepts.
std::optional<std::string> check_fault_bus(float value, int bus_count);
std::optional<std::string> check_positive(float value);

// The same refusals as data, for a face that words them itself: which check
// refused, and the largest bus a fault bus may be.
struct Refusal {
  enum class Kind { kFaultBus, kNotPositive };
  Kind kind;
  int bus_limit = 0;  // kFaultBus: buses run 1..bus_limit
};
std::optional<Refusal> refuse_fault_bus(float value, int bus_count);
std::optional<Refusal> refuse_positive(float value);
// The sentence the screens show in place of a refused answer.
std::string screen_sentence(const Refusal& refusal);
// The first problem of a whole query (which of its parts, and why), or
// nullopt when solve() accepts it.
std::optional<std::string> check_query(const faults::Network& network, const Query& query);

// The fault at one bus, in per unit.
struct BusFault {
  int bus = 0;
  faults::Value fault_current_pu;              // |-1 / ZBUS(K,K)|
  std::vector<faults::Value> bus_voltage;      // bus j = 1..n at [j - 1]; the reference is 1
  std::vector<faults::Value> contribution_pu;  // element l at [l - 1]
};

// The same fault in real units, for a base and a bus voltage.
struct RealUnits {
  float base_kva = 0;
  float bus_kv = 0;
  faults::Value base_current;                  // A
  faults::Value fault_current_a;               // A
  faults::Value fault_power_kva;               // kVA
  std::vector<faults::Value> contribution_ka;  // element l at [l - 1]
};

struct Result {
  std::vector<faults::Value> xr_ratio;          // bus k = 1..n at [k - 1]
  std::vector<faults::Value> fault_current_pu;  // bus k = 1..n at [k - 1]
  // RBUS is available and the network has an element with R = 0 and X != 0:
  // the X/R values are below the real ones.
  bool xr_understated = false;
  std::optional<BusFault> fault;  // with a fault bus
  std::optional<RealUnits> real;  // with a fault bus, base kVA and kV
};

// Assembles YBUS and GBUS of `network` into `matrices` (made with
// kMatrixSizes) and inverts them: done, or the inversion that failed, in
// which case nothing may be solved.
faults::Inversion build_matrices(faults::BusMatrices& matrices, const faults::Network& network);

// The study on inverted matrices of `network` (precondition: the inversion
// is done). A query that check_query refuses throws std::invalid_argument.
Result solve(const faults::Network& network, const faults::BusMatrices& matrices,
             const Query& query);

}  // namespace three_phase
