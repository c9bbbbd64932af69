// libFuzzer target: kz reads the fuzzed bytes as a design file of the
// legacy grid, of the 2013 grid or of the arrester (the first byte picks
// which), through the bounded reader, as a user's run would. The run ends
// with exit code 0, 1 or 2, and nothing it writes shows "nan" or "inf".
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "kz/cli.h"
#include "kz_run_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  static const std::string path = "/tmp/kz-fuzz-design-" + std::to_string(::getpid()) + ".json";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes + 1), static_cast<std::streamsize>(size - 1));
  std::vector<std::string> args;
  switch (bytes[0] % 3) {
    case 0: args = {"malla", path}; break;
    case 1: args = {"malla", path, "--metodo", "2013"}; break;
    default: args = {"apartarrayos", path}; break;
  }
  if (bytes[0] & 0x80) args.insert(args.end(), {"--formato", "json"});
  kz::fuzz::run_and_check(args,
                          std::string_view(reinterpret_cast<const char*>(bytes + 1), size - 1));
  return 0;
}
