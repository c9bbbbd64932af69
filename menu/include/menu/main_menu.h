// The main menu of the suite: chooses a study and starts its program.
#pragma once

#include "console/console.h"

namespace menu {

// Shows the main menu and waits for a key; starts the fault, grid or
// arrester program, or ends. Never returns.
[[noreturn]] void run_main_menu(console::Console& con);

}  // namespace menu
