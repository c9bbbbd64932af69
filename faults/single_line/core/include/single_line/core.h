// The single-line-to-ground study without any screen: the two sequence
// networks with their limits and data file, their bus matrices at this
// program's sizes, and solve(networks, matrices, query) -> result with the
// fault at one bus (the negative sequence taken equal to the positive) and
// the X0/R0 ratios of the zero-sequence buses.
//
// Numeric policy (kept exactly, so the screens' numbers do not move by one
// bit): the bus matrices are those of faults/ (stored floats, each
// elimination step rounded once); every formula of this study is worked out
// in single precision, operation by operation, in the order written in
// core.cpp. A value that cannot be given (a division by an impedance sum or
// a resistance of exactly zero, or a result beyond the single-precision
// range) is an undefined faults::Value with its reason.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/data_file.h"
#include "faults/bus_matrices.h"
#include "faults/network.h"
#include "faults/value.h"

namespace single_line {

// Decided: per network, 1 to 10 buses and 0 to 30 elements, whole numbers,
// and bus numbers of an element whole from 0 to that network's bus_count,
// because the bus matrices hold buses 1 to 10 and the element table 30
// elements; a typed value outside is refused and asked again in place, a
// data file value outside ends the run with a report naming the file, the
// line and the value.
inline constexpr int kMaxBuses = 10;
inline constexpr int kMaxElements = 30;

// YBUS/GBUS for buses 0-30, ZBUS/RBUS 11 x 11, working matrices 31 x 31.
inline constexpr faults::MatrixSizes kMatrixSizes{30, 10, 30};

// ------------------------------------------------------------ network data

struct Networks {
  faults::Network positive;
  faults::Network zero;
};

// A whole number from low to high: nullopt, else "DEBE SER UN ENTERO DE
// <low> A <high>".
std::optional<std::string> check_whole(float value, int low, int high);

// Both networks from a data file: counts of positive, its elements, counts
// of zero, its elements. A value outside the limits, or a file that goes on
// after the last value its counts announce, ends the run with the file's
// report (data::Fatal).
Networks read_networks(data::DataReader& file);

// The data file's lines: counts of positive, its elements, counts of zero,
// its elements; values separated by single commas.
data::DataWriter networks_file(const Networks& networks);

// ------------------------------------------------------------ matrices

struct SequenceMatrices {
  faults::BusMatrices positive{kMatrixSizes};  // Y1, G1, Z1, R1
  faults::BusMatrices zero{kMatrixSizes};      // Y0, G0, Z0, R0
};

enum class Sequence { kPositive, kZero };

// How the two inversions ended: the first that failed (the positive one is
// done first, and a failure there leaves the zero one undone), or done.
struct SequenceInversion {
  faults::Inversion inversion;
  Sequence sequence = Sequence::kZero;
  bool done() const { return inversion.done(); }
};

// Both assemblies, then the positive inversion, then the zero inversion.
SequenceInversion build_sequence_matrices(SequenceMatrices& matrices, const Networks& networks);

// ------------------------------------------------------------ the study

// Largest bus a fault may be placed at: the smaller of the two bus counts,
// so that no ZBUS entry outside either inverted block is read.
int fault_bus_limit(const Networks& networks);

// The checks of the fault questions: a whole bus from 1 to the limit, base
// values above 0. nullopt accepts.
std::optional<std::string> check_fault_bus(float value, int bus_limit);
std::optional<std::string> check_positive(float value);

// The same refusals as data, for a face that words them itself: which check
// refused, and the largest bus a fault bus may be.
struct Refusal {
  enum class Kind { kFaultBus, kNotPositive };
  Kind kind;
  int bus_limit = 0;  // kFaultBus: buses run 1..bus_limit
};
std::optional<Refusal> refuse_fault_bus(float value, int bus_limit);
std::optional<Refusal> refuse_positive(float value);
// The sentence the screens show in place of a refused answer.
std::string screen_sentence(const Refusal& refusal);

struct BaseValues {
  float base_kva = 0;  // the base the system is referred to
  float base_kv = 0;   // the base voltage of the faulted bus
};

// What the questions ask: the faulted bus, and the base values for the
// results in real units. Without a fault bus only the X0/R0 ratios are given.
struct Query {
  std::optional<int> fault_bus;
  std::optional<BaseValues> base;
};

// The first problem of a query, or nullopt when solve() accepts it.
std::optional<std::string> check_query(const Networks& networks, const Query& query);

struct BusVoltages {
  faults::Value v0, v1, v2;  // per unit
};

struct Fault {
  int bus = 0;
  faults::Value impedance_sum;        // Z1(k,k) + Z2(k,k) + Z0(k,k), Z2 = Z1
  faults::Value sequence_current;     // per unit, I0 = I1 = I2
  faults::Value fault_current_pu;     // 3 * sequence_current
  std::vector<BusVoltages> voltages;  // zero-sequence bus j = 1..n0 at [j - 1]
};

struct RealUnits {
  faults::Value base_current;     // A: base_kva / (base_kv * sqrt(3))
  faults::Value fault_current_a;  // A
  faults::Value fault_power_kva;  // kVA
};

struct Result {
  std::vector<faults::Value> x0_r0;  // zero-sequence bus i = 1..n0 at [i - 1]
  // The zero-sequence RBUS is available and its network has an element
  // with R = 0 and X != 0: the X0/R0 values are below the real ones.
  bool x0_r0_understated = false;
  std::optional<Fault> fault;     // with a fault bus
  std::optional<RealUnits> real;  // with a fault bus and base values
};

// The study on inverted matrices of `networks` (precondition: both
// inversions done). A query that check_query refuses throws
// std::invalid_argument.
Result solve(const Networks& networks, const SequenceMatrices& matrices, const Query& query);

}  // namespace single_line
