// Where a program path of the suite ("C:\KZ\QUERVANO.EXE") is found on this
// machine: the program `quervano` in the suite directory. Pure functions;
// the exec itself is the terminal's (exec_suite_program).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/suite.h"

namespace console::terminal {

// The program name of a suite path: "C:\KZ\" + letters and digits + ".EXE",
// compared without regard to case, gives the name in lower case. Any other
// form (another drive or directory, "..", "/", blanks, an empty name) gives
// nullopt, so no path can lead outside the suite directory.
std::optional<std::string> program_name(std::string_view path);

// The suite directory (console/suite.h).
using console::suite_directory;

// Outcome of looking up a program to start.
struct Launch {
  std::string file;   // the executable to start; empty on failure
  std::string error;  // message for stderr when `file` is empty
};

// Maps `path` to an executable regular file of the suite directory, or to
// the message that says what was looked for.
Launch find_program(std::string_view path, std::string_view kz_home, std::string_view exe_path);

}  // namespace console::terminal
