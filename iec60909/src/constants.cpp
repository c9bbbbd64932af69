// The standard's curves (kappa, mu, q, m) as functions; their clauses are
// given in constants.h.
#include "iec60909/constants.h"

#include <algorithm>
#include <cmath>

namespace iec60909 {

double kappa(double R_X) { return 1.02 + 0.98 * std::exp(-3.0 * R_X); }

double kappa_b(double R_X, double Un_kV, bool every_branch_below_ratio) {
  const double cap = Un_kV <= kLowVoltageLimit_kV ? kMethodBCapLowVoltage : kMethodBCapHighVoltage;
  return std::min((every_branch_below_ratio ? 1.0 : kMethodBFactor) * kappa(R_X), cap);
}

namespace {

// The four minimum time delays of the mu and q curves.
constexpr double kDelays[4] = {0.02, 0.05, 0.10, 0.25};

// Linear interpolation in t_min between the curves `at(i)` of kDelays[i].
template <class F>
double by_delay(double tmin_s, F at) {
  if (tmin_s <= kDelays[0]) return at(0);
  for (int i = 1; i < 4; ++i) {
    if (tmin_s <= kDelays[i]) {
      const double w = (tmin_s - kDelays[i - 1]) / (kDelays[i] - kDelays[i - 1]);
      return (1.0 - w) * at(i - 1) + w * at(i);
    }
  }
  return at(3);
}

}  // namespace

double mu(double x, double tmin_s) {
  if (x <= kNearToGeneratorRatio) return 1.0;
  static constexpr double a[4] = {0.84, 0.71, 0.62, 0.56};
  static constexpr double b[4] = {0.26, 0.51, 0.72, 0.94};
  static constexpr double e[4] = {0.26, 0.30, 0.32, 0.38};
  return std::min(1.0, by_delay(tmin_s, [&](int i) { return a[i] + b[i] * std::exp(-e[i] * x); }));
}

double q(double m, double tmin_s) {
  static constexpr double a[4] = {1.03, 0.79, 0.57, 0.26};
  static constexpr double b[4] = {0.12, 0.12, 0.12, 0.10};
  const double lm = std::log(m);
  return std::clamp(by_delay(tmin_s, [&](int i) { return a[i] + b[i] * lm; }), 0.0, 1.0);
}

double m_factor(double k, double f_Hz, double Tk_s) {
  const double l = std::log(k - 1.0);
  const double x = 2.0 * f_Hz * Tk_s * l;
  // (e^(2x) - 1) / x tends to 2 as x tends to 0 (kappa = 2).
  if (std::fabs(x) < 1e-12) return 2.0;
  return std::expm1(2.0 * x) / x;
}

}  // namespace iec60909
