// Result screens and printed reports of the single-line-to-ground study.
// Values the calculation could not give are replaced by a text, so no
// screen or paper ever shows "nan" or "inf".
#include "single_line/results_screens.h"

#include <algorithm>
#include <string>

#include "console/numbers.h"
#include "console/screen_routines.h"
#include "faults/matrix_screens.h"
#include "faults/ratio_screen.h"
#include "faults/report_values.h"
#include "single_line/reports.h"

namespace single_line {

using console::Console;
using console::Output;
using namespace console::pair;

namespace {

struct MatrixTexts {
  faults::TextAt title;
  faults::TextAt heading;
};

MatrixTexts texts_of(SequenceMatrix which) {
  switch (which) {
    case SequenceMatrix::kY1:
      return {{"MATRIZ DE ADMITANCIAS DE BUS DE SECUENCIA POSITIVA (YBUS)", 11},
              {"MATRIZ YBUS DE SECUENCIA POSITIVA", 23}};
    case SequenceMatrix::kY0:
      return {{"MATRIZ DE ADMITANCIAS DE BUS DE SECUENCIA CERO (YBUS)", 13},
              {"MATRIZ YBUS DE SECUENCIA CERO", 24}};
    case SequenceMatrix::kZ1:
      return {{"MATRIZ DE IMPEDANCIAS DE BUS DE SECUENCIA POSITIVA (ZBUS)", 11},
              {"MATRIZ ZBUS DE SECUENCIA POSITIVA", 23}};
    case SequenceMatrix::kZ0:
      return {{"MATRIZ DE IMPEDANCIAS DE BUS DE SECUENCIA CERO (ZBUS)", 13},
              {"MATRIZ ZBUS DE SECUENCIA CERO", 25}};
    case SequenceMatrix::kR1:
      return {{"MATRIZ DE RESISTENCIAS DE BUS DE SECUENCIA POSITIVA (RBUS)", 11},
              {"MATRIZ RBUS DE SECUENCIA POSITIVA", 23}};
    case SequenceMatrix::kR0: break;
  }
  return {{"MATRIZ DE RESISTENCIAS DE BUS DE SECUENCIA CERO", 16},
          {"MATRIZ RBUS DE SECUENCIA CERO", 25}};
}

struct Selected {
  const faults::Matrix* matrix;
  int bus_count;
  bool available;
};

Selected select(const Networks& networks, const SequenceMatrices& matrices, SequenceMatrix which) {
  const faults::BusMatrices& pos = matrices.positive;
  const faults::BusMatrices& zer = matrices.zero;
  const int n1 = networks.positive.bus_count;
  const int n0 = networks.zero.bus_count;
  switch (which) {
    case SequenceMatrix::kY1: return {&pos.YBUS, n1, true};
    case SequenceMatrix::kY0: return {&zer.YBUS, n0, true};
    case SequenceMatrix::kZ1: return {&pos.ZBUS, n1, true};
    case SequenceMatrix::kZ0: return {&zer.ZBUS, n0, true};
    case SequenceMatrix::kR1: return {&pos.RBUS, n1, pos.rbus_available};
    case SequenceMatrix::kR0: break;
  }
  return {&zer.RBUS, n0, zer.rbus_available};
}

void put(Output& out, reports::Item item) {
  console::show(out, reports::Line{{std::move(item)}, false});
}

// A plain number, or the undefined text in the same framing (a blank before
// and after) when the value is undefined.
void plain_or_text(Output& out, const faults::Value& value) {
  put(out, faults::plain_value(value, kUndefinedPlain));
}

void field_or_text(Output& out, const faults::Value& value,
                   std::string_view text = kUndefinedText) {
  put(out, faults::field_value(kValueFormat, value, text));
}

// The three voltages of bus j on one line from column 5; `colour` switches
// the screen's colours between labels and values.
template <typename Colour>
void voltage_line(Output& out, const BusVoltages& v, Colour colour) {
  out.tab(5);
  out.print("V0= ");
  colour(kAnswerFg);
  field_or_text(out, v.v0);
  colour(kTextFg);
  out.print("          V1= ");
  colour(kAnswerFg);
  field_or_text(out, v.v1);
  colour(kTextFg);
  out.print("          V2= ");
  colour(kAnswerFg);
  field_or_text(out, v.v2);
  out.end_line();
}

}  // namespace

// Rows start at column 40 - 4 * n; with ten buses, where that is 0, the
// shared routine starts them at column 1, so a screen row fills its line
// exactly and a paper row is one line of 100 characters: nothing is cut.
void show_sequence_matrix(Console& con, const Networks& networks, const SequenceMatrices& matrices,
                          SequenceMatrix which) {
  const Selected s = select(networks, matrices, which);
  faults::show_matrix_screen(con, *s.matrix, s.bus_count, texts_of(which).title, kMatrixLayout,
                             s.available);
}

bool print_sequence_matrix(Console& con, const Networks& networks, const SequenceMatrices& matrices,
                           SequenceMatrix which) {
  const Selected s = select(networks, matrices, which);
  return faults::print_matrix(con, *s.matrix, s.bus_count, texts_of(which).heading, kMatrixLayout,
                              s.available);
}

void show_fault_results(Console& con, const Query& query, const Result& result) {
  auto colour = [&con](int fg) { con.color(fg, kBaseBg); };
  const Fault& fault = result.fault.value();
  colour(kTextFg);
  con.tab(10);
  con.print("LA CORRIENTE DE FALLA PARA EL BUS");
  con.print(static_cast<float>(fault.bus));
  con.print(" ES DE ");
  colour(kAnswerFg);
  plain_or_text(con, fault.fault_current_pu);
  colour(kTextFg);
  con.println("[P.U.]");
  if (query.base) {
    const RealUnits& real = result.real.value();
    con.end_line();
    con.tab(10);
    con.print("LA CORRIENTE DE FALLA ES DE");
    colour(kAnswerFg);
    plain_or_text(con, real.fault_current_a);
    colour(kTextFg);
    con.println("[A]");
    con.end_line();
    con.tab(10);
    con.print("LA POTENCIA DE CORTOCIRCUITO ES DE");
    colour(kAnswerFg);
    plain_or_text(con, real.fault_power_kva);
    colour(kTextFg);
    con.println("[KVA]");
  }
  con.end_line();
  int j = 0;
  for (const BusVoltages& v : fault.voltages) {
    colour(kTextFg);
    con.tab(10);
    con.print("PARA EL BUS ");
    con.print(static_cast<float>(++j));
    con.println(" LOS VOLTAJES SON:");
    voltage_line(con, v, colour);
    con.end_line();
  }
}

void show_x0_r0(Console& con, const Result& result) {
  faults::show_ratio_screen(con, kX0R0Layout, result.x0_r0, result.x0_r0_understated);
}

}  // namespace single_line
