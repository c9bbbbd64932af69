// The results of the three-phase study on screen and on paper: X/R ratios,
// per-unit fault currents, contributions in per unit, the fault current and
// power screen, the contributions table and the full fault report. The menus
// under the screens are flow.cpp's.
#include <string>

#include "console/screen_routines.h"
#include "faults/ratio_screen.h"
#include "faults/report_values.h"
#include "three_phase/bastelio.h"
#include "three_phase/reports.h"

namespace three_phase {

namespace {

using console::Console;
using console::Output;
namespace pair = console::pair;

// Decided: a value the formulas leave undefined (an undefined Value) shows
// as a Spanish text in place of the number, because "nan" or "inf" would
// mean nothing to the user. In a plain-number place the text keeps the sign
// blank and the trailing blank of a plain number; in a formatted field it
// fills the field's width, so the columns after it do not move. The texts
// are the printouts' (reports.h), so screen and paper say the same.
void put(Output& out, reports::Item item) {
  console::show(out, reports::Line{{std::move(item)}, false});
}

void plain(Output& out, const faults::Value& v,
           std::string_view text_when_undefined = kUndefinedPlain) {
  put(out, faults::plain_value(v, text_when_undefined));
}

void rows(Output& out, const std::vector<reports::Block>& blocks) {
  for (const reports::Block& b : blocks) console::show(out, b);
}

// Value of bus or element number i (1-based) in a result's table.
const faults::Value& nth(const std::vector<faults::Value>& values, int i) {
  return values.at(static_cast<std::size_t>(i - 1));
}

int bus_count(const Result& result) { return static_cast<int>(result.xr_ratio.size()); }

}  // namespace

// A network with more buses or elements than the rows between the title and
// row 24 hold runs on down the screen: each line end that the text reaches
// on row 24 scrolls rows 1 to 24 up, and before a line not yet seen would go
// off the top the console's paging shows the pause line and waits for a key
// (run_bastelio turns it on). The menu is drawn afterwards on row 25, which
// never scrolls.
void show_xr_screen(Console& con, const Result& result) {
  faults::show_ratio_screen(con, kXrLayout, result.xr_ratio, result.xr_understated);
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
  rows(con, contribution_rows(net, fault, nullptr, {14, 16, 19}));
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
  rows(con, contribution_rows(net, fault, &real, {10, 10, 13, 13}));
}

}  // namespace three_phase
