/*
 * Draws and reads the data source menu and the closing menu, each drawn and answered from one
 * table of items.
 */
#include "faults/fault_menus.h"

namespace faults {

namespace {

enum class Closing { kMainMenu, kFaultMenu, kExit };
constexpr console::MenuItem<Closing> kClosingMenu[] = {
    {{}, "M", "ENU PRINCIPAL", Closing::kMainMenu},
    {"MENU DE ", "F", "ALLAS", Closing::kFaultMenu},
    {{}, "S", "ALIR", Closing::kExit}};

}  // namespace

DataSource ask_data_source(console::Console& con) {
  console::draw_menu_column(con, {8, 10}, kDataSourceMenu);
  return console::choose(con, kDataSourceMenu);
}

void closing_menu(console::Console& con, std::string_view title,
                  const console::ErrorAnswer& error) {
  console::start_screen(con);
  con.locate(3, 20);
  con.println(title);
  console::draw_menu_column(con, {10, 10}, kClosingMenu);
  switch (console::choose(con, kClosingMenu, error)) {
    // No break separates the cases, so start_program must not come back: if it did, M would run on
    // into the start of kFaultsPath.
    case Closing::kMainMenu: con.start_program(console::kMainMenuPath);
    case Closing::kFaultMenu: con.start_program(console::kFaultsPath);
    // Returning leaves the exit to the caller.
    case Closing::kExit: return;
  }
}

}  // namespace faults
