// The network of a network-scale fault study: buses with their numbers and
// base voltages, series elements with complex per-unit impedances in the
// positive (and negative) and zero sequences, and sources behind their
// impedances. The readers that fill it from the suite's data files, from a
// CSV element list and from MATPOWER case files live in readers.h; the
// studies that solve it in fault_study.h. No console, no I/O here.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace network {

using Complex = std::complex<double>;

// Internal index of bus 0, the reference, at either end of an element.
inline constexpr int kReference = -1;

struct Bus {
  int number = 0;      // the bus number of the input (never 0)
  double base_kv = 0;  // base voltage in kV; 0 when the input gives none
};

// A series element between two buses (internal indices; kReference for bus
// 0). It may exist in the positive sequence (the negative sequence is the
// same network), in the zero sequence, or in both.
struct Element {
  int from = kReference;
  int to = kReference;
  bool has_positive = true;
  Complex z1{};  // positive-sequence series impedance, per unit
  bool has_zero = false;
  Complex z0{};  // zero-sequence series impedance, per unit
  // Off-nominal tap ratio and phase shift of an ideal transformer at the
  // `from` end (MATPOWER's convention): V_from / V_to = ratio * e^(j shift).
  double tap_ratio = 1.0;
  double shift_deg = 0.0;
  int line = 0;  // line of the input that holds it, for messages (0: none)
  // Its number in the input, from 1, so that parallel elements between the
  // same two buses can be told apart: the row of a CSV list or of a case's
  // branch table (out-of-service rows counted), the place in a data file.
  int index = 0;
};

// A source behind its impedance to the reference (a generator behind its
// subtransient reactance). Not an element: it is never listed as one.
struct Source {
  int bus = 0;  // internal index
  Complex z{};  // per unit on the system base
};

class Network {
 public:
  std::string name;     // the input's name, for messages
  double base_mva = 0;  // the case's base power; 0 when the input has none
  bool has_zero_sequence = false;
  std::vector<Element> elements;
  std::vector<Source> sources;
  // The elements' names and identifiers where the input gives them (a CSV
  // list's nombre and id columns): empty, or one per element, in order.
  std::vector<std::string> element_names;
  std::vector<std::string> element_ids;

  // Adds a bus and returns its internal index; nullopt when the number is
  // already taken (the caller reports it).
  std::optional<int> add_bus(int number, double base_kv = 0);
  // Internal index of a bus number; kReference for 0, nullopt when unknown.
  std::optional<int> index_of(int number) const;
  const std::vector<Bus>& buses() const { return buses_; }
  int bus_count() const { return static_cast<int>(buses_.size()); }
  // Number of an internal index, 0 for kReference.
  int number_of(int index) const { return index == kReference ? 0 : buses_[index].number; }
  // Every bus's base voltage replaced (the command line's --kv).
  void set_base_kv(double kv);

 private:
  std::vector<Bus> buses_;
  std::unordered_map<int, int> index_;
};

}  // namespace network
