#include "network/equipment.h"

#include <gtest/gtest.h>

namespace network {
namespace {

using C = Devanado::Conexion;

TEST(VectorGroup, WindingsNeutralsAndClock) {
  struct Row {
    const char* text;
    int windings;
    bool ok;
    std::vector<std::pair<C, bool>> expected;
    int clock;
  };
  const Row rows[] = {
      {"YNd5", 2, true, {{C::kEstrella, true}, {C::kTriangulo, false}}, 5},
      {"Dyn11", 2, true, {{C::kTriangulo, false}, {C::kEstrella, true}}, 11},
      {"YNyn0", 2, true, {{C::kEstrella, true}, {C::kEstrella, true}}, 0},
      {"Yd", 2, true, {{C::kEstrella, false}, {C::kTriangulo, false}}, 0},
      {"Yzn1", 2, true, {{C::kEstrella, false}, {C::kZigzag, true}}, 1},
      {"YNyn0d5", 3, true, {{C::kEstrella, true}, {C::kEstrella, true}, {C::kTriangulo, false}}, 5},
      {"YNd5", 3, false, {}, 0},    // two windings where three are asked
      {"Dnyn11", 2, false, {}, 0},  // a delta has no neutral
      {"Yd12", 2, false, {}, 0},    // clock past 11
      {"5Yd", 2, false, {}, 0},     // clock before the first winding
      {"Yx", 2, false, {}, 0},
      {"", 2, false, {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto g = parse_vector_group(row.text, row.windings);
    ASSERT_EQ(g.has_value(), row.ok);
    if (!g) continue;
    ASSERT_EQ(g->devanados.size(), row.expected.size());
    for (std::size_t i = 0; i < row.expected.size(); ++i) {
      EXPECT_EQ(g->devanados[i].conexion, row.expected[i].first);
      EXPECT_EQ(g->devanados[i].neutro_accesible, row.expected[i].second);
    }
    EXPECT_EQ(g->indice_horario, row.clock);
    EXPECT_EQ(g->devanados.back().indice_horario, row.clock);
  }
}

}  // namespace
}  // namespace network
