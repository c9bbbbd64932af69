// What the kz targets share: a run of kz in-process, checked as a user
// would see it.
#pragma once

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "kz/cli.h"

namespace kz::fuzz {

// "nan" or "inf" standing as a word of `text` (not inside "informe").
inline bool shows_non_finite(std::string_view text) {
  for (std::string_view word : {"nan", "inf"}) {
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, at + 1)) {
      const bool before = at > 0 && std::isalpha(static_cast<unsigned char>(text[at - 1]));
      const std::size_t end = at + word.size();
      const bool after = end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]));
      if (!before && !after) return true;
    }
  }
  return false;
}

// Runs kz with `args`: it must end with exit code 0, 1 or 2, a failure
// with a sentence, and show no "nan" or "inf".
inline void run_and_check(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = kz::run(args, out, err);
  if (code < 0 || code > 2) std::abort();
  if (code != 0 && err.str().rfind("kz: ", 0) != 0) std::abort();
  if (shows_non_finite(out.str()) || shows_non_finite(err.str())) std::abort();
}

}  // namespace kz::fuzz
