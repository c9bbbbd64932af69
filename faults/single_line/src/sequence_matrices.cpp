// Building the two sequence records in the program's order.
#include "single_line/sequence_matrices.h"

#include <span>

namespace single_line {

// Fills in the element quantities of both networks, assembles both sets of bus matrices from them,
// and only then inverts, positive sequence before zero at each stage. Each stage works on what the
// previous one left in the records, so the stages cannot change places.
void build_sequence_matrices(console::Console& con, Networks& networks,
                             SequenceMatrices& matrices) {
  std::span<faults::NetworkElement> pos(networks.positive.elements);
  std::span<faults::NetworkElement> zer(networks.zero.elements);
  faults::compute_element_quantities(pos, networks.positive.element_count);
  faults::compute_element_quantities(zer, networks.zero.element_count);
  faults::build_bus_matrices(matrices.positive, networks.positive.bus_count, pos,
                             networks.positive.element_count);
  faults::build_bus_matrices(matrices.zero, networks.zero.bus_count, zer,
                             networks.zero.element_count);
  faults::invert_bus_matrices(con, matrices.positive);
  faults::invert_bus_matrices(con, matrices.zero);
}

}  // namespace single_line
