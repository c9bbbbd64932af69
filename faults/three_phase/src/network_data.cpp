// Network data of the three-phase study: the two ways of acquiring it (data
// file, keyboard), the data table on screen and on paper, and the data file
// written for a later run. The menus around these screens live in flow.cpp.
#include <string>

#include "console/numbers.h"
#include "console/screen_routines.h"
#include "three_phase/bastelio.h"

namespace three_phase {

namespace {

using console::Console;
namespace pair = console::pair;

constexpr std::string_view kScreenRow =
    "      ##                   ##                   ####.####            ####.####";
constexpr std::string_view kPaperRow =
    "     ##                   ##                   ####.####            ####.####";

bool is_whole(float v) { return console::is_finite(v) && console::nearest(v) == v; }

// The headings line, the same on screen and on paper.
void headings(console::Output& out) {
  out.tab(6);
  out.print("ORIGEN");
  out.blanks(14);
  out.print("DESTINO");
  out.blanks(16);
  out.print("RESISTENCIA");
  out.blanks(9);
  out.println("REACTANCIA");
}

void element_rows(console::Output& out, const ThreePhaseNetwork& net, std::string_view format) {
  for (int e = 1; e <= net.element_count; ++e) {
    const faults::NetworkElement& el = net.elements[static_cast<std::size_t>(e)];
    out.println_using(format, {el.origin, el.destination, el.resistance, el.reactance});
  }
}

}  // namespace

// Decided: bus counts 1 to 15, element counts 0 to 30 and bus numbers 0 to
// `bus_count`, all whole, because the element table has 30 slots, the
// inversion holds 15 buses, and a fractional or foreign bus number would
// index entries that no network filled. Resistance and reactance are taken
// as typed, negative values included: the assembly uses the magnitude and
// the exact-zero rules, so no value of theirs breaks a later calculation.
std::optional<std::string> check_bus_count(float value) {
  if (is_whole(value) && value >= 1 && value <= kMaxBuses) return std::nullopt;
  return "DEBE SER UN ENTERO DE 1 A 15";
}

std::optional<std::string> check_element_count(float value) {
  if (is_whole(value) && value >= 0 && value <= kMaxElements) return std::nullopt;
  return "DEBE SER UN ENTERO DE 0 A 30";
}

std::optional<std::string> check_bus_number(float value, float bus_count) {
  if (is_whole(value) && value >= 0 && value <= bus_count) return std::nullopt;
  return "DEBE SER UN BUS DE 0 A " + console::plain_number_bare(bus_count);
}

void read_network_file(Console& con, ThreePhaseNetwork& net) {
  const std::string name = console::ask_text(con, 11, 10, "NOMBRE DEL ARCHIVO DE DATOS");
  con.beep();
  console::DataReader reader = con.open_read(name);
  // Each value is checked as it is read, so the report names the first
  // offending value and its line, and nothing outside the tables is filled.
  auto refuse_if = [&reader](const std::optional<std::string>& reason, const char* what, float v) {
    if (reason) {
      reader.refuse(std::string(what) + " " + console::plain_number_bare(v) +
                    " no es válido (" + *reason + ")");
    }
  };
  float buses = reader.read();
  refuse_if(check_bus_count(buses), "el número de buses", buses);
  float count = reader.read();
  refuse_if(check_element_count(count), "el número de elementos", count);
  net.bus_count = buses;
  net.element_count = count;
  for (int e = 1; e <= count; ++e) {
    faults::NetworkElement& el = net.elements[static_cast<std::size_t>(e)];
    el = {};
    el.origin = reader.read();
    refuse_if(check_bus_number(el.origin, buses), "el bus de origen", el.origin);
    el.destination = reader.read();
    refuse_if(check_bus_number(el.destination, buses), "el bus de destino", el.destination);
    el.resistance = reader.read();
    el.reactance = reader.read();
  }
  reader.expect_end();
}

void enter_network(Console& con, ThreePhaseNetwork& net) {
  net.bus_count = console::ask_number(con, 11, 10, "CUANTOS BUSES TIENE EL SISTEMA", check_bus_count);
  net.element_count =
      console::ask_number(con, 12, 10, "CUANTOS ELEMENTOS TIENE EL SISTEMA", check_element_count);
  const float buses = net.bus_count;
  auto bus_check = [buses](float v) { return check_bus_number(v, buses); };
  for (int e = 1; e <= net.element_count; ++e) {
    faults::NetworkElement& el = net.elements[static_cast<std::size_t>(e)];
    el = {};
    con.end_line();
    con.color(pair::kAnswerFg, pair::kBaseBg);
    con.print("PARA EL ELEMENTO");
    con.println(static_cast<float>(e));
    el.origin = console::ask_number_here(con, "DE QUE BUS PARTE EL ELEMENTO", bus_check);
    el.destination = console::ask_number_here(con, "EN QUE BUS TERMINA EL ELEMENTO", bus_check);
    el.resistance = console::ask_number_here(con, "CUAL ES LA RESISTENCIA DEL ELEMENTO");
    el.reactance = console::ask_number_here(con, "CUAL ES LA REACTANCIA DEL ELEMENTO");
  }
}

void show_data_table(Console& con, const ThreePhaseNetwork& net) {
  con.color(pair::kBaseFg, pair::kBaseBg);
  con.clear();
  con.end_line();
  con.end_line();
  con.tab(30);
  con.println("DATOS DEL SISTEMA");
  con.color(pair::kTextFg, pair::kBaseBg);
  con.end_line();
  headings(con);
  con.color(pair::kAnswerFg, pair::kBaseBg);
  con.end_line();
  element_rows(con, net, kScreenRow);
}

void print_data_table(Console& con, const ThreePhaseNetwork& net) {
  console::print_header_block(con, 3, false);
  console::Printer& p = con.printer();
  p.end_line();
  headings(p);
  p.end_line();
  element_rows(p, net, kPaperRow);
  p.end_line();
  p.end_line();
  p.end_line();
}

void write_network_file(Console& con, const ThreePhaseNetwork& net) {
  con.color(pair::kBaseFg, pair::kBaseBg);
  con.clear();
  con.locate(3, 20);
  con.println("CALCULOS DE CORRIENTE DE FALLA");
  const std::string name = console::ask_text(con, 7, 10, "NOMBRE DEL ARCHIVO NUEVO");
  console::DataWriter data;
  data.write_values({net.bus_count, net.element_count});
  for (int e = 1; e <= net.element_count; ++e) {
    const faults::NetworkElement& el = net.elements[static_cast<std::size_t>(e)];
    data.write_values({el.origin});
    data.write_values({el.destination});
    data.write_values({el.resistance});
    data.write_values({el.reactance});
  }
  std::optional<std::string> error = con.write_file(name, data);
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
