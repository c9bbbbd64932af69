// Shared fixtures of the program's tests: the worked two-bus network, the
// keys that reach each screen, and golden-file comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "console/scripted.h"
#include "kz/test_support.h"
#include "three_phase/bastelio.h"

namespace three_phase::testing {

// Elements 0-1 (0.01, 0.1), 1-2 (0.02, 0.08), 0-2 (0.01, 0.12).
inline constexpr const char* kTwoBusFile =
    "2,3\n0\n1\n0.01\n0.1\n1\n2\n0.02\n0.08\n0\n2\n0.01\n0.12\n";

// Fault menu -> three-phase -> open the file "red.dat" -> data table.
inline constexpr const char* kToDataTable = "TAred.dat\r";
// ... -> YBUS -> ZBUS -> X/R -> per-unit fault currents.
inline constexpr const char* kToPerUnit = "TAred.dat\rSSSS";

inline console::RunResult run_program(console::ScriptedRun& run, std::string_view keys) {
  return run.run([](console::Console& c) { run_bastelio(c); }, keys);
}

inline std::string screen_dump(const console::Screen& s) { return s.text_dump() + s.attr_dump(); }

// Compares with tests/golden/<name> through the suite's one golden
// comparison (KZ_UPDATE_GOLDEN=1 rewrites it, never where CI is set).
inline void expect_golden(const std::string& name, const std::string& actual) {
  EXPECT_TRUE(kz::test::matches_golden(std::string(BASTELIO_GOLDEN_DIR) + "/" + name, actual));
}

}  // namespace three_phase::testing
