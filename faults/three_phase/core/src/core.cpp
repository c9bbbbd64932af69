// The three-phase fault calculation on ZBUS and RBUS: X/R ratios, per-unit
// fault currents, bus voltages and element contributions for one faulted
// bus, and the fault current and power in amperes and kVA; the network's
// limits and its data file. The numeric policy is written in core.h.
//
// Why each formula is rounded once: rounding every operation instead also
// stays within a float step or two, but on the two-bus network it gives
// 2.74399 kA for the element 0-1 where the published result, and this
// reading, give 2.74400 for both elements that carry 5.46565 per unit.
#include "three_phase/core.h"

#include <cmath>
#include <stdexcept>

#include "data/numbers.h"

namespace three_phase {

using faults::Undefined;
using faults::Value;

namespace {

bool is_whole(float v) { return data::is_finite(v) && data::nearest(v) == v; }

// a / b stored as a float: undefined when b is 0 or the quotient overflows.
Value quotient(double a, double b) {
  if (b == 0.0) return Value::undefined(Undefined::kDivisionByZero);
  return Value::of(static_cast<float>(a / b));
}

// A formula's result stored as a float; undefined when it does not fit.
Value stored(double v) { return Value::of(static_cast<float>(v)); }

// The first undefined of two operands, for a formula that needs both.
const Value* first_undefined(const Value& a, const Value& b) {
  if (!a.defined()) return &a;
  if (!b.defined()) return &b;
  return nullptr;
}

// F = |-1 / ZBUS(K,K)|.
Value fault_current_at(const faults::BusMatrices& m, int k) {
  const Value q = quotient(-1.0f, m.ZBUS(k, k));
  return q.defined() ? Value::of(std::fabs(q.number())) : q;
}

// The voltage of a bus: the reference's for bus 0, else bus_voltage[j - 1]
// (a bus outside the network throws std::out_of_range).
const Value& voltage_of(const std::vector<Value>& bus_voltage, const Value& reference, int bus) {
  return bus == 0 ? reference : bus_voltage.at(static_cast<std::size_t>(bus - 1));
}

BusFault fault_at(const faults::Network& network, const faults::BusMatrices& m, int K) {
  BusFault f;
  f.bus = K;
  f.fault_current_pu = fault_current_at(m, K);
  const Value& F = f.fault_current_pu;
  // V(0) = 1; V(j) = 1 - ZBUS(K,j) * F, row K of ZBUS. A voltage not above
  // the single-precision 1E-4 (negative ones too) is the faulted bus itself
  // within rounding, and is cleared to 0; V(0) is not tested.
  for (int j = 1; j <= m.n; ++j) {
    if (!F.defined()) {
      f.bus_voltage.push_back(F);
      continue;
    }
    Value v = stored(1.0 - static_cast<double>(m.ZBUS(K, j)) * F.number());
    if (v.defined() && v.number() <= 1E-4f) v = Value::of(0.0f);
    f.bus_voltage.push_back(v);
  }
  // C(l) = (V(o) - V(d)) / |Z|(l), positive from origin to destination; an
  // element of zero impedance carries no defined current.
  const Value reference = Value::of(1.0f);
  for (int l = 1; l <= network.element_count(); ++l) {
    const faults::NetworkElement& el = network.element(l);
    const Value& vo = voltage_of(f.bus_voltage, reference, el.origin);
    const Value& vd = voltage_of(f.bus_voltage, reference, el.destination);
    if (const Value* missing = first_undefined(vo, vd)) {
      f.contribution_pu.push_back(*missing);
      continue;
    }
    f.contribution_pu.push_back(
        quotient(static_cast<double>(vo.number()) - vd.number(),
                 m.quantities.at(static_cast<std::size_t>(l - 1)).impedance_magnitude));
  }
  return f;
}

RealUnits real_units(const BusFault& f, float base_kva, float bus_kv) {
  RealUnits r;
  r.base_kva = base_kva;
  r.bus_kv = bus_kv;
  // base current [A] = base [kVA] / (sqrt(3) * voltage [kV]), the product
  // formed first, sqrt(3) in single precision.
  const float sqrt3 = std::sqrt(3.0f);
  r.base_current = quotient(base_kva, static_cast<double>(sqrt3) * bus_kv);
  const Value& F = f.fault_current_pu;
  if (const Value* missing = first_undefined(r.base_current, F)) {
    r.fault_current_a = *missing;
  } else {
    r.fault_current_a = stored(static_cast<double>(r.base_current.number()) * F.number());
  }
  r.fault_power_kva = F.defined() ? stored(static_cast<double>(F.number()) * base_kva) : F;
  // contribution [kA] = C(l) [p.u.] * base current [A] / 1000, multiplied first.
  for (const Value& c : f.contribution_pu) {
    if (const Value* missing = first_undefined(c, r.base_current)) {
      r.contribution_ka.push_back(*missing);
      continue;
    }
    const double product = static_cast<double>(c.number()) * r.base_current.number();
    r.contribution_ka.push_back(stored(product / 1000.0));
  }
  return r;
}

}  // namespace

// Decided: bus counts 1 to 15, element counts 0 to 30 and bus numbers 0 to
// `bus_count`, all whole, because the element table has 30 slots, the
// inversion holds 15 buses, and a fractional or foreign bus number would
// index entries that no network filled. Resistance and reactance are taken
// as typed, negative values included: the assembly uses the magnitude and
// the exact-zero rules, so no value of theirs breaks a later calculation.
std::optional<std::string> check_bus_count(float value) {
  if (is_whole(value) && value >= 1 && value <= kMaxBuses) return std::nullopt;
  return "DEBE SER UN ENTERO DE 1 A " + std::to_string(kMaxBuses);
}

std::optional<std::string> check_element_count(float value) {
  if (is_whole(value) && value >= 0 && value <= kMaxElements) return std::nullopt;
  return "DEBE SER UN ENTERO DE 0 A " + std::to_string(kMaxElements);
}

std::optional<std::string> check_bus_number(float value, int bus_count) {
  if (is_whole(value) && value >= 0 && value <= static_cast<float>(bus_count)) return std::nullopt;
  return "DEBE SER UN BUS DE 0 A " + std::to_string(bus_count);
}

faults::Network read_network(data::DataReader& file) {
  auto refuse_if = [&file](const std::optional<std::string>& reason, const char* what, float v) {
    if (reason) {
      file.refuse(std::string(what) + " " + data::plain_number_bare(v) + " no es válido (" +
                  *reason + ")");
    }
  };
  faults::Network net;
  const float buses = file.read();
  refuse_if(check_bus_count(buses), "el número de buses", buses);
  const float count = file.read();
  refuse_if(check_element_count(count), "el número de elementos", count);
  net.bus_count = data::nearest_int(buses);
  net.elements.resize(static_cast<std::size_t>(data::nearest_int(count)));
  int number = 0;
  for (faults::NetworkElement& el : net.elements) {
    ++number;
    const float origin = file.read();
    refuse_if(check_bus_number(origin, net.bus_count), "el bus de origen", origin);
    const float destination = file.read();
    refuse_if(check_bus_number(destination, net.bus_count), "el bus de destino", destination);
    el.origin = data::nearest_int(origin);
    el.destination = data::nearest_int(destination);
    el.resistance = file.read();
    el.reactance = file.read();
    if (auto bad = faults::check_element_impedance(el.resistance, el.reactance)) {
      file.refuse("el elemento " + std::to_string(number) + " no es válido (" + *bad + ")");
    }
  }
  file.expect_end();
  return net;
}

data::DataWriter network_file(const faults::Network& network) {
  data::DataWriter w;
  w.write_values(
      {static_cast<float>(network.bus_count), static_cast<float>(network.element_count())});
  for (const faults::NetworkElement& el : network.elements) {
    w.write_values({static_cast<float>(el.origin)});
    w.write_values({static_cast<float>(el.destination)});
    w.write_values({el.resistance});
    w.write_values({el.reactance});
  }
  return w;
}

// Decided: a fault bus must be a whole number from 1 to `bus_count`, and the
// base and the voltage greater than zero, because any other answer divides by
// zero or reads ZBUS entries that no network filled; the question refuses it
// in place and asks again.
std::optional<Refusal> refuse_fault_bus(float value, int bus_count) {
  if (is_whole(value) && value >= 1 && value <= static_cast<float>(bus_count)) return std::nullopt;
  return Refusal{Refusal::Kind::kFaultBus, bus_count};
}

std::optional<Refusal> refuse_positive(float value) {
  if (value > 0) return std::nullopt;
  return Refusal{Refusal::Kind::kNotPositive};
}

std::string screen_sentence(const Refusal& refusal) {
  if (refusal.kind == Refusal::Kind::kFaultBus) {
    return "DEBE SER UN BUS DE 1 A " + std::to_string(refusal.bus_limit);
  }
  return "DEBE SER POSITIVO";
}

std::optional<std::string> check_fault_bus(float value, int bus_count) {
  if (auto refusal = refuse_fault_bus(value, bus_count)) return screen_sentence(*refusal);
  return std::nullopt;
}

std::optional<std::string> check_positive(float value) {
  if (auto refusal = refuse_positive(value)) return screen_sentence(*refusal);
  return std::nullopt;
}

// Decided: the real units need all three answers (bus, base, voltage), as the
// question screen asks them together; a base or a voltage alone is refused
// rather than ignored. A value that is not a finite number is refused too.
std::optional<std::string> check_query(const faults::Network& network, const Query& query) {
  if (query.fault_bus) {
    if (auto bad = check_fault_bus(static_cast<float>(*query.fault_bus), network.bus_count)) {
      return "BUS DE FALLA: " + *bad;
    }
  }
  if (query.base_kva.has_value() != query.bus_kv.has_value()) {
    return "LA BASE EN KVA Y EL VOLTAJE EN KV VAN JUNTOS";
  }
  if (query.base_kva) {
    if (!query.fault_bus) return "LA BASE Y EL VOLTAJE NECESITAN UN BUS DE FALLA";
    if (!data::is_finite(*query.base_kva) || check_positive(*query.base_kva)) {
      return "BASE EN KVA: DEBE SER POSITIVO";
    }
    if (!data::is_finite(*query.bus_kv) || check_positive(*query.bus_kv)) {
      return "VOLTAJE EN KV: DEBE SER POSITIVO";
    }
  }
  return std::nullopt;
}

faults::Inversion build_matrices(faults::BusMatrices& matrices, const faults::Network& network) {
  faults::build_bus_matrices(matrices, network);
  return faults::invert(matrices);
}

Result solve(const faults::Network& network, const faults::BusMatrices& m, const Query& query) {
  if (auto bad = check_query(network, query)) throw std::invalid_argument(*bad);
  Result r;
  // Decided: the note goes with values only; when RBUS is not available
  // every ratio is "NO DISPONIBLE" and there is nothing to be understated.
  r.xr_understated = m.rbus_available && faults::has_element_without_resistance(network);
  for (int k = 1; query.every_bus && k <= m.n; ++k) {
    // X/R = ZBUS(k,k) / RBUS(k,k)
    r.xr_ratio.push_back(m.rbus_available ? quotient(m.ZBUS(k, k), m.RBUS(k, k))
                                          : Value::undefined(Undefined::kRbusNotAvailable));
    r.fault_current_pu.push_back(fault_current_at(m, k));
  }
  if (query.fault_bus) {
    r.fault = fault_at(network, m, *query.fault_bus);
    if (query.base_kva) r.real = real_units(*r.fault, *query.base_kva, *query.bus_kv);
  }
  return r;
}

}  // namespace three_phase
