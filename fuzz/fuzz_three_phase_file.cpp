// libFuzzer target: the three-phase program reads the fuzzed bytes as its
// data file, shows the data table and goes on to the bus matrices.
#include "program_file.h"
#include "three_phase/bastelio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  kz::fuzz::run_with_file(
      bytes, size, [](console::Console& c) { three_phase::run_bastelio(c); }, "TAred.dat\rSSSS");
  return 0;
}
