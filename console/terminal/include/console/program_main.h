// The one main of every program: sets up the terminal backend, runs the
// program's chain of screens, and carries out how it ended (start another
// program of the suite, end, or report a failure after the terminal is
// restored).
#pragma once

#include <functional>

#include "console/console.h"

namespace console {

// Returns the process exit status. Starting another program replaces this
// process and does not return.
int program_main(int argc, char** argv, const std::function<void(Console&)>& program);

}  // namespace console
