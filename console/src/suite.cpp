/*
 * Finds the files of the suite's programs: in the directory KZ_HOME names when it is set and not
 * empty, otherwise beside the running executable, or in "." when that path has no slash.
 */
#include "console/suite.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace console {

std::string suite_directory(std::string_view kz_home, std::string_view exe_path) {
  if (!kz_home.empty()) return std::string(kz_home);
  const std::size_t slash = exe_path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(exe_path.substr(0, slash));
}

std::string running_executable() {
  char buf[PATH_MAX];
  // readlink writes no closing zero, so the string is built from the length n.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string suite_program_file(std::string_view name) {
  const char* home = std::getenv("KZ_HOME");
  const std::string dir = suite_directory(home ? home : "", running_executable());
  return dir + (dir.ends_with('/') ? "" : "/") + std::string(name);
}

}  // namespace console
