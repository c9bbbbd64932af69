// The network of a fault study, shared by both fault programs and the
// command line: a bus count and a table of elements, each joining two buses
// (0 is the reference) with a resistance and a reactance in per unit.
// Counts and bus numbers are integers from the moment they are read; the
// reader of each program checks them against its own limits.
#pragma once

#include <vector>

namespace faults {

struct NetworkElement {
  int origin = 0;        // bus where the element starts; 0 is the reference
  int destination = 0;   // bus where it ends; 0 is the reference
  float resistance = 0;  // per unit
  float reactance = 0;   // per unit
};

// The element table: elements are numbered from 1, as the programs count
// them; element l is element(l). A number outside 1..element_count() is a
// fault of the caller and throws std::out_of_range.
struct Network {
  int bus_count = 0;
  std::vector<NetworkElement> elements;  // element l at elements[l - 1]

  int element_count() const { return static_cast<int>(elements.size()); }
  const NetworkElement& element(int l) const;
  NetworkElement& element(int l);
};

}  // namespace faults
