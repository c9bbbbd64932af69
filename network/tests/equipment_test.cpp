/*
 * Checks two parsers against written-out inputs: one splits a transformer's vector group into
 * windings, neutrals and a clock number, the other turns equipment JSON into either a network or a
 * list of problems. Refused files go through a small helper that reduces the parser's variant to
 * its problem strings, which the tests compare by prefix, substring or whole text. Those texts are
 * Spanish and part of what is checked, so rewording a message breaks these tests. The last block
 * reads an accepted file and looks at the values filled in for keys it leaves out.
 */
#include "network/equipment.h"

#include <gtest/gtest.h>

#include <cmath>

#include "network/equipment_reader.h"

namespace network {
namespace {

using C = Devanado::Conexion;

TEST(VectorGroup, WindingsNeutralsAndClock) {
  struct Row {
    const char* text;
    int windings;
    bool ok;
    // One pair per winding, in the order of the text: its connection and whether its neutral is
    // brought out.
    std::vector<std::pair<C, bool>> expected;
    int clock;
  };
  // Without digits the clock is 0, as in "Yd". In refused rows the last two fields are not looked
  // at.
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
    // A refused row ends here, before the empty optional would be dereferenced.
    if (!g) continue;
    ASSERT_EQ(g->devanados.size(), row.expected.size());
    for (std::size_t i = 0; i < row.expected.size(); ++i) {
      EXPECT_EQ(g->devanados[i].conexion, row.expected[i].first);
      EXPECT_EQ(g->devanados[i].neutro_accesible, row.expected[i].second);
    }
    EXPECT_EQ(g->indice_horario, row.clock);
    // The clock belongs to the last winding and the group repeats it: "YNyn0d5" carries 0 and 5,
    // and both checks expect 5.
    EXPECT_EQ(g->devanados.back().indice_horario, row.clock);
  }
}

}  // namespace
}  // namespace network

namespace network {
namespace {

// An accepted file gives an empty list, so a caller that asserts a size of one or more also proves
// the refusal.
std::vector<std::string> problems_of(const std::string& text) {
  auto r = parse_equipment_json("red.json", text);
  if (auto* p = std::get_if<EquipmentProblems>(&r)) return p->problems;
  return {};
}

// Each refusal names the table, the element's id, the key and its unit.
TEST(EquipmentFile, RefusalsByTableIdAndKey) {
  // A fragment without outer braces, so that rows can append tables. A and B share 20 kV and C has
  // 0.4 kV, which allows a line from A to B and a transformer from B to C, but not a line from A
  // to C.
  const std::string buses =
      R"("barras": [{"id": "A", "Un_kV": 20}, {"id": "B", "Un_kV": 20}, {"id": "C", "Un_kV": 0.4}])";
  struct Row {
    std::string body;
    std::string expected;
  };
  const Row rows[] = {
      {buses + R"(, "lineas": [{"id": "L1", "desde": "A", "hasta": "B", "l_km": 1,
          "R1_ohm_km": 0.1, "X1_ohm_km": 0.3, "X1_ohms": 2}])",
       "lineas \"L1\": X1_ohms: clave desconocida"},
      {buses + R"(, "lineas": [{"id": "L1", "desde": "A", "hasta": "Z", "l_km": 1,
          "R1_ohm_km": 0.1, "X1_ohm_km": 0.3}])",
       "lineas \"L1\": hasta: la barra \"Z\" no existe"},
      {buses + R"(, "redes": [{"id": "Q", "barra": "A", "R_X_max": 0.1}])",
       "redes \"Q\": Skss_max_MVA (MVA): falta el valor"},
      {buses + R"(, "redes": [{"id": "Q", "barra": "A", "Skss_max_MVA": -5, "R_X_max": 0.1}])",
       "redes \"Q\": Skss_max_MVA (MVA): debe ser mayor que 0 (es -5)"},
      {buses + R"(, "lineas": [{"id": "L1", "desde": "A", "hasta": "B", "l_km": 1,
          "R1_ohm_km": 0.1, "X1_ohm_km": 0.3}, {"id": "L1", "desde": "A", "hasta": "B",
          "l_km": 1, "R1_ohm_km": 0.1, "X1_ohm_km": 0.3}])",
       "lineas \"L1\": id: repetido"},
      {buses + R"(, "transformadores": [{"id": "T", "AT": "B", "BT": "C", "SrT_MVA": 0.63,
          "UrAT_kV": 20, "UrBT_kV": 0.42, "uk_pct": 4, "ukr_pct": 1, "grupo": "Dy11",
          "neutro_BT": "solido"}])",
       "transformadores \"T\": neutro_BT: el grupo de conexión no saca el neutro"},
      {buses + R"(, "transformadores": [{"id": "T", "AT": "B", "BT": "C", "SrT_MVA": 0.63,
          "UrAT_kV": 20, "UrBT_kV": 0.42, "uk_pct": 4, "ukr_pct": 5, "grupo": "Dyn11"}])",
       "transformadores \"T\": ukr_pct (%): debe ser menor que uk_pct"},
      {buses + R"(, "lineas": [{"id": "L1", "desde": "A", "hasta": "C", "l_km": 1,
          "R1_ohm_km": 0.1, "X1_ohm_km": 0.3}])",
       "lineas \"L1\": hasta: une barras de tensiones distintas"},
      {R"("barras": [{"id": "A", "Un_kV": 0.4, "tolerancia_BT_pct": 8}])",
       "barras \"A\": tolerancia_BT_pct (%): debe ser 6 o 10"},
      {buses + R"(, "generadores": [{"id": "G", "barra": "A", "SrG_MVA": 10, "UrG_kV": 20,
          "xdss_pu": 0.2, "cos_phi": 0.8, "transformador_bloque": "T9"}])",
       "generadores \"G\": transformador_bloque: el transformador \"T9\" no existe"},
      {buses + R"(, "motores": [{"id": "M", "barra": "C", "PrM_MW": 0.1, "UrM_kV": 0.4,
          "cos_phi": 0.8, "eta_pct": 95, "ILR_IrM": 6, "pares_polos": 1.5}])",
       "motores \"M\": pares_polos: debe ser un número entero"},
      {buses + R"(, "transformadores3": [{"id": "T3", "AT": "A", "MT": "B", "BT": "C",
          "Sr_MVA": {"AT": 10, "MT": 10}, "Ur_kV": {"AT": 20, "MT": 20, "BT": 0.4},
          "uk_pct": {"AT_MT": 10, "MT_BT": 8, "AT_BT": 9},
          "ukr_pct": {"AT_MT": 0.5, "MT_BT": 0.5, "AT_BT": 0.5}, "grupo": "YNyn0d5"}])",
       "transformadores3 \"T3\": Sr_MVA.BT (MVA): falta el valor"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    const auto p = problems_of("{\"f_Hz\": 50, " + row.body + "}");
    // Exactly one problem, since a defect must not set off others: the line to the missing bus
    // "Z", for instance, must not also be reported for differing voltages. When the count is off,
    // up to two problems are printed.
    ASSERT_EQ(p.size(), 1u) << (p.empty() ? "" : p[0] + (p.size() > 1 ? " / " + p[1] : ""));
    // rfind from position 0 matches only at the start, so a message may go on after the expected
    // text.
    EXPECT_EQ(p[0].rfind(row.expected, 0), 0u) << p[0];
  }
}

TEST(EquipmentFile, EveryProblemAtOnceAndDefaults) {
  // Four separate defects: an unknown key, 55 Hz, a zero voltage and a bus "X" that does not
  // exist. Comparing by position also fixes the order: unknown top-level keys, then the frequency,
  // then the tables.
  const auto p = problems_of(R"({"f_Hz": 55, "extra": 1,
      "barras": [{"id": "A", "Un_kV": 0}, {"id": "B", "Un_kV": 20}],
      "redes": [{"id": "Q", "barra": "X", "Ikss_max_kA": 10, "R_X_max": 0.1}]})");
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0], "extra: clave desconocida");
  EXPECT_EQ(p[1], "f_Hz (Hz): debe ser 50 o 60");
  EXPECT_EQ(p[2].rfind("barras \"A\": Un_kV (kV): debe ser mayor que 0", 0), 0u);
  EXPECT_EQ(p[3], "redes \"Q\": barra: la barra \"X\" no existe");

  const auto syntax = problems_of("{\"f_Hz\": 50,\n \"barras\": [}");
  ASSERT_EQ(syntax.size(), 1u);
  EXPECT_NE(syntax[0].find("línea 2"), std::string::npos) << syntax[0];
  // A key twice in one object is refused, not read as its last value.
  const auto twice =
      problems_of(R"({"f_Hz": 50, "barras": [{"id": "A", "Un_kV": 20, "Un_kV": 0.4}]})");
  ASSERT_EQ(twice.size(), 1u);
  EXPECT_EQ(twice[0].rfind("\"Un_kV\": la clave está dos veces", 0), 0u) << twice[0];
  // A number beyond a double's range is a refusal, not an exception.
  const auto huge = problems_of(R"({"f_Hz": 5e999})");
  ASSERT_EQ(huge.size(), 1u);
  EXPECT_NE(huge[0].find("fuera del rango"), std::string::npos) << huge[0];

  // Defaults: I''kQ as S''kQ = sqrt(3) Un I''kQ, the minimum the maximum;
  // a transformer's neutral solid where the group brings it out.
  auto r = parse_equipment_json("red.json", R"({"f_Hz": 60,
      "barras": [{"id": "A", "Un_kV": 20}, {"id": "C", "Un_kV": 0.4}],
      "redes": [{"id": "Q", "barra": "A", "Ikss_max_kA": 10, "R_X_max": 0.1}],
      "transformadores": [{"id": "T", "AT": "A", "BT": "C", "SrT_MVA": 0.63, "UrAT_kV": 20,
          "UrBT_kV": 0.42, "uk_pct": 4, "ukr_pct": 1, "grupo": "Dyn11"}]})");
  ASSERT_TRUE(std::holds_alternative<RedEquipos>(r));
  // Refers into r, which has to outlive it.
  const RedEquipos& red = std::get<RedEquipos>(r);
  // kV times kA gives MVA: sqrt(3) * 20 * 10 is about 346.4.
  EXPECT_NEAR(red.redes[0].Skss_max_MVA, std::sqrt(3.0) * 20 * 10, 1e-9);
  EXPECT_EQ(red.redes[0].Skss_min_MVA, red.redes[0].Skss_max_MVA);
  EXPECT_EQ(red.redes[0].R_X_min, 0.1);
  // In Dyn11 the delta side has no neutral to earth, so it reads as isolated.
  EXPECT_EQ(red.transformadores[0].neutro_AT.tipo, Neutro::Tipo::kAislado);
  EXPECT_EQ(red.transformadores[0].neutro_BT.tipo, Neutro::Tipo::kSolido);
  // No zero-sequence value is given, so uk0_pct takes the 4 of uk_pct.
  EXPECT_EQ(red.transformadores[0].uk0_pct, 4);
}

}  // namespace
}  // namespace network
