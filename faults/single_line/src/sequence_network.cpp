// Typing in, reading, showing, printing and writing the two sequence
// networks. The limits of the records are enforced here, where the values
// come in, so that nothing later can index outside a table.
#include "single_line/sequence_network.h"

#include <optional>
#include <string>

#include "console/numbers.h"
#include "console/screen_routines.h"
#include "faults/element_questions.h"
#include "faults/new_file_screen.h"
#include "single_line/reports.h"

namespace single_line {

using console::Console;
using console::nearest_int;
using console::Place;

namespace {

console::NumberCheck whole_check(int low, int high) {
  return [low, high](float v) { return check_whole(v, low, high); };
}

}  // namespace

// The heading of one network and its two count questions below it.
void ask_counts(Console& con, faults::Network& net, std::string_view heading, Place at,
                int first_row) {
  con.locate(at.row, at.col);
  con.print(heading);
  net.bus_count = nearest_int(console::ask_number(
      con, first_row, 10, "CUANTOS BUSES TIENE EL SISTEMA", whole_check(1, kMaxBuses)));
  net.elements.resize(static_cast<std::size_t>(
      nearest_int(console::ask_number(con, first_row + 1, 10, "CUANTOS ELEMENTOS TIENE EL SISTEMA",
                                      whole_check(0, kMaxElements)))));
}

Networks enter_networks(Console& con) {
  Networks networks;
  con.color(console::pair::kAnswerFg, console::pair::kBaseBg);
  ask_counts(con, networks.positive, "SECUENCIA POSITIVA", {11, 31}, 12);
  ask_counts(con, networks.zero, "SECUENCIA CERO", {16, 33}, 17);

  con.locate(20, 31);
  con.println("SECUENCIA POSITIVA");
  faults::ask_elements(con, networks.positive, whole_check(0, networks.positive.bus_count));
  con.end_line();
  con.end_line();
  con.tab(33);
  con.println("SECUENCIA CERO");
  con.end_line();
  faults::ask_elements(con, networks.zero, whole_check(0, networks.zero.bus_count));
  return networks;
}

Networks read_sequence_file(Console& con) {
  std::string name = console::ask_text(con, 11, 10, "COMO SE LLAMA EL ARCHIVO DE DATOS");
  con.beep();
  console::DataReader file = con.open_read(name);
  return read_networks(file);
}

namespace {

// The body of one network's table, shared with the printout.
void table_body(Console& con, const faults::Network& net) {
  for (const reports::Block& b : single_line::table_body(net)) console::show(con, b);
}

// A cleared screen with "DATOS DEL SISTEMA" on row 3.
void table_screen_top(Console& con) {
  con.color(console::pair::kBaseFg, console::pair::kBaseBg);
  con.clear();
  con.end_line();
  con.end_line();
  con.tab(31);
  con.println("DATOS DEL SISTEMA");
}

}  // namespace

void show_data_tables(Console& con, const Networks& networks) {
  using namespace console::pair;
  table_screen_top(con);
  con.color(kAnswerFg, kBaseBg);
  con.end_line();
  con.tab(31);
  con.println("SECUENCIA POSITIVA");
  con.color(kTextFg, kBaseBg);
  table_body(con, networks.positive);
  console::pause_line(con, {25, 21});
  con.beep();

  table_screen_top(con);
  con.end_line();
  con.color(kAnswerFg, kBaseBg);
  con.locate(5, 33);
  con.println("SECUENCIA CERO");
  con.color(kTextFg, kBaseBg);
  table_body(con, networks.zero);
}

void write_sequence_file(Console& con, const Networks& networks) {
  faults::write_new_file(con,
                         {"CALCULO DE CORRIENTES DE FALLA MONOFASICA",
                          "CUAL ES EL NOMBRE DEL ARCHIVO NUEVO",
                          std::nullopt,
                          {25, 21},
                          true},
                         networks_file(networks));
}

}  // namespace single_line
