// The chain of screens of the single-line-to-ground program. Each screen
// function draws its screen, waits for its menu and returns the next screen;
// run_quervano loops over them, so the chain is flat however long the run.
// The program leaves only through the console (start another program, end).
#include "single_line/quervano.h"

#include "console/screen_routines.h"
#include "faults/matrix_screens.h"
#include "single_line/core.h"
#include "single_line/reports.h"
#include "single_line/results_screens.h"
#include "single_line/sequence_network.h"
#include "single_line/single_line_fault.h"

namespace single_line {

using console::Console;
using console::ErrorAnswer;
using namespace console::pair;

namespace {

enum class Next {
  kDataTables,
  kDataTableMenu,
  kResultsMenu,
  kMatrix,
  kFaultPerUnit,
  kFaultRealUnits,
  kX0R0,
  kClosingMenu,
  kExitDialog,
};

// The run's working data, held for the whole run.
struct Study {
  Networks networks;
  SequenceMatrices matrices;
  Query query;    // the questions last answered
  Result result;  // solved from them
  SequenceMatrix matrix = SequenceMatrix::kY1;  // the matrix screen showing
};

constexpr std::string_view kTitle = "CALCULO DE CORRIENTES DE FALLA MONOFASICA";

struct LineAt {
  console::Place place;
  std::string_view text;
};

// A cleared screen with the program's title on row 3 at `title_col` and its
// descriptive lines in 3 on 9.
void title_screen(Console& con, int title_col, std::initializer_list<LineAt> lines) {
  console::start_screen(con);
  con.locate(3, title_col);
  con.print(kTitle);
  con.color(kTextFg, kBaseBg);
  for (const LineAt& l : lines) {
    con.locate(l.place.row, l.place.col);
    con.print(l.text);
  }
}

// Title screen and data source menu; the networks are typed in or read.
Next data_source(Console& con, Study& s) {
  title_screen(con, 20, {{{5, 10}, "PERMITE OBTENER LAS CORRIENTES DE FALLA TOTALES Y LAS CORRIENTES"},
                         {{6, 10}, "POR LINEA DE BUS A BUS"}});
  console::draw_menu_item(con, 8, 10, {}, "A", "BRIR ARCHIVO CON DATOS");
  console::draw_menu_item(con, 9, 10, {}, "I", "NTRODUCIR DATOS");
  if (console::choose_by_key(con, "AIai") == 1) {
    s.networks = read_sequence_file(con);
  } else {
    s.networks = enter_networks(con);
  }
  return Next::kDataTables;
}

Next data_tables(Console& con, Study& s) {
  show_data_tables(con, s.networks);
  return Next::kDataTableMenu;
}

Next data_table_menu(Console& con, Study& s) {
  con.locate(25, 18);
  console::draw_menu_item_inline(con, {}, "I", "MPRIMIR");
  console::draw_menu_item_inline(con, {}, "    C", "REAR ARCHIVO DE DATOS");
  console::draw_menu_item_inline(con, {}, "    S", "EGUIR");
  con.end_line();
  while (true) {
    switch (console::choose_by_key(con, "ICSics")) {
      case 1:
        // The screen and the menu line stay as they are; a printer failure
        // leaves its message standing.
        console::print_document(con, data_tables_report(s.networks));
        continue;
      case 2:
        write_sequence_file(con, s.networks);
        return Next::kDataTables;
      default:
        // "ZANFIRO" appears where the cursor stands after this menu; a
        // positive failure ends the run before the zero sequence is inverted.
        {
          const SequenceInversion inv = build_sequence_matrices(s.matrices, s.networks);
          const bool positive = inv.sequence == Sequence::kPositive;
          faults::show_inversion_failure(
              con, inv.inversion, kMatrixSizes, positive ? s.networks.positive : s.networks.zero,
              positive ? "la red de secuencia positiva" : "la red de secuencia cero");
        }
        return Next::kResultsMenu;
    }
  }
}

Next results_menu(Console& con, Study& s) {
  using console::draw_menu_item;
  title_screen(con, 19, {{{5, 9}, "PERMITE LA OBTENCION DE LOS PRINCIPALES PARAMETROS AL OCURRIR"},
                         {{6, 18}, "UNA FALLA MONOFASICA EN UN SISTEMA ELECTRICO"},
                         {{8, 19}, "OPRIMA LA LETRA DE LA OPCION SELECCIONADA"}});
  draw_menu_item(con, 10, 10, "MATRIZ DE ", "A", "DMITANCIAS DE BUS (SECUENCIA POSITIVA)");
  draw_menu_item(con, 11, 10, "MATRIZ DE A", "D", "MITANCIAS DE BUS (SECUENCIA CERO)");
  draw_menu_item(con, 12, 10, "MATRIZ DE ", "I", "MPEDANCIAS DE BUS (SECUENCIA POSITIVA)");
  draw_menu_item(con, 13, 10, "MATRIZ DE IM", "P", "EDANCIAS DE BUS (SECUENCIA CERO)");
  // Rows 14, 15 and 18 in two strokes: the text with a blank where the
  // letter belongs, then the letter alone over the blank.
  draw_menu_item(con, 14, 10, {}, {}, "MATRIZ DE  ESISTENCIAS (SECUENCIA POSITIVA)");
  draw_menu_item(con, 14, 20, {}, "R", {});
  draw_menu_item(con, 15, 10, {}, {}, "MATRIZ DE R SISTENCIAS (SECUENCIA CERO)");
  draw_menu_item(con, 15, 21, {}, "E", {});
  draw_menu_item(con, 16, 10, "CORRIENTE Y POTENCIA EN POR ", "U", "NIDAD");
  draw_menu_item(con, 17, 10, {}, "C", "ORRIENTE Y POTENCIA");
  draw_menu_item(con, 18, 10, {}, {}, "RELACION  0/R0");
  draw_menu_item(con, 18, 19, {}, "X", {});
  draw_menu_item(con, 19, 10, {}, "S", "EGUIR");
  constexpr SequenceMatrix kMatrices[] = {SequenceMatrix::kY1, SequenceMatrix::kY0,
                                          SequenceMatrix::kZ1, SequenceMatrix::kZ0,
                                          SequenceMatrix::kR1, SequenceMatrix::kR0};
  const int choice = console::choose_by_key(con, "ADIPREUCXSadipreucxs");
  if (choice <= 6) {
    s.matrix = kMatrices[choice - 1];
    return Next::kMatrix;
  }
  switch (choice) {
    case 7: return Next::kFaultPerUnit;
    case 8: return Next::kFaultRealUnits;
    case 9: return Next::kX0R0;
    default: return Next::kClosingMenu;
  }
}

// The two-item menu of the result screens on row 25 from column 27.
void result_menu_line(Console& con, bool fault_form) {
  con.locate(25, 27);
  if (fault_form) {
    console::draw_menu_item_inline(con, {}, "I", "MPRIMIR      ");
    console::draw_menu_item_inline(con, {}, "M", "ENU ANTERIOR");
  } else {
    console::draw_menu_item_inline(con, {}, "I", "MPRIMIR");
    console::draw_menu_item_inline(con, {}, "    M", "ENU ANTERIOR");
  }
  con.end_line();
}

Next matrix_screen(Console& con, Study& s) {
  show_sequence_matrix(con, s.networks, s.matrices, s.matrix);
  result_menu_line(con, false);
  const bool rbus = s.matrix == SequenceMatrix::kR1 || s.matrix == SequenceMatrix::kR0;
  while (console::choose_by_key(con, "IMim") == 1) {
    if (!print_sequence_matrix(con, s.networks, s.matrices, s.matrix)) continue;
    // RBUS screens are drawn anew after a printout; YBUS and ZBUS keep the
    // matrix on screen and draw only the menu line again.
    if (rbus) return Next::kMatrix;
    result_menu_line(con, false);
  }
  return Next::kResultsMenu;
}

Next fault_screen(Console& con, Study& s, bool real_units) {
  const int limit = fault_bus_limit(s.networks);
  s.query = real_units ? ask_fault_inputs_real(con, limit) : ask_fault_bus_pu(con, limit);
  s.result = solve(s.networks, s.matrices, s.query);
  show_fault_results(con, s.query, s.result);
  result_menu_line(con, true);
  while (console::choose_by_key(con, "IMim") == 1) {
    if (console::print_document(con, fault_report(s.query, s.result))) {
      result_menu_line(con, true);
    }
  }
  return Next::kResultsMenu;
}

Next x0_r0_screen(Console& con, Study& s) {
  s.result = solve(s.networks, s.matrices, {});
  show_x0_r0(con, s.result);
  result_menu_line(con, false);
  // The message of this screen ends with a colon, stands on row 25 over the
  // menu line and keeps the colours in force.
  const ErrorAnswer error{{25, 19}, "HA COMETIDO UN ERROR, VUELVA A INTENTARLO:", false};
  while (console::choose_by_key(con, "IMim", error) == 1) {
    if (console::print_document(con, x0_r0_report(s.result))) return Next::kX0R0;
  }
  return Next::kResultsMenu;
}

Next closing_menu(Console& con) {
  console::start_screen(con);
  con.locate(3, 20);
  con.print("CALCULO DE FALLA MONOFASICA");
  console::draw_menu_item(con, 10, 10, {}, "M", "ENU PRINCIPAL");
  console::draw_menu_item(con, 11, 10, "MENU DE ", "F", "ALLAS");
  console::draw_menu_item(con, 12, 10, {}, "S", "ALIR");
  // The message keeps the menu colours (0 on 7, not blinking).
  const ErrorAnswer error{{24, 19}, console::kErrorText, false};
  switch (console::choose_by_key(con, "MFSmfs", error)) {
    case 1: con.start_program(console::kMainMenuPath);
    case 2: con.start_program(console::kFaultsPath);
    default: return Next::kExitDialog;
  }
}

}  // namespace

void run_quervano(Console& con) {
  // Result, table and matrix screens longer than the screen pause before a
  // line not yet seen scrolls off the top, with the pause line at its place
  // in this program, row 25, column 21.
  con.page_long_output(25, 21);
  Study s;
  Next next = data_source(con, s);
  while (true) {
    switch (next) {
      case Next::kDataTables: next = data_tables(con, s); break;
      case Next::kDataTableMenu: next = data_table_menu(con, s); break;
      case Next::kResultsMenu: next = results_menu(con, s); break;
      case Next::kMatrix: next = matrix_screen(con, s); break;
      case Next::kFaultPerUnit: next = fault_screen(con, s, false); break;
      case Next::kFaultRealUnits: next = fault_screen(con, s, true); break;
      case Next::kX0R0: next = x0_r0_screen(con, s); break;
      case Next::kClosingMenu: next = closing_menu(con); break;
      case Next::kExitDialog: console::exit_dialog(con, console::ExitVariant::kSingleLine);
    }
  }
}

}  // namespace single_line
