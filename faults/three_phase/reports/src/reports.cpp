// The three-phase printouts, block by block as they are printed.
#include "three_phase/reports.h"

#include <string>

#include "faults/report_values.h"

// GCC 12 reports moves of these nested variants (items in lines in blocks)
// as "may be used uninitialized" at -O2; the values are all initialized,
// and the sanitizer build reads them without complaint.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace three_phase {

namespace {

using faults::line_of;
using reports::Blanks;
using reports::Column;
using reports::Document;
using reports::EmptyLines;
using reports::HeaderBlock;
using reports::Line;
using reports::Text;

// Four fields, filled left to right by the four values element_rows passes: origin, destination,
// resistance, reactance. Changing their number or order means changing that list as well.
constexpr std::string_view kPaperRow =
    "     ##                   ##                   ####.####            ####.####";
// Ten characters wide, the same as kUndefinedField, so an undefined value leaves whatever stands
// to its right in place.
constexpr std::string_view kValueField = "####.#####";

reports::Number bus_number(int bus) { return reports::plain(static_cast<float>(bus)); }

reports::Number value_field(const faults::Value& v) {
  return faults::field_value(kValueField, v, kUndefinedField);
}

// Buses and elements are numbered from 1 but stored from 0, so nth(values, 1) is values[0]. An
// index of 0 or past the end throws std::out_of_range. The result refers into the caller's vector,
// which must outlive it.
const faults::Value& nth(const std::vector<faults::Value>& values, int i) {
  return values.at(static_cast<std::size_t>(i - 1));
}

// Takes the vector by value so that its blocks can be moved into the document; the callers pass
// temporaries.
void add_all(Document& doc, std::vector<reports::Block> blocks) {
  for (reports::Block& b : blocks) doc.add(std::move(b));
}

}  // namespace

// The gaps set where each heading starts: ORIGEN at 6, DESTINO at 6 + 6 + 14 = 26, RESISTENCIA at
// 26 + 7 + 16 = 49, REACTANCIA at 49 + 11 + 9 = 69. Rewording a heading shifts those after it
// unless its gap changes too.
reports::Line data_table_headings() {
  return line_of(Column{6}, Text{"ORIGEN"}, Blanks{14}, Text{"DESTINO"}, Blanks{16},
                 Text{"RESISTENCIA"}, Blanks{9}, Text{"REACTANCIA"});
}

// The bus numbers become floats because one list feeds the whole row. A network without elements
// gives no rows.
std::vector<reports::Block> element_rows(const faults::Network& net, std::string_view row_format) {
  std::vector<reports::Block> rows;
  for (const faults::NetworkElement& el : net.elements) {
    rows.emplace_back(
        line_of(reports::Numbers{std::string(row_format),
                                 {static_cast<float>(el.origin), static_cast<float>(el.destination),
                                  el.resistance, el.reactance}}));
  }
  return rows;
}

// The fault and the real units must come from solving this same network: element l is paired with
// the l-th contribution, and a shorter list makes nth throw.
std::vector<reports::Block> contribution_rows(const faults::Network& net, const BusFault& fault,
                                              const RealUnits* real, const ContributionColumns& c) {
  std::vector<reports::Block> rows;
  for (int l = 1; l <= net.element_count(); ++l) {
    const faults::NetworkElement& el = net.element(l);
    Line row = line_of(Column{c.column}, reports::field("## ", static_cast<float>(el.origin)),
                       Blanks{c.gap_after_origin},
                       reports::field("## ", static_cast<float>(el.destination)),
                       Blanks{c.gap_after_destination}, value_field(nth(fault.contribution_pu, l)));
    // The kA value has its own undefined state: with an undefined base current it prints as
    // INDEFINIDA while the per-unit value beside it still shows its number.
    if (real != nullptr) {
      row.items.emplace_back(Blanks{c.gap_before_ka});
      row.items.emplace_back(value_field(nth(real->contribution_ka, l)));
    }
    rows.emplace_back(std::move(row));
  }
  return rows;
}

Document data_table_report(const faults::Network& net) {
  Document doc;
  doc.add(HeaderBlock{3, false}).add(EmptyLines{1}).add(data_table_headings()).add(EmptyLines{1});
  add_all(doc, element_rows(net, kPaperRow));
  doc.add(EmptyLines{3});
  return doc;
}

// Any undefined ratio prints the same text, whether RBUS was unavailable or its diagonal entry was
// 0. It has to be visible outside this file because kXrLayout holds its address.
reports::Number xr_value(const faults::Value& ratio) {
  return faults::plain_value(ratio, kRatioNotAvailablePlain);
}

Document xr_report(const Result& result) {
  return faults::ratio_report(kXrLayout, result.xr_ratio, result.xr_understated);
}

Document fault_currents_report(const Result& result) {
  Document doc;
  doc.add(HeaderBlock{3, false}).add(EmptyLines{1});
  doc.add(reports::text_at(25, "CORRIENTE DE FALLA EN POR UNIDAD"));
  // k is both the bus number printed and the position in the list; the reference bus 0 has no
  // entry.
  for (int k = 1; k <= static_cast<int>(result.fault_current_pu.size()); ++k) {
    doc.add(EmptyLines{1});
    doc.add(line_of(Column{16}, Text{"LA CORRIENTE DE FALLA EN POR UNIDAD PARA EL BUS:"},
                    bus_number(k)));
    doc.add(line_of(Column{36}, value_field(nth(result.fault_current_pu, k))));
  }
  doc.add(EmptyLines{2});
  return doc;
}

Document contributions_pu_report(const faults::Network& net, const Result& result) {
  // Throws std::bad_optional_access when the query named no fault bus.
  const BusFault& fault = result.fault.value();
  Document doc;
  doc.add(HeaderBlock{3, false}).add(EmptyLines{1});
  doc.add(line_of(Column{22}, Text{"APORTACIONES PARA LA FALLA EN EL BUS"}, bus_number(fault.bus)));
  doc.add(EmptyLines{1});
  doc.add(line_of(Column{16}, Text{"ORIGEN"}, Blanks{14}, Text{"DESTINO"}, Blanks{13},
                  Text{"APORTACIONES"}));
  doc.add(EmptyLines{1});
  // Origin fills 17 to 19, 18 blanks follow, destination fills 38 to 40, and 16 blanks put the
  // value at 57 to 66, under APORTACIONES at 56 to 67.
  add_all(doc, contribution_rows(net, fault, nullptr, {17, 18, 16}));
  doc.add(EmptyLines{1});
  return doc;
}

Document fault_report(const faults::Network& net, const Result& result) {
  const BusFault& fault = result.fault.value();
  // solve() fills the real units only when the query gave base and voltage along with the bus.
  const RealUnits& r = result.real.value();
  auto text_then_bus = [&fault](int col, std::string text) {
    return line_of(Column{col}, Text{std::move(text)}, bus_number(fault.bus));
  };
  auto value_then_unit = [](const faults::Value& v, std::string unit) {
    return reports::ValueLine{36, "", faults::plain_value(v, kUndefinedPlain), std::move(unit)};
  };
  Document doc;
  doc.add(HeaderBlock{3, false}).add(EmptyLines{2});
  doc.add(reports::text_at(15, "CORRIENTES DE FALLA, POTENCIA DE FALLA Y APORTACIONES"));
  doc.add(text_then_bus(27, "PARA LA FALLA EN EL BUS ")).add(EmptyLines{1});
  doc.add(text_then_bus(30, "VOLTAJE EN EL BUS"));
  // The voltage, like the base below, is a plain float, wrapped as a Value so that it can share
  // value_then_unit with the computed results.
  doc.add(value_then_unit(faults::Value::of(r.bus_kv), "[KV]")).add(EmptyLines{1});
  doc.add(reports::text_at(31, "BASE DE REFERENCIA"));
  doc.add(value_then_unit(faults::Value::of(r.base_kva), "[KVA]")).add(EmptyLines{1});
  doc.add(text_then_bus(16, "LA CORRIENTE DE FALLA EN POR UNIDAD EN EL BUS "));
  doc.add(value_then_unit(fault.fault_current_pu, "[P.U.]")).add(EmptyLines{1});
  doc.add(text_then_bus(18, "LA CORRIENTE DE FALLA EN [A] EN EL BUS "));
  doc.add(value_then_unit(r.fault_current_a, "[A]")).add(EmptyLines{1});
  doc.add(text_then_bus(17, "LA POTENCIA DE CORTO CIRCUITO EN EL BUS "));
  doc.add(value_then_unit(r.fault_power_kva, "[KVA]")).add(EmptyLines{1});
  doc.add(reports::text_at(35, "APORTACIONES")).add(EmptyLines{1});
  doc.add(line_of(Column{8}, Text{"ORIGEN"}, Blanks{7}, Text{"DESTINO"}, Blanks{5},
                  Text{"APORTACIONES EN P.U."}, Blanks{6}, Text{"APORTACIONES EN [KA]"}));
  doc.add(EmptyLines{1});
  // Passing &r adds the kA column: the per-unit value fills 36 to 45, and 16 blanks put the kA
  // value at 62 to 71, under its heading at 59 to 78.
  add_all(doc, contribution_rows(net, fault, &r, {10, 10, 10, 16}));
  doc.add(EmptyLines{2});
  return doc;
}

}  // namespace three_phase
