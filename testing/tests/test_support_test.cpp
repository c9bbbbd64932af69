// The shared test support: golden files with their update switch, digit
// tolerances and key roads.
#include "kz/test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "kz/screen_support.h"

namespace kz::test {
namespace {

namespace fs = std::filesystem;

// Gives each test its own empty directory and an environment with both variables unset.
// updating_golden reads them at each call, so a value left over from the shell, a CI run or an
// earlier test would change the results.
class GoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kz-golden-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so `tmpl` holds the real directory
    // only after this call.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    ::unsetenv("KZ_UPDATE_GOLDEN");
    ::unsetenv("CI");
  }
  void TearDown() override {
    ::unsetenv("KZ_UPDATE_GOLDEN");
    ::unsetenv("CI");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(GoldenTest, ComparesAndNamesTheFirstLineThatDiffers) {
  const fs::path golden = dir_ / "table.golden";
  // The temporary stream is closed at the end of the statement, so the contents are on disk before
  // the first comparison.
  std::ofstream(golden, std::ios::binary) << "one\ntwo\nthree\n";
  EXPECT_TRUE(matches_golden(golden, "one\ntwo\nthree\n"));
  ::testing::AssertionResult differs = matches_golden(golden, "one\nTWO\nthree\n");
  ASSERT_FALSE(differs);
  EXPECT_NE(std::string(differs.message()).find("line 2"), std::string::npos) << differs.message();
  EXPECT_NE(std::string(differs.message()).find("\"TWO\""), std::string::npos);
  EXPECT_FALSE(matches_golden(golden, "one\ntwo\n"));
  // Only the final line end is missing here, which still counts as a mismatch.
  EXPECT_FALSE(matches_golden(golden, "one\ntwo\nthree"));
  EXPECT_FALSE(matches_golden(dir_ / "missing.golden", "x"));
  EXPECT_FALSE(fs::exists(dir_ / "missing.golden"));
}

TEST_F(GoldenTest, TheUpdateSwitchRewritesExceptInCI) {
  // The "sub" directory does not exist yet, so the rewrite has to make it.
  const fs::path golden = dir_ / "sub" / "new.golden";
  ::setenv("KZ_UPDATE_GOLDEN", "1", 1);
  EXPECT_TRUE(matches_golden(golden, "fresh\n"));
  EXPECT_EQ(file_contents(golden), "fresh\n");
  ::setenv("CI", "true", 1);
  EXPECT_FALSE(updating_golden());
  // With CI set the call falls back to a plain comparison, which fails and leaves the stored text
  // as it was.
  EXPECT_FALSE(matches_golden(golden, "other\n"));
  EXPECT_EQ(file_contents(golden), "fresh\n");
  ::unsetenv("CI");
  ::setenv("KZ_UPDATE_GOLDEN", "0", 1);
  EXPECT_FALSE(updating_golden());
}

TEST(WithinDigits, HalfAUnitOfTheLastDigit) {
  // Pairs lie just inside and just outside the tolerance: 1.377e6 at 4 digits allows 500, so being
  // 400 off passes and 600 off fails.
  struct Row {
    double expected, actual;
    int digits;
    bool ok;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Row rows[] = {
      {14.88, 14.8751, 4, true},     {14.88, 14.8849, 4, true},     {14.88, 14.8749, 4, false},
      {14.88, 14.8851, 4, false},    {-0.0399, -0.03986, 3, true},  {-0.0399, 0.0399, 3, false},
      {1.377e6, 1.3774e6, 4, true},  {1.377e6, 1.3776e6, 4, false}, {0.0, 4e-5, 4, true},
      {0.0, 6e-5, 4, false},         {1.0, inf, 4, false},          {inf, inf, 4, false},
      {1.0, std::nan(""), 7, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.expected << " vs " << r.actual);
    EXPECT_EQ(static_cast<bool>(within_digits(r.expected, r.actual, r.digits)), r.ok);
  }
}

TEST(KeyRoad, BuildsTheKeysInTypingOrder) {
  using console::Key;
  KeyRoad to_table = KeyRoad("TA").line("red.dat");
  // Starts from a copy because the builder methods change the road they are called on; the size
  // check at the end shows that `to_table` kept its 10 keys: 2 letters, 7 for the file name and
  // Enter.
  KeyRoad road = KeyRoad(to_table).other().backspace(2).then(KeyRoad("ñ"));
  const std::vector<Key> expected = {Key::character('T'), Key::character('A'), Key::character('r'),
                                     Key::character('e'), Key::character('d'), Key::character('.'),
                                     Key::character('d'), Key::character('a'), Key::character('t'),
                                     Key::enter(),        Key::other(),        Key::backspace(),
                                     Key::backspace(),    Key::character(U'ñ')};
  EXPECT_EQ(road.get(), expected);
  EXPECT_EQ(to_table.size(), 10u);
}

}  // namespace
}  // namespace kz::test
