/*
 * Turns a solved study into the file that --informe asks for. add_report_file checks the
 * extension, fills the title block and footer data, and gathers the study's content either from
 * its result model, split into summary, inputs and results, or from its hand-written text and
 * tables. add_sections then sets these in a fixed order, and render_into renders the document and
 * queues the bytes on the report's files. add_model_blocks and add_study_section build from the
 * same pieces for a document their caller owns. Failures are thrown before the report file is
 * queued, so a failed call adds none.
 */
#include "report_pages.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cmath>
#include <ctime>
#include <sstream>

#include "data/bounded_file.h"
#include "data/text.h"
#include "data/version.h"
#include "kz/cli.h"
#include "kz/model_output.h"
#include "renderers.h"
#include "reports/page.h"
#include "results/model.h"

namespace kz {

namespace {

using reports::Align;
using reports::ReportDocument;
using reports::ReportTable;

// The extension with its dot, in lower case: "out/Informe.PDF" gives ".pdf". A dot that stands
// before the last slash belongs to a directory, so "v1.2/informe" gives "".
std::string lower_extension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// The study's name on the title block and in the headings.
std::string study_name(const std::string& command, const std::string& method) {
  // Returns before the method is looked at: this command carries its standard in its name and
  // never takes one of the suffixes below.
  if (command == "cortocircuito") return "Corrientes de cortocircuito (IEC 60909-0:2016)";
  // A command not listed here is shown under its own name, so a new command still gets a heading.
  std::string name = command == "trifasica"      ? "Cortocircuito trifásico"
                     : command == "monofasica"   ? "Cortocircuito monofásico"
                     : command == "malla"        ? "Malla de tierra"
                     : command == "apartarrayos" ? "Selección de apartarrayos"
                                                 : command;
  // The suffix depends on the method alone. Any value other than "2013" and "complejo" reads as
  // the legacy method, which is why callers turn an empty method into "legado" or may leave it to
  // fall through.
  if (method == "2013") return name + " (IEEE Std 80-2013)";
  if (method == "complejo") return name + " (método complejo)";
  return name + " (método legado)";
}

// The method and the standard it follows, clause by clause.
std::vector<std::string> method_text(const std::string& command, const std::string& method) {
  // Both the command and the method must match here, unlike in study_name, because the clauses
  // quoted are about grounding grids only.
  if (command == "malla" && method == "2013") {
    return {
        "Método de IEEE Std 80-2013, IEEE Guide for Safety in AC Substation Grounding, "
        "en el orden de su procedimiento de diseño (cláusula 16.4):",
        "Capa superficial y su factor Cs: cláusula 7.4. Tensiones de paso y de contacto "
        "tolerables para personas de 50 kg y 70 kg: cláusula 8.3. Sección del conductor: "
        "cláusula 11.3.",
        "Resistencia de la malla (ecuaciones de Sverak y de Schwarz): cláusulas 14.2 y "
        "14.3. Corriente máxima de la malla y factor de decremento: cláusulas 15.8 a 15.10.",
        "Tensión de malla: cláusula 16.5.1. Tensión de paso: cláusula 16.5.2. La malla es "
        "segura cuando la tensión de malla no pasa de la de contacto tolerable y la de paso "
        "no pasa de la de paso tolerable (cláusula 16.4)."};
  }
  // Tested before "complejo" and without regard to the method, so this command's text agrees with
  // the name study_name gives it.
  if (command == "cortocircuito") {
    return {
        "Método de IEC 60909-0:2016, Short-circuit currents in three-phase a.c. systems: la "
        "fuente de tensión equivalente c·Un/√3 en la falla con el factor de tensión c de la "
        "tabla 1 (cláusula 5.3.1); las impedancias de los equipos (cláusula 6) con los "
        "factores de corrección K_T de los transformadores de red (6.3.3), K_G de los "
        "generadores (6.6.1) y K_S o K_SO de las unidades de generación (6.7); las redes de "
        "secuencia positiva, negativa y cero, esta según los grupos de conexión y las "
        "impedancias de neutro.",
        "Corriente inicial I\"k de las fallas trifásica, bifásica, bifásica a tierra y "
        "monofásica (cláusula 7); corriente de cresta ip por los métodos B y C (8.1.2); "
        "corriente de interrupción ib (cláusula 9.1); corriente permanente Ik (9.2); "
        "corriente térmica equivalente Ith con los factores m y n (cláusula 14 y anexo A). "
        "Caso máximo con los motores y las líneas a 20 °C; caso mínimo sin motores y con las "
        "líneas a la temperatura final (cláusula 6.4)."};
  }
  if (method == "complejo") {
    return {
        "Método complejo: la red en componentes simétricas, las impedancias de barra "
        "tomadas de la factorización dispersa de la matriz de admitancias; la falla en cada "
        "barra pedida con el factor de tensión c y la impedancia de falla dados. No sigue "
        "una norma de cálculo de cortocircuito: es el cálculo de impedancias de la red."};
  }
  // The fallback for every pair not caught above, as in study_name; a new method needs a branch in
  // both functions or it is described as legacy.
  return {
      "Método legado: el cálculo histórico de los programas de la suite, con sus "
      "fórmulas y su aritmética de precisión simple, tal como los programas lo hacen en "
      "pantalla; no sigue una norma vigente."};
}

// ---------------------------------------------------------------- from a model

// A heading that names its unit already ("CORRIENTE [P.U.]") keeps it.
std::string heading_with_unit(const std::string& heading, const std::string& unit) {
  return unit.empty() || heading.find('[') != std::string::npos ? heading
                                                                : heading + " [" + unit + "]";
}

// Words and yes-or-no values line up at the left; every other kind lines up on its decimal point.
Align align_of(results::Kind kind) {
  return kind == results::Kind::kText || kind == results::Kind::kBoolean ? Align::kLeft
                                                                         : Align::kDecimal;
}

// A cell's text on the report: a yes or no in Spanish, the rest as the
// text face shows it.
std::string report_text(const results::Cell& cell, const results::TextForm& form, int part = 0) {
  // A text already set on a boolean cell wins over the "sí" or "no"; such a cell goes on to
  // results::cell_text like the rest.
  if (const bool* b = std::get_if<bool>(&cell.value); b && cell.text.empty())
    return *b ? "sí" : "no";
  return results::cell_text(cell, form, part);
}

// One row per value under three fixed headings. The unit has its own column here, so the labels do
// not go through heading_with_unit.
ReportTable values_table(const results::Values& v) {
  ReportTable t;
  t.headings = {"Magnitud", "Valor", "Unidad"};
  t.align = {Align::kLeft, Align::kDecimal, Align::kLeft};
  for (const results::Value& value : v.values)
    t.rows.push_back({value.label, report_text(value.value, value.form), value.unit});
  return t;
}

// The table's human columns (a nested one keeps its parent's key, which
// only the CSV carries, so that its rows can be told apart).
ReportTable table_of(const results::Table& table) {
  ReportTable t;
  t.caption = table.heading;
  // Ties a report column to its source: the index in table.columns, and the part of the value to
  // print, 0 for the whole and 1 or 2 for the halves of a split complex value.
  struct Shown {
    std::size_t index;
    int part;
  };
  std::vector<Shown> shown;
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    const results::Column& col = table.columns[c];
    // In a nested table a column marked for the CSV is kept even when it is not marked for the
    // report; that is how the parent's key gets through.
    const bool keep = (col.faces & results::kReport) != 0 ||
                      (!table.parent.empty() && (col.faces & results::kCsv) != 0);
    if (!keep) continue;
    const Align a = align_of(col.kind);
    // A complex column with a second heading becomes two report columns. headings, align and shown
    // must each grow by two here, since the rows are built from shown and read under headings. The
    // second heading is taken as it stands, without the unit.
    if (col.kind == results::Kind::kComplex && !col.heading2.empty()) {
      t.headings.push_back(heading_with_unit(col.heading, col.unit));
      t.headings.push_back(col.heading2);
      t.align.push_back(a);
      t.align.push_back(a);
      shown.push_back({c, 1});
      shown.push_back({c, 2});
    } else {
      // Without a heading the column's key serves as one, so that no column goes unnamed.
      t.headings.push_back(
          heading_with_unit(col.heading.empty() ? col.key : col.heading, col.unit));
      t.align.push_back(a);
      shown.push_back({c, 0});
    }
  }
  // A table without a row source comes back with its headings and no rows, which lets add_part
  // print the reason instead when there is one.
  if (!table.rows) return t;
  results::RowSource source = table.rows();
  results::Row row;
  // The source fills the same Row on each call and returns false when it has no more, so the cells
  // wanted must be turned into text before the next call.
  while (source(row)) {
    // Two separate filters: the first hides a row from every human face, the second from the
    // report alone. A table that sets neither shows all its rows.
    if (table.shown_on_human && !table.shown_on_human(row)) continue;
    if (table.row_faces && (table.row_faces(row) & results::kReport) == 0) continue;
    std::vector<std::string> cells;
    cells.reserve(shown.size());
    for (const Shown& s : shown) {
      // A row shorter than the columns is filled out with empty cells, so each report row has
      // exactly as many cells as there are headings.
      cells.push_back(s.index < row.size()
                          ? report_text(row[s.index], table.columns[s.index].form, s.part)
                          : std::string());
    }
    t.rows.push_back(std::move(cells));
  }
  return t;
}

// The blocks of one part.
void add_part(ReportDocument& doc, const results::Part& part) {
  if (const auto* v = std::get_if<results::Values>(&part.body)) {
    if (!v->values.empty()) doc.blocks.push_back(values_table(*v));
  } else if (const auto* t = std::get_if<results::Table>(&part.body)) {
    ReportTable table = table_of(*t);
    // The reason replaces the table only when no row is left after table_of's filters; a table
    // with even one row is printed and its reason is not.
    if (table.rows.empty() && !t->undefined_reason.empty()) {
      doc.blocks.push_back(reports::ReportParagraph{(t->heading.empty() ? t->name : t->heading) +
                                                    ": " + std::string(t->undefined_reason)});
      return;
    }
    // An empty table that gives no reason still goes in, showing its headings alone.
    doc.blocks.push_back(std::move(table));
  } else if (const auto* n = std::get_if<results::Note>(&part.body)) {
    if (!n->heading.empty()) doc.blocks.push_back(reports::ReportHeading{n->heading, 3});
    // Lines produced on demand take precedence over the stored ones. Empty lines are dropped,
    // since each line becomes a paragraph of its own.
    for (const std::string& line : n->lines_when_written ? n->lines_when_written() : n->lines) {
      if (!line.empty()) doc.blocks.push_back(reports::ReportParagraph{line});
    }
  }
}

// A model's parts by where they stand in the report: the summary (the
// verdict, whatever its faces), the inputs (header values unless said
// otherwise) and the results, each on the report face.
struct Sections {
  // The three documents serve only as lists of blocks; their titles and title blocks are never
  // filled.
  ReportDocument summary, inputs, results;
};

Sections split_model(const results::Model& m) {
  using results::Section;
  Sections out;
  for (const results::Part& part : m.parts) {
    // Must come before the test of the faces: a summary part is kept even when it is not marked
    // for the report.
    if (part.section == Section::kSummary) {
      add_part(out.summary, part);
      continue;
    }
    if ((part.faces & results::kReport) == 0) continue;
    const bool values = std::holds_alternative<results::Values>(part.body);
    // A part that leaves its section to kAuto is placed by its body: values go to the inputs,
    // tables and notes to the results. An explicit section overrides this.
    const bool input =
        part.section == Section::kInputs || (part.section == Section::kAuto && values);
    add_part(input ? out.inputs : out.results, part);
  }
  return out;
}

// Moves the blocks and leaves `from` empty, so any question about what it held has to be asked
// before the call.
void append(ReportDocument& to, ReportDocument& from) {
  for (reports::ReportBlock& block : from.blocks) to.blocks.push_back(std::move(block));
  from.blocks.clear();
}

}  // namespace

void add_model_blocks(ReportDocument& doc, const results::Model& m) {
  if (!m.title.empty()) doc.blocks.push_back(reports::ReportHeading{m.title, 2});
  Sections parts = split_model(m);
  // Worked out before the three appends, which empty the sections; afterwards the test would
  // always find nothing and add the paragraph to every model.
  const bool any = !parts.summary.blocks.empty() || !parts.inputs.blocks.empty() ||
                   !parts.results.blocks.empty();
  append(doc, parts.summary);
  append(doc, parts.inputs);
  append(doc, parts.results);
  if (!any) doc.blocks.push_back(reports::ReportParagraph{"El estudio no da resultados."});
}

namespace {

// ---------------------------------------------------------------- from tables

std::string cell_text(const Cell& c) {
  if (const auto* i = std::get_if<long long>(&c)) return std::to_string(*i);
  if (const auto* f = std::get_if<float>(&c)) {
    // A float that is infinite or not a number is printed as the undefined mark, the same as a
    // cell that holds none of the three types tested here.
    return std::isfinite(*f) ? shortest_text(*f) : std::string(kUndefinedText);
  }
  if (const auto* s = std::get_if<std::string>(&c)) return *s;
  return std::string(kUndefinedText);
}

// The text face of a report written by hand (or streamed).
std::string text_face(const Report& rep) {
  if (!rep.stream) return rep.text;
  std::ostringstream out;
  rep.stream(out, Format::kTexto, "", kCsvPlain);
  return out.str();
}

// A report written by hand: its text report as it stands (its tables are
// read only for the fault chart).
void add_text(ReportDocument& doc, const Report& rep) {
  reports::ReportPreformatted text;
  const std::string all = text_face(rep);
  std::size_t from = 0;
  while (from < all.size()) {
    std::size_t end = all.find('\n', from);
    if (end == std::string::npos) end = all.size();
    text.lines.push_back(all.substr(from, end - from));
    // Steps over the line break. For "a\nb\n" this yields "a" and "b" and stops at the end of the
    // text, without a last empty line. Blank lines inside the text are kept; those at its end are
    // removed below.
    from = end + 1;
  }
  while (!text.lines.empty() && text.lines.back().empty()) text.lines.pop_back();
  doc.blocks.push_back(std::move(text));
}

// The rows of a CSV text (RFC 4180: quoted fields, CRLF line ends).
std::vector<std::vector<std::string>> csv_rows(const std::string& csv) {
  // Starts with one open row: fields are always added to rows.back(), so the list must not be
  // empty while reading.
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one, and the second is skipped: "a ""b""" in
      // quotes reads as a "b". This must be tested before the single quote, which closes the
      // field.
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
        field.push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field.push_back(c);
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(std::move(field));
      // A moved-from string has no guaranteed content, so the clear is what makes the next field
      // start empty.
      field.clear();
    } else if (c == '\n') {
      rows.back().push_back(std::move(field));
      field.clear();
      // Opens the next row at once. When the text ends in a line break this last row stays empty
      // and is dropped after the loop.
      rows.emplace_back();
    } else if (c != '\r') {
      // A carriage return outside quotes is skipped, so CRLF and LF give the same rows; inside
      // quotes it is kept as part of the field.
      field.push_back(c);
    }
  }
  // Closes a last line that has no line break. For "a," the field is empty but the row already
  // holds "a", so the empty second field is still added.
  if (!field.empty() || !rows.back().empty()) rows.back().push_back(std::move(field));
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// The tables of a report written by hand, as report tables.
std::vector<ReportTable> tables_of(const Report& rep) {
  std::vector<ReportTable> out;
  if (rep.stream) {
    // A streamed report: its main CSV table read back (the others may hold
    // a row per bus for every fault, too many to read for a chart).
    for (const std::string& name : rep.stream_tables) {
      std::ostringstream csv;
      rep.stream(csv, Format::kCsv, name, kCsvPlain);
      auto rows = csv_rows(csv.str());
      // A table that gives no CSV text is passed over for the next name. The first one with at
      // least a header row is taken and ends the search, even if no data rows follow.
      if (rows.empty()) continue;
      ReportTable t;
      t.caption = name;
      // The header row is moved out and then erased, so that t.rows holds data only. The alignment
      // is not set for a table read back this way.
      t.headings = std::move(rows.front());
      rows.erase(rows.begin());
      t.rows = std::move(rows);
      out.push_back(std::move(t));
      break;
    }
    return out;
  }
  for (const Table& table : rep.tables) {
    ReportTable t;
    t.caption = table.name;
    t.headings = table.header;
    // Columns begin as numeric, and one text cell anywhere in a column turns the whole of it to
    // the left. The check on the index covers rows wider than the header.
    t.align.assign(table.header.size(), Align::kDecimal);
    for (const auto& row : table.rows) {
      std::vector<std::string> cells;
      for (std::size_t c = 0; c < row.size(); ++c) {
        cells.push_back(cell_text(row[c]));
        if (c < t.align.size() && std::holds_alternative<std::string>(row[c]))
          t.align[c] = Align::kLeft;
      }
      t.rows.push_back(std::move(cells));
    }
    out.push_back(std::move(t));
  }
  return out;
}

// ---------------------------------------------------------------- figures

// The fault current per bus of a fault study, as a bar chart, when the
// study has at most 60 buses: the first table of at most 60 rows with a
// fault current column, labelled by its first column.
void add_fault_chart(ReportDocument& doc, const std::vector<ReportTable>& tables) {
  for (const ReportTable& table : tables) {
    const ReportTable* t = &table;
    // Empty tables and those beyond the limit are skipped, not cut: a study whose first table has
    // 61 rows can still be charted from a later, shorter one.
    if (t == nullptr || t->rows.empty() || t->rows.size() > 60) continue;
    std::size_t col = 0;
    // Starts at 1 because column 0 supplies the labels; this also leaves 0 free to mean that no
    // current column was found.
    for (std::size_t c = 1; c < t->headings.size(); ++c) {
      std::string h = t->headings[c];
      for (char& ch : h) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      // A fault current: in kA, or in per unit in the legacy method.
      if (h.find("corriente") != std::string::npos || h.find("[ka]") != std::string::npos ||
          h.ends_with("_ka")) {
        // The first matching column wins. Headings are compared in lower case, so "Corriente [kA]"
        // and "ikss_kA" both match.
        col = c;
        break;
      }
    }
    if (col == 0) continue;
    std::vector<std::string> labels;
    std::vector<double> values;
    for (const auto& row : t->rows) {
      labels.push_back(row.empty() ? "" : row[0]);
      double v = NAN;
      if (col < row.size()) {
        char* end = nullptr;
        // strtod reads the number at the start of the cell and ignores what follows it. Where it
        // reads nothing, the value becomes NAN instead of being left out, which keeps labels and
        // values the same length and in step.
        v = std::strtod(row[col].c_str(), &end);
        if (end == row[col].c_str()) v = NAN;
      }
      values.push_back(v);
    }
    doc.blocks.push_back(renderers::bar_chart("Corriente de falla por barra: " + t->headings[col],
                                              std::move(labels), std::move(values),
                                              t->headings[col]));
    // At most one chart is added for each study.
    return;
  }
}

// ---------------------------------------------------------------- header

void read_header_file(const std::string& path, reports::TitleBlock& b) {
  std::string text;
  try {
    text = data::read_whole_file(path, data::kMaxDesignFileBytes);
  } catch (const data::ReadFailure& failure) {
    throw Failure(kExitBadInput, "--encabezado: no se puede leer \"" +
                                     data::shown_token(path, 100) +
                                     "\": " + data::sentence_reason(failure));
  }
  // With exceptions turned off, bad JSON comes back as a discarded value, so it ends in the same
  // message as valid JSON that is not an object.
  const Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    throw Failure(kExitBadInput, "--encabezado: \"" + data::shown_token(path, 100) +
                                     "\" no es un objeto JSON ({\"proyecto\": \"...\", ...})");
  }
  // The Spanish keys the file may use and the field each one fills. A key added here should also
  // go into the message below, which lists them by hand.
  const std::pair<const char*, std::string*> fields[] = {
      {"proyecto", &b.project},   {"cliente", &b.client},    {"sitio", &b.site},
      {"ingeniero", &b.engineer}, {"revision", &b.revision}, {"fecha", &b.date}};
  for (auto it = j.begin(); it != j.end(); ++it) {
    std::string* target = nullptr;
    for (const auto& [key, field] : fields) {
      if (it.key() == key) target = field;
    }
    // An unknown key is an error rather than ignored, so a misspelt "projecto" is reported and
    // does not silently leave the field blank.
    if (target == nullptr) {
      throw Failure(kExitBadInput,
                    "--encabezado: \"" + data::shown_token(it.key(), 40) +
                        "\" no es un campo del encabezado (proyecto, cliente, sitio, ingeniero, "
                        "revision, fecha)");
    }
    // Only strings are taken: {"revision": 2} is refused while {"revision": "2"} is accepted. An
    // empty string is accepted too and replaces what the field held.
    if (!it.value().is_string()) {
      throw Failure(kExitBadInput,
                    "--encabezado: \"" + it.key() + "\" debe ser un texto entre comillas");
    }
    *target = it.value().get<std::string>();
  }
}

// Only the last component is printed, so the report shows "red.json" for "datos/red.json" and not
// the directories. A path without a slash is returned whole.
std::string file_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The commands whose reports get the bar chart of fault currents.
bool is_fault_study(const std::string& command) {
  return command == "trifasica" || command == "monofasica" || command == "cortocircuito";
}

// A study's sections after its summary: the method and the standard it
// follows, its data and results, its figures, its warnings; headings at
// `level`.
void add_sections(ReportDocument& doc, int level, const std::vector<std::string>& method,
                  ReportDocument inputs, ReportDocument body, ReportDocument figures,
                  const std::vector<std::string>& warnings) {
  doc.blocks.push_back(reports::ReportHeading{"Método", level});
  for (const std::string& line : method) doc.blocks.push_back(reports::ReportParagraph{line});
  if (!inputs.blocks.empty()) {
    doc.blocks.push_back(reports::ReportHeading{"Datos", level});
    append(doc, inputs);
  }
  // At level 2 the caller, add_study_section, passes no inputs because the body already holds
  // them, so one heading covers both. At level 1 the heading is always "Resultados".
  doc.blocks.push_back(reports::ReportHeading{
      inputs.blocks.empty() && level > 1 ? "Datos y resultados" : "Resultados", level});
  for (reports::ReportBlock& block : body.blocks) doc.blocks.push_back(std::move(block));
  if (!figures.blocks.empty()) {
    doc.blocks.push_back(reports::ReportHeading{"Figuras", level});
    for (reports::ReportBlock& f : figures.blocks) doc.blocks.push_back(std::move(f));
  }
  doc.blocks.push_back(reports::ReportHeading{"Avisos", level});
  // The section is always present, so a reader can tell a study without warnings from a report
  // that leaves them out.
  if (warnings.empty()) {
    doc.blocks.push_back(reports::ReportParagraph{"Sin avisos."});
  } else {
    doc.blocks.push_back(reports::ReportWarnings{warnings});
  }
}

// The document laid out on the paper KZ_PAPEL names, into the report's files.
void render_into(Report& report, const std::string& path, const std::string& ext,
                 const ReportDocument& doc) {
  std::string out;
  const reports::Paper paper = reports::paper_from_environment();
  // Any extension but ".pdf" is rendered as HTML; add_report_file has by then refused everything
  // except .pdf, .html and .htm.
  const std::optional<std::string> error = ext == ".pdf" ? renderers::report_pdf(doc, paper, out)
                                                         : renderers::report_html(doc, paper, out);
  if (error) throw Failure(kExitBadInput, "--informe: " + *error);
  // Nothing is written to disk here: the bytes are queued under the option's name and the path,
  // and only once the renderer has reported no error.
  report.files.push_back({"--informe", path, std::move(out)});
}

}  // namespace

// The report's options, as add_report_options names them.
constexpr std::string_view kReportOptions[] = {"--informe",  "--encabezado", "--proyecto",
                                               "--cliente",  "--sitio",      "--ingeniero",
                                               "--revision", "--fecha"};

// Tests the argument against each entry of kReportOptions through names_option.
bool report_option(std::string_view arg) {
  for (const std::string_view option : kReportOptions) {
    if (names_option(arg, option)) return true;
  }
  return false;
}

// CLI11 stores the values through references to the fields of `r`, so `r` must outlive the
// parsing. An option added here must also be listed in kReportOptions, or report_option will not
// recognise it.
void add_report_options(CLI::App& sub, ReportRequest& r) {
  const char* group = "Informe";
  sub.add_option("--informe", r.path,
                 "El informe del estudio: ARCHIVO.pdf o ARCHIVO.html (o .txt, el texto); "
                 "KZ_PAPEL=a4 o carta da el papel")
      ->type_name("ARCHIVO")
      ->group(group);
  sub.add_option("--encabezado", r.header_file,
                 "Archivo JSON del encabezado del informe: proyecto, cliente, sitio, ingeniero, "
                 "revision, fecha")
      ->type_name("ARCHIVO")
      ->group(group);
  sub.add_option("--proyecto", r.project, "Proyecto, en el encabezado del informe")
      ->type_name("TEXTO")
      ->group(group);
  sub.add_option("--cliente", r.client, "Cliente")->type_name("TEXTO")->group(group);
  sub.add_option("--sitio", r.site, "Sitio")->type_name("TEXTO")->group(group);
  sub.add_option("--ingeniero", r.engineer, "Ingeniero")->type_name("TEXTO")->group(group);
  sub.add_option("--revision", r.revision, "Revisión")->type_name("TEXTO")->group(group);
  sub.add_option("--fecha", r.date, "Fecha")->type_name("TEXTO")->group(group);
}

void add_report_file(Report& report, const ReportRequest& r) {
  // Without --informe nothing is done: the header file and the title options are not even looked
  // at.
  if (r.path.empty()) return;
  const std::string ext = lower_extension(r.path);
  if (ext != ".pdf" && ext != ".html" && ext != ".htm" && ext != ".txt") {
    throw Failure(kExitBadInput,
                  "--informe: \"" + r.path + "\" debe terminar en .pdf, .html o .txt");
  }
  if (ext == ".txt") {
    // The text face, as --formato texto writes it.
    std::string text = report.text;
    // A model, when there is one, is written out afresh and takes the place of the report's own
    // text.
    if (report.model) {
      std::ostringstream out;
      write_text(*report.model, out);
      text = out.str();
    }
    report.files.push_back({"--informe", r.path, std::move(text)});
    // The plain text has no title block, so the header file and the title options play no part in
    // it.
    return;
  }
  ReportDocument doc;
  const std::string method = r.method.empty() ? "legado" : r.method;
  const std::string name = study_name(r.command, method);
  doc.title = "Informe: " + name;
  reports::TitleBlock& b = doc.title_block;
  // The title block is filled in three layers, each over the last: the command's own block, the
  // header file, then the options. With "cliente" in the file and --cliente given, the option's
  // text is printed; an empty option changes nothing.
  if (report.title_block) b = *report.title_block;
  if (!r.header_file.empty()) read_header_file(r.header_file, b);
  // An option given on the command line stands over the header file's.
  const std::pair<const std::string*, std::string*> given[] = {
      {&r.project, &b.project},   {&r.client, &b.client},     {&r.site, &b.site},
      {&r.engineer, &b.engineer}, {&r.revision, &b.revision}, {&r.date, &b.date}};
  for (const auto& [option, field] : given) {
    if (!option->empty()) *field = *option;
  }
  // Set after all the layers, so the study's name always comes from the command and method.
  b.study = name;
  doc.version = std::string(data::suite_version());
  doc.creator = "kz " + r.command;
  doc.created = std::time(nullptr);
  // An input of "-" or none has no file to name or to hash, so both footer fields stay empty.
  if (!r.input.empty() && r.input != "-") {
    doc.input_name = file_name(r.input);
    try {
      // The file is read at this point, so the digest covers its bytes as they are when the report
      // is made. A file that cannot be read stops the report.
      doc.input_sha256 =
          renderers::sha256_hex(data::read_whole_file(r.input, data::kMaxNetworkFileBytes));
    } catch (const data::ReadFailure& failure) {
      throw Failure(kExitBadInput, "--informe: no se puede leer \"" +
                                       data::shown_token(r.input, 100) +
                                       "\": " + data::sentence_reason(failure));
    }
  }

  // A command that lays out its own pages adds them to a document whose title block and input data
  // are already filled; the summary and sections below are skipped.
  if (report.pages) {
    report.pages(doc);
    render_into(report, r.path, ext, doc);
    return;
  }

  // The study: its results and warnings first laid out, so that the
  // summary can name what follows.
  Sections parts;
  // Refers to the member inside `parts`, so it still names the right document after `parts` is
  // assigned from split_model below.
  ReportDocument& body = parts.results;
  std::vector<ReportTable> tables;
  if (report.model) {
    parts = split_model(*report.model);
    if (!report.model->title.empty())
      body.blocks.insert(body.blocks.begin(), reports::ReportHeading{report.model->title, 2});
    // The tables are copied, because the body is moved into the document later while the chart and
    // the summary still need them.
    for (const reports::ReportBlock& block : body.blocks) {
      if (const auto* t = std::get_if<ReportTable>(&block)) tables.push_back(*t);
    }
  } else {
    // Without a model the printed body is the preformatted text; the tables read from the same
    // report serve only the chart and the summary.
    add_text(body, report);
    tables = tables_of(report);
  }
  ReportDocument figures;
  for (const reports::ReportFigure& f : report.figures) figures.blocks.push_back(f);
  if (is_fault_study(r.command)) add_fault_chart(figures, tables);
  // The data's warnings, then the study's.
  std::vector<std::string> warnings = report.warnings;
  if (report.model)
    warnings.insert(warnings.end(), report.model->warnings.begin(), report.model->warnings.end());

  doc.blocks.push_back(reports::ReportHeading{"Resumen", 1});
  doc.blocks.push_back(reports::ReportParagraph{
      name + ". Datos: " + (doc.input_name.empty() ? "sin archivo" : doc.input_name) + "."});
  // The verdict the study gives; a study that gives none shows its first
  // table of results (its main figures), repeated in full below.
  if (!parts.summary.blocks.empty()) {
    append(doc, parts.summary);
  } else {
    for (const ReportTable& t : tables) {
      // Longer tables are passed over for the next one, and if all exceed 30 rows the summary has
      // no table. The copy gets a caption when it has none, while the original stays as it was.
      if (t.rows.size() <= 30) {
        ReportTable first = t;
        if (first.caption.empty()) first.caption = "Resultados principales";
        doc.blocks.push_back(std::move(first));
        break;
      }
    }
  }
  // One warning reads "1 aviso (ver Avisos).", three read "3 avisos (ver Avisos).".
  doc.blocks.push_back(reports::ReportParagraph{
      warnings.empty() ? "Sin avisos."
                       : std::to_string(warnings.size()) +
                             (warnings.size() == 1 ? " aviso" : " avisos") + " (ver Avisos)."});

  // The sections are moved from here on, so the summary, which draws on parts and tables, has to
  // be finished first.
  add_sections(doc, 1, method_text(r.command, method), std::move(parts.inputs), std::move(body),
               std::move(figures), warnings);

  render_into(report, r.path, ext, doc);
}

void add_study_section(ReportDocument& doc, const results::Model& model, const std::string& command,
                       const std::string& method,
                       const std::vector<reports::ReportFigure>& figures) {
  doc.blocks.push_back(
      reports::ReportHeading{study_name(command, method.empty() ? "legado" : method), 1});
  ReportDocument body;
  // Puts the model's summary, inputs and results together in the body, which is why add_sections
  // is given an empty inputs document below.
  add_model_blocks(body, model);
  ReportDocument drawn;
  for (const reports::ReportFigure& f : figures) drawn.blocks.push_back(f);
  if (is_fault_study(command)) {
    std::vector<ReportTable> tables;
    // These blocks include the values tables, but their headings "Magnitud", "Valor" and "Unidad"
    // match no current column, so the chart passes over them.
    for (const reports::ReportBlock& block : body.blocks) {
      if (const auto* t = std::get_if<ReportTable>(&block)) tables.push_back(*t);
    }
    add_fault_chart(drawn, tables);
  }
  add_sections(doc, 2, method_text(command, method.empty() ? "legado" : method), ReportDocument{},
               std::move(body), std::move(drawn), model.warnings);
}

}  // namespace kz
