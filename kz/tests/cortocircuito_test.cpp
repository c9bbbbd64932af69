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

}  // namespace
}  // namespace kz::test
