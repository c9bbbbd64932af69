// libFuzzer target: the single-line-to-ground study without screens. The
// fuzzed bytes are a sequence-network file; networks the reader takes are
// written back and read again unchanged, their matrices are built and, when
// both invert, a fault is solved at every bus. Only data::Fatal (the file's report) may end a read,
// and nothing else may throw: a matrix access outside its table would.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/data_file.h"
#include "single_line/core.h"

namespace {

bool same_network(const faults::Network& a, const faults::Network& b) {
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

bool same(const single_line::Networks& a, const single_line::Networks& b) {
  return same_network(a.positive, b.positive) && same_network(a.zero, b.zero);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  single_line::Networks network;
  try {
    data::DataReader file = data::DataReader::from_text(
        "red.dat", std::string(reinterpret_cast<const char*>(bytes), size));
    network = single_line::read_networks(file);
  } catch (const data::Fatal&) {
    return 0;
  }
  data::DataReader again =
      data::DataReader::from_text("red.dat", single_line::networks_file(network).contents());
  if (!same(single_line::read_networks(again), network)) std::abort();

  single_line::SequenceMatrices matrices;
  if (!single_line::build_sequence_matrices(matrices, network).done()) return 0;
  for (int bus = 1; bus <= single_line::fault_bus_limit(network); ++bus) {
    const single_line::Query query{bus, single_line::BaseValues{100000.0f, 13.8f}};
    if (single_line::check_query(network, query)) continue;
    (void)single_line::solve(network, matrices, query);
  }
  return 0;
}
