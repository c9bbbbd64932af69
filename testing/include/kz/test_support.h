// Test support shared by every test of the suite that needs no console:
// golden files and digit tolerances. Screen dumps and key roads, which need
// the console, are in kz/screen_support.h.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace kz::test {

// The extension of golden files: "<what>.golden" beside the test.
inline constexpr std::string_view kGoldenExtension = ".golden";

// True when the golden files are to be rewritten: KZ_UPDATE_GOLDEN=1 in the
// environment, and not in a CI run (where CI is set, the switch is refused
// so that a run there can never make a golden file agree with itself).
bool updating_golden();

// `actual` compared with the golden file at `path`. With the update switch
// the file is written (directories made) and the comparison passes. A
// mismatch names the file, the first line that differs, and both versions
// of that line.
//   EXPECT_TRUE(kz::test::matches_golden(dir / "table.golden", text));
::testing::AssertionResult matches_golden(const std::filesystem::path& path,
                                          std::string_view actual);

// `actual` within half a unit of the `digits`-th significant digit of
// `expected` (4 digits: 14.88 accepts 14.875 to 14.885). An expected 0
// accepts |actual| up to half a unit of the `digits`-th decimal. Only
// finite values ever match.
//   EXPECT_TRUE(kz::test::within_digits(14.88, r.current, 4));
::testing::AssertionResult within_digits(double expected, double actual, int digits);

// The whole contents of a file as bytes ("" when it cannot be read).
std::string file_contents(const std::filesystem::path& path);

// What a /bin/sh command writes to its standard output.
std::string command_output(const std::string& command);

}  // namespace kz::test
