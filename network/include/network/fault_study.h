// Network-scale fault studies with complex impedances in double precision:
// the bus admittance matrix assembled sparse, factored once with a
// fill-reducing ordering, the diagonal of its inverse for every bus by the
// sparse-inverse subset on top of the factors, and one solve per faulted
// bus for the voltages and element currents. Never a dense n x n matrix.
//
// Conventions: prefault voltage c at every bus (loads neglected), so the
// currents are the ones the fault causes; an element's current is measured
// at its `from` end, positive from `from` towards `to`; sources are not
// elements and are not listed among them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "data/progress.h"
#include "network/network.h"

namespace network {

// The study has no solution for these data (an island, a bus with no path
// to a source or to the reference, a singular matrix): a Spanish message
// naming the buses concerned.
struct StudyError {
  std::string message;
  std::vector<int> buses;  // bus numbers concerned
};

struct StudyOptions {
  double c = 1.0;  // prefault voltage, per unit
  Complex zf{};    // fault impedance, per unit
  // Hears of the long stages (factoring, the diagonal of Z) when given.
  data::Progress* progress = nullptr;
};

// kappa = 1.02 + 0.98 * e^(-3 R/X) for the impedance R + jX; nullopt when X
// is not positive (the factor is defined for inductive impedances only).
std::optional<double> peak_factor(Complex z);

// An element of negative resistance in either sequence: still read and
// used (public cases rely on such equivalents), and named in a warning.
struct NegativeResistance {
  int element = 0;  // its number in the input (Element::index)
  int line = 0;     // its line in the input, 0 when none
  int from = 0;     // bus numbers, 0 for the reference
  int to = 0;
  bool zero = false;  // the zero-sequence resistance (else the positive)
  double r = 0;
};
std::vector<NegativeResistance> negative_resistances(const Network& net);

// Per-bus three-phase values. X/R and kappa are those of Z(k,k) + Zf.
struct BusFault {
  int bus = 0;                            // bus number
  Complex z_kk{};                         // Z(k,k), per unit
  double fault_current_pu = 0;            // |c / (Z(k,k) + Zf)|
  double fault_power_pu = 0;              // current times the 1 pu base voltage
  std::optional<double> x_r;              // nullopt when the resistance is 0
  std::optional<double> kappa;            // nullopt when X is not positive
  std::optional<double> peak_current_pu;  // sqrt(2) * kappa * I
  // The resistance of Z(k,k), or of Z(k,k) + Zf, is negative (a network
  // with negative resistances, as the equivalents of some public cases
  // hold): X/R, kappa and the peak current have no value there (kappa
  // would exceed 2, which no real circuit gives).
  bool negative_resistance = false;
  // With bases (base_mva > 0 and the bus's base_kv > 0):
  std::optional<double> base_kv;
  std::optional<double> fault_current_ka;
  std::optional<double> peak_current_ka;
  std::optional<double> fault_power_mva;  // sqrt(3) * kV * kA
};

// An element's current during a fault at both of its ends (`at_from`
// measured at the from end flowing from `from` towards `to`; `at_to` the
// current flowing from the element into the `to` bus).
struct ElementCurrent {
  int from = 0;  // bus numbers, 0 for the reference
  int to = 0;
  Complex at_from{};
  Complex at_to{};
};

struct ThreePhaseFault {
  int bus = 0;
  Complex current{};                     // fault current, per unit
  std::vector<Complex> voltages;         // per bus, in the network's bus order
  std::vector<ElementCurrent> elements;  // in the network's element order
  Complex source_current{};              // what sources at the faulted bus give directly
};

class Factor;  // the factored admittance matrix of one sequence network

class ThreePhaseStudy {
 public:
  // Assembles and factors the positive-sequence network and computes the
  // diagonal of its inverse. `base_mva` 0 means no bases. With `only`
  // (internal bus indices) just those buses' entries are computed, one
  // solve each, and bus() and fault_at() may be asked for those alone.
  static std::variant<ThreePhaseStudy, StudyError> prepare(
      const Network& net, const StudyOptions& options,
      const std::optional<std::vector<int>>& only = std::nullopt);
  ThreePhaseStudy(ThreePhaseStudy&&) noexcept;
  ThreePhaseStudy& operator=(ThreePhaseStudy&&) noexcept;
  ~ThreePhaseStudy();

  int bus_count() const;
  // The per-bus values of internal bus `index`, computed when asked, so a
  // table of every bus streams out without being held.
  BusFault bus(int index) const;
  // The fault at internal bus `index`: one solve.
  ThreePhaseFault fault_at(int index) const;
  // Entries of the factors L and U together, for the benchmark.
  long factor_nonzeros() const;

 private:
  ThreePhaseStudy() = default;
  const Network* net_ = nullptr;
  StudyOptions options_;
  std::unique_ptr<Factor> positive_;
  std::vector<Complex> z_kk_;
};

// Single-line-to-ground values per bus: I = 3c / (Z1kk + Z2kk + Z0kk + 3Zf)
// with the negative-sequence network equal to the positive one.
struct BusGroundFault {
  int bus = 0;
  Complex z1_kk{};
  Complex z0_kk{};
  double fault_current_pu = 0;
  double fault_power_pu = 0;
  std::optional<double> x0_r0;  // of Z0(k,k); nullopt when R0 is 0 or negative
  std::optional<double> base_kv;
  std::optional<double> fault_current_ka;
  std::optional<double> fault_power_mva;
};

struct SequenceSet {
  Complex zero{}, positive{}, negative{};
};
// The phase quantities a, b, c of a set of sequence quantities.
struct PhaseSet {
  Complex a{}, b{}, c{};
};
PhaseSet phases_of(const SequenceSet& s);

struct GroundElementCurrent {
  int from = 0;
  int to = 0;
  SequenceSet sequence;  // at the from end; 0 for a sequence it is not in
  PhaseSet phase;
};

struct GroundFault {
  int bus = 0;
  Complex current{};                  // 3 I0, per unit
  std::vector<SequenceSet> voltages;  // per bus
  std::vector<GroundElementCurrent> elements;
};

class GroundFaultStudy {
 public:
  // Needs the zero-sequence network (Network::has_zero_sequence). `only`
  // as for ThreePhaseStudy::prepare.
  static std::variant<GroundFaultStudy, StudyError> prepare(
      const Network& net, const StudyOptions& options,
      const std::optional<std::vector<int>>& only = std::nullopt);
  GroundFaultStudy(GroundFaultStudy&&) noexcept;
  GroundFaultStudy& operator=(GroundFaultStudy&&) noexcept;
  ~GroundFaultStudy();

  int bus_count() const;
  BusGroundFault bus(int index) const;
  GroundFault fault_at(int index) const;

 private:
  GroundFaultStudy() = default;
  const Network* net_ = nullptr;
  StudyOptions options_;
  std::unique_ptr<Factor> positive_;
  std::unique_ptr<Factor> zero_;
  std::vector<Complex> z1_kk_;
  std::vector<Complex> z0_kk_;
};

}  // namespace network
