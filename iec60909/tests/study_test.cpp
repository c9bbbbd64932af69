#include "iec60909/study.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "network/equipment_reader.h"
#include "network/pandapower_reader.h"

namespace iec60909 {
namespace {

network::RedEquipos parse(const std::string& text) {
  auto r = network::parse_equipment_json("prueba.json", text);
  if (auto* p = std::get_if<network::EquipmentProblems>(&r)) {
    for (const auto& s : p->problems) ADD_FAILURE() << s;
    return {};
  }
  return std::get<network::RedEquipos>(r);
}

network::RedEquipos tr_network() {
  auto r = network::read_equipment_file(IEC60909_TEST_DATA "/tr60909_4.json");
  if (auto* p = std::get_if<network::EquipmentProblems>(&r)) {
    for (const auto& s : p->problems) ADD_FAILURE() << s;
    return {};
  }
  return std::get<network::RedEquipos>(r);
}

Result solved(const network::RedEquipos& red, const Query& q = {}) {
  auto res = solve(red, q);
  if (auto* e = std::get_if<Error>(&res)) {
    ADD_FAILURE() << e->message;
    return {};
  }
  return std::get<Result>(res);
}

double v(const ResultadoBarra& b, Caso c, Falla f, Valor ValoresFalla::*field) {
  const auto& x = b.at(c, f);
  EXPECT_TRUE(x.has_value());
  if (!x) return NAN;
  const Valor& val = (*x).*field;
  EXPECT_TRUE(val.v.has_value()) << b.id << " " << nombre(f) << ": " << val.razon;
  return val.v.value_or(NAN);
}

// The reference networks beside this test (README.md there) and their
// expected values (esperados.csv), each read both from our format and from
// the peer's file: published figures of the technical report to IEC
// 60909-0, the standard's values where the peer leaves something out, and
// the peer's own values where it follows the standard.
struct Expected {
  std::string red, barra, falla, caso, magnitud, origen;
  std::optional<double> valor;
};

std::vector<Expected> expected_values() {
  std::ifstream in(IEC60909_TEST_DATA "/esperados.csv");
  std::vector<Expected> out;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream ss(line);
    Expected e;
    std::string v;
    std::getline(ss, e.red, ',');
    std::getline(ss, e.barra, ',');
    std::getline(ss, e.falla, ',');
    std::getline(ss, e.caso, ',');
    std::getline(ss, e.magnitud, ',');
    std::getline(ss, v, ',');
    std::getline(ss, e.origen, ',');
    if (!v.empty()) e.valor = std::stod(v);
    out.push_back(e);
  }
  return out;
}

const Valor* field(const ValoresFalla& x, const std::string& key) {
  if (key == "Ikss_kA") return &x.Ikss_kA;
  if (key == "ip_b_kA") return &x.ip_b_kA;
  if (key == "ip_c_kA") return &x.ip_c_kA;
  if (key == "ib_kA") return &x.ib_kA;
  if (key == "Ith_kA") return &x.Ith_kA;
  if (key == "Ik_kA") return &x.Ik_kA;
  return nullptr;
}

TEST(ReferenceNetworks, ExpectedValuesFromBothFormats) {
  const auto rows = expected_values();
  ASSERT_GT(rows.size(), 100u);
  std::map<std::string, std::array<Result, 2>> results;
  std::map<std::string, network::RedEquipos> networks;
  for (const Expected& e : rows) {
    if (results.count(e.red)) continue;
    auto ours = network::read_equipment_file(IEC60909_TEST_DATA "/" + e.red + ".json");
    ASSERT_TRUE(std::holds_alternative<network::RedEquipos>(ours)) << e.red;
    networks[e.red] = std::get<network::RedEquipos>(ours);
    const network::RedEquipos peer =
        network::read_pandapower(IEC60909_TEST_DATA "/" + e.red + ".pp.json");
    results[e.red] = {solved(networks[e.red]), solved(peer)};
  }
  const std::map<std::string, Falla> fallas = {
      {"3f", Falla::k3f}, {"2f", Falla::k2f}, {"2fT", Falla::k2fT}, {"1f", Falla::k1f}};
  int checked = 0;
  for (const Expected& e : rows) {
    SCOPED_TRACE(e.red + " " + e.barra + " " + e.falla + " " + e.caso + " " + e.magnitud + " " +
                 e.origen);
    // Not to be met: the peer's values where it departs from the standard;
    // its method B (without the factor 1.15 wherever one path to earth has
    // R/X below 0.3, where the standard asks it of every branch); its
    // faults inside power station units (without K_G,S and K_T,S).
    if (e.origen == "par_difiere" || e.magnitud == "ip_b_kA") continue;
    const network::RedEquipos& red = networks[e.red];
    const auto bus = red.bus_index(e.barra);
    ASSERT_TRUE(bus.has_value());
    bool inside_unit = false;
    for (const auto& g : red.generadores)
      inside_unit = inside_unit || (g.transformador_bloque && g.barra == *bus);
    if (inside_unit && e.origen != "informe") continue;
    for (int format = 0; format < 2; ++format) {
      // The peer's file has no place for the reactor that earths the 10 kV
      // star of the report's network: its buses 6 and 7 have no 1f there.
      if (format == 1 && e.red.rfind("tr60909_4", 0) == 0 && e.falla == "1f" &&
          (e.barra == "5" || e.barra == "6"))
        continue;
      const Result& r = results[e.red][format];
      const Caso caso = e.caso == "max" ? Caso::kMax : Caso::kMin;
      const auto& x = r.barras[*bus].at(caso, fallas.at(e.falla));
      ASSERT_TRUE(x.has_value());
      const Valor* v = field(*x, e.magnitud);
      ASSERT_NE(v, nullptr);
      if (e.origen == "sin_camino_cero") {
        EXPECT_FALSE(v->v.has_value());
        EXPECT_NE(v->razon.find("secuencia cero"), std::string::npos) << v->razon;
        continue;
      }
      ASSERT_TRUE(v->v.has_value()) << v->razon;
      ASSERT_TRUE(e.valor.has_value());
      // The report's last digit (of the figure as the file rounds it); its
      // breaking currents within 0.25 %: the
      // files give every motor one pair of poles (the peer's carries none),
      // which enters q and so ib near the motors.
      double tol = 2e-4 * *e.valor;
      if (e.origen == "informe")
        tol = e.magnitud == "ib_kA" ? 2.5e-3 * *e.valor : std::max(1e-4, 5e-6 * *e.valor);
      EXPECT_NEAR(*v->v, *e.valor, tol);
      ++checked;
    }
  }
  EXPECT_GT(checked, 200);
}

// A 20 kV feeder, a line and a 0.4 kV transformer; zero sequence equal to
// the positive one where the invariants need it.
std::string small_network(const std::string& extra_bus_line = "") {
  return R"({"f_Hz": 50,
    "barras": [{"id": "A", "Un_kV": 20}, {"id": "B", "Un_kV": 20}, {"id": "C", "Un_kV": 0.4})" +
         extra_bus_line + R"(],
    "redes": [{"id": "Q", "barra": "A", "Skss_max_MVA": 500, "Skss_min_MVA": 300, "R_X_max": 0.1,
               "X0_X1_max": 1, "R0_X0_max": 0.1}],
    "lineas": [{"id": "L", "desde": "A", "hasta": "B", "l_km": 5, "R1_ohm_km": 0.2,
                "X1_ohm_km": 0.4, "R0_ohm_km": 0.2, "X0_ohm_km": 0.4}],
    "transformadores": [{"id": "T", "AT": "B", "BT": "C", "SrT_MVA": 0.63, "UrAT_kV": 20,
                         "UrBT_kV": 0.42, "uk_pct": 4, "ukr_pct": 1, "grupo": "Dyn11"}]})";
}

TEST(Invariants, SequencesCasesAndPeak) {
  const Result r = solved(parse(small_network()));
  ASSERT_EQ(r.barras.size(), 3u);
  for (const ResultadoBarra& b : r.barras) {
    SCOPED_TRACE(b.id);
    for (Caso c : kCasos) {
      const double i3 = v(b, c, Falla::k3f, &ValoresFalla::Ikss_kA);
      // Z2 = Z1: I''k2 = sqrt(3)/2 I''k3.
      EXPECT_NEAR(v(b, c, Falla::k2f, &ValoresFalla::Ikss_kA), std::sqrt(3.0) / 2 * i3, 1e-9 * i3);
      for (Falla f : kFallas) {
        const double i = v(b, c, f, &ValoresFalla::Ikss_kA);
        for (auto field : {&ValoresFalla::ip_b_kA, &ValoresFalla::ip_c_kA}) {
          EXPECT_LE(v(b, c, f, field), 2 * std::sqrt(2.0) * i * (1 + 1e-12));
        }
        if (c == Caso::kMin) {
          EXPECT_LE(i, v(b, Caso::kMax, f, &ValoresFalla::Ikss_kA));
        }
      }
    }
  }
  // On the 20 kV buses Z0 = Z1: the line-to-earth current equals the
  // three-phase one.
  for (int k : {0, 1}) {
    for (Caso c : kCasos) {
      const double i3 = v(r.barras[k], c, Falla::k3f, &ValoresFalla::Ikss_kA);
      EXPECT_NEAR(v(r.barras[k], c, Falla::k1f, &ValoresFalla::Ikss_kA), i3, 1e-9 * i3);
    }
  }
  // One source and no loop: kappa from R/X at the fault without method
  // B's 1.15 (single-fed); a second source brings the factor back.
  const ResultadoBarra& c = r.barras[2];
  const double rx = v(c, Caso::kMax, Falla::k3f, &ValoresFalla::R_X);
  const double k = 1.02 + 0.98 * std::exp(-3 * rx);
  EXPECT_NEAR(v(c, Caso::kMax, Falla::k3f, &ValoresFalla::kappa_b), k, 1e-12);
  std::string two = small_network();
  two.replace(two.find("\"redes\": ["), 10,
              R"("redes": [{"id": "Q2", "barra": "B", "Skss_max_MVA": 100, "R_X_max": 0.1},)");
  const Result r2 = solved(parse(two));
  const ResultadoBarra& c2 = r2.barras[2];
  const double k2 = 1.02 + 0.98 * std::exp(-3 * v(c2, Caso::kMax, Falla::k3f, &ValoresFalla::R_X));
  EXPECT_NEAR(v(c2, Caso::kMax, Falla::k3f, &ValoresFalla::kappa_b), std::min(1.15 * k2, 1.8),
              1e-12);
  // Two-winding network transformer: K_T = 0.95 c_max / (1 + 0.6 x_T) with
  // c_max = 1.10 for a low-voltage system of +10 %.
  ASSERT_EQ(r.elementos.size(), 1u);
  const double xT = std::sqrt(4.0 * 4.0 - 1.0) / 100;
  EXPECT_NEAR(*r.elementos[0].K_T, 0.95 * 1.10 / (1 + 0.6 * xT), 1e-12);
}

// A line-to-earth fault on the star side of a Dyn transformer fed from the
// delta side only: the delta side carries I / sqrt(3) (referred by the
// ratio) in two lines and nothing in the third.
TEST(PartialCurrents, ThroughDeltaStarTransformer) {
  Query q;
  q.barras = {2};
  q.casos = {Caso::kMax};
  const Result r = solved(parse(small_network()), q);
  const FallaParcial* f1 = nullptr;
  const FallaParcial* f3 = nullptr;
  for (const auto& p : r.parciales) {
    if (p.falla == Falla::k1f) f1 = &p;
    if (p.falla == Falla::k3f) f3 = &p;
  }
  ASSERT_TRUE(f1 && f3);
  const double i1 = *r.barras[0].at(Caso::kMax, Falla::k1f)->Ikss_kA.v;
  const double i3 = *r.barras[0].at(Caso::kMax, Falla::k3f)->Ikss_kA.v;
  for (const auto& c : f1->corrientes) {
    if (c.tabla != "transformadores") continue;
    std::array<double, 3> s = c.I_kA;
    std::sort(s.begin(), s.end());
    if (c.barra == "C") {
      EXPECT_NEAR(s[2], i1, 1e-9 * i1);
      EXPECT_NEAR(s[0], 0, 1e-9 * i1);
    } else {
      const double hv = i1 * 0.42 / 20 / std::sqrt(3.0);
      EXPECT_NEAR(s[0], 0, 1e-9 * i1);
      EXPECT_NEAR(s[1], hv, 1e-9 * hv);
      EXPECT_NEAR(s[2], hv, 1e-9 * hv);
    }
  }
  for (const auto& c : f3->corrientes) {
    if (c.tabla == "transformadores" && c.barra == "C") {
      for (double x : c.I_kA) EXPECT_NEAR(x, i3, 1e-9 * i3);
    }
  }
}

// A study of named buses (solves, a column of Z per bus) gives the numbers
// of the all-bus study (diagonal of the inverse, a column of Z per machine),
// at every bus of the example network with its units inside and its
// motors.
TEST(NamedBuses, SameAsEveryBus) {
  const auto red = tr_network();
  const Result all = solved(red);
  Query q;
  for (int k = 0; k < static_cast<int>(red.barras.size()); ++k) q.barras.push_back(k);
  ASSERT_LE(q.barras.size(), 32u);  // named buses, solved one by one
  const Result few = solved(red, q);
  ASSERT_EQ(few.barras.size(), q.barras.size());
  for (const ResultadoBarra& b : few.barras) {
    SCOPED_TRACE(b.id);
    for (Caso c : kCasos) {
      for (Falla f : kFallas) {
        const auto& x = b.at(c, f);
        const auto& y = all.barras[b.barra].at(c, f);
        ASSERT_TRUE(x && y);
        EXPECT_EQ(x->Ikss_kA.v.has_value(), y->Ikss_kA.v.has_value());
        if (x->Ikss_kA.v) {
          EXPECT_NEAR(*x->Ikss_kA.v, *y->Ikss_kA.v, 1e-9 * *y->Ikss_kA.v);
          EXPECT_NEAR(*x->ib_kA.v, *y->ib_kA.v, 1e-9 * *y->ib_kA.v);
        }
      }
    }
  }
  EXPECT_FALSE(few.parciales.empty());
}

}  // namespace
}  // namespace iec60909

namespace iec60909 {
namespace {

// A bus that no source reaches has every value undefined with the reason,
// and a study with a few named buses includes it without failing.
TEST(Undefined, BusWithoutSource) {
  const auto red = parse(small_network(R"(, {"id": "D", "Un_kV": 20})"));
  for (const Query& q : {Query{}, [] {
                           Query named;
                           named.barras = {3};
                           return named;
                         }()}) {
    const Result r = solved(red, q);
    const ResultadoBarra& d = r.barras.back();
    ASSERT_EQ(d.id, "D");
    for (Caso c : kCasos) {
      for (Falla f : kFallas) {
        const auto& x = d.at(c, f);
        ASSERT_TRUE(x.has_value());
        EXPECT_FALSE(x->Ikss_kA.v.has_value());
        EXPECT_NE(x->ip_b_kA.razon.find("ninguna fuente"), std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace iec60909

namespace iec60909 {
namespace {

// A power station unit with on-load tap changer behind a 110 kV feeder, as
// the standard writes its two cases: at the high-voltage side the unit is
// K_S (t_r^2 Z_G + Z_THV) beside the feeder; at the generator's terminals
// the generator is K_G,S Z_G and the transformer K_T,S Z_TLV in series with
// the feeder referred to the low-voltage side.
TEST(PowerStationUnit, OutsideAndInside) {
  const auto red = parse(R"({"f_Hz": 50,
    "barras": [{"id": "A", "Un_kV": 110}, {"id": "G", "Un_kV": 10.5}],
    "redes": [{"id": "Q", "barra": "A", "Skss_max_MVA": 3000, "R_X_max": 0.1}],
    "transformadores": [{"id": "T", "AT": "A", "BT": "G", "SrT_MVA": 100, "UrAT_kV": 115,
        "UrBT_kV": 10.5, "uk_pct": 12, "ukr_pct": 0.5, "grupo": "YNd5",
        "cambiador_bajo_carga": true}],
    "generadores": [{"id": "U", "barra": "G", "SrG_MVA": 100, "UrG_kV": 10.5, "xdss_pu": 0.16,
        "RG_ohm": 0.005, "cos_phi": 0.9, "transformador_bloque": "T"}]})");
  Query q;
  q.casos = {Caso::kMax};
  q.fallas = {Falla::k3f};
  const Result r = solved(red, q);
  using C = std::complex<double>;
  const double c = 1.1, sin_phi = std::sqrt(1 - 0.81), xd = 0.16;
  const double xT = std::sqrt(12.0 * 12.0 - 0.5 * 0.5) / 100, tr = 115 / 10.5;
  const C ZG(0.005, xd * 10.5 * 10.5 / 100);
  const C ZTLV = C(0.5, 100 * xT) / 100.0 * (10.5 * 10.5 / 100);
  const C ZTHV = ZTLV * tr * tr;
  const C ZQ = c * 110 * 110 / 3000 * C(0.1, 1) / std::sqrt(1.01);
  const double KS = (110.0 * 110) / (10.5 * 10.5) * (10.5 * 10.5) / (115.0 * 115) * c /
                    (1 + std::fabs(xd - xT) * sin_phi);
  const double ia =
      c * 110 / std::sqrt(3.0) * std::abs(1.0 / ZQ + 1.0 / (KS * (tr * tr * ZG + ZTHV)));
  const double KGS = c / (1 + xd * sin_phi), KTS = c / (1 - xT * sin_phi);
  const double ig =
      c * 10.5 / std::sqrt(3.0) * std::abs(1.0 / (KGS * ZG) + 1.0 / (KTS * ZTLV + ZQ / (tr * tr)));
  EXPECT_NEAR(*r.barras[0].at(Caso::kMax, Falla::k3f)->Ikss_kA.v, ia, 1e-9 * ia);
  EXPECT_NEAR(*r.barras[1].at(Caso::kMax, Falla::k3f)->Ikss_kA.v, ig, 1e-9 * ig);
  ASSERT_EQ(r.elementos.size(), 2u);
  EXPECT_NEAR(*r.elementos[0].K_S, KS, 1e-12);
  EXPECT_NEAR(*r.elementos[1].K_S, KS, 1e-12);
}

}  // namespace
}  // namespace iec60909
