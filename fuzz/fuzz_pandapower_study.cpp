// libFuzzer target: a network saved by pandapower read onto the equipment
// model, and the IEC 60909-0 study on it. The fuzzed bytes are the file; a
// bad one must be refused with InputError and nothing else, a network the
// reader takes (of a few buses) is solved for every bus, and every value
// given must be finite (an undefined one comes with its reason).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "iec60909/study.h"
#include "network/pandapower_reader.h"
#include "network/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  network::RedEquipos red;
  try {
    red = network::parse_pandapower("red.pp.json",
                                    std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const network::InputError&) {
    return 0;
  }
  if (red.barras.size() > 40) return 0;
  const auto solved = iec60909::solve(red, iec60909::Query{});
  if (const auto* r = std::get_if<iec60909::Result>(&solved)) {
    for (const auto& b : r->barras) {
      for (const auto& per_case : b.valores) {
        for (const auto& v : per_case) {
          if (!v) continue;
          for (const iec60909::Valor* x : {&v->Ikss_kA, &v->ip_b_kA, &v->ip_c_kA, &v->ib_kA,
                                           &v->Ith_kA, &v->Ik_kA, &v->IkE2E_kA}) {
            if (x->v ? !std::isfinite(*x->v) : x->razon.empty()) std::abort();
          }
        }
      }
    }
  }
  return 0;
}
