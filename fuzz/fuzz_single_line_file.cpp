// libFuzzer target: the single-line-to-ground program reads the fuzzed bytes
// as its sequence-network file, shows both data tables and goes on.
#include "program_file.h"
#include "single_line/quervano.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  kz::fuzz::run_with_file(
      bytes, size, [](console::Console& c) { single_line::run_quervano(c); }, "Ared.dat\r SSSS");
  return 0;
}
