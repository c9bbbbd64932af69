/*
 * Compares test results with stored text or expected numbers and says in the failure message what
 * differs. A golden comparison first asks the environment whether to rewrite the file; otherwise
 * it compares whole contents, and only on a mismatch walks both texts line by line to find the
 * place to report. The numeric check turns a count of significant digits into an absolute
 * tolerance.
 */
#include "kz/test_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace kz::test {

namespace {

bool env_is(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v != nullptr && std::string(v) == value;
}

// Line `n` (1-based) of `text`, without its line end; "" past the end.
std::string line_of(std::string_view text, std::size_t n, bool& present) {
  std::size_t start = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      present = false;
      return {};
    }
    start = nl + 1;
  }
  present = start < text.size();
  const std::size_t nl = text.find('\n', start);
  return std::string(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
}

}  // namespace

bool updating_golden() {
  if (!env_is("KZ_UPDATE_GOLDEN", "1")) return false;
  const char* ci = std::getenv("CI");
  // An empty CI counts as not set; any other value, even "false", refuses the switch.
  return ci == nullptr || *ci == '\0';
}

std::string file_contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

::testing::AssertionResult matches_golden(const std::filesystem::path& path,
                                          std::string_view actual) {
  if (updating_golden()) {
    std::error_code ec;
    // The error code keeps a failure here from throwing; the file then cannot be opened, and the
    // check after the write reports it.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << actual;
    if (!out) return ::testing::AssertionFailure() << "cannot write golden file " << path;
    return ::testing::AssertionSuccess() << "golden file " << path << " rewritten";
  }
  if (!std::filesystem::is_regular_file(path)) {
    return ::testing::AssertionFailure()
           << "missing golden file " << path << " (KZ_UPDATE_GOLDEN=1 writes it)";
  }
  const std::string expected = file_contents(path);
  if (expected == actual) return ::testing::AssertionSuccess();
  std::size_t line = 1;
  bool in_expected = true, in_actual = true;
  std::string e, a;
  for (;; ++line) {
    e = line_of(expected, line, in_expected);
    a = line_of(actual, line, in_actual);
    // Presence is compared as well as text, because a missing line and an empty one both come back
    // as "". The last condition ends the loop when both texts run out together.
    if (e != a || in_expected != in_actual || (!in_expected && !in_actual)) break;
  }
  if (!in_expected && !in_actual) {
    return ::testing::AssertionFailure()
           << "golden file " << path << " differs only in the line end after its last line";
  }
  return ::testing::AssertionFailure()
         << "golden file " << path << " differs at line " << line
         << "\n  golden: " << (in_expected ? "\"" + e + "\"" : std::string("(no line)"))
         << "\n  actual: " << (in_actual ? "\"" + a + "\"" : std::string("(no line)"));
}

::testing::AssertionResult within_digits(double expected, double actual, int digits) {
  // Must come before the tolerance: an infinite expected value would make the tolerance infinite
  // too, and then any finite actual would match.
  if (!std::isfinite(expected) || !std::isfinite(actual)) {
    return ::testing::AssertionFailure()
           << "actual " << actual << ", expected " << expected << ": not finite";
  }
  const double magnitude = expected == 0.0 ? 0.0 : std::floor(std::log10(std::fabs(expected)));
  // For 14.88 and 4 digits the magnitude is 1, giving 0.5 * 10^(1 - 3) = 0.005. Zero has no
  // logarithm, so it takes exponent -1: 4 digits give 0.00005.
  const double tolerance =
      0.5 * std::pow(10.0, (expected == 0.0 ? -1.0 : magnitude) - (digits - 1));
  if (std::fabs(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << std::setprecision(9) << "actual " << actual << " differs from expected " << expected
         << " beyond " << digits << " significant digits (tolerance " << tolerance << ")";
}

// A command that cannot be started gives "", the same as one that prints nothing.
std::string command_output(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

}  // namespace kz::test
