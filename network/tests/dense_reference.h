// Test reference: the bus admittance matrix of a network built dense from
// the branch formulas written out here again (not the library's), and its
// dense inverse. Only for the small networks of the tests.
#pragma once

#include <Eigen/Dense>
#include <cmath>
#include <random>

#include "network/network.h"

namespace network::testref {

enum class Seq { kPositive, kNegative, kZero };

// I_from = (y/t^2) V_from - y/(t e^-js) V_to ; I_to = -y/(t e^js) V_from + y V_to
// (the negative sequence with -s, the zero sequence with s = 0).
struct Model {
  Complex yff, yft, ytf, ytt;
};

inline Model model(const Element& e, Seq s) {
  const Complex z = s == Seq::kZero ? e.z0 : e.z1;
  const Complex y = 1.0 / z;
  const double deg = s == Seq::kZero ? 0.0 : (s == Seq::kNegative ? -e.shift_deg : e.shift_deg);
  const double t = e.tap_ratio;
  const Complex shift = std::exp(Complex(0, deg * M_PI / 180));
  return {y / (t * t), -y / (t / shift), -y / (t * shift), y};
}

inline bool in_seq(const Element& e, Seq s) {
  return s == Seq::kZero ? e.has_zero : e.has_positive;
}

inline Eigen::MatrixXcd dense_y(const Network& net, Seq s) {
  const int n = net.bus_count();
  Eigen::MatrixXcd y = Eigen::MatrixXcd::Zero(n, n);
  for (const Element& e : net.elements) {
    if (!in_seq(e, s) || e.from == e.to) continue;
    const Model m = model(e, s);
    if (e.from >= 0) y(e.from, e.from) += m.yff;
    if (e.to >= 0) y(e.to, e.to) += m.ytt;
    if (e.from >= 0 && e.to >= 0) {
      y(e.from, e.to) += m.yft;
      y(e.to, e.from) += m.ytf;
    }
  }
  if (s != Seq::kZero) {
    for (const Source& src : net.sources) y(src.bus, src.bus) += 1.0 / src.z;
  }
  return y;
}

inline Eigen::MatrixXcd dense_z(const Network& net, Seq s) { return dense_y(net, s).inverse(); }

// |a - b| within rel * |b| (plus a floor for values near zero).
inline bool close(Complex a, Complex b, double rel = 1e-9, double floor = 1e-12) {
  return std::abs(a - b) <= rel * std::abs(b) + floor;
}

// A random meshed network of n buses: a random spanning tree, extra
// elements, some elements to the reference and some sources; impedances
// with random angles; taps and phase shifts on some elements when asked;
// a zero-sequence impedance on most elements when asked.
inline Network random_network(int n, unsigned seed, bool transformers, bool zero) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  Network net;
  net.name = "aleatoria";
  net.has_zero_sequence = zero;
  for (int b = 1; b <= n; ++b) net.add_bus(b * 10 + 1, 0);
  auto element = [&](int from, int to) {
    Element e;
    e.from = from;
    e.to = to;
    e.z1 = {0.2 * u(rng), 0.05 + u(rng)};
    if (zero && u(rng) < 0.8) {
      e.has_zero = true;
      e.z0 = {0.5 * u(rng), 0.1 + 3 * u(rng)};
    }
    if (transformers && from >= 0 && to >= 0 && u(rng) < 0.3) {
      e.tap_ratio = 0.9 + 0.2 * u(rng);
      if (u(rng) < 0.5) e.shift_deg = -15 + 30 * u(rng);
    }
    net.elements.push_back(e);
  };
  for (int b = 1; b < n; ++b) element(static_cast<int>(u(rng) * b), b);
  for (int extra = 0; extra < n / 2; ++extra) {
    const int a = static_cast<int>(u(rng) * n);
    const int b = static_cast<int>(u(rng) * n);
    if (a != b) element(a, b);
  }
  element(static_cast<int>(u(rng) * n), kReference);
  for (int s = 0; s < 1 + n / 5; ++s) {
    net.sources.push_back(
        Source{static_cast<int>(u(rng) * n), Complex{0.01 * u(rng), 0.1 + 0.2 * u(rng)}});
  }
  if (zero) {
    // A zero-sequence path to the reference in every part of the network.
    for (int b = 0; b < n; b += 3) {
      Element g;
      g.from = b;
      g.has_positive = false;
      g.has_zero = true;
      g.z0 = {0.1 * u(rng), 0.2 + u(rng)};
      net.elements.push_back(g);
    }
    for (int b = 0; b < n; ++b) {
      Element l;
      l.from = b;
      l.to = (b + 1) % n;
      l.has_positive = false;
      l.has_zero = true;
      l.z0 = {0.1 * u(rng), 0.5 + u(rng)};
      if (n > 1) net.elements.push_back(l);
    }
  }
  return net;
}

}  // namespace network::testref
