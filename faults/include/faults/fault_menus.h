// The menus both fault programs share, written once: the data source menu
// under the title screen and the closing menu. Titles, places of the error
// answer and what follows are each program's.
#pragma once

#include <string_view>

#include "console/console.h"
#include "console/menu.h"
#include "console/screen_routines.h"

namespace faults {

enum class DataSource { kFile, kKeyboard };

// "ABRIR ARCHIVO CON DATOS" and "INTRODUCIR DATOS" on rows 8 and 9 from
// column 10, then the key.
inline constexpr console::MenuItem<DataSource> kDataSourceMenu[] = {
    {{}, "A", "BRIR ARCHIVO CON DATOS", DataSource::kFile},
    {{}, "I", "NTRODUCIR DATOS", DataSource::kKeyboard}};
DataSource ask_data_source(console::Console& con);

// The closing menu: a cleared screen in the title colours, `title` at row
// 3, column 20, "MENU PRINCIPAL", "MENU DE FALLAS" and "SALIR" from row 10,
// column 10. M starts the main menu and F the fault menu; S returns, for the
// program's exit dialog. Invalid keys get `error`.
void closing_menu(console::Console& con, std::string_view title, const console::ErrorAnswer& error);

}  // namespace faults
