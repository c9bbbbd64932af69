// kz cortocircuito: the reference networks in both file formats give the
// same numbers (the core's tests hold them to the published and standard
// values); the JSON's shape, the options, the refusals and the exit codes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "kz_support.h"

namespace kz::test {
namespace {

using json = nlohmann::ordered_json;

const std::string kData = std::string(KZ_IEC_DATA) + "/";

json study_json(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"cortocircuito"};
  all.insert(all.end(), args.begin(), args.end());
  all.insert(all.end(), {"--formato", "json"});
  const KzResult r = run_kz(all);
  EXPECT_EQ(r.code, 0) << r.err;
  return json::parse(r.out);
}

// Every number of two studies' per-bus tables, compared.
void expect_same_numbers(const json& a, const json& b, const std::vector<std::string>& fallas) {
  ASSERT_EQ(a["buses"].size(), b["buses"].size());
  for (std::size_t k = 0; k < a["buses"].size(); ++k) {
    const json& x = a["buses"][k];
    const json& y = b["buses"][k];
    EXPECT_EQ(x["bus"], y["bus"]);
    for (const char* c : {"max", "min"}) {
      for (const std::string& f : fallas) {
        for (const auto& [key, v] : x[c][f].items()) {
          SCOPED_TRACE(x["bus"].dump() + " " + c + " " + f + " " + key);
          const json& w = y[c][f][key];
          if (v.is_number()) {
            ASSERT_TRUE(w.is_number());
            EXPECT_NEAR(v.get<double>(), w.get<double>(), 1e-12 * std::fabs(v.get<double>()));
          } else {
            EXPECT_EQ(v.is_null(), w.is_null());
          }
        }
      }
    }
  }
}

TEST(Cortocircuito, BothFileFormatsGiveTheSameNumbers) {
  for (const char* net : {"red_a", "red_b"}) {
    SCOPED_TRACE(net);
    expect_same_numbers(study_json({kData + net + ".json"}), study_json({kData + net + ".pp.json"}),
                        {"3f", "2f", "2fT", "1f"});
  }
  // The report's network earths a 10 kV star through a reactor the peer's
  // file leaves out: the faults without earth agree.
  expect_same_numbers(study_json({kData + "tr60909_4.json"}),
                      study_json({kData + "tr60909_4.pp.json"}), {"3f", "2f"});
}

TEST(Cortocircuito, TheJsonOfABusAndTheChoiceOfFaultsCasesAndBuses) {
  const json all = study_json({kData + "red_a.json"});
  EXPECT_EQ(all["study"], "cortocircuito");
  ASSERT_EQ(all["buses"].size(), 5u);
  const json& at = all["buses"][0];
  EXPECT_EQ(at["bus"], "AT");
  EXPECT_EQ(at["Un_kV"], 110.0);
  std::vector<std::string> keys;
  for (const auto& [k, v] : at["max"]["3f"].items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"Ikss_kA", "Skss_MVA", "R_X", "kappa_b", "ip_b_kA",
                                            "kappa_c", "ip_c_kA", "ib_kA", "Ith_kA", "Ik_kA"}));
  EXPECT_TRUE(at["max"]["2fT"].contains("IkE2E_kA"));
  for (const char* f : {"3f", "2f", "2fT", "1f"}) {
    EXPECT_LE(at["min"][f]["Ikss_kA"].get<double>(), at["max"][f]["Ikss_kA"].get<double>()) << f;
  }
  EXPECT_TRUE(all["elements"].is_array());
  EXPECT_FALSE(all.contains("partial_currents"));

  // One bus, two kinds typed in another order, one case: only those, and
  // the partial currents of that bus.
  const json one = study_json(
      {kData + "red_a.json", "--barra", "MT2", "--falla", "1f,3f", "--caso", "min", "--tk", "0.5"});
  ASSERT_EQ(one["buses"].size(), 1u);
  EXPECT_EQ(one["buses"][0]["bus"], "MT2");
  EXPECT_FALSE(one["buses"][0].contains("max"));
  std::vector<std::string> kinds;
  for (const auto& [k, v] : one["buses"][0]["min"].items()) kinds.push_back(k);
  EXPECT_EQ(kinds, (std::vector<std::string>{"3f", "1f"}));
  EXPECT_EQ(one["tk_s"], 0.5);
  ASSERT_TRUE(one["partial_currents"].is_array());
  EXPECT_FALSE(one["partial_currents"].empty());
  for (const json& p : one["partial_currents"]) EXPECT_EQ(p["fault_bus"], "MT2");
  // --todas keeps every bus in the table beside the partial currents.
  EXPECT_EQ(study_json({kData + "red_a.json", "--barra", "MT2", "--todas"})["buses"].size(), 5u);
}

TEST(Cortocircuito, TextAndCsvFaces) {
  const KzResult text =
      run_kz({"cortocircuito", kData + "red_a.json", "--falla", "3f", "--caso", "max"});
  EXPECT_EQ(text.code, 0) << text.err;
  EXPECT_NE(text.out.find("CASO MÁXIMO, FALLA TRIFÁSICA (3f)"), std::string::npos);
  EXPECT_EQ(text.out.find("CASO MÍNIMO"), std::string::npos);
  EXPECT_EQ(text.out.find("nan"), std::string::npos);
  const KzResult csv =
      run_kz({"cortocircuito", kData + "red_b.json", "--falla", "1f", "--formato", "csv"});
  EXPECT_EQ(csv.code, 0) << csv.err;
  EXPECT_EQ(csv.out.rfind("bus,Un_kV,max_1f_Ikss_kA,max_1f_Skss_MVA,", 0), 0u)
      << csv.out.substr(0, 400);
}

TEST(Cortocircuito, RefusalsAndExitCodes) {
  TempDir dir;
  const std::string island = dir.write("isla.json", R"({"f_Hz": 50,
    "barras": [{"id": "A", "Un_kV": 20}, {"id": "B", "Un_kV": 20}],
    "redes": [{"id": "Q", "barra": "A", "Skss_max_MVA": 500, "R_X_max": 0.1}]})");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--falla", "3f,4f"}, 2, "--falla: \"4f\" no es una falla; use 3f, 2f, 2fT o 1f"},
      {{"--caso", "medio"}, 2, "--caso: \"medio\" no es un caso; use max o min"},
      {{"--tk", "0"}, 2, "--tk: la duración de la falla debe ser mayor que 0 s"},
      {{"--tmin", "-1"}, 2, "--tmin: el retardo mínimo debe ser mayor que 0 s"},
      {{"--barra", "X9"}, 2, "--barra X9: esa barra no está en la red"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"cortocircuito", kData + "red_a.json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const KzResult r = run_kz(args);
    EXPECT_EQ(r.code, c.code) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  const KzResult missing = run_kz({"cortocircuito", dir.file("no-esta.json")});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("no-esta.json"), std::string::npos) << missing.err;
  const KzResult bad = run_kz({"cortocircuito", dir.write("mala.json", R"({"f_Hz": 55})")});
  EXPECT_EQ(bad.code, 2) << bad.err;
  // A bus without a path to a source has no current, said so; a network
  // without any source has no solution.
  const json isla = study_json({island, "--falla", "3f"});
  EXPECT_TRUE(isla["buses"][1]["max"]["3f"]["Ikss_kA"].is_null());
  EXPECT_TRUE(isla["buses"][1]["max"]["3f"]["Ikss_kA_reason"].is_string());
  const KzResult none =
      run_kz({"cortocircuito",
              dir.write("nada.json", R"({"f_Hz": 50, "barras": [{"id": "A", "Un_kV": 20}]})")});
  EXPECT_EQ(none.code, 1) << none.err;
  EXPECT_NE(none.err.find("no tiene solución: la red no tiene fuentes"), std::string::npos)
      << none.err;
}

// A pandapower file whose buses B and C are joined by a closed switch
// solves as the same network with B and C merged by hand, and reports both
// under their own ids, in the file's order; --barra takes either.
TEST(Cortocircuito, BusesJoinedByAClosedSwitchAreOneBus) {
  TempDir dir;
  // Buses of `buses` (name, kV), a feeder at bus 0 with zero sequence, the
  // lines (from, to) and the bus-to-bus switches (bus, element, closed).
  auto pp = [](const json& given, const json& lines, const json& switches) {
    // {{"A", 20.0}, ...} reads as an object of names (in their order here,
    // A to D): the rows of the bus table.
    json buses = json::array();
    for (const auto& [name, kv] : given.items()) buses.push_back({name, kv});
    json tables = {
        {"bus", {{"columns", {"name", "vn_kv"}}, {"data", buses}}},
        {"ext_grid",
         {{"columns", {"name", "bus", "s_sc_max_mva", "rx_max", "x0x_max", "r0x0_max"}},
          {"data", {{"Q", 0, 500.0, 0.1, 1.0, 0.1}}}}},
        {"line",
         {{"columns",
           {"name", "from_bus", "to_bus", "length_km", "r_ohm_per_km", "x_ohm_per_km",
            "r0_ohm_per_km", "x0_ohm_per_km"}},
          {"data", lines}}},
        {"switch", {{"columns", {"bus", "element", "et", "closed"}}, {"data", switches}}}};
    json o = {{"f_hz", 50.0}, {"name", "prueba"}};
    for (auto& [name, t] : tables.items()) {
      json split = t;
      split["index"] = json::array();
      for (std::size_t i = 0; i < t["data"].size(); ++i) split["index"].push_back(i);
      o[name] = {{"_module", "pandas.core.frame"},
                 {"_class", "DataFrame"},
                 {"_object", split.dump()},
                 {"orient", "split"}};
    }
    return json{{"_module", "pandapower.auxiliary"}, {"_class", "pandapowerNet"}, {"_object", o}}
        .dump();
  };
  auto line = [](const char* name, int from, int to, double km) {
    return json::array({name, from, to, km, 0.2, 0.4, 0.6, 1.2});
  };
  const std::string joined =
      dir.write("joined.pp.json", pp({{"A", 20.0}, {"B", 20.0}, {"C", 20.0}, {"D", 20.0}},
                                     {line("L1", 0, 1, 5.0), line("L2", 2, 3, 3.0)},
                                     {{1, 2, "b", true}, {0, 3, "b", false}}));
  const std::string merged = dir.write(
      "merged.pp.json", pp({{"A", 20.0}, {"B", 20.0}, {"D", 20.0}},
                           {line("L1", 0, 1, 5.0), line("L2", 1, 2, 3.0)}, json::array()));
  const json a = study_json({joined});
  const json b = study_json({merged});
  ASSERT_EQ(a["buses"].size(), 4u);
  std::vector<std::string> ids;
  for (const json& x : a["buses"]) ids.push_back(x["bus"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"A", "B", "C", "D"}));
  // C has B's values exactly: the merged network's rows A, B, B, D.
  json expected = {b["buses"][0], b["buses"][1], b["buses"][1], b["buses"][2]};
  expected[2]["bus"] = "C";
  json got = {a["buses"][0], a["buses"][1], a["buses"][2], a["buses"][3]};
  EXPECT_EQ(got.dump(), expected.dump());
  // --barra names a merged bus by its own id.
  const json c = study_json({joined, "--barra", "C"});
  ASSERT_EQ(c["buses"].size(), 1u);
  EXPECT_EQ(c["buses"][0]["bus"], "C");
  // (a named bus is solved on its own: compared with B named on the
  // merged network, the same solve)
  const json d = study_json({merged, "--barra", "B"});
  EXPECT_EQ(c["buses"][0]["max"].dump(), d["buses"][0]["max"].dump());
}

// Hostile network files, each with its exit code and the Spanish sentence
// it must give: never a crash, an English message or a non-finite number.
TEST(Cortocircuito, HostileNetworkFiles) {
  TempDir dir;
  // A feeder at A, a line A-B and an impedance B-C; `%s` takes the
  // elements a case adds or replaces.
  auto network = [](const std::string& line, const std::string& extra) {
    return R"({"f_Hz": 50, "barras": [{"id": "A", "Un_kV": 20}, {"id": "B", "Un_kV": 20},
      {"id": "C", "Un_kV": 20}],
      "redes": [{"id": "Q", "barra": "A", "Skss_max_MVA": 500, "R_X_max": 0.1}],
      "lineas": [)" +
           line + "]" + extra + "}";
  };
  const std::string line = R"({"id": "L", "desde": "A", "hasta": "B", "l_km": 5,
      "R1_ohm_km": 0.2, "X1_ohm_km": 0.4, "R0_ohm_km": 0.6, "X0_ohm_km": 1.2})";
  auto with = [&](const std::string& from, const std::string& to) {
    std::string l = line;
    l.replace(l.find(from), from.size(), to);
    return network(l, "");
  };
  auto z = [](const char* x) {
    return std::string(R"({"id": ")") + x + R"(", "desde": "B", "hasta": "C", "R_ohm": 0,
        "X_ohm": )" +
           (x[0] == 'N' ? "-1" : "1") + R"(, "R0_ohm": 0, "X0_ohm": 3})";
  };
  auto pp_line = [&](int from, int to) {
    return R"({"_module": "pandapower.auxiliary", "_class": "pandapowerNet", "_object": {
      "f_hz": 50.0, "sn_mva": 1.0,
      "bus": {"_module": "pandas.core.frame", "_class": "DataFrame", "_object":
        "{\"columns\": [\"name\", \"vn_kv\"], \"index\": [0, 1], \"data\": [[\"A\", 20.0], [\"B\", 20.0]]}",
        "orient": "split"},
      "ext_grid": {"_module": "pandas.core.frame", "_class": "DataFrame", "_object":
        "{\"columns\": [\"name\", \"bus\", \"s_sc_max_mva\", \"rx_max\"], \"index\": [0], \"data\": [[\"Q\", 0, 500.0, 0.1]]}",
        "orient": "split"},
      "line": {"_module": "pandas.core.frame", "_class": "DataFrame", "_object":
        "{\"columns\": [\"name\", \"from_bus\", \"to_bus\", \"length_km\", \"r_ohm_per_km\", \"x_ohm_per_km\"], \"index\": [0], \"data\": [[\"L\", )" +
           std::to_string(from) + ", " + std::to_string(to) + R"(, 5.0, 0.2, 0.4]]}",
        "orient": "split"}}})";
  };
  struct Case {
    std::string name, text;
    int code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"huge.json", with("\"l_km\": 5", "\"l_km\": 1e309"), 2,
       "tiene un número fuera del rango de los números reales"},
      {"unknown.json", with("\"l_km\"", "\"foo\": 1, \"l_km\""), 2,
       "lineas \"L\": foo: clave desconocida"},
      {"dup.json", network(line + ", " + line, ""), 2,
       "lineas \"L\": id: repetido: otro elemento de la tabla tiene el mismo id"},
      {"nobus.json", with("\"hasta\": \"B\"", "\"hasta\": \"Z\""), 2,
       "lineas \"L\": hasta: la barra \"Z\" no existe"},
      {"loop.json", with("\"hasta\": \"B\"", "\"hasta\": \"A\""), 2,
       "lineas \"L\": hasta: es la misma barra que desde"},
      {"zero.json", with("\"l_km\": 5", "\"l_km\": 0"), 2,
       "lineas \"L\": l_km (km): debe ser mayor que 0 (es 0)"},
      {"negative.json", with("\"R1_ohm_km\": 0.2", "\"R1_ohm_km\": -0.2"), 2,
       "lineas \"L\": R1_ohm_km (ohm/km): no puede ser negativo (es -0.2)"},
      {"uk.json",
       network(line, R"(, "transformadores": [{"id": "T", "AT": "B", "BT": "C", "SrT_MVA": 1,
         "UrAT_kV": 20, "UrBT_kV": 20, "uk_pct": 4, "ukr_pct": 5, "grupo": "Dyn11"}])"),
       2, "transformadores \"T\": ukr_pct (%): debe ser menor que uk_pct"},
      {"cos.json", network(line, R"(, "generadores": [{"id": "G", "barra": "B", "SrG_MVA": 10,
         "UrG_kV": 20, "xdss_pu": 0.15, "cos_phi": 1.2}])"),
       2, "generadores \"G\": cos_phi: debe ser mayor que 0 y no mayor que 1 (es 1.2)"},
      // Two impedances in parallel that cancel out: no solution, near the
      // bus the user knows by its id (not the factor's internal number).
      {"cancel.json", network(line, ", \"impedancias\": [" + z("P") + ", " + z("N") + "]"), 1,
       "No se puede resolver la red cerca de la barra \"C\""},
      {"loop.pp.json", pp_line(0, 0), 2,
       "tabla \"line\", elemento \"L\", columna \"to_bus\": es el mismo bus que from_bus"},
      {"nobus.pp.json", pp_line(0, 5), 2,
       "tabla \"line\", elemento \"L\", columna \"to_bus\": el bus 5 no está en la tabla \"bus\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KzResult r = run_kz({"cortocircuito", dir.write(c.name, c.text), "--formato", "json"});
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    for (const char* word : {"nan", "inf", "terminate", "what()"})
      EXPECT_EQ((r.out + r.err).find(word), std::string::npos) << word;
  }
  // The same line between two buses, from the peer's file: read and solved.
  EXPECT_EQ(run_kz({"cortocircuito", dir.write("ok.pp.json", pp_line(0, 1))}).code, 0);
}

}  // namespace
}  // namespace kz::test
