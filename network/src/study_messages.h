// Pieces of the studies' Spanish messages, shared by the factorisation and
// the studies.
#pragma once

#include <string>
#include <vector>

#include "network/factor.h"

namespace network {

inline std::string sequence_name(Sequence s) {
  return s == Sequence::kPositive ? "secuencia positiva" : "secuencia cero";
}

// " (línea 12)" for an element read from a line of the input, else "".
inline std::string line_text(int line) {
  return line > 0 ? " (línea " + std::to_string(line) + ")" : "";
}

// "el bus 5 queda", "los buses 5, 6 y 7 quedan"; after twenty numbers the
// rest are counted ("... y 980 más quedan").
inline std::string bus_list_text(const std::vector<int>& buses) {
  if (buses.size() == 1) return "el bus " + std::to_string(buses[0]) + " queda";
  constexpr std::size_t kShown = 20;
  std::string out = "los buses ";
  const std::size_t shown = std::min(buses.size(), kShown);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) out += (i + 1 == shown && buses.size() <= kShown) ? " y " : ", ";
    out += std::to_string(buses[i]);
  }
  if (buses.size() > kShown) out += " y " + std::to_string(buses.size() - kShown) + " más";
  return out + " quedan";
}

}  // namespace network
