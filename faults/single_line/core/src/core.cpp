// The single-line-to-ground calculation from the sequence ZBUS matrices,
// the X0/R0 ratios, and the two networks' limits and data file. Every
// formula in single precision, as core.h says; every division is guarded so
// that no infinity or NaN is ever a result.
#include "single_line/core.h"

#include <algorithm>
#include <stdexcept>

#include "data/numbers.h"

namespace single_line {

using faults::Undefined;
using faults::Value;

namespace {

bool whole_within(float value, int low, int high) {
  return value == data::nearest(value) && value >= static_cast<float>(low) &&
         value <= static_cast<float>(high);
}

// Reads one value and ends the run when it is not a whole number within
// [low, high]; `what` names the value in the report.
int read_whole(data::DataReader& file, int low, int high, std::string_view what) {
  const float v = file.read();
  if (!whole_within(v, low, high)) {
    file.refuse(std::string(what) + " " + data::plain_number_bare(v) + " no es un entero de " +
                std::to_string(low) + " a " + std::to_string(high));
  }
  return data::nearest_int(v);
}

faults::Network read_network(data::DataReader& file, std::string_view sequence) {
  const std::string of = std::string(" de la secuencia ") + std::string(sequence);
  faults::Network net;
  net.bus_count = read_whole(file, 1, kMaxBuses, "el número de buses" + of);
  const int count = read_whole(file, 0, kMaxElements, "el número de elementos" + of);
  net.elements.resize(static_cast<std::size_t>(count));
  for (int e = 1; e <= count; ++e) {
    faults::NetworkElement& el = net.element(e);
    const std::string which = " del elemento " + std::to_string(e) + of;
    el.origin = read_whole(file, 0, net.bus_count, "el bus de origen" + which);
    el.destination = read_whole(file, 0, net.bus_count, "el bus de destino" + which);
    el.resistance = file.read();
    el.reactance = file.read();
    if (auto bad = faults::check_element_impedance(el.resistance, el.reactance)) {
      file.refuse("el elemento " + std::to_string(e) + of + " no es válido (" + *bad + ")");
    }
  }
  return net;
}

}  // namespace

std::optional<std::string> check_whole(float value, int low, int high) {
  if (whole_within(value, low, high)) return std::nullopt;
  return "DEBE SER UN ENTERO DE " + std::to_string(low) + " A " + std::to_string(high);
}

Networks read_networks(data::DataReader& file) {
  Networks networks;
  networks.positive = read_network(file, "positiva");
  networks.zero = read_network(file, "cero");
  file.expect_end();
  return networks;
}

data::DataWriter networks_file(const Networks& networks) {
  data::DataWriter w;
  for (const faults::Network* net : {&networks.positive, &networks.zero}) {
    w.write_values({static_cast<float>(net->bus_count), static_cast<float>(net->element_count())});
    for (const faults::NetworkElement& el : net->elements) {
      w.write_values({static_cast<float>(el.origin), static_cast<float>(el.destination),
                      el.resistance, el.reactance});
    }
  }
  return w;
}

SequenceInversion build_sequence_matrices(SequenceMatrices& matrices, const Networks& networks) {
  faults::build_bus_matrices(matrices.positive, networks.positive);
  faults::build_bus_matrices(matrices.zero, networks.zero);
  const faults::Inversion positive = faults::invert(matrices.positive);
  if (!positive.done()) return {positive, Sequence::kPositive};
  return {faults::invert(matrices.zero), Sequence::kZero};
}

int fault_bus_limit(const Networks& networks) {
  return std::min(networks.positive.bus_count, networks.zero.bus_count);
}

// Decided: the faulted bus must be a whole number from 1 to the smaller bus
// count, and the base values above 0, else they are refused and asked again
// in place, because any other value would read outside the inverted blocks
// or divide by zero.
std::optional<Refusal> refuse_fault_bus(float value, int bus_limit) {
  if (whole_within(value, 1, bus_limit)) return std::nullopt;
  return Refusal{Refusal::Kind::kFaultBus, bus_limit};
}

std::optional<Refusal> refuse_positive(float value) {
  if (value > 0.0f) return std::nullopt;
  return Refusal{Refusal::Kind::kNotPositive};
}

std::string screen_sentence(const Refusal& refusal) {
  if (refusal.kind == Refusal::Kind::kFaultBus) {
    return "DEBE SER UN ENTERO DE 1 A " + std::to_string(refusal.bus_limit);
  }
  return "DEBE SER POSITIVO";
}

std::optional<std::string> check_fault_bus(float value, int bus_limit) {
  if (auto refusal = refuse_fault_bus(value, bus_limit)) return screen_sentence(*refusal);
  return std::nullopt;
}

std::optional<std::string> check_positive(float value) {
  if (auto refusal = refuse_positive(value)) return screen_sentence(*refusal);
  return std::nullopt;
}

// Decided: base values without a fault bus are refused, and a base value
// that is not a finite number as well, as the question screens never give
// either.
std::optional<std::string> check_query(const Networks& networks, const Query& query) {
  if (query.fault_bus) {
    if (auto bad =
            check_fault_bus(static_cast<float>(*query.fault_bus), fault_bus_limit(networks))) {
      return "BUS DE FALLA: " + *bad;
    }
  }
  if (query.base) {
    if (!query.fault_bus) return "LOS VALORES BASE NECESITAN UN BUS DE FALLA";
    if (!data::is_finite(query.base->base_kva) || check_positive(query.base->base_kva)) {
      return "BASE EN KVA: DEBE SER POSITIVO";
    }
    if (!data::is_finite(query.base->base_kv) || check_positive(query.base->base_kv)) {
      return "VOLTAJE BASE EN KV: DEBE SER POSITIVO";
    }
  }
  return std::nullopt;
}

Result solve(const Networks& networks, const SequenceMatrices& matrices, const Query& query) {
  if (auto bad = check_query(networks, query)) throw std::invalid_argument(*bad);
  Result r;
  const faults::BusMatrices& zero = matrices.zero;
  const int zero_buses = networks.zero.bus_count;
  // Decided: the note goes with values only; when RBUS is not available
  // every ratio is "NO DISPONIBLE" and there is nothing to be understated.
  r.x0_r0_understated =
      matrices.zero.rbus_available && faults::has_element_without_resistance(networks.zero);

  // x0_r0(i) = Z0(i,i) / R0(i,i)
  for (int i = 1; i <= zero_buses; ++i) {
    const float r0 = zero.RBUS(i, i);
    if (!zero.rbus_available) {
      r.x0_r0.push_back(Value::undefined(Undefined::kRbusNotAvailable));
    } else if (r0 == 0.0f) {
      r.x0_r0.push_back(Value::undefined(Undefined::kDivisionByZero));
    } else {
      r.x0_r0.push_back(Value::of(zero.ZBUS(i, i) / r0));
    }
  }
  if (!query.fault_bus) return r;

  const faults::Matrix& Z1 = matrices.positive.ZBUS;
  const faults::Matrix& Z0 = zero.ZBUS;
  const int k = *query.fault_bus;
  Fault f;
  f.bus = k;
  //   impedance_sum = Z1(k,k) * 2 + Z0(k,k)
  //   sequence_current = 1 / impedance_sum;  fault_current_pu = 3 * it
  const float impedance_sum = Z1(k, k) * 2.0f + Z0(k, k);
  f.impedance_sum = Value::of(impedance_sum);
  float current = 0;
  float fault_current = 0;
  std::optional<Undefined> why_not;
  if (impedance_sum == 0.0f) {
    why_not = Undefined::kDivisionByZero;
  } else {
    current = 1.0f / impedance_sum;
    fault_current = 3.0f * current;
    if (!data::is_finite(current) || !data::is_finite(fault_current))
      why_not = Undefined::kOverflow;
  }
  // Decided: when the currents are undefined, so is everything computed from
  // them (the voltages, the real units), because 1/0 would put "inf"/"nan"
  // on the screen; they show as a text.
  auto from_current = [&why_not](float v) {
    return why_not ? Value::undefined(*why_not) : Value::of(v);
  };
  f.sequence_current = from_current(current);
  f.fault_current_pu = from_current(fault_current);
  //   for j = 1..zero bus_count: V0(j) = -Z0(j,k) * I, V1(j) = 1 - Z1(j,k) * I,
  //                              V2(j) = -Z1(j,k) * I
  for (int j = 1; j <= zero_buses; ++j) {
    BusVoltages v{from_current(-Z0(j, k) * current), from_current(1.0f - Z1(j, k) * current),
                  from_current(-Z1(j, k) * current)};
    f.voltages.push_back(v);
  }
  r.fault = f;

  if (query.base) {
    // base_current = base_kva / (base_kv * sqrt(3))   [A]
    const float sqrt3 = data::root(3.0f);
    const float kv_root3 = query.base->base_kv * sqrt3;
    const float base_current = query.base->base_kva / kv_root3;
    RealUnits real;
    real.base_current = Value::of(base_current);
    //   fault_current_a = base_current * fault_current_pu,
    //   fault_power_kva = fault_current_pu * base_kva
    real.fault_current_a = from_current(base_current * fault_current);
    real.fault_power_kva = from_current(fault_current * query.base->base_kva);
    r.real = real;
  }
  return r;
}

}  // namespace single_line
