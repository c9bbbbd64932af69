// Typing in, reading, showing, printing and writing the two sequence
// networks. The limits of the records are enforced here, where the values
// come in, so that nothing later can index outside a table.
#include "single_line/sequence_network.h"

#include <optional>
#include <string>

#include "console/numbers.h"
#include "console/screen_routines.h"
#include "single_line/reports.h"

namespace single_line {

using console::Console;
using console::nearest_int;
using console::Place;

namespace {


console::NumberCheck whole_check(int low, int high) {
  return [low, high](float v) { return check_whole(v, low, high); };
}

// The element questions of one network, continuing down the screen.
void enter_elements(Console& con, faults::Network& net) {
  const int buses = net.bus_count;
  for (int e = 1; e <= net.element_count(); ++e) {
    faults::NetworkElement& el = net.element(e);
    con.end_line();
    con.print("PARA EL ELEMENTO");
    con.println(static_cast<float>(e));
    el.origin = nearest_int(
        console::ask_number_here(con, "DE QUE BUS PARTE EL ELEMENTO", whole_check(0, buses)));
    el.destination = nearest_int(
        console::ask_number_here(con, "EN QUE BUS TERMINA EL ELEMENTO", whole_check(0, buses)));
    el.resistance = console::ask_number_here(con, "CUAL ES LA RESISTENCIA DEL ELEMENTO");
    el.reactance = console::ask_number_here(
        con, "CUAL ES LA REACTANCIA DEL ELEMENTO",
        [r = el.resistance](float x) { return faults::check_element_impedance(r, x); });
  }
}

}  // namespace

// The heading of one network and its two count questions below it.
void ask_counts(Console& con, faults::Network& net, std::string_view heading, Place at,
                int first_row) {
  con.locate(at.row, at.col);
  con.print(heading);
  net.bus_count = nearest_int(console::ask_number(con, first_row, 10,
                                                  "CUANTOS BUSES TIENE EL SISTEMA",
                                                  whole_check(1, kMaxBuses)));
  net.elements.resize(static_cast<std::size_t>(nearest_int(
      console::ask_number(con, first_row + 1, 10, "CUANTOS ELEMENTOS TIENE EL SISTEMA",
                          whole_check(0, kMaxElements)))));
}

Networks enter_networks(Console& con) {
  Networks networks;
  con.color(console::pair::kAnswerFg, console::pair::kBaseBg);
  ask_counts(con, networks.positive, "SECUENCIA POSITIVA", {11, 31}, 12);
  ask_counts(con, networks.zero, "SECUENCIA CERO", {16, 33}, 17);

  con.locate(20, 31);
  con.println("SECUENCIA POSITIVA");
  enter_elements(con, networks.positive);
  con.end_line();
  con.end_line();
  con.tab(33);
  con.println("SECUENCIA CERO");
  con.end_line();
  enter_elements(con, networks.zero);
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
  using namespace console::pair;
  con.color(kBaseFg, kBaseBg);
  con.clear();
  con.locate(3, 20);
  con.print("CALCULO DE CORRIENTES DE FALLA MONOFASICA");
  // Decided: the question over an existing file stands on row 9, between
  // the name (row 7) and the confirmation (row 10), at the name's column.
  std::string name = console::ask_new_file_name(con, {7, 10},
                                                "CUAL ES EL NOMBRE DEL ARCHIVO NUEVO", {9, 10});
  std::optional<std::string> error = con.write_file(name, networks_file(networks));
  if (error) {
    // Decided: a file that cannot be created is reported in the error
    // colours where the confirmation would stand; the networks are kept and
    // the tables come back after the pause, because nothing typed may be
    // lost over a bad name or a full disk.
    con.color(kErrorFg, kBaseBg);
    con.locate(10, 10);
    con.println(*error);
  } else {
    con.color(kTextFg, kBaseBg);
    con.locate(10, 10);
    con.print("SE HA GENERADO EL ARCHIVO ");
    con.color(kAnswerFg, kBaseBg);
    con.println(name);
    con.color(kTextFg, kBaseBg);
    con.locate(11, 10);
    con.print("CON LOS DATOS QUE USTED OFRECIO AL PROGRAMA");
  }
  console::pause_line(con, {25, 21});
  con.beep();
}

}  // namespace single_line
