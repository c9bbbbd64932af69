// The main menu screen: title, what the suite is for, one item per study,
// and the choice that starts the study's program. The items are a table:
// their keys and what each key starts come from it.
#include "menu/main_menu.h"

#include "console/colours.h"
#include "console/menu.h"
#include "console/screen_routines.h"

namespace menu {

using namespace console;

namespace {

// What each item leads to: the program it starts, or the end.
struct Start {
  std::string_view path;  // empty: leave
};

constexpr MenuItem<Start> kItems[] = {
    {{}, "F", "ALLAS TRIFASICA Y MONOFASICA", {kFaultsPath}},
    {{}, "M", "ALLA DE TIERRA", {kGridPath}},
    {{}, "A", "PARTARRAYOS", {kArresterPath}},
    {{}, "S", "ALIR", {}},
};

}  // namespace

void run_main_menu(Console& con) {
  start_screen(con);
  con.locate(3, 24);
  con.println("DISEÑO ELECTRICO DE SUBESTACIONES");
  con.locate(5, 34);
  con.println("MENU PRINCIPAL");
  use(con, role::kText);
  con.locate(7, 10);
  con.println("ESTUDIOS PARA EL DISEÑO ELECTRICO DE UNA SUBESTACION DE ALTA");
  con.locate(8, 10);
  con.println("TENSION: FALLAS, MALLA DE TIERRA Y APARTARRAYOS");
  con.locate(10, 10);
  con.println("ELIJA UNA OPCION");
  draw_menu_column(con, {13, 10}, kItems);
  // Invalid keys: the error answer at row 24, column 19, the items stay as
  // drawn and the next key is awaited.
  const Start start = choose(con, kItems);
  if (!start.path.empty()) con.start_program(start.path);
  // Decided: "S" ends at once with the menu left on the screen, like the
  // "S" of the programs' exit dialogs; this is the outermost menu, so there
  // is nothing to return to and no second question is asked.
  con.end();
}

}  // namespace menu
