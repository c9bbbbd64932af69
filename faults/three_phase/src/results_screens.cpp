// The results of the three-phase study on screen and on paper: X/R ratios,
// per-unit fault currents, contributions in per unit, the fault current and
// power screen, the contributions table and the full fault report. The menus
// under the screens are flow.cpp's.
#include <string>

#include "console/numbers.h"
#include "console/screen_routines.h"
#include "three_phase/bastelio.h"

namespace three_phase {

namespace {

using console::Console;
using console::Output;
namespace pair = console::pair;

// Decided: a value the formulas leave undefined (an undefined Value) shows
// as a Spanish text in place of the number, because "nan" or "inf" would
// mean nothing to the user. In a plain-number place the text keeps the sign
// blank and the trailing blank of a plain number; in a formatted field it is
// right-aligned in the field's width, so the columns after it do not move.
constexpr std::string_view kUndefinedText = "NO DEFINIDO";
constexpr std::string_view kUndefinedField = "INDEFINIDA";

void plain(Output& out, const faults::Value& v,
           std::string_view text_when_undefined = kUndefinedText) {
  if (v.defined()) {
    out.print(v.number());
  } else {
    out.print(" " + std::string(text_when_undefined) + " ");
  }
}

// One "####.#####" field (10 places).
void field(Output& out, const faults::Value& v) {
  if (v.defined()) {
    out.print_using("####.#####", {v.number()});
  } else {
    out.print(kUndefinedField);
  }
}

// The start of an element's row: a move to `col`, then origin and
// destination as "## " fields, each followed by its run of blanks.
void bus_fields(Output& out, const faults::NetworkElement& el, int col, int gap_after_origin,
                int gap_after_destination) {
  out.tab(col);
  out.print_using("## ", {static_cast<float>(el.origin)});
  out.blanks(gap_after_origin);
  out.print_using("## ", {static_cast<float>(el.destination)});
  out.blanks(gap_after_destination);
}

// Value of bus or element number i (1-based) in a result's table.
const faults::Value& nth(const std::vector<faults::Value>& values, int i) {
  return values.at(static_cast<std::size_t>(i - 1));
}

int bus_count(const Result& result) { return static_cast<int>(result.xr_ratio.size()); }

}  // namespace

// Decided: a network with more buses or elements than the rows between the
// title and row 24 hold simply runs on down the screen: each line end that
// the text reaches on row 24 scrolls rows 1 to 24 up, the title and the
// first lines go off the top, and the menu is drawn afterwards on row 25,
// which never scrolls. The last lines, those nearest the menu, are the ones
// left to read, and nothing is paged, because a pause between pages would
// add keys to every menu road.
void show_xr_screen(Console& con, const Result& result) {
  con.color(pair::kBaseFg, pair::kBaseBg);
  con.clear();
  con.locate(3, 29);
  con.println("VALOR DE LA RELACION X/R");
  for (int k = 1; k <= bus_count(result); ++k) {
    con.color(pair::kTextFg, pair::kBaseBg);
    con.end_line();
    con.tab(33);
    con.print("PARA EL BUS");
    con.print(static_cast<float>(k));
    con.color(pair::kAnswerFg, pair::kBaseBg);
    con.tab(36);
    plain(con, nth(result.xr_ratio, k), faults::kValueNotAvailableText);
    con.end_line();
  }
}

void print_xr_ratios(Console& con, const Result& result) {
  console::print_header_block(con, 3, false);
  console::Printer& p = con.printer();
  p.end_line();
  p.tab(30);
  p.println("VALOR DE LA RELACION X/R");
  p.end_line();
  for (int k = 1; k <= bus_count(result); ++k) {
    p.tab(34);
    p.print("PARA EL BUS:");
    p.println(static_cast<float>(k));
    p.tab(37);
    plain(p, nth(result.xr_ratio, k), faults::kValueNotAvailableText);
    p.end_line();
    p.end_line();
  }
  p.end_line();
  p.end_line();
}

void show_fault_current_screen(Console& con, const Result& result) {
  con.color(pair::kBaseFg, pair::kBaseBg);
  con.clear();
  con.locate(3, 25);
  con.println("CORRIENTE DE FALLA EN POR UNIDAD");
  for (int k = 1; k <= bus_count(result); ++k) {
    con.end_line();
    con.color(pair::kTextFg, pair::kBaseBg);
    con.tab(10);
    con.print("LA CORRIENTE DE FALLA EN POR UNIDAD PARA EL BUS:");
    con.print(static_cast<float>(k));
    con.color(pair::kAnswerFg, pair::kBaseBg);
    con.tab(10);
    plain(con, nth(result.fault_current_pu, k));
    con.color(pair::kTextFg, pair::kBaseBg);
    con.println("P.U.");
  }
}

void print_fault_currents(Console& con, const Result& result) {
  console::print_header_block(con, 3, false);
  console::Printer& p = con.printer();
  p.end_line();
  p.tab(25);
  p.println("CORRIENTE DE FALLA EN POR UNIDAD");
  for (int k = 1; k <= bus_count(result); ++k) {
    p.end_line();
    p.tab(16);
    p.print("LA CORRIENTE DE FALLA EN POR UNIDAD PARA EL BUS:");
    p.println(static_cast<float>(k));
    p.tab(36);
    field(p, nth(result.fault_current_pu, k));
    p.end_line();
  }
  p.end_line();
  p.end_line();
}

void show_contributions_pu_title(Console& con) {
  con.color(pair::kBaseFg, pair::kBaseBg);
  con.clear();
  con.end_line();
  con.end_line();
  con.tab(25);
  con.println("APORTACIONES EN POR UNIDAD");
  con.color(pair::kAnswerFg, pair::kBaseBg);
  con.end_line();
  con.end_line();
}

void show_contributions_pu(Console& con, const faults::Network& net, const Result& result) {
  const BusFault& fault = result.fault.value();
  con.color(pair::kTextFg, pair::kBaseBg);
  con.end_line();
  con.tab(12);
  con.print("ORIGEN");
  con.blanks(13);
  con.print("DESTINO");
  con.blanks(13);
  con.println("APORTACION EN P.U.");
  con.end_line();
  for (int l = 1; l <= net.element_count(); ++l) {
    bus_fields(con, net.element(l), 14, 16, 19);
    field(con, nth(fault.contribution_pu, l));
    con.end_line();
  }
}

void print_contributions_pu(Console& con, const faults::Network& net, const Result& result) {
  const BusFault& fault = result.fault.value();
  console::print_header_block(con, 3, false);
  console::Printer& p = con.printer();
  p.end_line();
  p.tab(22);
  p.print("APORTACIONES PARA LA FALLA EN EL BUS");
  p.println(static_cast<float>(fault.bus));
  p.end_line();
  p.tab(16);
  p.print("ORIGEN");
  p.blanks(14);
  p.print("DESTINO");
  p.blanks(13);
  p.println("APORTACIONES");
  p.end_line();
  for (int l = 1; l <= net.element_count(); ++l) {
    bus_fields(p, net.element(l), 17, 18, 16);
    field(p, nth(fault.contribution_pu, l));
    p.end_line();
  }
  p.end_line();
}

void show_fault_power_title(Console& con) {
  con.color(pair::kBaseFg, pair::kBaseBg);
  con.clear();
  con.locate(3, 25);
  con.println("CORRIENTE, POTENCIA Y APORTACIONES");
}

void show_fault_power(Console& con, const Result& result) {
  const RealUnits& r = result.real.value();
  con.locate(15, 10);
  con.color(pair::kTextFg, pair::kBaseBg);
  con.print("LA CORRIENTE DE FALLA TRIFASICA EN EL BUS ES DE ");
  con.color(pair::kAnswerFg, pair::kBaseBg);
  plain(con, r.fault_current_a);
  con.color(pair::kTextFg, pair::kBaseBg);
  con.println("[A]");
  con.locate(17, 10);
  con.print("LA POTENCIA DE FALLA TRIFASICA EN EL BUS ES DE");
  con.color(pair::kAnswerFg, pair::kBaseBg);
  plain(con, r.fault_power_kva);
  con.color(pair::kTextFg, pair::kBaseBg);
  con.println("[KVA]");
  console::pause_line(con, {23, 21});
  con.beep();
}

void show_contributions_table(Console& con, const faults::Network& net, const Result& result) {
  const BusFault& fault = result.fault.value();
  const RealUnits& real = result.real.value();
  con.color(pair::kBaseFg, pair::kBaseBg);
  con.clear();
  con.end_line();
  con.end_line();
  con.tab(34);
  con.println("APORTACIONES");
  con.color(pair::kTextFg, pair::kBaseBg);
  con.end_line();
  con.tab(7);
  con.print("ORIGEN");
  con.blanks(8);
  con.print("DESTINO");
  con.blanks(4);
  con.print("APORTACIONES EN [P.U.]");
  con.blanks(6);
  con.println("APORTACIONES EN [KA]");
  con.end_line();
  con.color(pair::kAnswerFg, pair::kBaseBg);
  for (int l = 1; l <= net.element_count(); ++l) {
    bus_fields(con, net.element(l), 10, 10, 13);
    field(con, nth(fault.contribution_pu, l));
    con.blanks(13);
    field(con, nth(real.contribution_ka, l));
    con.end_line();
  }
}

void print_fault_report(Console& con, const faults::Network& net, const Result& result) {
  const BusFault& fault = result.fault.value();
  const RealUnits& r = result.real.value();
  const float K = static_cast<float>(fault.bus);
  const faults::Value& per_unit = fault.fault_current_pu;
  console::print_header_block(con, 3, false);
  console::Printer& p = con.printer();
  auto text_then_bus = [&p, K](int col, std::string_view text) {
    p.tab(col);
    p.print(text);
    p.println(K);
  };
  auto value_then_unit = [&p](const faults::Value& v, std::string_view unit) {
    p.tab(36);
    plain(p, v);
    p.println(unit);
  };
  p.end_line();
  p.end_line();
  p.tab(15);
  p.println("CORRIENTES DE FALLA, POTENCIA DE FALLA Y APORTACIONES");
  text_then_bus(27, "PARA LA FALLA EN EL BUS ");
  p.end_line();
  text_then_bus(30, "VOLTAJE EN EL BUS");
  value_then_unit(faults::Value::of(r.bus_kv), "[KV]");
  p.end_line();
  p.tab(31);
  p.println("BASE DE REFERENCIA");
  value_then_unit(faults::Value::of(r.base_kva), "[KVA]");
  p.end_line();
  text_then_bus(16, "LA CORRIENTE DE FALLA EN POR UNIDAD EN EL BUS ");
  value_then_unit(per_unit, "[P.U.]");
  p.end_line();
  text_then_bus(18, "LA CORRIENTE DE FALLA EN [A] EN EL BUS ");
  value_then_unit(r.fault_current_a, "[A]");
  p.end_line();
  text_then_bus(17, "LA POTENCIA DE CORTO CIRCUITO EN EL BUS ");
  value_then_unit(r.fault_power_kva, "[KVA]");
  p.end_line();
  p.tab(35);
  p.println("APORTACIONES");
  p.end_line();
  p.tab(8);
  p.print("ORIGEN");
  p.blanks(7);
  p.print("DESTINO");
  p.blanks(5);
  p.print("APORTACIONES EN P.U.");
  p.blanks(6);
  p.println("APORTACIONES EN [KA]");
  p.end_line();
  for (int l = 1; l <= net.element_count(); ++l) {
    bus_fields(p, net.element(l), 10, 10, 10);
    field(p, nth(fault.contribution_pu, l));
    p.blanks(16);
    field(p, nth(r.contribution_ka, l));
    p.end_line();
  }
  p.end_line();
  p.end_line();
}

}  // namespace three_phase
