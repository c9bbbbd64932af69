// The bus matrices of both sequence networks, built with the shared
// bus-matrix routines at this program's sizes (YBUS/GBUS for buses 0-30,
// ZBUS/RBUS 11 x 11, working matrices 31 x 31).
#pragma once

#include "console/console.h"
#include "faults/bus_matrices.h"
#include "single_line/sequence_network.h"

namespace single_line {

struct SequenceMatrices {
  faults::BusMatrices positive{faults::kSingleLineSizes};  // Y1, G1, Z1, R1
  faults::BusMatrices zero{faults::kSingleLineSizes};      // Y0, G0, Z0, R0
};

// Element quantities of both networks, the assembly of Y1/G1 then Y0/G0, the
// positive inversion, then the zero inversion. A pivot too small prints
// "ZANFIRO" where the cursor stands and ends the program, so a positive
// failure ends it before the zero sequence is inverted.
void build_sequence_matrices(console::Console& con, Networks& networks,
                             SequenceMatrices& matrices);

}  // namespace single_line
