// libFuzzer target: the three-phase study without screens. The fuzzed bytes
// are a data file; a network the reader takes is written back and read
// again unchanged, its matrices are built and, when they invert, a fault is
// solved at every bus. Only data::Fatal (the file's report) may end a read,
// and nothing else may throw: a matrix access outside its table would.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/data_file.h"
#include "three_phase/core.h"

namespace {

bool same(const faults::Network& a, const faults::Network& b) {
  if (a.bus_count != b.bus_count || a.element_count() != b.element_count()) return false;
  for (int l = 1; l <= a.element_count(); ++l) {
    const faults::NetworkElement &x = a.element(l), &y = b.element(l);
    if (x.origin != y.origin || x.destination != y.destination) return false;
    // Bit for bit: -0 and 0 are told apart too.
    if (std::memcmp(&x.resistance, &y.resistance, sizeof(float)) != 0 ||
        std::memcmp(&x.reactance, &y.reactance, sizeof(float)) != 0)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  faults::Network network;
  try {
    data::DataReader file = data::DataReader::from_text(
        "red.dat", std::string(reinterpret_cast<const char*>(bytes), size));
    network = three_phase::read_network(file);
  } catch (const data::Fatal&) {
    return 0;
  }
  data::DataReader again =
      data::DataReader::from_text("red.dat", three_phase::network_file(network).contents());
  if (!same(three_phase::read_network(again), network)) std::abort();

  faults::BusMatrices matrices(three_phase::kMatrixSizes);
  if (!three_phase::build_matrices(matrices, network).done()) return 0;
  for (int bus = 1; bus <= network.bus_count; ++bus) {
    const three_phase::Query query{bus, 100000.0f, 13.8f};
    if (three_phase::check_query(network, query)) continue;
    (void)three_phase::solve(network, matrices, query);
  }
  return 0;
}
