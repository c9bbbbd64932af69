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

// True when `word` ("nan", "inf") stands as a word of `text` (not inside
// "informe"), in any case.
inline bool has_word(std::string_view text, std::string_view word) {
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
    bool same = true;
    for (std::size_t k = 0; k < word.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(text[at + k])) == word[k];
    if (!same) continue;
    const bool before = at > 0 && std::isalpha(static_cast<unsigned char>(text[at - 1]));
    const std::size_t end = at + word.size();
    const bool after = end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]));
    if (!before && !after) return true;
  }
  return false;
}

// Runs kz with `args` on a file holding `input`: it must end with exit
// code 0, 1 or 2, a failure with a sentence, and show no "nan" or "inf" of
// its own (one the input holds may be echoed in a message).
inline void run_and_check(const std::vector<std::string>& args, std::string_view input) {
  std::ostringstream out, err;
  const int code = kz::run(args, out, err);
  if (code < 0 || code > 2) std::abort();
  if (code != 0 && err.str().rfind("kz: ", 0) != 0) std::abort();
  for (std::string_view word : {"nan", "inf"}) {
    bool given = false;
    for (std::size_t at = 0; at + word.size() <= input.size() && !given; ++at) {
      bool same = true;
      for (std::size_t k = 0; k < word.size() && same; ++k)
        same = std::tolower(static_cast<unsigned char>(input[at + k])) == word[k];
      given = same;
    }
    if (!given && (has_word(out.str(), word) || has_word(err.str(), word))) std::abort();
  }
}

}  // namespace kz::fuzz
