// The grid report as a document: the printer start codes and title, then
// sections A to F with the texts of the report (which differ from the
// screens' in places), the values as the pass solved them.
#include "grid/report.h"

#include <string>
#include <utility>

namespace grid {

namespace {

using reports::Document;
using reports::EmptyLines;
using reports::Line;
using reports::plain;
using reports::PrinterCode;
using reports::Text;
using reports::text_line;
using reports::ValueLine;

// Both strings are taken by value and moved on, so a temporary label costs no copy. Label or unit
// may be empty: the conductor counts pass no label so that the number leads, and pure factors such
// as KM pass no unit.
ValueLine value_line(std::string label, float value, std::string unit) {
  return ValueLine{0, std::move(label), plain(value), std::move(unit)};
}

// A report section: its heading, its underline and one empty line.
void section(Document& doc, std::string title, std::string underline) {
  // The underline is the caller's own text and is not measured from the title, so a reworded title
  // needs its dashes adjusted by hand.
  doc.add(text_line(std::move(title)));
  doc.add(text_line(std::move(underline)));
  doc.add(EmptyLines{1});
}

// The two empty lines that close a report section.
void gap(Document& doc) { doc.add(EmptyLines{2}); }

}  // namespace

// Multiplies each count by its piece length afresh; the products are not stored in the results.
// The electrode count comes from the results, not the design, because the pass decides there which
// count is in force.
std::array<Line, 3> cable_length_lines(const GridDesign& d, const GridResults& r) {
  // Transverse conductors span the width and longitudinal ones the length, so NT pairs with W and
  // NL with L. With L = 50, W = 30, NT = 6 and NL = 4 the rows give 6 * 30 = 180 m and 4 * 50 =
  // 200 m.
  return {Line{{plain(d.NT), Text{"CONDUCTORES*"}, plain(d.W), Text{"m = "}, plain(d.NT * d.W),
                Text{"[m]"}}},
          Line{{plain(d.NL), Text{"CONDUCTORES*"}, plain(d.L), Text{"m ="}, plain(d.NL * d.L),
                Text{"[m]"}}},
          Line{{plain(r.NE), Text{" ELECTRODOS* "}, plain(kElectrodeLength), Text{"m =  "},
                plain(r.NE * kElectrodeLength), Text{"[m]"}}}};
}

// The earth and rock lengths coincide when soil and surface layer have the same resistivity; both
// rows are still printed.
std::array<Line, 2> safety_length_lines(const GridResults& r) {
  return {Line{{Text{"Lseguridad/"}, Text{"tierra"}, Text{"="}, plain(r.LSE), Text{"[m]"}}},
          Line{{Text{"Lseguridad/"}, Text{"roca"}, Text{"="}, plain(r.LSR), Text{"[m]"}}}};
}

// Adds entries strictly in printing order and checks nothing itself. It expects the results of a
// complete pass, since a step that did not run would print whatever its fields were initialised
// to, and the verdict would rest on flags nobody set.
Document report(const GridDesign& d, const GridResults& r, std::string_view joint) {
  Document doc;
  doc.add(reports::StartCodes{"***** CALCULO DE MALLA DE VADOZED *****"});
  doc.add(EmptyLines{3});
  // A printer code is an entry like a line, so its position decides which text follows it: the
  // title comes before this one, the sections after.
  doc.add(reports::code(PrinterCode::kCondensedOff));
  section(doc, "A) DISEÑO PREELIMINAR:", "----------------------");
  doc.add(value_line("LONGITUD DEL TERRENO=", d.L, "[m]"));
  doc.add(value_line("ANCHO DEL TERRENO=", d.W, "[m]"));
  doc.add(value_line("", d.NT, "CONDUCTORES TRANSVERSALES"));
  doc.add(value_line("", d.NL, "CONDUCTORES LONGITUDINALES"));
  doc.add(value_line("PROFUNDIDAD DE LA MALLA=", d.H, "[m]"));
  doc.add(value_line("GROSOR DE LA CAPA DE GRAVA=", d.HS, "[m]:"));
  doc.add(text_line("LONGITUD DE CABLES:"));
  for (const Line& line : cable_length_lines(d, r)) doc.add(line);
  doc.add(text_line("------------------------------------------"));
  // The total is the pass's LTOT, not a sum of the three rows above, so a change to those rows
  // does not reach it.
  doc.add(value_line("T O T A L =", r.LTOT, "[m]"));
  doc.add(EmptyLines{1});
  doc.add(text_line("ESPACIAMIENTOS:"));
  // NT conductors leave NT - 1 gaps along the length: 50 m with 10 conductors gives 50 / 9 = 5.556
  // m. A count of 1 would divide by zero, so the design needs at least 2 each way.
  doc.add(value_line("      ENTRE CONDUCTORES TRANSVERSALES:", d.L / (d.NT - 1.0f), "[m]"));
  doc.add(value_line("      ENTRE CONDUCTORES LONGITUDINALES:", d.W / (d.NL - 1.0f), "[m]"));
  doc.add(value_line("DURACION DE LA FALLA (APERTURA INTERRUPTORES)", r.T, "[s]"));
  // This entry and the next belong together: the second names the duration for which the factor
  // holds.
  doc.add(Line{{Text{"FACTOR DE DECREMENTO:"}, plain(r.DF)}, false});
  doc.add(value_line("PARA t=", r.T, "[s]"));
  doc.add(value_line("CORRIENTE INICIAL:", d.ICC, "[A]"));
  doc.add(value_line("FACTOR DE CRECIMIENTO:", d.FC, ""));
  doc.add(value_line("TEMPERATURA AMBIENTE:", d.TAMB, "[°C]"));
  doc.add(value_line("CORRIENTE CORREGIDA:", r.IG, "[A]"));
  // TF is the time the conductor must withstand before melting, an input separate from the breaker
  // opening time T printed earlier.
  doc.add(value_line("TIEMPO DE DURACION DE LA FALLA (FUSION DE LA MALLA):", d.TF, "[s]"));
  // The joint name is supplied by the caller and must match the choice that gave the TM printed
  // next. The string_view is converted because it cannot be joined to a string literal with +.
  doc.add(text_line("TIPO DE UNION:" + std::string(joint)));
  doc.add(value_line("TEMPERATURA MAXIMA EN EL CONDUCTOR:", r.TM, "[°C]"));
  doc.add(reports::code(PrinterCode::kEmphasizedOn));
  doc.add(value_line("CALIBRE RECOMENDADO POR ONDERDONK:", r.MCM, "[MCM]"));
  doc.add(value_line("DIAMETRO EXTERIOR DEL CALIBRE USADO:", d.DC, "[m]"));
  doc.add(value_line("RESISTIVIDAD MEDIA DEL TERRENO :", r.RHO, "[Ω*m]"));
  // RSV is the first estimate and RG the outcome of the later resistance steps (0.9753 and 1.002
  // in the safe worked example). The remark on 10 Ω in section F concerns RG.
  doc.add(value_line("RESISTENCIA A TIERRA DE LA MALLA", r.RSV, "[Ω]"));
  doc.add(value_line("RESISTENCIA DE LA MALLA:", r.RG, "[Ω]"));
  gap(doc);
  section(doc, "B) POTENCIAL DE MALLA :", "-----------------------");
  doc.add(value_line("KM=", r.KM, ""));
  doc.add(value_line("KI=", r.KI, ""));
  doc.add(value_line("VOLTAJE DE TOQUE DE MALLA=", r.EM, "[V]"));
  gap(doc);
  section(doc, "C) POTENCIALES TOLERABLES AL CUERPO:", "------------------------------------");
  doc.add(value_line("SI SE CONSIDERA QUE LA RESISTIVIDAD DE LA ROCA ES DE", d.RHOS, "[Ω*m]"));
  doc.add(value_line("Vpaso/tierra=", r.VPT, "[V]"));
  doc.add(value_line("Vpaso/roca=", r.VPR, "[V]"));
  doc.add(value_line("Vtoque/tierra=", r.VTT, "[V]"));
  doc.add(value_line("Vtoque/roca=", r.VTR, "[V]"));
  doc.add(value_line("CS=", r.CS, ""));
  gap(doc);
  section(doc,
          "D) LONGITUDES DE SEGURIDAD DE LA S. E.:", "---------------------------------------");
  for (const Line& line : safety_length_lines(r)) doc.add(line);
  gap(doc);
  section(doc,
          "E) POTENCIAL DE PASO FUERA DE LA MALLA:", "---------------------------------------");
  doc.add(value_line("KS=", r.KS, ""));
  // The label repeats the one in section B, but the value is KIS, a field separate from the KI
  // used for the mesh voltage.
  doc.add(value_line("KI=", r.KIS, ""));
  doc.add(value_line("VOLTAJE DE PASO DE MALLA=", r.ES, ""));
  gap(doc);
  section(doc, "F) COMENTARIOS", "--------------");
  // Each remark depends on its own flag, so none to four may appear. In the unsafe worked example
  // 1493 V exceeds 763.1 V and sets FT, while 628.1 V stays below 2386 V and leaves FS clear.
  if (r.FT) doc.add(text_line("VOLTAJE DE TOQUE DE MALLA > VOLTAJE DE TOQUE CON ROCA"));
  if (r.FS) doc.add(text_line("VOLTAJE DE PASO DE MALLA > VOLTAJE DE PASO CON ROCA"));
  if (r.FL) doc.add(text_line("LONGITUD DE SEGURIDAD > LONGITUD DE LA MALLA"));
  if (r.FR) doc.add(text_line("RESISTENCIA DE LA MALLA > 10 [Ω]"));
  // The verdict follows UNSAFE alone and is not worked out from the remarks printed above it.
  doc.add(text_line(r.UNSAFE ? "LA MALLA NO ES SEGURA" : "LA MALLA ES SEGURA:"));
  return doc;
}

}  // namespace grid
