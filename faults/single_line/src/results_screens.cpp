// Result screens and printed reports of the single-line-to-ground study.
// Values the calculation could not give are replaced by a text, so no
// screen or paper ever shows "nan" or "inf".
#include "single_line/results_screens.h"

#include <algorithm>
#include <string>

#include "console/numbers.h"
#include "console/screen_routines.h"
#include "faults/matrix_screens.h"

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
    case SequenceMatrix::kR0:
      break;
  }
  return {{"MATRIZ DE RESISTENCIAS DE BUS DE SECUENCIA CERO", 16},
          {"MATRIZ RBUS DE SECUENCIA CERO", 25}};
}

struct Selected {
  const faults::Matrix* matrix;
  float bus_count;
  bool available;
};

Selected select(const Networks& networks, const SequenceMatrices& matrices,
                SequenceMatrix which) {
  const faults::BusMatrices& pos = matrices.positive;
  const faults::BusMatrices& zer = matrices.zero;
  const float n1 = networks.positive.bus_count;
  const float n0 = networks.zero.bus_count;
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

constexpr std::string_view kVoltageFormat = "####.#####";

// A plain number, or the undefined text in the same framing (a blank before
// and after) when the value is not defined or not finite.
void plain_or_text(Output& out, float value, bool defined) {
  if (defined && console::is_finite(value)) {
    out.print(value);
  } else {
    out.print(" ");
    out.print(kUndefinedText);
    out.print(" ");
  }
}

void field_or_text(Output& out, float value, bool defined, std::string_view text = kUndefinedText) {
  if (defined && console::is_finite(value)) {
    out.print_using(kVoltageFormat, {value});
  } else {
    out.print(text);
  }
}

// The three voltages of bus j on one line from column 5; `colour` switches
// the screen's colours between labels and values (no-op on paper).
template <typename Colour>
void voltage_line(Output& out, const SingleLineFault& f, int j, Colour colour) {
  const auto js = static_cast<std::size_t>(j);
  out.tab(5);
  out.print("V0= ");
  colour(kAnswerFg);
  field_or_text(out, f.V0[js], f.current_defined);
  colour(kTextFg);
  out.print("          V1= ");
  colour(kAnswerFg);
  field_or_text(out, f.V1[js], f.current_defined);
  colour(kTextFg);
  out.print("          V2= ");
  colour(kAnswerFg);
  field_or_text(out, f.V2[js], f.current_defined);
  out.end_line();
}

std::string_view ratio_text(const faults::BusMatrices& zero) {
  return zero.rbus_available ? kUndefinedText : faults::kValueNotAvailableText;
}

}  // namespace

// Rows start at column 40 - 4 * n; with ten buses, where that is 0, the
// shared routine starts them at column 1, so a screen row fills its line
// exactly and a paper row is one line of 100 characters: nothing is cut.
void show_sequence_matrix(Console& con, const Networks& networks, const SequenceMatrices& matrices,
                          SequenceMatrix which) {
  const Selected s = select(networks, matrices, which);
  faults::show_matrix_screen(con, *s.matrix, s.bus_count, texts_of(which).title,
                             faults::kSingleLineLayout, s.available);
}

bool print_sequence_matrix(Console& con, const Networks& networks,
                           const SequenceMatrices& matrices, SequenceMatrix which) {
  const Selected s = select(networks, matrices, which);
  return faults::print_matrix(con, *s.matrix, s.bus_count, texts_of(which).heading,
                              faults::kSingleLineLayout, s.available);
}

void show_fault_results(Console& con, SingleLineFault& fault, const SequenceMatrices& matrices,
                        int zero_buses) {
  auto colour = [&con](int fg) { con.color(fg, kBaseBg); };
  FaultProgress progress;
  progress.currents_ready = [&] {
    const auto ks = static_cast<std::size_t>(fault.bus());
    colour(kTextFg);
    con.tab(10);
    con.print("LA CORRIENTE DE FALLA PARA EL BUS");
    con.print(fault.fault_bus);
    con.print(" ES DE ");
    colour(kAnswerFg);
    plain_or_text(con, fault.fault_current_pu, fault.current_defined);
    colour(kTextFg);
    con.println("[P.U.]");
    if (fault.fault_mode == FaultMode::kRealUnits) {
      con.end_line();
      con.tab(10);
      con.print("LA CORRIENTE DE FALLA ES DE");
      colour(kAnswerFg);
      plain_or_text(con, fault.fault_current_a, fault.current_defined);
      colour(kTextFg);
      con.println("[A]");
      con.end_line();
      con.tab(10);
      con.print("LA POTENCIA DE CORTOCIRCUITO ES DE");
      colour(kAnswerFg);
      plain_or_text(con, fault.fault_power_kva[ks], fault.current_defined);
      colour(kTextFg);
      con.println("[KVA]");
    }
    con.end_line();
  };
  progress.bus_ready = [&](int j) {
    colour(kTextFg);
    con.tab(10);
    con.print("PARA EL BUS ");
    con.print(static_cast<float>(j));
    con.println(" LOS VOLTAJES SON:");
    voltage_line(con, fault, j, colour);
    con.end_line();
  };
  compute_single_line_fault(fault, matrices, zero_buses, progress);
}

bool print_fault_report(Console& con, const SingleLineFault& fault, int zero_buses) {
  console::print_header_block(con, 2, true);
  console::Printer& p = con.printer();
  const bool real = fault.fault_mode == FaultMode::kRealUnits;
  const auto ks = static_cast<std::size_t>(fault.bus());
  if (real) {
    p.tab(24);
    p.println("CORRIENTE Y POTENCIA");
  } else {
    p.tab(20);
    p.println("CORRIENTE Y POTENCIA EN POR UNIDAD");
  }
  p.end_line();
  p.tab(13);
  p.print("PARA EL BUS ");
  p.print(fault.fault_bus);
  p.print("LA CORRIENTE DE FALLA ES DE ");
  plain_or_text(p, fault.fault_current_pu, fault.current_defined);
  p.println("[P.U.]");
  if (real) {
    p.end_line();
    p.tab(15);
    p.print("EL SISTEMA ESTA REFERIDO A LA BASE DE ");
    p.print(fault.base_kva);
    p.println("[KVA]");
    p.end_line();
    p.tab(19);
    p.print("PARA EL BUS ");
    p.print(fault.fault_bus);
    p.print("EL VOLTAJE ES DE ");
    p.print(fault.base_kv[ks]);
    p.println("[KV]");
    p.end_line();
    p.tab(13);
    p.print("PARA EL BUS ");
    p.print(fault.fault_bus);
    p.print("LA CORRIENTE DE FALLA ES DE ");
    plain_or_text(p, fault.fault_current_a, fault.current_defined);
    p.println("[A]");
    p.end_line();
    p.tab(16);
    p.print("LA POTENCIA DE CORTO CIRCUITO ES DE ");
    plain_or_text(p, fault.fault_power_kva[ks], fault.current_defined);
    p.println("[KVA]");
  }
  const int last = std::min(zero_buses, static_cast<int>(fault.V0.size()) - 1);
  for (int j = 1; j <= last; ++j) {
    p.end_line();
    p.tab(21);
    p.print("LAS COMPONENTES DE VOLTAJE EN EL BUS");
    p.println(static_cast<float>(j));
    voltage_line(p, fault, j, [](int) {});
  }
  return console::finish_printout(con, {24, 19});
}

void show_x0_r0(Console& con, SingleLineFault& fault, const faults::BusMatrices& zero,
                int zero_buses) {
  console::start_screen(con);
  con.locate(3, 27);
  con.println("VALOR DE LA RELACION X0/R0");
  compute_x0_r0(fault, zero, zero_buses, [&](int i) {
    const auto is = static_cast<std::size_t>(i);
    con.color(kTextFg, kBaseBg);
    con.end_line();
    con.tab(33);
    con.print("PARA EL BUS: ");
    con.println(static_cast<float>(i));
    con.color(kAnswerFg, kBaseBg);
    con.tab(36);
    field_or_text(con, fault.x0_r0[is], fault.x0_r0_defined[is], ratio_text(zero));
    con.end_line();
  });
}

bool print_x0_r0(Console& con, const SingleLineFault& fault, const faults::BusMatrices& zero,
                 int zero_buses) {
  console::print_header_block(con, 2, true);
  console::Printer& p = con.printer();
  p.tab(27);
  p.println("VALOR DE LA RELACION X0/R0");
  p.end_line();
  const int last = std::min(zero_buses, static_cast<int>(fault.x0_r0.size()) - 1);
  for (int i = 1; i <= last; ++i) {
    const auto is = static_cast<std::size_t>(i);
    p.tab(34);
    p.print("PARA EL BUS: ");
    p.println(static_cast<float>(i));
    p.tab(34);
    field_or_text(p, fault.x0_r0[is], fault.x0_r0_defined[is], ratio_text(zero));
    p.end_line();
    p.end_line();
  }
  p.end_line();
  p.end_line();
  return console::finish_printout(con, {24, 19});
}

}  // namespace single_line
