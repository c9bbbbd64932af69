// The three-phase fault calculation on ZBUS and RBUS: X/R ratios, per-unit
// fault currents, bus voltages and element contributions for one faulted
// bus, and the fault current and power in amperes and kVA. Every stored
// value is a float.
//
// Decided: each formula is worked out in double from the stored floats, in
// the order of operations written here, and rounded once when its result is
// stored (the bus-matrix inversion does the same for each elimination step).
// Rounding every operation instead also stays within a float step or two,
// but on the two-bus network it gives 2.74399 kA for the element 0-1 where
// the published result, and this reading, give 2.74400 for both elements
// that carry 5.46565 per unit.
#include <cmath>
#include <limits>
#include <string>

#include "console/numbers.h"
#include "console/screen_routines.h"
#include "three_phase/bastelio.h"

namespace three_phase {

namespace {

constexpr float kUndefined = std::numeric_limits<float>::quiet_NaN();

// a / b stored as a float, or NaN when b is 0 or the quotient overflows:
// the screens show a text for NaN, so no division by zero ever reaches them
// as a number.
float quotient(double a, double b) {
  if (b == 0.0) return kUndefined;
  const float q = static_cast<float>(a / b);
  return console::is_finite(q) ? q : kUndefined;
}

// A formula's result stored as a float; NaN when it does not fit.
float defined(double v) {
  const float stored = static_cast<float>(v);
  return console::is_finite(stored) ? stored : kUndefined;
}

int bus_count_of(const Study& study) { return study.matrices.n; }

// F = |-1 / ZBUS(K,K)|.
float fault_current_at(const Study& study, int k) {
  return std::fabs(quotient(-1.0f, study.matrices.ZBUS(k, k)));
}

// Decided: a fault bus must be a whole number from 1 to `bus_count`, and the
// base and the voltage greater than zero, because any other answer divides by
// zero or reads ZBUS entries that no network filled; the question refuses it
// in place and asks again.
console::NumberCheck fault_bus_check(const Study& study) {
  const float buses = study.network.bus_count;
  return [buses](float v) -> std::optional<std::string> {
    if (console::is_finite(v) && console::nearest(v) == v && v >= 1 && v <= buses) {
      return std::nullopt;
    }
    return "DEBE SER UN BUS DE 1 A " + console::plain_number_bare(buses);
  };
}

std::optional<std::string> positive(float v) {
  if (v > 0) return std::nullopt;
  return "DEBE SER POSITIVO";
}

}  // namespace

void compute_xr_ratios(Study& study) {
  const faults::BusMatrices& m = study.matrices;
  for (int k = 1; k <= bus_count_of(study); ++k) {
    // X/R = ZBUS(k,k) / RBUS(k,k)
    study.results.xr_ratio[static_cast<std::size_t>(k)] =
        m.rbus_available ? quotient(m.ZBUS(k, k), m.RBUS(k, k)) : kUndefined;
  }
}

void compute_fault_currents_pu(Study& study) {
  for (int k = 1; k <= bus_count_of(study); ++k) {
    study.results.fault_current_pu[static_cast<std::size_t>(k)] = fault_current_at(study, k);
  }
}

void ask_fault_bus_pu(console::Console& con, Study& study) {
  study.results.fault_bus =
      console::ask_number(con, 6, 10, "EN QUE BUS SE CALCULA LA FALLA", fault_bus_check(study));
}

void compute_contributions(Study& study) {
  FaultResults& r = study.results;
  const faults::Matrix& Z = study.matrices.ZBUS;
  const int K = console::nearest_int(r.fault_bus);
  const float F = fault_current_at(study, K);
  // V(0) = 1; V(j) = 1 - ZBUS(K,j) * F, row K of ZBUS. A voltage not above
  // the single-precision 1E-4 (negative ones too) is the faulted bus itself
  // within rounding, and is cleared to 0; V(0) is not tested.
  r.bus_voltage.fill(0.0f);
  r.bus_voltage[0] = 1.0f;
  for (int j = 1; j <= bus_count_of(study); ++j) {
    float v = defined(1.0 - static_cast<double>(Z(K, j)) * F);
    if (v <= 1E-4f) v = 0.0f;
    r.bus_voltage[static_cast<std::size_t>(j)] = v;
  }
  // C(l) = (V(o) - V(d)) / |Z|(l), positive from origin to destination; an
  // element of zero impedance carries no defined current (NaN).
  for (int l = 1; l <= study.network.element_count; ++l) {
    const faults::NetworkElement& el = study.network.elements[static_cast<std::size_t>(l)];
    const float vo = r.bus_voltage[static_cast<std::size_t>(console::nearest_int(el.origin))];
    const float vd = r.bus_voltage[static_cast<std::size_t>(console::nearest_int(el.destination))];
    r.contribution_pu[static_cast<std::size_t>(l)] =
        quotient(static_cast<double>(vo) - vd, el.impedance_magnitude);
  }
}

void ask_fault_inputs(console::Console& con, Study& study) {
  FaultResults& r = study.results;
  r.fault_bus = console::ask_number(con, 5, 10, "EN QUE BUS ESTA LA FALLA", fault_bus_check(study));
  r.base_kva =
      console::ask_number(con, 7, 10, "A CUANTOS KVA DE BASE ESTAN REFERIDOS LOS ELEMENTOS", positive);
  r.bus_kv = console::ask_number(con, 9, 10, "CUAL ES EL VOLTAJE EN KV EN EL BUS", positive);
}

void compute_fault_report(Study& study) {
  FaultResults& r = study.results;
  const int K = console::nearest_int(r.fault_bus);
  // base current [A] = base [kVA] / (sqrt(3) * voltage [kV]), the product
  // formed first, sqrt(3) in single precision.
  const float sqrt3 = std::sqrt(3.0f);
  r.base_current = quotient(r.base_kva, static_cast<double>(sqrt3) * r.bus_kv);
  const float F = fault_current_at(study, K);
  r.fault_current_pu[static_cast<std::size_t>(K)] = F;
  r.fault_current_a = defined(static_cast<double>(r.base_current) * F);
  r.fault_power_kva = defined(static_cast<double>(F) * r.base_kva);
  compute_contributions(study);
}

void compute_contributions_ka(Study& study) {
  FaultResults& r = study.results;
  compute_contributions(study);
  // contribution [kA] = C(l) [p.u.] * base current [A] / 1000, multiplied first.
  for (int l = 1; l <= study.network.element_count; ++l) {
    const double product =
        static_cast<double>(r.contribution_pu[static_cast<std::size_t>(l)]) * r.base_current;
    r.contribution_ka[static_cast<std::size_t>(l)] = defined(product / 1000.0);
  }
}

}  // namespace three_phase
