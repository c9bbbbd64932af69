// The single-line-to-ground fault at one bus: its question screens, the
// calculation from the sequence ZBUS matrices (the negative sequence taken
// equal to the positive), and the X0/R0 ratios of the zero-sequence buses.
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "console/console.h"
#include "single_line/sequence_matrices.h"

namespace single_line {

enum class FaultMode { kPerUnit, kRealUnits };

// Shown in place of a value the calculation cannot give (a division by an
// impedance sum or a resistance of exactly zero, or a result beyond the
// single-precision range). Ten characters: it fills a "####.#####" field.
inline constexpr std::string_view kUndefinedText = "INDEFINIDO";

struct SingleLineFault {
  float fault_bus = 0;  // bus k as typed (validated whole, 1..smaller bus count)
  FaultMode fault_mode = FaultMode::kPerUnit;
  float base_kva = 0;
  std::array<float, 11> base_kv{};       // kV, slot k of the faulted bus
  std::array<float, 11> base_current{};  // A, slot k of the faulted bus
  float impedance_sum = 0;               // Z1(k,k) + Z2(k,k) + Z0(k,k), Z2 = Z1
  float sequence_current = 0;            // per unit, I0 = I1 = I2
  float fault_current_pu = 0;            // 3 * sequence_current
  float fault_current_a = 0;             // A, real units only
  std::array<float, 11> fault_power_kva{};  // kVA at bus k, real units only
  std::array<float, 31> V0{};  // per unit, buses 1..zero bus_count
  std::array<float, 31> V1{};
  std::array<float, 31> V2{};
  std::array<float, 11> x0_r0{};
  // Decided: an impedance_sum of exactly 0 (or a current beyond the float
  // range) leaves the currents and voltages undefined instead of dividing,
  // because 1/0 would put "inf"/"nan" on the screen; they show as
  // kUndefinedText. The same for an X0/R0 ratio whose R0 diagonal is 0.
  bool current_defined = false;
  std::array<bool, 11> x0_r0_defined{};

  int bus() const;  // fault_bus as an index
};

// Largest bus a fault may be placed at: the smaller of the two bus counts,
// so that no ZBUS entry outside either inverted block is read.
int fault_bus_limit(const Networks& networks);

// Results menu "U": the per-unit question screen; leaves the cursor one
// empty line below the question.
void ask_fault_bus_pu(console::Console& con, SingleLineFault& fault, int bus_limit);

// Results menu "C": bus, base kVA and base kV of the bus; base_current(k) =
// base_kva / (base_kv(k) * sqrt(3)) in A. Leaves the cursor one empty line
// below the last question.
void ask_fault_inputs_real(console::Console& con, SingleLineFault& fault, int bus_limit);

// What is shown while the calculation runs: the currents once they are
// known, then each bus as soon as its three voltages are.
struct FaultProgress {
  std::function<void()> currents_ready;
  std::function<void(int bus)> bus_ready;
};

// The calculation at fault.bus() in fault.fault_mode, with k the faulted bus:
//   impedance_sum = Z1(k,k) * 2 + Z0(k,k)
//   sequence_current = 1 / impedance_sum;  fault_current_pu = 3 * it
//   real units: fault_current_a = base_current(k) * fault_current_pu,
//               fault_power_kva(k) = fault_current_pu * base_kva
//   for j = 1..zero bus_count: V0(j) = -Z0(j,k) * I, V1(j) = 1 - Z1(j,k) * I,
//                              V2(j) = -Z1(j,k) * I
void compute_single_line_fault(SingleLineFault& fault, const SequenceMatrices& matrices,
                               int zero_buses, const FaultProgress& progress = {});

// x0_r0(i) = Z0(i,i) / R0(i,i) for i = 1..zero bus_count; bus_ready(i) runs
// right after each ratio.
void compute_x0_r0(SingleLineFault& fault, const faults::BusMatrices& zero, int zero_buses,
                   const std::function<void(int bus)>& bus_ready = {});

}  // namespace single_line
