// The element questions of both fault programs, written once: for each
// element of a network, "PARA EL ELEMENTO n" in the answer colours, then
// origin, destination, resistance and reactance where the cursor stands,
// down the screen.
#pragma once

#include "console/console.h"
#include "faults/network.h"

namespace faults {

// Origin and destination are refused by `bus_check` (each program's
// limits and words); the reactance, with the resistance typed before it,
// by check_element_impedance. Each refusal is shown in place and the
// question asked again.
void ask_elements(console::Console& con, Network& net, const console::NumberCheck& bus_check);

}  // namespace faults
