// The failure type of the suite and the Spanish reasons for system errors.
#pragma once

#include <string>
#include <utility>

namespace data {

// A failing operation that ends the run (an unreadable data file, a broken
// constant list, a lost terminal): the message says what, where and what to
// do. The program's main, or a test harness, catches it once.
//
// Besides the screens' sentence (`message`, shown as it stands), a failure
// of a data file carries what happened as data, so that another face (the
// command line) words its own sentence: the kind, the file's name as
// shown, the line, the value refused (or what was wrong with it) and the
// system's errno.
struct Fatal {
  enum class Kind {
    kOther,       // no data file (a constant list, a terminal): the message alone
    kCannotOpen,  // the file could not be read: `reason` says why, `err` the errno
    kEndsEarly,   // the file ends before the numbers its counts announce, at `line`
    kBadValue,    // a value at `line` refused: `detail` says what is wrong with it
  };
  Fatal() = default;
  Fatal(std::string message_) : message(std::move(message_)) {}

  std::string message;
  Kind kind = Kind::kOther;
  std::string file;    // the file's name as shown
  int line = 0;        // the line of the refusal, from 1; 0 when none
  std::string token;   // the value refused, as written (cut when long); may be empty
  int err = 0;         // the errno of a failed read; 0 when none
  std::string reason;  // kCannotOpen: the reason in the screens' words
  std::string detail;  // kBadValue: what is wrong, in lower case ("\"x\" no es un número")
};

// The system's reason for a failed file or printer operation, in the
// screens' words (upper-case Spanish), short enough for a message line.
// `err` is the errno value of the call that failed, taken right after it.
std::string reason_of(int err);

}  // namespace data
