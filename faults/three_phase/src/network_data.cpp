// Network data of the three-phase study: the two ways of acquiring it (data
// file, keyboard), the data table on screen (its printout shares its
// description, reports.h), and the data file written for a later run. The menus around these screens live in flow.cpp.
#include <string>

#include "console/numbers.h"
#include "console/screen_routines.h"
#include "three_phase/bastelio.h"
#include "three_phase/reports.h"

namespace three_phase {

namespace {

using console::Console;
namespace pair = console::pair;

// Decided: the question over an existing file stands on row 9, between the
// name (row 7) and the confirmation (rows 10 and 11), at the name's column.
constexpr console::Place kReplacePlace{9, 10};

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
  for (int e = 1; e <= net.element_count(); ++e) {
    faults::NetworkElement& el = net.element(e);
    con.end_line();
    con.color(pair::kAnswerFg, pair::kBaseBg);
    con.print("PARA EL ELEMENTO");
    con.println(static_cast<float>(e));
    el.origin = console::nearest_int(
        console::ask_number_here(con, "DE QUE BUS PARTE EL ELEMENTO", bus_check));
    el.destination = console::nearest_int(
        console::ask_number_here(con, "EN QUE BUS TERMINA EL ELEMENTO", bus_check));
    el.resistance = console::ask_number_here(con, "CUAL ES LA RESISTENCIA DEL ELEMENTO");
    el.reactance = console::ask_number_here(
        con, "CUAL ES LA REACTANCIA DEL ELEMENTO",
        [r = el.resistance](float x) { return faults::check_element_impedance(r, x); });
  }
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
  con.color(pair::kBaseFg, pair::kBaseBg);
  con.clear();
  con.locate(3, 20);
  con.println("CALCULOS DE CORRIENTE DE FALLA");
  const std::string name =
      console::ask_new_file_name(con, {7, 10}, "NOMBRE DEL ARCHIVO NUEVO", kReplacePlace);
  std::optional<std::string> error = con.write_file(name, network_file(net));
  if (error) {
    // Decided: a file that cannot be created is reported on the confirmation
    // rows in the error colours, and after the pause the data table comes
    // back with the network kept, because ending the run would lose what the
    // user typed in.
    con.tone(120, 3);
    con.color(pair::kErrorFg, pair::kBaseBg);
    con.locate(10, 10);
    con.println("NO SE PUDO GENERAR EL ARCHIVO");
    con.locate(11, 10);
    con.println(*error);
  } else {
    con.color(pair::kTextFg, pair::kBaseBg);
    con.locate(10, 10);
    con.print("SE HA GENERADO EL ARCHIVO ");
    con.color(pair::kAnswerFg, pair::kBaseBg);
    con.println(name);
    con.color(pair::kTextFg, pair::kBaseBg);
    con.locate(11, 10);
    con.println("CON LOS DATOS QUE USTED OFRECIO AL PROGRAMA");
  }
  console::pause_line(con, {23, 21});
}

}  // namespace three_phase
