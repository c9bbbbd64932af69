// Networks saved by pandapower (its to_json file: an object of class
// pandapowerNet whose tables are DataFrames in "split" orientation) read
// onto the equipment model, so that a network built there is studied here
// as it is. The tables read: bus, ext_grid, gen, trafo, trafo3w, line,
// motor, impedance, shunt. What the model cannot hold is refused by its
// table and column, every problem listed at once.
#pragma once

#include <string>
#include <string_view>

#include "network/equipment.h"

namespace network {

// True when `text` is a JSON object that names the class pandapowerNet at
// its top (a quick look at its first bytes; the parse decides the rest).
bool is_pandapower_network(std::string_view text);

// The network in `text`; throws InputError listing every problem, each with
// the table, the element, the column and its unit.
RedEquipos parse_pandapower(const std::string& display_name, std::string_view text);

// Reads `path` through the bounded reader and parses it.
RedEquipos read_pandapower(const std::string& path);

}  // namespace network
