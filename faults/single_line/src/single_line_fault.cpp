// Question screens and calculation of the single-line-to-ground fault, and
// the X0/R0 ratios. All arithmetic in single precision; every division is
// guarded so that no infinity or NaN is ever stored as a result.
#include "single_line/single_line_fault.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/numbers.h"
#include "console/screen_routines.h"

namespace single_line {

using console::Console;
using console::is_finite;

namespace {

// Decided: the faulted bus must be a whole number from 1 to the smaller bus
// count, and the base values above 0, else they are refused and asked again
// in place, because any other value would read outside the inverted blocks
// or divide by zero.
console::NumberCheck bus_check(int limit) {
  return [limit](float v) -> std::optional<std::string> {
    if (v == console::nearest(v) && v >= 1.0f && v <= static_cast<float>(limit)) {
      return std::nullopt;
    }
    return "DEBE SER UN ENTERO DE 1 A " + std::to_string(limit);
  };
}

std::optional<std::string> positive_check(float v) {
  if (v > 0.0f) return std::nullopt;
  return std::string("DEBE SER POSITIVO");
}

}  // namespace

int SingleLineFault::bus() const {
  return std::clamp(console::nearest_int(fault_bus), 0, 10);
}

int fault_bus_limit(const Networks& networks) {
  return std::min(networks.positive.buses(), networks.zero.buses());
}

void ask_fault_bus_pu(Console& con, SingleLineFault& fault, int bus_limit) {
  console::start_screen(con);
  con.locate(3, 20);
  con.print("CORRIENTE Y POTENCIA EN POR UNIDAD");
  fault.fault_bus =
      console::ask_number(con, 5, 10, "EN QUE BUS SE CALCULA LA FALLA", bus_check(bus_limit));
  con.end_line();
  fault.fault_mode = FaultMode::kPerUnit;
}

void ask_fault_inputs_real(Console& con, SingleLineFault& fault, int bus_limit) {
  using namespace console::pair;
  console::start_screen(con);
  con.locate(3, 20);
  con.print("CORRIENTE Y POTENCIA");
  fault.fault_bus =
      console::ask_number(con, 5, 10, "EN QUE BUS SE CALCULA LA FALLA", bus_check(bus_limit));
  const int k = fault.bus();
  fault.base_kva = console::ask_number(con, 7, 10, "A CUANTOS KVA DE BASE ESTA REFERIDO EL SISTEMA",
                                       positive_check);
  con.locate(9, 10);
  con.color(kAnswerFg, kBaseBg);
  con.print("¿");
  con.color(kTextFg, kBaseBg);
  con.print("CUAL ES EL VOLTAJE DE BASE EN KV PARA EL BUS ");
  con.print(fault.fault_bus);
  con.color(kAnswerFg, kBaseBg);
  fault.base_kv[static_cast<std::size_t>(k)] = con.input_number({}, positive_check);
  con.end_line();
  // base_current(k) = base_kva / (base_kv(k) * sqrt(3))   [A]
  const float sqrt3 = console::root(3.0f);
  const float kv_root3 = fault.base_kv[static_cast<std::size_t>(k)] * sqrt3;
  fault.base_current[static_cast<std::size_t>(k)] = fault.base_kva / kv_root3;
  fault.fault_mode = FaultMode::kRealUnits;
}

void compute_single_line_fault(SingleLineFault& fault, const SequenceMatrices& matrices,
                               int zero_buses, const FaultProgress& progress) {
  const faults::Matrix& Z1 = matrices.positive.ZBUS;
  const faults::Matrix& Z0 = matrices.zero.ZBUS;
  const int k = fault.bus();
  const auto ks = static_cast<std::size_t>(k);
  fault.impedance_sum = Z1(k, k) * 2.0f + Z0(k, k);
  fault.current_defined = false;
  fault.sequence_current = 0;
  fault.fault_current_pu = 0;
  fault.fault_current_a = 0;
  fault.fault_power_kva[ks] = 0;
  if (fault.impedance_sum != 0.0f) {
    fault.sequence_current = 1.0f / fault.impedance_sum;
    fault.fault_current_pu = 3.0f * fault.sequence_current;
    fault.current_defined = is_finite(fault.sequence_current) && is_finite(fault.fault_current_pu);
  }
  if (fault.fault_mode == FaultMode::kRealUnits && fault.current_defined) {
    fault.fault_current_a = fault.base_current[ks] * fault.fault_current_pu;
    fault.fault_power_kva[ks] = fault.fault_current_pu * fault.base_kva;
  }
  if (progress.currents_ready) progress.currents_ready();

  const float current = fault.sequence_current;
  const int last = std::clamp(zero_buses, 0, static_cast<int>(fault.V0.size()) - 1);
  for (int j = 1; j <= last; ++j) {
    const auto js = static_cast<std::size_t>(j);
    if (fault.current_defined) {
      fault.V0[js] = -Z0(j, k) * current;
      fault.V1[js] = 1.0f - Z1(j, k) * current;
      fault.V2[js] = -Z1(j, k) * current;
    } else {
      fault.V0[js] = fault.V1[js] = fault.V2[js] = 0;
    }
    if (progress.bus_ready) progress.bus_ready(j);
  }
}

void compute_x0_r0(SingleLineFault& fault, const faults::BusMatrices& zero, int zero_buses,
                   const std::function<void(int bus)>& bus_ready) {
  const int last = std::clamp(zero_buses, 0, static_cast<int>(fault.x0_r0.size()) - 1);
  for (int i = 1; i <= last; ++i) {
    const auto is = static_cast<std::size_t>(i);
    const float r0 = zero.RBUS(i, i);
    fault.x0_r0[is] = 0;
    fault.x0_r0_defined[is] = false;
    if (zero.rbus_available && r0 != 0.0f) {
      fault.x0_r0[is] = zero.ZBUS(i, i) / r0;
      fault.x0_r0_defined[is] = is_finite(fault.x0_r0[is]);
      if (!fault.x0_r0_defined[is]) fault.x0_r0[is] = 0;
    }
    if (bus_ready) bus_ready(i);
  }
}

}  // namespace single_line
