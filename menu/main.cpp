// The main menu program.
#include "console/program_main.h"
#include "menu/main_menu.h"

int main(int argc, char** argv) {
  return console::program_main(argc, argv, [](console::Console& con) { menu::run_main_menu(con); });
}
