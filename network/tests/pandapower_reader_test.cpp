// The pandapower file onto the equipment model: a saved network read whole
// (groups with their clock numbers from the phase shifts, neutrals, units,
// zero sequences), and the refusals, every one named by table, element and
// column.
#include "network/pandapower_reader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "network/readers.h"

namespace network {
namespace {

// Ends in a slash because the tests append bare file names to it.
const std::string kData = std::string(IEC_TEST_DATA) + "/";

// Doubles are compared exactly, so values such as 0.004 and 0.89 have to arrive as parsed; a
// conversion to another unit and back could fail here.
TEST(PandapowerReader, ASavedNetworkIsReadWhole) {
  const RedEquipos n = read_pandapower(kData + "red_b.pp.json");
  EXPECT_EQ(n.f_Hz, 50);
  ASSERT_EQ(n.barras.size(), 5u);
  EXPECT_EQ(n.barras[1].id, "G1");
  EXPECT_EQ(n.barras[1].Un_kV, 10.5);
  ASSERT_EQ(n.redes.size(), 1u);
  EXPECT_EQ(n.redes[0].Skss_max_MVA, 5000);
  EXPECT_EQ(n.redes[0].Skss_min_MVA, 3000);
  EXPECT_EQ(n.redes[0].X0_X1_min, 1.0);

  ASSERT_EQ(n.transformadores.size(), 1u);
  const Transformador& tb = n.transformadores[0];
  // A clock step is 30 degrees, so 150 / 30 gives the 5 appended to the group.
  EXPECT_EQ(tb.grupo, "YNd5");  // "YNd" and 150 degrees
  EXPECT_EQ(tb.neutro_AT.tipo, Neutro::Tipo::kImpedancia);
  EXPECT_EQ(tb.neutro_AT.X_ohm, 10);
  EXPECT_EQ(tb.neutro_BT.tipo, Neutro::Tipo::kAislado);
  EXPECT_TRUE(tb.cambiador_bajo_carga);
  EXPECT_EQ(tb.pT_pct, 10);
  EXPECT_EQ(tb.uk0_pct, 12);

  ASSERT_EQ(n.transformadores3.size(), 1u);
  const Transformador3& t3 = n.transformadores3[0];
  EXPECT_EQ(t3.grupo, "YNyn0d5");
  // Short-circuit voltages go by pair of windings, not by winding. The three values differ, so
  // swapped pairs would show here.
  EXPECT_EQ(t3.uk_pct.AT_MT, 11);
  EXPECT_EQ(t3.uk_pct.MT_BT, 6);
  EXPECT_EQ(t3.uk_pct.AT_BT, 18);
  EXPECT_EQ(t3.uk0_pct.AT_BT, 16);
  EXPECT_EQ(t3.Sr_MVA.BT, 10);
  EXPECT_EQ(t3.neutro_MT.tipo, Neutro::Tipo::kSolido);
  EXPECT_EQ(t3.neutro_BT.tipo, Neutro::Tipo::kAislado);

  ASSERT_EQ(n.generadores.size(), 2u);
  // A position in n.transformadores held in an optional: 0 is the first transformer, not "none".
  // The second generator has no value at all.
  EXPECT_EQ(n.generadores[0].transformador_bloque, 0);
  EXPECT_EQ(n.generadores[0].RG_ohm, 0.004);
  EXPECT_EQ(n.generadores[0].pG_pct, 5);
  EXPECT_FALSE(n.generadores[1].transformador_bloque.has_value());
  EXPECT_FALSE(n.generadores[1].x0_pu.has_value());

  ASSERT_EQ(n.lineas.size(), 1u);
  // Line ends are positions in n.barras, not ids: here the third and the fifth bus.
  EXPECT_EQ(n.lineas[0].desde, 2);
  EXPECT_EQ(n.lineas[0].hasta, 4);
  EXPECT_EQ(n.lineas[0].X0_ohm_km, 1.2);
  EXPECT_EQ(n.lineas[0].theta_e_C, 80);

  // Without names the table indices name the elements.
  const RedEquipos tr = read_pandapower(kData + "tr60909_4.pp.json");
  EXPECT_EQ(tr.barras.size(), 13u);
  EXPECT_EQ(tr.barras[7].id, "7");
  EXPECT_EQ(tr.motores.size(), 3u);
  EXPECT_EQ(tr.motores[1].cos_phi, 0.89);
  EXPECT_EQ(tr.motores[1].eta_pct, 96.8);
  EXPECT_EQ(tr.motores[1].pares_polos, 1);
  EXPECT_EQ(tr.transformadores[0].neutro_AT.X_ohm, 22);
  // A group may also come without clock numbers, unlike "YNyn0d5" above.
  EXPECT_EQ(tr.transformadores3[3].grupo, "Yynd");
}

// A pandapowerNet with the given tables (JSON text: each table
// {"columns": [...], "data": [[...], ...]}, indices 0, 1, ...).
std::string net_text(const std::string& tables_json, double f_hz = 50) {
  const nlohmann::json tables = nlohmann::json::parse(tables_json);
  nlohmann::json o = {{"f_hz", f_hz}, {"name", "prueba"}};
  for (const auto& [name, t] : tables.items()) {
    nlohmann::json split = t;
    split["index"] = nlohmann::json::array();
    // Rows are numbered from 0, and columns such as from_bus, hv_bus or a switch's element refer
    // to these numbers.
    for (std::size_t i = 0; i < t["data"].size(); ++i) split["index"].push_back(i);
    // The table goes in as a string holding JSON, hence the dump(), so its content needs a second
    // parse. The network's own _object below is a plain nested object.
    o[name] = {{"_module", "pandas.core.frame"},
               {"_class", "DataFrame"},
               {"_object", split.dump()},
               {"orient", "split"}};
  }
  return nlohmann::json{
      {"_module", "pandapower.auxiliary"}, {"_class", "pandapowerNet"}, {"_object", o}}
      .dump();
}

TEST(PandapowerReader, OutOfServiceAndSwitchedOutElementsAreLeftOut) {
  // L2 is out of service, L3 ends at the out-of-service bus C, and L4, index 3, has an open line
  // switch, so only L1 stays, whose own switch is closed. The third switch has type "b": its
  // element 1 is bus B, not line L2, and being open it leaves A and B apart. The load and the
  // shunt must not make the reader refuse the file.
  const std::string text = net_text(R"({
    "bus": {"columns": ["name", "vn_kv", "in_service"],
            "data": [["A", 20.0, true], ["B", 20.0, true], ["C", 20.0, false]]},
    "line": {"columns": ["name", "from_bus", "to_bus", "length_km", "r_ohm_per_km", "x_ohm_per_km", "in_service"],
             "data": [["L1", 0, 1, 1.0, 0.1, 0.3, true], ["L2", 0, 1, 1.0, 0.1, 0.3, false],
                      ["L3", 0, 2, 1.0, 0.1, 0.3, true], ["L4", 0, 1, 1.0, 0.1, 0.3, true]]},
    "switch": {"columns": ["bus", "element", "et", "closed"],
               "data": [[0, 3, "l", false], [0, 0, "l", true], [0, 1, "b", false]]},
    "trafo": {"columns": ["name", "hv_bus", "lv_bus", "sn_mva", "vn_hv_kv", "vn_lv_kv", "vk_percent",
                          "vkr_percent", "vector_group", "parallel"],
              "data": [["T", 0, 1, 10.0, 20.0, 20.0, 8.0, 0.5, "YNyn", 2]]},
    "load": {"columns": ["bus", "p_mw"], "data": [[1, 5.0]]},
    "shunt": {"columns": ["bus", "q_mvar"], "data": [[1, -2.0]]}})");
  const RedEquipos n = parse_pandapower("red.pp.json", text);
  EXPECT_EQ(n.barras.size(), 2u);
  ASSERT_EQ(n.lineas.size(), 1u);
  EXPECT_EQ(n.lineas[0].id, "L1");
  // Two transformers in parallel are two equal transformers.
  ASSERT_EQ(n.transformadores.size(), 2u);
  EXPECT_EQ(n.transformadores[1].id, "T (2)");
  // Each copy keeps the 8 % of the file's row; the pair is not folded into one equivalent
  // transformer.
  EXPECT_EQ(n.transformadores[1].uk_pct, 8);
}

// Buses joined by closed bus-to-bus switches are one bus of the model,
// named by the group's first bus; every bus of the file stays an alias, in
// the file's order. An open switch, or one to an out-of-service bus, joins
// nothing.
TEST(PandapowerReader, ClosedBusSwitchesMergeBuses) {
  // The first switch joins D to B and the second B to A, so D reaches A only through B and joining
  // has to be transitive. C stays alone, as its switch to A is open and E is out of service. The
  // group is called A although the first switch lists D and B.
  const std::string text = net_text(R"({
    "bus": {"columns": ["name", "vn_kv", "in_service"],
            "data": [["A", 20.0, true], ["B", 20.0, true], ["C", 20.0, true], ["D", 20.0, true],
                     ["E", 20.0, false]]},
    "switch": {"columns": ["bus", "element", "et", "closed"],
               "data": [[3, 1, "b", true], [1, 0, "b", true], [2, 0, "b", false],
                        [2, 4, "b", true]]}})");
  const RedEquipos n = parse_pandapower("red.pp.json", text);
  ASSERT_EQ(n.barras.size(), 2u);
  EXPECT_EQ(n.barras[0].id, "A");
  EXPECT_EQ(n.barras[1].id, "C");
  // Flattened to pairs so that one comparison covers names, model positions and order: D comes
  // after C although it shares position 0 with A and B.
  std::vector<std::pair<std::string, int>> aliases;
  for (const auto& a : n.alias_barras) aliases.push_back({a.id, a.barra});
  EXPECT_EQ(aliases,
            (std::vector<std::pair<std::string, int>>{{"A", 0}, {"B", 0}, {"C", 1}, {"D", 0}}));
  // No entry of n.barras is called D, so the lookup has to go through the aliases.
  EXPECT_EQ(n.bus_index("D"), 0);
  EXPECT_EQ(n.bus_index("E"), std::nullopt);
  // Without a closed switch the model is the file's buses, with no aliases.
  const RedEquipos open = parse_pandapower(
      "red.pp.json",
      net_text(R"({"bus": {"columns": ["name", "vn_kv"], "data": [["A", 20.0], ["B", 20.0]]},
    "switch": {"columns": ["bus", "element", "et", "closed"], "data": [[0, 1, "b", false]]}})"));
  EXPECT_EQ(open.barras.size(), 2u);
  EXPECT_TRUE(open.alias_barras.empty());
}

TEST(PandapowerReader, WhatTheModelCannotHoldIsRefusedByName) {
  // T2 and T5 carry two defects each, so the reader has to go on after a bad column. Z1 has 0.01
  // in one direction and 0.02 in the other, which the model refuses. The switch table has no name
  // column, so its row is named by its index, "0".
  const std::string tables = R"({
    "bus": {"columns": ["name", "vn_kv"], "data": [["A", 20.0], ["B", null], ["C", 0.4]]},
    "ext_grid": {"columns": ["name", "bus", "s_sc_max_mva"], "data": [["Q", 0, 500.0]]},
    "trafo": {"columns": ["name", "hv_bus", "lv_bus", "sn_mva", "vn_hv_kv", "vn_lv_kv", "vk_percent",
                          "vkr_percent", "vector_group", "parallel", "pt_percent"],
              "data": [["T1", 0, 2, 0.63, 20.0, 0.4, 4.0, 1.0, null, 1, null],
                       ["T2", 0, 7, 0.63, 20.0, 0.4, -4.0, 1.0, "Dyn", 1, null],
                       ["T3", 0, 2, 0.63, 20.0, 0.4, 4.0, 1.0, "Dyn", 50, null],
                       ["T4", 2, 2, 0.63, 20.0, 0.4, 4.0, 1.0, "Dyn", 1, null],
                       ["T5", 0, 2, 0.63, 20.0, 0.4, 4.0, 5.0, "Dyn", 1, 150.0]]},
    "line": {"columns": ["name", "from_bus", "to_bus", "length_km", "r_ohm_per_km", "x_ohm_per_km"],
             "data": [["L1", 0, 0, 1.0, 0.1, 0.3]]},
    "impedance": {"columns": ["name", "from_bus", "to_bus", "rft_pu", "xft_pu", "rtf_pu", "xtf_pu", "sn_mva"],
                  "data": [["Z1", 0, 1, 0.01, 0.1, 0.02, 0.1, 10.0]]},
    "sgen": {"columns": ["name", "bus", "p_mw"], "data": [["PV", 2, 0.1]]},
    "switch": {"columns": ["bus", "element", "et", "closed"], "data": [[0, 2, "b", true]]}})";
  const std::string text = net_text(tables, 55);
  // The message itself is checked, so the exception is caught here. FAIL() leaves the test at once
  // if the file is accepted.
  try {
    parse_pandapower("red.pp.json", text);
    FAIL() << "accepted";
  } catch (const InputError& e) {
    for (const char* expected : {
             "\"red.pp.json\" (red de pandapower):",
             "clave \"f_hz\" (Hz): la frecuencia debe ser 50 o 60",
         }) {
      EXPECT_NE(e.message.find(expected), std::string::npos) << expected << "\n" << e.message;
    }
  }
  // The tables are read once the file's frame is sound: every problem at once.
  const std::string sound =
      text.substr(0, text.find("55")) + "50" + text.substr(text.find("55") + 2);
  try {
    parse_pandapower("red.pp.json", sound);
    FAIL() << "accepted";
  } catch (const InputError& e) {
    // Each text is searched for on its own, so neither the order of the problems nor further ones
    // matter. The last one guards the merging of buses: A and C as one bus would have two nominal
    // voltages.
    for (const char* expected : {
             "tabla \"bus\", elemento \"B\", columna \"vn_kv\" (kV): falta el valor",
             "tabla \"ext_grid\", elemento \"Q\", columna \"rx_max\": falta el valor",
             "tabla \"trafo\", elemento \"T1\", columna \"vector_group\": falta el grupo de "
             "conexión",
             "tabla \"trafo\", elemento \"T2\", columna \"lv_bus\": el bus 7 no está en la tabla "
             "\"bus\"",
             "tabla \"trafo\", elemento \"T2\", columna \"vk_percent\" (%): debe ser mayor que 0",
             "tabla \"trafo\", elemento \"T3\", columna \"parallel\": debe ser un número entero de "
             "1 a 10",
             "tabla \"impedance\", elemento \"Z1\", columna \"rtf_pu\" (p.u.): una impedancia "
             "distinta",
             "tabla \"trafo\", elemento \"T4\", columna \"lv_bus\": es el mismo bus que hv_bus",
             "tabla \"trafo\", elemento \"T5\", columna \"vkr_percent\" (%): debe ser menor que "
             "vk_percent",
             "tabla \"trafo\", elemento \"T5\", columna \"pt_percent\" (%): debe ser menor que 100",
             "tabla \"line\", elemento \"L1\", columna \"to_bus\": es el mismo bus que from_bus",
             "tabla \"sgen\", elemento \"PV\": el modelo de equipos no representa generadores "
             "estáticos",
             "tabla \"switch\", elemento \"0\", columna \"element\": une los buses \"A\" (20.0 "
             "kV) y \"C\" (0.4 kV), de tensiones nominales distintas",
         }) {
      EXPECT_NE(e.message.find(expected), std::string::npos) << expected << "\n" << e.message;
    }
  }
  // Broken frames, in turn: an array, another class, malformed JSON, a class that is not a string,
  // a table without its columns and a row that is a number instead of an array. EXPECT_THROW takes
  // only InputError, so an exception of the JSON library getting through would fail the test.
  for (
      const char* bad :
      {"[1, 2]", "{\"_class\": \"otra\"}", "{no es json", "{\"_class\": 7}",
       R"({"_class": "pandapowerNet", "_object": {"bus": {"_class": "DataFrame", "_object": "{}"}}})",
       R"({"_class": "pandapowerNet", "_object": {"bus": {"_class": "DataFrame",
            "_object": {"columns": ["vn_kv"], "index": [0], "data": [7]}}}})"}) {
    EXPECT_THROW(parse_pandapower("red.pp.json", bad), InputError) << bad;
  }
  // Recognition goes by the kind of file, not its validity: this text still has 55 Hz and the
  // defective tables. The equipment model's own JSON must not be taken for a pandapower network.
  EXPECT_TRUE(is_pandapower_network(text));
  EXPECT_FALSE(is_pandapower_network("{\"f_Hz\": 50, \"barras\": []}"));
}

}  // namespace
}  // namespace network
