// The chain of screens of the single-line-to-ground program. Each screen
// function draws its screen, waits for its menu and returns the next screen;
// run_quervano loops over them, so the chain is flat however long the run.
// The program leaves only through the console (start another program, end).
#include "single_line/quervano.h"

#include <optional>
#include <span>

#include "console/menu.h"
#include "console/screen_routines.h"
#include "faults/fault_menus.h"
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
  Query query;                                  // the questions last answered
  Result result;                                // solved from them
  SequenceMatrix matrix = SequenceMatrix::kY1;  // the matrix screen showing
};

constexpr std::string_view kTitle = "CALCULO DE CORRIENTES DE FALLA MONOFASICA";

// What a menu item of the data table and result screens does.
enum class Act { kPrint, kCreateFile, kNext, kBack };
using Item = console::MenuItem<Act>;

constexpr Item kDataTableMenu[] = {{{}, "I", "MPRIMIR", Act::kPrint},
                                   {{}, "    C", "REAR ARCHIVO DE DATOS", Act::kCreateFile},
                                   {{}, "    S", "EGUIR", Act::kNext}};
// The two-item menu of the result screens on row 25 from column 27: the
// matrix and X0/R0 form, and the fault form.
constexpr Item kResultMenu[] = {{{}, "I", "MPRIMIR", Act::kPrint},
                                {{}, "    M", "ENU ANTERIOR", Act::kBack}};
constexpr Item kFaultResultMenu[] = {{{}, "I", "MPRIMIR      ", Act::kPrint},
                                     {{}, "M", "ENU ANTERIOR", Act::kBack}};

// The results menu: a matrix to show, or the next screen.
struct ResultsChoice {
  std::optional<SequenceMatrix> matrix;
  Next next = Next::kMatrix;
};
constexpr console::MenuItem<ResultsChoice> kResultsMenu[] = {
    {"MATRIZ DE ", "A", "DMITANCIAS DE BUS (SECUENCIA POSITIVA)", {SequenceMatrix::kY1}},
    {"MATRIZ DE A", "D", "MITANCIAS DE BUS (SECUENCIA CERO)", {SequenceMatrix::kY0}},
    {"MATRIZ DE ", "I", "MPEDANCIAS DE BUS (SECUENCIA POSITIVA)", {SequenceMatrix::kZ1}},
    {"MATRIZ DE IM", "P", "EDANCIAS DE BUS (SECUENCIA CERO)", {SequenceMatrix::kZ0}},
    {{}, "R", {}, {SequenceMatrix::kR1}},
    {{}, "E", {}, {SequenceMatrix::kR0}},
    {"CORRIENTE Y POTENCIA EN POR ", "U", "NIDAD", {std::nullopt, Next::kFaultPerUnit}},
    {{}, "C", "ORRIENTE Y POTENCIA", {std::nullopt, Next::kFaultRealUnits}},
    {{}, "X", {}, {std::nullopt, Next::kX0R0}},
    {{}, "S", "EGUIR", {std::nullopt, Next::kClosingMenu}}};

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
  title_screen(con, 20,
               {{{5, 10}, "PERMITE OBTENER LAS CORRIENTES DE FALLA TOTALES Y LAS CORRIENTES"},
                {{6, 10}, "POR LINEA DE BUS A BUS"}});
  if (faults::ask_data_source(con) == faults::DataSource::kFile) {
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
  console::draw_menu_row(con, {25, 18}, kDataTableMenu);
  while (true) {
    switch (console::choose(con, kDataTableMenu)) {
      case Act::kPrint:
        // The screen and the menu line stay as they are; a printer failure
        // leaves its message standing.
        console::print_document(con, data_tables_report(s.networks));
        continue;
      case Act::kCreateFile: write_sequence_file(con, s.networks); return Next::kDataTables;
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
  title_screen(con, 19,
               {{{5, 9}, "PERMITE LA OBTENCION DE LOS PRINCIPALES PARAMETROS AL OCURRIR"},
                {{6, 18}, "UNA FALLA MONOFASICA EN UN SISTEMA ELECTRICO"},
                {{8, 19}, "OPRIMA LA LETRA DE LA OPCION SELECCIONADA"}});
  // Rows 10 to 19 from column 10. Rows 14, 15 and 18 are drawn in two
  // strokes: the text with a blank where the letter belongs, then the
  // letter alone over the blank; the table keeps their letters in order.
  const std::span<const console::MenuItem<ResultsChoice>> items(kResultsMenu);
  console::draw_menu_column(con, {10, 10}, items.first(4));
  draw_menu_item(con, 14, 10, {}, {}, "MATRIZ DE  ESISTENCIAS (SECUENCIA POSITIVA)");
  draw_menu_item(con, 14, 20, {}, kResultsMenu[4].highlighted, {});
  draw_menu_item(con, 15, 10, {}, {}, "MATRIZ DE R SISTENCIAS (SECUENCIA CERO)");
  draw_menu_item(con, 15, 21, {}, kResultsMenu[5].highlighted, {});
  console::draw_menu_column(con, {16, 10}, items.subspan(6, 2));
  draw_menu_item(con, 18, 10, {}, {}, "RELACION  0/R0");
  draw_menu_item(con, 18, 19, {}, kResultsMenu[8].highlighted, {});
  console::draw_menu_column(con, {19, 10}, items.subspan(9));
  const ResultsChoice choice = console::choose(con, items);
  if (choice.matrix) {
    s.matrix = *choice.matrix;
    return Next::kMatrix;
  }
  return choice.next;
}

// The two-item menu of the result screens on row 25 from column 27.
void result_menu_line(Console& con, bool fault_form) {
  console::draw_menu_row(
      con, {25, 27},
      fault_form ? std::span<const Item>(kFaultResultMenu) : std::span<const Item>(kResultMenu));
}

Next matrix_screen(Console& con, Study& s) {
  show_sequence_matrix(con, s.networks, s.matrices, s.matrix);
  result_menu_line(con, false);
  const bool rbus = s.matrix == SequenceMatrix::kR1 || s.matrix == SequenceMatrix::kR0;
  while (console::choose(con, kResultMenu) == Act::kPrint) {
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
  while (console::choose(con, kFaultResultMenu) == Act::kPrint) {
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
  while (console::choose(con, kResultMenu, error) == Act::kPrint) {
    if (console::print_document(con, x0_r0_report(s.result))) return Next::kX0R0;
  }
  return Next::kResultsMenu;
}

Next closing_menu(Console& con) {
  // The message keeps the menu colours (0 on 7, not blinking).
  const ErrorAnswer error{{24, 19}, console::kErrorText, false};
  faults::closing_menu(con, "CALCULO DE FALLA MONOFASICA", error);
  return Next::kExitDialog;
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
