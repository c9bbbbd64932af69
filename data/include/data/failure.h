// The failure type of the suite and the Spanish reasons for system errors.
#pragma once

#include <string>

namespace data {

// A failing operation that ends the run (an unreadable data file, a broken
// constant list, a lost terminal): the message says what, where and what to
// do. The program's main, or a test harness, catches it once.
struct Fatal {
  std::string message;
};

// The system's reason for a failed file or printer operation, in the
// screens' words (upper-case Spanish), short enough for a message line.
// `err` is the errno value of the call that failed, taken right after it.
std::string reason_of(int err);

}  // namespace data
