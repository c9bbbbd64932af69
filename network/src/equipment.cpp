// The vector-group parser and the bus look-up of the equipment network.
#include "network/equipment.h"

#include <cctype>

namespace network {

// Decided: the letters are read regardless of case ("YNd5", "ynd5" and
// "YND5" are one group), since the first letter's capital only marks the
// high-voltage winding, which is the first one anyway. A clock number may
// follow every winding after the first (0 to 11); the last one is kept.
std::optional<GrupoConexion> parse_vector_group(std::string_view text, int windings) {
  GrupoConexion g;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    Devanado d;
    if (c == 'Y') {
      d.conexion = Devanado::Conexion::kEstrella;
    } else if (c == 'D') {
      d.conexion = Devanado::Conexion::kTriangulo;
    } else if (c == 'Z') {
      d.conexion = Devanado::Conexion::kZigzag;
    } else {
      return std::nullopt;
    }
    ++i;
    if (i < text.size() && std::toupper(static_cast<unsigned char>(text[i])) == 'N') {
      if (d.conexion == Devanado::Conexion::kTriangulo) return std::nullopt;
      d.neutro_accesible = true;
      ++i;
    }
    int clock = -1;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      clock = (clock < 0 ? 0 : clock * 10) + (text[i] - '0');
      if (clock > 11) return std::nullopt;
      ++i;
    }
    if (clock >= 0) {
      if (g.devanados.empty()) return std::nullopt;
      g.indice_horario = clock;
      d.indice_horario = clock;
    }
    g.devanados.push_back(d);
  }
  if (static_cast<int>(g.devanados.size()) != windings) return std::nullopt;
  return g;
}

std::optional<int> RedEquipos::bus_index(std::string_view id) const {
  for (std::size_t i = 0; i < barras.size(); ++i)
    if (barras[i].id == id) return static_cast<int>(i);
  for (const Alias& a : alias_barras)
    if (a.id == id) return a.barra;
  return std::nullopt;
}

}  // namespace network
