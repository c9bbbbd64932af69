// The chain of a substation project: see chain.h.
#include "project/chain.h"

#include <array>
#include <cmath>

namespace project {

namespace {

const Complex kA = std::polar(1.0, 2.0 * M_PI / 3.0);  // the operator a

}  // namespace

double earth_fault_factor(Complex Z1, Complex Z2, std::optional<Complex> Z0) {
  if (!Z0) return std::sqrt(3.0);
  const Complex z0 = *Z0;
  // Line-to-earth fault on phase L1, source voltage 1: the three sequence
  // currents are equal, I = 1 / (Z1 + Z2 + Z0); the healthy phases are
  // U_L2 = a² U1 + a U2 + U0 and U_L3 = a U1 + a² U2 + U0.
  double k = 0;
  const Complex sum = Z1 + Z2 + z0;
  if (std::abs(sum) > 0) {
    const Complex I = 1.0 / sum;
    const Complex U1 = 1.0 - Z1 * I, U2 = -Z2 * I, U0 = -z0 * I;
    k = std::max(std::abs(kA * kA * U1 + kA * U2 + U0), std::abs(kA * U1 + kA * kA * U2 + U0));
  }
  // Line-to-line-to-earth fault on L2 and L3: U1 = U2 = U0 = Z2 Z0 / D with
  // D = Z1 Z2 + Z1 Z0 + Z2 Z0, and the healthy phase U_L1 = 3 U1.
  const Complex D = Z1 * Z2 + Z1 * z0 + Z2 * z0;
  if (std::abs(D) > 0) k = std::max(k, std::abs(3.0 * Z2 * z0 / D));
  return k;
}

// IEC 60071-1:2019, 5.10 and Tables 2 and 3: the standard highest voltages
// for equipment, range I (1 kV < Um <= 245 kV) and range II (Um > 245 kV).
constexpr std::array<double, 20> kHighestVoltages = {3.6,  7.2, 12,  17.5, 24,   36,  52,
                                                     72.5, 100, 123, 145,  170,  245, 300,
                                                     362,  420, 550, 800,  1100, 1200};

std::span<const double> standard_highest_voltages() { return kHighestVoltages; }

std::optional<double> highest_voltage_for(double Un_kV) {
  if (!(Un_kV > 0) || !std::isfinite(Un_kV)) return std::nullopt;
  // Decided: "above Un · 1.05" taken as "not below", with a relative
  // tolerance, so that 400 kV gives 420 kV (400 · 1.05 is 420.00000000000006
  // in binary) as the series intends.
  const double need = Un_kV * 1.05 * (1.0 - 1e-12);
  for (double Um : kHighestVoltages)
    if (Um >= need) return Um;
  return std::nullopt;
}

Earthing earthing_for(double k, const arrester::ArresterTables& tables) {
  Earthing best;
  Earthing largest;
  for (int row = 0; row < 4; ++row) {
    const float Ce = tables.grounding[row][1];
    if (Ce > largest.Ce) largest = {row + 1, Ce, false};
    // Decided: a coefficient covers k to within a part in 10^6 (an isolated
    // neutral's √3 is covered by 1.0, the single-precision 1 times √3).
    if (std::sqrt(3.0) * Ce >= k * (1.0 - 1e-6) && (best.g == 0 || Ce < best.Ce))
      best = {row + 1, Ce, true};
  }
  return best.g != 0 ? best : largest;
}

std::optional<GridFault> grid_fault(const iec60909::ResultadoBarra& bus,
                                    const iec60909::Study::Impedancias& z) {
  using iec60909::Caso;
  using iec60909::Falla;
  std::optional<GridFault> out;
  if (!z.Z0) return out;
  const Complex Z1 = z.Z1, Z2 = z.Z2, Z0 = *z.Z0;
  auto consider = [&](EarthFault from, const iec60909::Valor& I_kA, Complex Z) {
    if (!I_kA.v || !std::isfinite(*I_kA.v) || !(Z.real() > 0)) return;
    const double I_A = *I_kA.v * 1000.0;
    if (!out || I_A > out->I_3I0_A) out = GridFault{from, I_A, Z.imag() / Z.real()};
  };
  // The earth current of a line-to-earth fault is 3 c E / (Z1 + Z2 + Z0);
  // that of a line-to-line-to-earth fault 3 c E Z2 / (Z1 Z2 + Z1 Z0 + Z2 Z0),
  // the source behind Z1 + Z0 + Z1 Z0 / Z2.
  if (const auto& v = bus.at(Caso::kMax, Falla::k1f))
    consider(EarthFault::k1f, v->Ikss_kA, Z1 + Z2 + Z0);
  if (const auto& v = bus.at(Caso::kMax, Falla::k2fT); v && std::abs(Z2) > 0)
    consider(EarthFault::k2fT, v->IkE2E_kA, Z1 + Z0 + Z1 * Z0 / Z2);
  return out;
}

}  // namespace project
