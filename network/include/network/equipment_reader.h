// The reader of the equipment network file (JSON): `f_Hz`, `nombre` and
// the tables `barras`, `redes`, `generadores`, `transformadores`,
// `transformadores3`, `lineas`, `reactores`, `impedancias`, `motores`.
// Every problem of the file is listed at once, each naming the table, the
// element's `id`, the key and its unit.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "network/equipment.h"

namespace network {

// The problems of a refused file, one Spanish sentence each, in the order
// of the file's tables.
struct EquipmentProblems {
  std::vector<std::string> problems;
};

// Parses the file's text (`display_name` for the syntax message).
std::variant<RedEquipos, EquipmentProblems> parse_equipment_json(const std::string& display_name,
                                                                 std::string_view text);

// Reads `path` through the bounded reader of readers.h (InputError when it
// cannot be read) and parses it.
std::variant<RedEquipos, EquipmentProblems> read_equipment_file(const std::string& path);

}  // namespace network
