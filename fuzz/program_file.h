// What the data-file targets share: the fuzzed bytes become the data file a
// program opens by its menus, and the run is checked as a user would see it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/scripted.h"

namespace kz::fuzz {

// Runs `program` on the keys with the bytes as "red.dat". The run may end
// in any way a program run ends, but the screen never shows "nan" or "inf"
// and a report holds no control byte (a bad token is shown escaped).
template <typename Program>
void run_with_file(const std::uint8_t* bytes, std::size_t size, Program program,
                   std::string_view keys) {
  static console::ScriptedRun run;
  run.write_file("red.dat", std::string_view(reinterpret_cast<const char*>(bytes), size));
  const console::RunResult r = run.run(program, keys);
  const std::string text = r.screen.text_dump();
  if (text.find("nan") != std::string::npos || text.find("inf") != std::string::npos) std::abort();
  for (unsigned char c : r.failure)
    if (c < 0x20 || c == 0x7f) std::abort();
}

}  // namespace kz::fuzz
