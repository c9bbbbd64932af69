// The program's flow: the fault menu, the three-phase title and data source
// menu, the chain of study screens with their one-line menus on row 25, and
// the closing menu. Each screen is a function that returns the next one, so
// the chain is a loop and nothing grows with the keys pressed.
#include <span>

#include "console/menu.h"
#include "console/screen_routines.h"
#include "faults/fault_menus.h"
#include "faults/matrix_screens.h"
#include "three_phase/bastelio.h"

namespace three_phase {

namespace {

using console::Console;
namespace pair = console::pair;

enum class Screen {
  kFaultMenu,
  kTitle,
  kDataTable,
  kYbus,
  kZbus,
  kRbus,
  kXr,
  kFaultCurrentPu,
  kContributionsPu,
  kFaultPower,
  kClosing,
  kExit,
};

constexpr console::Place kPrinterFailurePlace{24, 19};

// What a study-chain menu item does besides going to another screen.
enum class Act {
  kPrint,
  kCreateFile,
  kOtherMatrix,
  kContributionsPu,
  kFaultPower,
  kAgain,
  kBack,
  kNext
};

using Item = console::MenuItem<Act>;

// The study-chain menus: items side by side on row 25 from the column
// given where each is drawn; the blanks that lead a highlighted part are
// printed with it in the highlight colours.
constexpr Item kDataTableMenu[] = {{{}, "I", "MPRIMIR", Act::kPrint},
                                   {{}, "    C", "REAR ARCHIVO DE DATOS", Act::kCreateFile},
                                   {{}, "    S", "EGUIR", Act::kNext}};
constexpr Item kPrintOrGoOn[] = {{{}, "I", "MPRIMIR", Act::kPrint},
                                 {{}, "    S", "EGUIR", Act::kNext}};
constexpr Item kZbusMenu[] = {{{}, "I", "MPRIMIR", Act::kPrint},
                              {{}, "    M", "ATRIZ RBUS", Act::kOtherMatrix},
                              {{}, "    S", "EGUIR", Act::kNext}};
constexpr Item kRbusMenu[] = {{{}, "I", "MPRIMIR", Act::kPrint},
                              {{}, "    M", "ATRIZ ZBUS", Act::kOtherMatrix},
                              {{}, "    S", "EGUIR", Act::kNext}};
constexpr Item kXrMenu[] = {{{}, "    I", "MPRIMIR", Act::kPrint},
                            {{}, "    S", "EGUIR", Act::kNext}};
constexpr Item kFaultCurrentMenu[] = {
    {{}, "I", "MPRIMIR", Act::kPrint},
    {{}, "  A", "PORTACIONES EN P.U.", Act::kContributionsPu},
    {{}, "  C", "ORRIENTE, POTENCIA Y APORTACIONES", Act::kFaultPower},
    {{}, "  S", "EGUIR", Act::kNext}};
constexpr Item kContributionsPuMenu[] = {{{}, "I", "MPRIMIR", Act::kPrint},
                                         {{}, "    C", "ALCULO DE OTRO BUS", Act::kAgain},
                                         {{}, "    M", "ENU ANTERIOR", Act::kBack}};
constexpr Item kFaultPowerMenu[] = {{{}, "I", "MPRIMIR", Act::kPrint},
                                    {{}, "    C", "ALCULO DE OTRO BUS", Act::kAgain},
                                    {{}, "    M", "ENU ANTERIOR", Act::kBack},
                                    {{}, "    S", "EGUIR", Act::kNext}};

enum class FaultChoice { kThreePhase, kSingleLine, kMainMenu, kExit };
constexpr console::MenuItem<FaultChoice> kFaultMenuItems[] = {
    {"FALLA ", "T", "RIFASICA", FaultChoice::kThreePhase},
    {"FALLA M", "O", "NOFASICA", FaultChoice::kSingleLine},
    {{}, "M", "ENU PRINCIPAL    ", FaultChoice::kMainMenu},
    {{}, "S", "ALIR", FaultChoice::kExit}};

Screen fault_menu(Console& con) {
  // This program clears in the colours in force at start (7 on 0) and only
  // then takes 14 on 9, so the fault menu stands on a black screen.
  con.clear();
  con.color(pair::kBaseFg, pair::kBaseBg);
  con.locate(5, 25);
  con.println("CALCULO DE FALLAS");
  con.color(pair::kTextFg, pair::kBaseBg);
  con.locate(7, 10);
  con.println("OBTENCION DE LOS PARAMETROS FUNDAMENTALES DE LAS FALLAS");
  con.locate(8, 10);
  con.println("TRIFASICAS Y MONOFASICAS");
  con.locate(10, 10);
  con.println("ELIJA UNA OPCION");
  console::draw_menu_column(con, {13, 10}, kFaultMenuItems);
  switch (console::choose(con, kFaultMenuItems)) {
    case FaultChoice::kThreePhase: return Screen::kTitle;
    case FaultChoice::kSingleLine: con.start_program(console::kSingleLinePath);
    case FaultChoice::kMainMenu: con.start_program(console::kMainMenuPath);
    case FaultChoice::kExit: break;
  }
  return Screen::kExit;
}

Screen title_screen(Console& con, Study& study) {
  con.color(pair::kBaseFg, pair::kBaseBg);
  con.clear();
  con.locate(3, 20);
  con.println("CALCULO DE CORRIENTES DE FALLA TRIFASICA");
  con.color(pair::kTextFg, pair::kBaseBg);
  con.locate(5, 10);
  con.println("PERMITE OBTENER LAS CORRIENTES DE FALLA TOTALES Y LAS CORRIENTES");
  con.locate(6, 10);
  con.println("POR LINEA DE BUS A BUS");
  // The printed header block ("VALMORENTA", "ORDANISTE", "ESDRAVELO") is the
  // console's, the same for every printout from here on.
  if (faults::ask_data_source(con) == faults::DataSource::kFile) {
    study.network = read_network_file(con);
  } else {
    study.network = enter_network(con);
  }
  return Screen::kDataTable;
}

Screen data_table(Console& con, Study& study) {
  auto draw = [&] {
    show_data_table(con, study.network);
    console::draw_menu_row(con, {25, 18}, kDataTableMenu);
  };
  draw();
  while (true) {
    switch (console::choose(con, kDataTableMenu)) {
      case Act::kPrint:
        if (console::print_document(con, data_table_report(study.network), kPrinterFailurePlace)) {
          draw();
        }
        break;
      case Act::kCreateFile:
        write_network_file(con, study.network);
        draw();
        break;
      default: return Screen::kYbus;
    }
  }
}

const faults::TextAt kYbusTitle{"LA MATRIZ DE ADMITANCIAS DE BUS", 25};
const faults::TextAt kZbusTitle{"LA MATRIZ DE IMPEDANCIAS DE BUS (ZBUS)", 25};
const faults::TextAt kRbusTitle{"LA MATRIZ DE RESISTENCIAS DE BUS (RBUS)", 25};
const faults::TextAt kYbusHeading{"MATRIZ YBUS", 35};
const faults::TextAt kZbusHeading{"MATRIZ ZBUS", 35};
const faults::TextAt kRbusHeading{"MATRIZ RBUS", 35};

Screen ybus_screen(Console& con, Study& study) {
  // The screen is cleared first and the assembly runs while it shows.
  con.color(pair::kBaseFg, pair::kBaseBg);
  con.clear();
  faults::build_bus_matrices(study.matrices, study.network);
  faults::show_matrix_screen(con, study.matrices.YBUS, study.network.bus_count, kYbusTitle,
                             kMatrixLayout, true, false);
  auto menu = [&] { console::draw_menu_row(con, {25, 31}, kPrintOrGoOn); };
  menu();
  while (true) {
    if (console::choose(con, kPrintOrGoOn) == Act::kNext) break;
    // After printing only the menu is redrawn; the matrix stays as shown.
    if (faults::print_matrix(con, study.matrices.YBUS, study.network.bus_count, kYbusHeading,
                             kMatrixLayout)) {
      menu();
    }
  }
  // "ZANFIRO" on a pivot failure goes where the cursor stands, in the
  // colours the menu left.
  faults::show_inversion_failure(con, faults::invert(study.matrices), kMatrixSizes, study.network);
  return Screen::kZbus;
}

// ZBUS and RBUS share one screen and call each other with "M".
Screen inverse_screen(Console& con, Study& study, bool rbus) {
  const faults::BusMatrices& m = study.matrices;
  const faults::Matrix& matrix = rbus ? m.RBUS : m.ZBUS;
  const bool available = !rbus || m.rbus_available;
  const std::span<const Item> items =
      rbus ? std::span<const Item>(kRbusMenu) : std::span<const Item>(kZbusMenu);
  auto draw = [&] {
    faults::show_matrix_screen(con, matrix, study.network.bus_count, rbus ? kRbusTitle : kZbusTitle,
                               kMatrixLayout, available);
    console::draw_menu_row(con, {25, 25}, items);
  };
  draw();
  while (true) {
    switch (console::choose(con, items)) {
      case Act::kPrint:
        if (faults::print_matrix(con, matrix, study.network.bus_count,
                                 rbus ? kRbusHeading : kZbusHeading, kMatrixLayout, available)) {
          draw();
        }
        break;
      case Act::kOtherMatrix: return rbus ? Screen::kZbus : Screen::kRbus;
      default: return Screen::kXr;
    }
  }
}

// The screens without questions show the result of the empty query.
Screen xr_screen(Console& con, Study& study) {
  study.result = solve(study.network, study.matrices, {});
  auto draw = [&] {
    show_xr_screen(con, study.result);
    console::draw_menu_row(con, {25, 31}, kXrMenu);
  };
  draw();
  while (console::choose(con, kXrMenu) == Act::kPrint) {
    if (console::print_document(con, xr_report(study.result), kPrinterFailurePlace)) draw();
  }
  return Screen::kFaultCurrentPu;
}

Screen fault_current_screen(Console& con, Study& study) {
  study.result = solve(study.network, study.matrices, {});
  auto draw = [&] {
    show_fault_current_screen(con, study.result);
    console::draw_menu_row(con, {25, 3}, kFaultCurrentMenu);
  };
  draw();
  while (true) {
    switch (console::choose(con, kFaultCurrentMenu)) {
      case Act::kPrint:
        if (console::print_document(con, fault_currents_report(study.result),
                                    kPrinterFailurePlace)) {
          draw();
        }
        break;
      case Act::kContributionsPu: return Screen::kContributionsPu;
      case Act::kFaultPower: return Screen::kFaultPower;
      default: return Screen::kClosing;
    }
  }
}

Screen contributions_pu_screen(Console& con, Study& study) {
  show_contributions_pu_title(con);
  study.query = ask_fault_bus_pu(con, study.network.bus_count);
  study.result = solve(study.network, study.matrices, study.query);
  show_contributions_pu(con, study.network, study.result);
  auto menu = [&] {
    console::draw_menu_row(con, {25, 16}, kContributionsPuMenu);
    con.color(pair::kAnswerFg, pair::kBaseBg);
  };
  menu();
  while (true) {
    switch (console::choose(con, kContributionsPuMenu)) {
      case Act::kPrint:
        if (console::print_document(con, contributions_pu_report(study.network, study.result),
                                    kPrinterFailurePlace)) {
          menu();
        }
        break;
      case Act::kAgain: return Screen::kContributionsPu;
      default: return Screen::kFaultCurrentPu;
    }
  }
}

Screen fault_power_screen(Console& con, Study& study) {
  show_fault_power_title(con);
  study.query = ask_fault_inputs(con, study.network.bus_count);
  study.result = solve(study.network, study.matrices, study.query);
  show_fault_power(con, study.result);
  show_contributions_table(con, study.network, study.result);
  auto menu = [&] {
    console::draw_menu_row(con, {25, 11}, kFaultPowerMenu);
    con.color(pair::kAnswerFg, pair::kBaseBg);
  };
  menu();
  while (true) {
    switch (console::choose(con, kFaultPowerMenu)) {
      case Act::kPrint:
        if (console::print_document(con, fault_report(study.network, study.result),
                                    kPrinterFailurePlace)) {
          menu();
        }
        break;
      case Act::kAgain: return Screen::kFaultPower;
      case Act::kBack: return Screen::kFaultCurrentPu;
      default: return Screen::kClosing;
    }
  }
}

Screen closing_menu(Console& con) {
  // This program's own error answer for the closing menu, in its words.
  const console::ErrorAnswer own_error{
      {13, 10}, "HAS COMETIDO UN ERROR, VUELVE A INTENTARLO", true};
  faults::closing_menu(con, "CALCULO DE FALLA TRIFASICA", own_error);
  return Screen::kExit;
}

}  // namespace

void run_bastelio(Console& con) {
  // Result, table and matrix screens longer than the screen pause before a
  // line not yet seen scrolls off the top. Decided: that pause line stands
  // on row 25 at column 21 (this program's fixed screens have it on row 23,
  // but there a long listing has text that the pause would cover, while row
  // 25 never scrolls and is empty until the menu is drawn there).
  con.page_long_output(25, 21);
  Study study;
  Screen next = Screen::kFaultMenu;
  while (true) {
    switch (next) {
      case Screen::kFaultMenu: next = fault_menu(con); break;
      case Screen::kTitle: next = title_screen(con, study); break;
      case Screen::kDataTable: next = data_table(con, study); break;
      case Screen::kYbus: next = ybus_screen(con, study); break;
      case Screen::kZbus: next = inverse_screen(con, study, false); break;
      case Screen::kRbus: next = inverse_screen(con, study, true); break;
      case Screen::kXr: next = xr_screen(con, study); break;
      case Screen::kFaultCurrentPu: next = fault_current_screen(con, study); break;
      case Screen::kContributionsPu: next = contributions_pu_screen(con, study); break;
      case Screen::kFaultPower: next = fault_power_screen(con, study); break;
      case Screen::kClosing: next = closing_menu(con); break;
      case Screen::kExit: console::exit_dialog(con, console::ExitVariant::kThreePhase);
    }
  }
}

}  // namespace three_phase
