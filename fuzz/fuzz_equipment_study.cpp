// libFuzzer target: the equipment network file and the IEC 60909-0 study
// on it. The fuzzed bytes are the file; a network the reader takes (of a
// few buses) is solved for every bus and for its first bus with partial
// currents. Nothing may throw, and every value given must be finite: an
// undefined one comes as null with its reason.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "iec60909/study.h"
#include "network/equipment_reader.h"

namespace {

void check(const iec60909::Result& r) {
  for (const auto& b : r.barras) {
    for (const auto& per_case : b.valores) {
      for (const auto& v : per_case) {
        if (!v) continue;
        for (const iec60909::Valor* x :
             {&v->Ikss_kA, &v->Skss_MVA, &v->R_X, &v->kappa_b, &v->ip_b_kA, &v->kappa_c,
              &v->ip_c_kA, &v->ib_kA, &v->Ith_kA, &v->Ik_kA, &v->IkE2E_kA}) {
          if (x->v ? !std::isfinite(*x->v) : x->razon.empty()) std::abort();
        }
      }
    }
  }
  for (const auto& p : r.parciales)
    for (const auto& c : p.corrientes)
      for (double i : c.I_kA)
        if (!std::isfinite(i)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  const auto read = network::parse_equipment_json(
      "red.json", std::string_view(reinterpret_cast<const char*>(data), size));
  const auto* red = std::get_if<network::RedEquipos>(&read);
  if (!red || red->barras.size() > 40) return 0;
  iec60909::Query first;
  first.barras = {0};
  for (const iec60909::Query& q : {iec60909::Query{}, first}) {
    const auto solved = iec60909::solve(*red, q);
    if (const auto* r = std::get_if<iec60909::Result>(&solved)) check(*r);
  }
  return 0;
}
