// The main menu screen: title, what the suite is for, one item per study,
// and the choice that starts the study's program.
#include "menu/main_menu.h"

#include "console/screen_routines.h"

namespace menu {

using namespace console;

void run_main_menu(Console& con) {
  start_screen(con);
  con.locate(3, 24);
  con.println("DISEÑO ELECTRICO DE SUBESTACIONES");
  con.locate(5, 34);
  con.println("MENU PRINCIPAL");
  con.color(pair::kTextFg, pair::kBaseBg);
  con.locate(7, 10);
  con.println("ESTUDIOS PARA EL DISEÑO ELECTRICO DE UNA SUBESTACION DE ALTA");
  con.locate(8, 10);
  con.println("TENSION: FALLAS, MALLA DE TIERRA Y APARTARRAYOS");
  con.locate(10, 10);
  con.println("ELIJA UNA OPCION");
  draw_menu_item(con, 13, 10, {}, "F", "ALLAS TRIFASICA Y MONOFASICA");
  draw_menu_item(con, 14, 10, {}, "M", "ALLA DE TIERRA");
  draw_menu_item(con, 15, 10, {}, "A", "PARTARRAYOS");
  draw_menu_item(con, 16, 10, {}, "S", "ALIR");
  // Invalid keys: the error answer at row 24, column 19, the items stay as
  // drawn and the next key is awaited.
  switch (choose_by_key(con, kMainMenuKeys)) {
    case 1: con.start_program(kFaultsPath);
    case 2: con.start_program(kGridPath);
    case 3: con.start_program(kArresterPath);
    default:
      // Decided: "S" ends at once with the menu left on the screen, like
      // the "S" of the programs' exit dialogs; this is the outermost menu,
      // so there is nothing to return to and no second question is asked.
      con.end();
  }
}

}  // namespace menu
