// Short-circuit currents to IEC 60909-0 on a network of equipment: the
// equivalent voltage source c Un / sqrt(3) at the fault, the element
// impedances with the standard's correction factors, positive, negative and
// zero sequence networks factored once each per case (sparse, the network
// library's factor), and per faulted bus and fault kind the initial
// current, the peak current by methods B and C, the breaking, thermal and
// steady-state currents. Writing the result is left to the callers.
#pragma once

#include <array>
#include <complex>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "network/equipment.h"

namespace iec60909 {

enum class Falla { k3f, k2f, k2fT, k1f };
enum class Caso { kMax, kMin };
inline constexpr std::array<Falla, 4> kFallas = {Falla::k3f, Falla::k2f, Falla::k2fT, Falla::k1f};
inline constexpr std::array<Caso, 2> kCasos = {Caso::kMax, Caso::kMin};
// "3f", "2f", "2fT", "1f"; "max", "min".
std::string_view nombre(Falla f);
std::string_view nombre(Caso c);

struct Query {
  std::vector<Falla> fallas{kFallas.begin(), kFallas.end()};
  std::vector<Caso> casos{kCasos.begin(), kCasos.end()};
  // Buses (indices into barras) to study; empty: every bus. The partial
  // currents through the elements are computed for these buses only, and
  // only when some are named.
  std::vector<int> barras;
  double tk_s = 1.0;    // fault duration, for Ith
  double tmin_s = 0.1;  // minimum time delay, for ib
};

// A value, or nullopt with the reason it is undefined (a Spanish sentence
// that completes "indefinido, porque ...").
struct Valor {
  std::optional<double> v;
  std::string razon;
};

// One fault kind at one bus in one case.
struct ValoresFalla {
  Valor Ikss_kA;           // I''k (for 2fT the larger line current)
  Valor Skss_MVA;          // sqrt(3) Un I''k
  Valor R_X;               // of the positive-sequence impedance at the fault
  Valor kappa_b, ip_b_kA;  // method B
  Valor kappa_c, ip_c_kA;  // method C
  Valor ib_kA;
  Valor Ith_kA;
  Valor Ik_kA;
  Valor IkE2E_kA;  // 2fT only: the current to earth
};

struct ResultadoBarra {
  int barra = 0;  // index into barras
  std::string id;
  double Un_kV = 0;
  // Indexed by Caso then Falla; nullopt where not asked.
  std::array<std::array<std::optional<ValoresFalla>, 4>, 2> valores;
  const std::optional<ValoresFalla>& at(Caso c, Falla f) const {
    return valores[static_cast<int>(c)][static_cast<int>(f)];
  }
};

// The correction factors applied to an element's impedances (nullopt where
// the factor does not apply to it).
struct FactoresElemento {
  std::string tabla;  // "generadores", "transformadores", "transformadores3"
  std::string id;
  std::optional<double> K_G, K_T, K_S, K_SO;
  // Three-winding transformers: K_T per pair AT_MT, MT_BT, AT_BT.
  std::optional<std::array<double, 3>> K_T3;
};

// The current through one end of an element (or out of a source into its
// bus) during a fault: phase magnitudes in kA at that end's voltage.
struct CorrienteParcial {
  std::string tabla;
  std::string id;
  std::string barra;             // the bus at that end
  std::array<double, 3> I_kA{};  // phases L1, L2, L3
};

struct FallaParcial {
  int barra = 0;
  Caso caso = Caso::kMax;
  Falla falla = Falla::k3f;
  std::optional<std::string> razon;  // set when the fault current is undefined
  std::vector<CorrienteParcial> corrientes;
};

struct Result {
  std::string nombre;
  double f_Hz = 50;
  Query query;
  std::vector<ResultadoBarra> barras;
  std::vector<FactoresElemento> elementos;
  std::vector<FallaParcial> parciales;
  // The simplifications used, one sentence each (breaking and steady-state
  // currents in meshed networks, the thermal factor n).
  std::vector<std::string> notas;
};

// The study has no solution for these data (a bus with no path to a
// source, a singular matrix): a Spanish message naming the buses.
struct Error {
  std::string message;
};

class Study;  // the factored sequence networks of both cases

// The whole study: every asked bus, fault kind and case.
std::variant<Result, Error> solve(const network::RedEquipos& red, const Query& query);

// The same in two steps for networks too large to hold every bus's values
// at once: prepare factors the networks; bus() computes one bus's values
// (and partial() its partial currents). One thread at a time: the last
// bus's impedances are kept for the next call.
class Study {
 public:
  static std::variant<std::unique_ptr<Study>, Error> prepare(const network::RedEquipos& red,
                                                             const Query& query);
  ~Study();
  Study(const Study&) = delete;
  Study& operator=(const Study&) = delete;

  ResultadoBarra bus(int barra) const;
  std::vector<FallaParcial> partial(int barra) const;
  const std::vector<FactoresElemento>& factors() const;
  const std::vector<std::string>& notes() const;

  // The Thevenin impedances of the sequence networks at a bus in a case
  // (prepared by the query), in ohms at the bus's Un, as the fault currents
  // use them: the element impedances with their correction factors, a
  // power station unit's own for a bus inside it. Z0 is nullopt where the
  // bus has no zero-sequence path to earth or the query asked no earth
  // fault; the whole is nullopt where the bus reaches no source or the
  // case was not asked.
  struct Impedancias {
    std::complex<double> Z1, Z2;
    std::optional<std::complex<double>> Z0;
  };
  std::optional<Impedancias> impedances(int barra, Caso caso) const;

  struct Impl;

 private:
  Study();
  std::unique_ptr<Impl> impl_;
};

}  // namespace iec60909
