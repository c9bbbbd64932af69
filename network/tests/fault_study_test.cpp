// The complex method against the legacy method where both apply, against
// dense inverses on random networks and on the public cases, and its
// conservation laws (currents into the faulted bus, the faulted phase's
// voltage).
#include "network/fault_study.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/data_file.h"
#include "data/numbers.h"
#include "dense_reference.h"
#include "network/readers.h"
#include "three_phase/core.h"

namespace network {
namespace {

using testref::close;
using testref::Seq;

template <class T>
T prepared(const Network& net, const StudyOptions& options = {},
           const std::optional<std::vector<int>>& only = std::nullopt) {
  auto s = T::prepare(net, options, only);
  if (auto* err = std::get_if<StudyError>(&s)) {
    ADD_FAILURE() << err->message;
    std::abort();
  }
  return std::move(std::get<T>(s));
}

// Currents into bus `k` from its elements (each measured at k's end).
Complex into_bus(const Network& net, const std::vector<ElementCurrent>& currents, int k) {
  const int number = net.number_of(k);
  Complex sum{};
  for (const ElementCurrent& c : currents) {
    if (c.from == c.to) continue;
    if (c.from == number) sum -= c.at_from;
    if (c.to == number) sum += c.at_to;
  }
  return sum;
}

// Where every element has the same R/X ratio the magnitude network of the
// legacy method is the complex one turned by one angle, so both give the
// same per-unit fault currents; the legacy values are single precision.
TEST(ComplexMethod, EqualRatioNetworksGiveTheLegacyCurrents) {
  for (const double angle_deg : {90.0, 84.29, 60.0, 30.0}) {
    for (const unsigned seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(testing::Message() << "angle " << angle_deg << " seed " << seed);
      std::mt19937 rng(seed);
      std::uniform_real_distribution<float> u(0.05f, 1.0f);
      const int n = 4 + static_cast<int>(seed) * 3;  // up to 13 buses, within 15
      std::string text;
      int count = 0;
      auto add = [&](int a, int b) {
        const float mag = u(rng);
        const float r =
            angle_deg == 90.0 ? 0.0f : static_cast<float>(mag * std::cos(angle_deg * M_PI / 180));
        const float x = static_cast<float>(mag * std::sin(angle_deg * M_PI / 180));
        text += std::to_string(a) + "\n" + std::to_string(b) + "\n" + data::shortest_number(r) +
                "\n" + data::shortest_number(x) + "\n";
        ++count;
      };
      for (int b = 2; b <= n; ++b) add(1 + static_cast<int>(rng() % (b - 1)), b);
      for (int b = 1; b <= n; b += 4) add(b, 0);
      add(1, n);
      add(2, n - 1);
      text = std::to_string(n) + "," + std::to_string(count) + "\n" + text;
      const Network net = parse_three_phase_file("red.dat", text);

      // The legacy study on the same file, through its own reader.
      data::DataReader reader = data::DataReader::from_text("red.dat", text);
      const faults::Network legacy_net = three_phase::read_network(reader);
      faults::BusMatrices m(three_phase::kMatrixSizes);
      ASSERT_TRUE(three_phase::build_matrices(m, legacy_net).done());
      const three_phase::Result legacy = three_phase::solve(legacy_net, m, {});
      const ThreePhaseStudy study = prepared<ThreePhaseStudy>(net);
      for (int k = 1; k <= n; ++k) {
        const float legacy_pu = legacy.fault_current_pu[k - 1].number();
        EXPECT_NEAR(study.bus(k - 1).fault_current_pu, legacy_pu, legacy_pu * 4e-6) << "bus " << k;
      }
    }
  }
}

// Random meshed networks with taps and phase shifts against the dense
// inverse: Z(k,k) of every bus, the fault's voltages and element currents,
// and the currents into the faulted bus adding up to the fault current.
TEST(ComplexMethod, RandomNetworksMatchTheDenseInverse) {
  for (const int n : {1, 2, 5, 17, 60}) {
    for (const bool transformers : {false, true}) {
      SCOPED_TRACE(testing::Message() << n << " buses, transformers " << transformers);
      const Network net =
          testref::random_network(n, 100u + static_cast<unsigned>(n), transformers, false);
      const Eigen::MatrixXcd z = testref::dense_z(net, Seq::kPositive);
      StudyOptions options;
      options.c = 1.1;
      options.zf = {0.01, 0.02};
      const ThreePhaseStudy study = prepared<ThreePhaseStudy>(net, options);
      for (int k = 0; k < n; ++k) EXPECT_TRUE(close(study.bus(k).z_kk, z(k, k))) << "bus " << k;

      for (const int k : {0, n / 2, n - 1}) {
        const ThreePhaseFault f = study.fault_at(k);
        const Complex i_f = options.c / (z(k, k) + options.zf);
        EXPECT_TRUE(close(f.current, i_f));
        EXPECT_NEAR(std::abs(f.current), study.bus(k).fault_current_pu, 1e-12);
        for (int i = 0; i < n; ++i)
          EXPECT_TRUE(close(f.voltages[i], options.c - z(i, k) * i_f, 1e-9, 1e-12));
        ASSERT_EQ(f.elements.size(), net.elements.size());
        for (std::size_t e = 0; e < net.elements.size(); ++e) {
          const Element& el = net.elements[e];
          auto dv = [&](int b) { return b < 0 ? Complex{} : Complex(-z(b, k) * i_f); };
          const testref::Model m = testref::model(el, Seq::kPositive);
          const Complex expected =
              el.from == el.to ? Complex{} : m.yff * dv(el.from) + m.yft * dv(el.to);
          EXPECT_TRUE(close(f.elements[e].at_from, expected, 1e-9, 1e-12)) << "element " << e;
        }
        EXPECT_TRUE(close(into_bus(net, f.elements, k) + f.source_current, f.current, 1e-9, 1e-12));
      }
    }
  }
}

// Single line to ground on random networks: the current, the sequence
// voltages against dense inverses (the negative sequence the transposed
// one), the faulted phase's voltage I_f Zf at the fault, and the phase
// currents of the elements into the faulted bus adding up to I_f in phase
// a and to nothing in phases b and c.
TEST(ComplexMethod, GroundFaultsMatchTheDenseInverses) {
  for (const int n : {3, 12, 40}) {
    for (const Complex zf : {Complex{}, Complex{0.05, 0.01}}) {
      SCOPED_TRACE(testing::Message() << n << " buses, zf " << zf);
      Network net = testref::random_network(n, 7u * static_cast<unsigned>(n), true, true);
      const Eigen::MatrixXcd z1 = testref::dense_z(net, Seq::kPositive);
      const Eigen::MatrixXcd z2 = testref::dense_z(net, Seq::kNegative);
      const Eigen::MatrixXcd z0 = testref::dense_z(net, Seq::kZero);
      StudyOptions options;
      options.zf = zf;
      const GroundFaultStudy study = prepared<GroundFaultStudy>(net, options);
      for (int k = 0; k < n; ++k) {
        const Complex i = 3.0 / (z1(k, k) + z2(k, k) + z0(k, k) + 3.0 * zf);
        EXPECT_NEAR(study.bus(k).fault_current_pu, std::abs(i), 1e-9 * std::abs(i));
      }
      const int k = n / 2;
      const GroundFault f = study.fault_at(k);
      const Complex i0 = 1.0 / (z1(k, k) + z2(k, k) + z0(k, k) + 3.0 * zf);
      EXPECT_TRUE(close(f.current, 3.0 * i0));
      for (int b = 0; b < n; ++b) {
        EXPECT_TRUE(close(f.voltages[b].zero, -z0(b, k) * i0, 1e-9, 1e-12));
        EXPECT_TRUE(close(f.voltages[b].positive, 1.0 - z1(b, k) * i0, 1e-9, 1e-12));
        EXPECT_TRUE(close(f.voltages[b].negative, -z2(b, k) * i0, 1e-9, 1e-12));
      }
      EXPECT_TRUE(close(phases_of(f.voltages[k]).a, f.current * zf, 1e-9, 1e-12));

      // Phase currents into the faulted bus: sources carry positive- and
      // negative-sequence current only, so with them the phases add up.
      PhaseSet into{};
      const int number = net.number_of(k);
      for (std::size_t e = 0; e < f.elements.size(); ++e) {
        const Element& el = net.elements[e];
        if (el.from == el.to) continue;
        auto seq_into = [&](Seq s, const Eigen::MatrixXcd& z) {
          if (!testref::in_seq(el, s)) return Complex{};
          const testref::Model m = testref::model(el, s);
          auto v = [&](int b) { return b < 0 ? Complex{} : Complex(-z(b, k) * i0); };
          if (el.from == k) return Complex(-(m.yff * v(el.from) + m.yft * v(el.to)));
          if (el.to == k) return Complex(-(m.ytf * v(el.from) + m.ytt * v(el.to)));
          return Complex{};
        };
        const SequenceSet s{seq_into(Seq::kZero, z0), seq_into(Seq::kPositive, z1),
                            seq_into(Seq::kNegative, z2)};
        const PhaseSet p = phases_of(s);
        into.a += p.a;
        into.b += p.b;
        into.c += p.c;
        if (f.elements[e].from == number) {
          EXPECT_TRUE(close(f.elements[e].phase.a, -p.a, 1e-9, 1e-12)) << "element " << e;
        }
      }
      Complex src1{}, src2{};
      for (const Source& s : net.sources) {
        if (s.bus != k) continue;
        src1 += z1(k, k) * i0 / s.z;
        src2 += z2(k, k) * i0 / s.z;
      }
      const PhaseSet sp = phases_of({Complex{}, src1, src2});
      EXPECT_TRUE(close(into.a + sp.a, f.current, 1e-9, 1e-12));
      EXPECT_LT(std::abs(into.b + sp.b), 1e-9);
      EXPECT_LT(std::abs(into.c + sp.c), 1e-9);
    }
  }
}

// A study of a few buses (their entries of Z by one solve each) gives the
// values of the all-bus study (the whole diagonal), to rounding.
TEST(ComplexMethod, AFewBusesGiveTheAllBusValues) {
  const Network net = testref::random_network(40, 4242u, true, true);
  StudyOptions options;
  options.c = 1.1;
  options.zf = {0.01, 0.02};
  const std::vector<int> few = {39, 0, 17};
  const ThreePhaseStudy all3 = prepared<ThreePhaseStudy>(net, options);
  const ThreePhaseStudy few3 = prepared<ThreePhaseStudy>(net, options, few);
  const GroundFaultStudy all1 = prepared<GroundFaultStudy>(net, options);
  const GroundFaultStudy few1 = prepared<GroundFaultStudy>(net, options, few);
  for (int k : few) {
    SCOPED_TRACE(testing::Message() << "bus " << k);
    const BusFault a = all3.bus(k), b = few3.bus(k);
    EXPECT_TRUE(close(a.z_kk, b.z_kk, 1e-12, 1e-15));
    EXPECT_NEAR(a.fault_current_pu, b.fault_current_pu, 1e-12 * a.fault_current_pu);
    ASSERT_EQ(a.kappa.has_value(), b.kappa.has_value());
    if (a.kappa) {
      EXPECT_NEAR(*a.kappa, *b.kappa, 1e-12);
    }
    const ThreePhaseFault fa = all3.fault_at(k), fb = few3.fault_at(k);
    EXPECT_TRUE(close(fa.current, fb.current, 1e-12, 1e-15));
    for (std::size_t e = 0; e < fa.elements.size(); ++e)
      EXPECT_TRUE(close(fa.elements[e].at_from, fb.elements[e].at_from, 1e-12, 1e-15));
    const BusGroundFault g = all1.bus(k), h = few1.bus(k);
    EXPECT_TRUE(close(g.z0_kk, h.z0_kk, 1e-12, 1e-15));
    EXPECT_NEAR(g.fault_current_pu, h.fault_current_pu, 1e-12 * g.fault_current_pu);
    const GroundFault ga = all1.fault_at(k), gb = few1.fault_at(k);
    EXPECT_TRUE(close(ga.current, gb.current, 1e-12, 1e-15));
    for (std::size_t e = 0; e < ga.elements.size(); ++e)
      EXPECT_TRUE(close(ga.elements[e].phase.a, gb.elements[e].phase.a, 1e-12, 1e-15));
  }
}

TEST(ComplexMethod, PeakFactorAndPeakCurrent) {
  struct Row {
    double r, x;
    std::optional<double> kappa;
  };
  const Row rows[] = {
      {0.0, 1.0, 2.0},                              // pure reactance
      {0.1, 1.0, 1.02 + 0.98 * 0.740818220681718},  // X/R 10
      {1.0, 1.0, 1.02 + 0.98 * 0.049787068367864},  // X/R 1
      {5.0, 0.1, 1.02 + 0.98 * std::exp(-150.0)},   // almost resistive
      {1.0, 0.0, std::nullopt},                     // no reactance
      {1.0, -1.0, std::nullopt},                    // capacitive
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.r << " + j" << row.x);
    const auto kappa = peak_factor({row.r, row.x});
    ASSERT_EQ(kappa.has_value(), row.kappa.has_value());
    if (kappa) {
      EXPECT_NEAR(*kappa, *row.kappa, 1e-12);
    }
  }
  // One bus behind 0.1 + j1 with a fault impedance: X/R and kappa of the sum.
  Network net;
  net.add_bus(7, 115);
  net.base_mva = 100;
  Element e;
  e.from = 0;
  e.z1 = {0.1, 1.0};
  net.elements.push_back(e);
  StudyOptions options;
  options.c = 1.1;
  options.zf = {0.1, 0.0};
  const BusFault b = prepared<ThreePhaseStudy>(net, options).bus(0);
  EXPECT_EQ(b.bus, 7);
  EXPECT_NEAR(*b.x_r, 5.0, 1e-12);
  const double kappa = 1.02 + 0.98 * std::exp(-0.6);
  const double i = 1.1 / std::abs(Complex{0.2, 1.0});
  EXPECT_NEAR(*b.kappa, kappa, 1e-12);
  EXPECT_NEAR(b.fault_current_pu, i, 1e-12);
  EXPECT_NEAR(*b.peak_current_pu, std::sqrt(2.0) * kappa * i, 1e-12);
  const double base_ka = 100 / (std::sqrt(3.0) * 115);
  EXPECT_NEAR(*b.fault_current_ka, i * base_ka, 1e-12);
  EXPECT_NEAR(*b.peak_current_ka, *b.peak_current_pu * base_ka, 1e-12);
  EXPECT_NEAR(*b.fault_power_mva, i * 100, 1e-9);
}

// The public cases: every bus's Z(k,k) against the dense inverse of the
// case's matrix, and a fault in the middle adding up at its bus.
TEST(ComplexMethod, PublicCasesAllBusesMatchTheDenseInverse) {
  for (const char* name : {"case9.m", "case14.m", "case118.m"}) {
    SCOPED_TRACE(name);
    const Network net = read_network(std::string(NETWORK_TEST_DATA) + "/" + name, InputKind::kCase);
    const Eigen::MatrixXcd z = testref::dense_z(net, Seq::kPositive);
    const ThreePhaseStudy study = prepared<ThreePhaseStudy>(net);
    for (int k = 0; k < net.bus_count(); ++k) {
      EXPECT_TRUE(close(study.bus(k).z_kk, z(k, k))) << "bus " << net.number_of(k);
    }
    const int k = net.bus_count() / 2;
    const ThreePhaseFault f = study.fault_at(k);
    EXPECT_TRUE(close(into_bus(net, f.elements, k) + f.source_current, f.current, 1e-9, 1e-12));
  }
}

// No solution: the message names the buses concerned.
TEST(ComplexMethod, NetworksWithoutSolutionNameTheirBuses) {
  struct Row {
    const char* csv;
    const char* message;
    std::vector<int> buses;
  };
  const Row rows[] = {
      {"desde,hasta,r,x\n1,0,0,0.1\n1,2,0,0.1\n3,4,0,0.1\n",
       "En la red de secuencia positiva los buses 3 y 4 quedan sin camino a una fuente ni a la "
       "referencia (bus 0)",
       {3, 4}},
      {"desde,hasta,r,x\n1,0,0,0.1\n5,5,0,0.1\n", "el bus 5 queda sin camino", {5}},
      {"desde,hasta,r,x\n1,0,0,0.1\n1,2,0,0\n",
       "El elemento del bus 1 al bus 2 (línea 3) tiene impedancia cero",
       {1, 2}},
      {"desde,hasta,r,x\n1,0,0,0.5\n1,0,0,-0.5\n", "es singular (cerca del bus 1)", {1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.csv);
    const Network net = parse_element_csv("red.csv", row.csv);
    auto s = ThreePhaseStudy::prepare(net, {});
    ASSERT_TRUE(std::holds_alternative<StudyError>(s));
    const StudyError& err = std::get<StudyError>(s);
    EXPECT_NE(err.message.find(row.message), std::string::npos) << err.message;
    EXPECT_EQ(err.buses, row.buses);
  }
  // The zero sequence is checked apart: bus 2 has no zero-sequence path.
  const Network net =
      parse_element_csv("red.csv", "desde,hasta,r,x,r0,x0\n1,0,0,0.1,0,0.3\n1,2,0,0.1,,\n");
  auto s = GroundFaultStudy::prepare(net, {});
  ASSERT_TRUE(std::holds_alternative<StudyError>(s));
  EXPECT_NE(std::get<StudyError>(s).message.find("En la red de secuencia cero el bus 2 queda"),
            std::string::npos);
}

}  // namespace
}  // namespace network
