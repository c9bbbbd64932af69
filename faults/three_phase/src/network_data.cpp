// Network data of the three-phase study: the two ways of acquiring it (data
// file, keyboard), the data table on screen (its printout shares its
// description, reports.h), and the data file written for a later run. The menus around these
// screens live in flow.cpp.
#include <string>

#include "console/numbers.h"
#include "console/screen_routines.h"
#include "faults/element_questions.h"
#include "faults/new_file_screen.h"
#include "three_phase/bastelio.h"
#include "three_phase/reports.h"

namespace three_phase {

namespace {

using console::Console;
namespace pair = console::pair;

constexpr std::string_view kScreenRow =
    "      ##                   ##                   ####.####            ####.####";

}  // namespace

faults::Network read_network_file(Console& con) {
  const std::string name = console::ask_text(con, 11, 10, "NOMBRE DEL ARCHIVO DE DATOS");
  con.beep();
  console::DataReader reader = con.open_read(name);
  return read_network(reader);
}

faults::Network enter_network(Console& con) {
  faults::Network net;
  net.bus_count = console::nearest_int(
      console::ask_number(con, 11, 10, "CUANTOS BUSES TIENE EL SISTEMA", check_bus_count));
  net.elements.resize(static_cast<std::size_t>(console::nearest_int(console::ask_number(
      con, 12, 10, "CUANTOS ELEMENTOS TIENE EL SISTEMA", check_element_count))));
  const int buses = net.bus_count;
  auto bus_check = [buses](float v) { return check_bus_number(v, buses); };
  faults::ask_elements(con, net, bus_check);
  return net;
}

void show_data_table(Console& con, const faults::Network& net) {
  con.color(pair::kBaseFg, pair::kBaseBg);
  con.clear();
  con.end_line();
  con.end_line();
  con.tab(30);
  con.println("DATOS DEL SISTEMA");
  con.color(pair::kTextFg, pair::kBaseBg);
  con.end_line();
  console::show(con, data_table_headings());
  con.color(pair::kAnswerFg, pair::kBaseBg);
  con.end_line();
  for (const reports::Block& row : element_rows(net, kScreenRow)) console::show(con, row);
}

void write_network_file(Console& con, const faults::Network& net) {
  faults::write_new_file(con,
                         {"CALCULOS DE CORRIENTE DE FALLA",
                          "NOMBRE DEL ARCHIVO NUEVO",
                          "NO SE PUDO GENERAR EL ARCHIVO",
                          {23, 21},
                          false},
                         network_file(net));
}

}  // namespace three_phase
