// libFuzzer target: the readers of the complex method's networks (the
// suite's three-phase and sequence files, the CSV element list and the
// case file; the first byte picks which) on the fuzzed bytes. A reader
// either gives a network whose every element joins buses it holds, or
// refuses with a message naming the file and the line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "network/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(bytes + 1), size - 1);
  try {
    network::Network net;
    switch (bytes[0] % 4) {
      case 0: net = network::parse_three_phase_file("red", std::string(text)); break;
      case 1: net = network::parse_sequence_file("red", std::string(text)); break;
      case 2: net = network::parse_element_csv("red", text); break;
      default: net = network::parse_matpower_case("red", text); break;
    }
    for (const network::Element& e : net.elements) {
      if (e.from < network::kReference || e.from >= net.bus_count()) std::abort();
      if (e.to < network::kReference || e.to >= net.bus_count()) std::abort();
    }
  } catch (const network::InputError& e) {
    if (e.message.find("\"red\"") == std::string::npos) std::abort();
  }
  return 0;
}
