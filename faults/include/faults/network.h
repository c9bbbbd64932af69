// The network element shared by both fault programs: its typed data and the
// quantities the bus-matrix assembly derives from it. Element tables are
// indexed from 1 (slot 0 exists and is never used), as the programs count.
#pragma once

namespace faults {

struct NetworkElement {
  float origin = 0;       // bus where the element starts; 0 is the reference
  float destination = 0;  // bus where it ends; 0 is the reference
  float resistance = 0;   // per unit
  float reactance = 0;    // per unit
  // Derived by build_bus_matrices():
  float impedance_magnitude = 0;  // sqrt(reactance^2 + resistance^2)
  float admittance = 0;           // 1 / impedance_magnitude, 0 when that is 0
  float conductance = 0;          // 1 / resistance, 0 when that is 0
};

}  // namespace faults
