// The single-line-to-ground printouts, block by block as they are printed.
#include "single_line/reports.h"

#include <string>
#include <utility>

#include "faults/matrix_report.h"
#include "faults/report_values.h"

// GCC 12 reports moves of these nested variants (items in lines in blocks)
// as "may be used uninitialized" at -O2; the values are all initialized,
// and the sanitizer build reads them without complaint.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace single_line {

namespace {

using faults::line_of;
using reports::Column;
using reports::Document;
using reports::EmptyLines;
using reports::HeaderBlock;
using reports::Line;
using reports::Text;

constexpr std::string_view kHeadings =
    "ORIGEN           DESTINO            RESISTENCIA            REACTANCIA";
// Four number fields, filled in order by origin, destination, resistance and reactance in
// table_body. The format carries its own leading blanks, while the headings are placed at column
// 5, so moving either one breaks the alignment of the table.
constexpr std::string_view kElementFormat =
    "      ##               ##                ####.####              ####.####";

// A plain number brings its own sign blank and trailing blank. The texts around it rely on that:
// bus 1 after "PARA EL BUS " and before "LA CORRIENTE" gives "PARA EL BUS  1 LA CORRIENTE".
reports::Number bus_number(int bus) { return reports::plain(static_cast<float>(bus)); }

// The substitute text has the same blank on each side, so the words after an undefined value do
// not run into it.
reports::Number plain(const faults::Value& v) { return faults::plain_value(v, kUndefinedPlain); }

// A replacement should be ten characters wide like kValueFormat, or whatever follows it on the
// line shifts.
reports::Number field(const faults::Value& v, std::string_view text = kUndefinedText) {
  return faults::field_value(kValueFormat, v, text);
}

void add_all(Document& doc, std::vector<reports::Block> blocks) {
  for (reports::Block& b : blocks) doc.add(std::move(b));
}

// The three voltages of one bus on one line from column 5.
Line voltage_line(const BusVoltages& v) {
  // With ten-character fields the line takes 4+10+14+10+14+10 = 62 columns, from 5 to 66.
  return line_of(Column{5}, Text{"V0= "}, field(v.v0), Text{"          V1= "}, field(v.v1),
                 Text{"          V2= "}, field(v.v2));
}

}  // namespace

// Also called for defined ratios, so defined() is tested before the reason is asked for; a defined
// ratio falls through to kUndefinedText.
std::string_view ratio_text(const faults::Value& ratio) {
  return !ratio.defined() && ratio.why() == faults::Undefined::kRbusNotAvailable
             ? faults::kValueNotAvailableText
             : kUndefinedText;
}

std::vector<reports::Block> table_body(const faults::Network& net) {
  std::vector<reports::Block> blocks;
  blocks.emplace_back(EmptyLines{1});
  blocks.emplace_back(reports::text_at(5, std::string(kHeadings)));
  blocks.emplace_back(EmptyLines{1});
  for (const faults::NetworkElement& el : net.elements) {
    blocks.emplace_back(
        line_of(reports::Numbers{std::string(kElementFormat),
                                 {static_cast<float>(el.origin), static_cast<float>(el.destination),
                                  el.resistance, el.reactance}}));
  }
  return blocks;
}

Document data_tables_report(const Networks& networks) {
  Document doc;
  doc.add(HeaderBlock{2, true});
  doc.add(reports::text_at(31, "DATOS DEL SISTEMA")).add(EmptyLines{1});
  doc.add(reports::text_at(31, "SECUENCIA POSITIVA"));
  add_all(doc, table_body(networks.positive));
  // table_body ends on its last element line without an empty one, so the gap before the second
  // heading is added here.
  doc.add(EmptyLines{1});
  doc.add(reports::text_at(33, "SECUENCIA CERO"));
  add_all(doc, table_body(networks.zero));
  doc.add(EmptyLines{2});
  return doc;
}

Document fault_report(const Query& query, const Result& result) {
  // value() throws std::bad_optional_access if the result was solved without a fault bus.
  const Fault& fault = result.fault.value();
  Document doc;
  doc.add(HeaderBlock{2, true});
  if (query.base) {
    doc.add(reports::text_at(24, "CORRIENTE Y POTENCIA"));
  } else {
    doc.add(reports::text_at(20, "CORRIENTE Y POTENCIA EN POR UNIDAD"));
  }
  doc.add(EmptyLines{1});
  doc.add(line_of(Column{13}, Text{"PARA EL BUS "}, bus_number(fault.bus),
                  Text{"LA CORRIENTE DE FALLA ES DE "}, plain(fault.fault_current_pu),
                  Text{"[P.U.]"}));
  // The per-unit current above is printed in both forms; base values only add the lines in this
  // block. The result must come from this same query, since real units are read on the strength of
  // query.base.
  if (query.base) {
    const RealUnits& real = result.real.value();
    doc.add(EmptyLines{1});
    doc.add(line_of(Column{15}, Text{"EL SISTEMA ESTA REFERIDO A LA BASE DE "},
                    reports::plain(query.base->base_kva), Text{"[KVA]"}));
    doc.add(EmptyLines{1});
    doc.add(line_of(Column{19}, Text{"PARA EL BUS "}, bus_number(fault.bus),
                    Text{"EL VOLTAJE ES DE "}, reports::plain(query.base->base_kv), Text{"[KV]"}));
    doc.add(EmptyLines{1});
    doc.add(line_of(Column{13}, Text{"PARA EL BUS "}, bus_number(fault.bus),
                    Text{"LA CORRIENTE DE FALLA ES DE "}, plain(real.fault_current_a),
                    Text{"[A]"}));
    doc.add(EmptyLines{1});
    doc.add(line_of(Column{16}, Text{"LA POTENCIA DE CORTO CIRCUITO ES DE "},
                    plain(real.fault_power_kva), Text{"[KVA]"}));
  }
  int j = 0;
  for (const BusVoltages& v : fault.voltages) {
    doc.add(EmptyLines{1});
    // The bus number is the position in fault.voltages counted from 1, so the vector must stay in
    // bus order: voltages[0] prints as bus 1.
    doc.add(line_of(Column{21}, Text{"LAS COMPONENTES DE VOLTAJE EN EL BUS"}, bus_number(++j)));
    doc.add(voltage_line(v));
  }
  return doc;
}

reports::Number x0_r0_value(const faults::Value& ratio) { return field(ratio, ratio_text(ratio)); }

// Reads only the ratios, so a result solved from an empty query is enough.
Document x0_r0_report(const Result& result) {
  return faults::ratio_report(kX0R0Layout, result.x0_r0, result.x0_r0_understated);
}

}  // namespace single_line
