#include "iec60909/study.h"

#include <gtest/gtest.h>

#include <cmath>

#include "network/equipment_reader.h"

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

// The example network of the technical report to IEC 60909-0 (380/110/30/10
// kV: two feeders, two power station units, one with and one without on-load
// tap changer, a generator, three-winding network transformers, motors) and
// its published currents at the fault locations F1 to F8 (buses 1 to 8),
// maximum case, t_min = 0.1 s, peak current by method C.
TEST(TechnicalReportExample, PublishedCurrents) {
  network::RedEquipos red = tr_network();
  // The report's motors M2 (two of them) have two pairs of poles (the
  // shared file gives one, as the peer's file carries none); it enters q,
  // hence ib.
  ASSERT_EQ(red.motores.size(), 3u);
  red.motores[1].pares_polos = red.motores[2].pares_polos = 2;
  const Result r = solved(red);
  ASSERT_GE(r.barras.size(), 8u);
  struct Row {
    double ikss3, ip3, ib3, ikss2, ikss1;
  };
  const Row rows[8] = {
      {40.6447, 100.5677, 40.645, 35.1994, 24.6526}, {31.7831, 80.6079, 31.570, 27.5249, 15.9722},
      {19.6730, 45.8111, 19.388, 17.0373, 10.4106},  {16.2277, 36.8427, 16.017, 14.0536, 9.0498},
      {33.1894, 83.4033, 32.795, 28.7429, 17.0452},  {37.5629, 98.1434, 34.028, 32.5304, 0.06337},
      {25.5895, 51.6899, 23.212, 22.1611, 0.0633},   {13.5778, 36.9227, 13.578, 11.7586, 0},
  };
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE("F" + std::to_string(i + 1));
    const ResultadoBarra& b = r.barras[i];
    const Row& w = rows[i];
    // The published figures have four decimals.
    EXPECT_NEAR(v(b, Caso::kMax, Falla::k3f, &ValoresFalla::Ikss_kA), w.ikss3, 1.5e-4);
    EXPECT_NEAR(v(b, Caso::kMax, Falla::k3f, &ValoresFalla::ip_c_kA), w.ip3, 1.5e-4);
    EXPECT_NEAR(v(b, Caso::kMax, Falla::k2f, &ValoresFalla::Ikss_kA), w.ikss2, 1.5e-4);
    // The breaking current by the sum over the machines: within 0.2 %
    // of the report's figures, most at buses 6 and 7, where the motors' q
    // weighs most.
    EXPECT_NEAR(v(b, Caso::kMax, Falla::k3f, &ValoresFalla::ib_kA), w.ib3, 2e-3 * w.ib3);
    if (w.ikss1 > 0) {
      EXPECT_NEAR(v(b, Caso::kMax, Falla::k1f, &ValoresFalla::Ikss_kA), w.ikss1, 1.5e-4);
    } else {
      // The 30 kV bus hangs on a delta winding: no earth fault current.
      const auto& x = b.at(Caso::kMax, Falla::k1f);
      ASSERT_TRUE(x.has_value());
      EXPECT_FALSE(x->Ikss_kA.v.has_value());
      EXPECT_NE(x->Ikss_kA.razon.find("secuencia cero"), std::string::npos);
    }
  }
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

// A study of named buses (solves) gives the numbers of the all-bus study
// (diagonal of the inverse), on the example network with its units inside.
TEST(NamedBuses, SameAsEveryBus) {
  const auto red = tr_network();
  const Result all = solved(red);
  Query q;
  q.barras = {5, 8, 9};
  const Result few = solved(red, q);
  ASSERT_EQ(few.barras.size(), 3u);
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
