// Shared pieces of the single-line-to-ground tests: running the program on a
// script of keys, small networks, and golden-file comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "console/scripted.h"
#include "kz/test_support.h"
#include "single_line/quervano.h"

namespace single_line::test {

// One element from the reference to bus 1, 3 + 4j, in both sequences.
inline constexpr const char* kOneElement = "1,1\n0,1,3,4\n1,1\n0,1,3,4\n";
// The two-bus network of three elements, in both sequences.
inline constexpr const char* kTwoBus =
    "2,3\n0,1,0.01,0.1\n1,2,0.02,0.08\n0,2,0.01,0.12\n"
    "2,3\n0,1,0.01,0.1\n1,2,0.02,0.08\n0,2,0.01,0.12\n";

// Keys that read `file` and reach the data table menu (A, name, pause key).
inline std::string open_file(const std::string& file) { return "A" + file + "\r" + " "; }
// ... and then the results menu.
inline std::string to_results(const std::string& file) { return open_file(file) + "S"; }

inline console::RunResult run_program(console::ScriptedRun& run, const std::string& keys) {
  return run.run([](console::Console& c) { run_quervano(c); }, keys);
}

inline std::string screen_dump(const console::Screen& s) { return s.text_dump() + s.attr_dump(); }

// Compares `actual` with golden/<name> through the suite's one golden
// comparison (KZ_UPDATE_GOLDEN=1 rewrites it, never where CI is set).
inline void expect_golden(const std::string& name, const std::string& actual) {
  EXPECT_TRUE(kz::test::matches_golden(std::string(QUERVANO_GOLDEN_DIR) + "/" + name, actual));
}

}  // namespace single_line::test
