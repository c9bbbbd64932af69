// The Spanish reason for a failed system call, in the words of kz's
// sentences (the data library's reason, in lower case).
#pragma once

#include <cctype>
#include <string>

#include "data/failure.h"

namespace kz {

inline std::string system_reason(int err) {
  std::string reason = data::reason_of(err);
  for (char& ch : reason) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return reason;
}

}  // namespace kz
