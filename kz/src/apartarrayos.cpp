// kz apartarrayos: the surge-arrester selection from a JSON design file.
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>

#include "arrester/core.h"
#include "commands.h"
#include "data/numbers.h"
#include "kz/design_file.h"
#include "kz/model_output.h"
#include "kz/output.h"
#include "studies.h"

namespace kz {

namespace {

using Check = std::function<std::optional<std::string>(float, const DesignValues&)>;
using Kind = FieldSpec::Kind;

// kz's own sentence for the core's refusal of a value.
std::optional<std::string> sentence(std::optional<arrester::Refusal> refusal) {
  // No refusal comes back as nullopt, which is what a FieldSpec check returns for a value it
  // takes, so a check can hand the core's answer straight through this function.
  if (!refusal) return std::nullopt;
  switch (*refusal) {
    case arrester::Refusal::kNotZero: return "no puede ser cero";
    case arrester::Refusal::kOutOfReach: return "valor fuera de alcance";
    case arrester::Refusal::kGroundingRange: return "elija una condición de 1 a 4";
    case arrester::Refusal::kDistanceRange: return "elija una distancia de 1 a 3";
  }
  // Reached by a refusal that has no case above. The result then reads as "taken" to a field
  // check, so a refusal added to the core needs its own sentence in the switch.
  return std::nullopt;
}

// The nominal and 8/20 us voltages of a rating divide the results; the
// screens' checks see the NBI given before them.
Check rating_voltage() {
  return [](float v, const DesignValues& so_far) -> std::optional<std::string> {
    // `so_far` holds the fields taken before this one. NBI is missing from it when the file leaves
    // it out or its value was not taken; that is a problem of its own, so here the voltage is
    // tested for zero alone and no comparison is made with an unknown NBI.
    const auto nbi = so_far.numbers.find("NBI");
    if (nbi == so_far.numbers.end())
      return sentence(v == 0.0f ? std::optional(arrester::Refusal::kNotZero) : std::nullopt);
    return sentence(arrester::refuse_rating_voltage(nbi->second, v));
  };
}

// Works as rating_voltage does, with the core's separate rule for Vd1 and Vd2.
Check wave_voltage() {
  return [](float v, const DesignValues& so_far) -> std::optional<std::string> {
    const auto nbi = so_far.numbers.find("NBI");
    if (nbi == so_far.numbers.end())
      return sentence(v == 0.0f ? std::optional(arrester::Refusal::kNotZero) : std::nullopt);
    return sentence(arrester::refuse_wave_voltage(nbi->second, v));
  };
}

// Decided: the line-substation condition must be 1 or 2 (0 is the screen's
// default, 2). The screen takes any answer and leaves the discharge current
// as it was, which on a single run is a made-up 0.
const Check kCondition = [](float v, const DesignValues&) -> std::optional<std::string> {
  // Comparing floats exactly is sound here because 0, 1 and 2 have exact float forms: 1.5 or 3
  // gets the sentence below, while 0 passes and stays 0 in the record.
  if (v == 0.0f || v == 1.0f || v == 2.0f) return std::nullopt;
  return "elija 1 o 2";
};

// The typed quantities of the arrester record under their symbols; g, c and
// d may be left out and take the screens' defaults (2, 2, 1).
const std::vector<FieldSpec>& arrester_fields() {
  // The order carries meaning: NBI must stand before Vn1, Vn2, Vd1 and Vd2, whose checks look it
  // up among the fields already taken. Problems are also reported in this order. An empty check
  // sets no limit of its own. The list is built on the first call and lives until the program
  // ends, so the reference may be kept.
  static const std::vector<FieldSpec> fields = {
      {"Vn", Kind::kNumber, "kV", "voltaje nominal del sistema", true, {}},
      {"Vm", Kind::kNumber, "kV", "voltaje máximo del sistema", true, {}},
      {"f", Kind::kNumber, "Hz", "frecuencia", true, {}},
      {"NBI", Kind::kNumber, "kV", "nivel básico de impulso", true, {}},
      {"g", Kind::kNumber, "", "condición de aterrizamiento 1 a 4; sin él, 2", false,
       [](float v, const DesignValues&) { return sentence(arrester::refuse_grounding(v)); }},
      {"c", Kind::kNumber, "", "condición línea-subestación 1 o 2; sin él, 2", false, kCondition},
      {"d", Kind::kNumber, "", "distancia rayo-apartarrayos 1 a 3; sin él, 1", false,
       [](float v, const DesignValues&) { return sentence(arrester::refuse_distance(v)); }},
      {"class", Kind::kText, "", "clase de apartarrayos", true, {}},
      {"type", Kind::kText, "", "tipo de apartarrayos", true, {}},
      {"Vn1", Kind::kNumber, "kV", "tensión nominal 1", true, rating_voltage()},
      {"Vn2", Kind::kNumber, "kV", "tensión nominal 2", true, rating_voltage()},
      {"Id1", Kind::kNumber, "kA", "corriente de descarga 1", true, {}},
      {"Id2", Kind::kNumber, "kA", "corriente de descarga 2", true, {}},
      {"Vi1", Kind::kNumber, "kV", "tensión 1.2/50 µs 1", true, {}},
      {"Vi2", Kind::kNumber, "kV", "tensión 1.2/50 µs 2", true, {}},
      {"Vd1", Kind::kNumber, "kV", "tensión 8/20 µs 1", true, wave_voltage()},
      {"Vd2", Kind::kNumber, "kV", "tensión 8/20 µs 2", true, wave_voltage()},
  };
  return fields;
}

}  // namespace

// Turns the text into a record in two passes: first field by field, collecting all the problems
// into one message, then the core's check on the filled record. `path` serves only to name the
// file in those messages; the file itself is read by the caller.
arrester::ArresterData arrester_design_from_text(const std::string& text, const std::string& path) {
  const DesignRead read = read_design(text, arrester_fields());
  // Throws when there is any problem, so past this line the required fields are known to be
  // present and `num` may use at(). An optional field has no such promise and must go through
  // `choice`.
  fail_on_problems(path, read.problems);
  const DesignValues& v = read.values;
  auto num = [&v](const char* name) { return v.numbers.at(name); };
  // A choice left out is 0, which the core takes to its default.
  auto choice = [&v](const char* name) {
    // A field written as null counts as left out, so "g": null and a file without g both give 0.
    const auto it = v.numbers.find(name);
    return it == v.numbers.end() ? 0.0f : it->second;
  };
  // Only the typed quantities are filled here. Derived ones that the model later shows, such as
  // Ce, Kd, Va, M1 or X1, are left to arrester::solve.
  arrester::ArresterData a;
  a.Vn = num("Vn");
  a.Vm = num("Vm");
  a.f = num("f");
  a.NBI = num("NBI");
  a.g = choice("g");
  a.c = choice("c");
  a.d = choice("d");
  a.class_text = v.texts.at("class");
  a.type_text = v.texts.at("type");
  a.Vn1 = num("Vn1");
  a.Vn2 = num("Vn2");
  a.Id1 = num("Id1");
  a.Id2 = num("Id2");
  a.Vi1 = num("Vi1");
  a.Vi2 = num("Vi2");
  a.Vd1 = num("Vd1");
  a.Vd2 = num("Vd2");
  // The field checks are the core's; its check of the whole record is the
  // last word.
  if (auto problem = arrester::check_data(a)) {
    // One refusal makes a list of one line, such as "Vd1": no puede ser cero, under the same
    // heading as the field problems. The dereference relies on `sentence` having a case for the
    // refusal. The call throws, so a refused record is never returned.
    fail_on_problems(path, {"\"" + problem->field + "\": " + *sentence(problem->refusal)});
  }
  return a;
}

namespace {

// A number of the record on its way to a table row; `unit` is empty for a pure number. The
// pointers are to string literals, so nothing is owned.
struct Named {
  const char* name;
  float value;
  const char* unit;
};

}  // namespace

// The study described once: the record of every quantity (JSON "data",
// the CSV table, the text's first table) and the selection the screens
// show, on the human faces only.
results::Model arrester_model(const arrester::ArresterData& a) {
  // Expects a record already solved. The numbers are split into two lists because the texts class
  // and type go between them, and the order here is the order of the rows.
  const std::vector<Named> before = {{"Vn", a.Vn, "kV"},   {"Vm", a.Vm, "kV"}, {"f", a.f, "Hz"},
                                     {"NBI", a.NBI, "kV"}, {"g", a.g, ""},     {"Ce", a.Ce, ""},
                                     {"c", a.c, ""},       {"d", a.d, ""},     {"Kd", a.Kd, ""},
                                     {"Va", a.Va, "kV"},   {"Id", a.Id, "kA"}};
  const std::vector<Named> after = {
      {"Vn1", a.Vn1, "kV"}, {"Vn2", a.Vn2, "kV"}, {"Id1", a.Id1, "kA"}, {"Id2", a.Id2, "kA"},
      {"Vi1", a.Vi1, "kV"}, {"Vi2", a.Vi2, "kV"}, {"Vd1", a.Vd1, "kV"}, {"Vd2", a.Vd2, "kV"},
      {"S1", a.S1, ""},     {"S2", a.S2, ""},     {"M1", a.M1, "%"},    {"M2", a.M2, "%"},
      {"Vt", a.Vt, "kV"},   {"X1", a.X1, "m"},    {"X2", a.X2, "m"}};
  using results::Kind;
  results::Model m;
  m.study = "apartarrayos";
  m.title = "APARTARRAYOS";

  // The rows come to 11 + 2 + 15 = 28, each with its cells in the order of the columns below:
  // symbol, value, unit. Class and type put a text in the value cell.
  std::vector<results::Row> record;
  for (const Named& n : before) record.push_back({n.name, n.value, n.unit});
  record.push_back({"class", a.class_text, ""});
  record.push_back({"type", a.type_text, ""});
  for (const Named& n : after) record.push_back({n.name, n.value, n.unit});
  results::Table data;
  data.name = "apartarrayos";
  data.json_key = "data";
  data.json_form = results::Table::JsonForm::kRecord;
  data.columns = {{"campo", "CAMPO", "", Kind::kText},
                  {"valor", "VALOR", "", Kind::kFloat},
                  {"unidad", "UNIDAD", "", Kind::kText}};
  data.align = "lrl";
  // Captured by value because the rows are pulled when the report is written, after this function
  // has returned; a reference to `record` would dangle by then.
  data.rows = [record] { return results::rows_of(record); };
  m.add_table(std::move(data));

  // These values are finished texts, unit included, so plain_text decides how each number looks,
  // and an undefined one appears as NO DEFINIDO.
  const std::vector<results::Row> selection = {
      {"CLASE:", a.class_text},
      {"TIPO:", a.type_text},
      {"CORRIENTE DE DESCARGA:", plain_text(a.Id1) + " [KA]"},
      {"NBI:", plain_text(a.NBI) + " [KV]"},
      {"FRECUENCIA DE OPERACION:", plain_text(a.f) + " [Hz]"},
      {"MARGEN DE PROTECCION 1:", plain_text(a.M1) + " %"},
      {"MARGEN DE PROTECCION 2:", plain_text(a.M2) + " %"},
      {"INSTALACION 1 A:", plain_text(a.X1) + " [m] DEL TRANSFORMADOR"},
      {"INSTALACION 2 A:", plain_text(a.X2) + " [m] DEL TRANSFORMADOR"}};
  // A negative margin: that rating does not protect the equipment, and the
  // heading says so as the screen does; every number stays as computed.
  const std::optional<std::string> refusal = arrester::not_selectable_reason(a);
  // `selectable` is true exactly when there is no refusal, and the reason is added only on a
  // refusal, so a reader of the JSON must expect that key to be absent.
  results::Values verdict{"", {{"selectable", "SE PUEDE SELECCIONAR", "", !refusal}}};
  if (refusal) verdict.values.push_back({"selectable_reason", "MOTIVO", "", *refusal});
  m.add_values(std::move(verdict), results::kJson);
  // Marks the part just added, so it must directly follow its add call; a part added in between
  // would take the section instead.
  m.parts.back().section = results::Section::kSummary;

  results::Table chosen;
  chosen.name = "seleccion";
  // Chosen from the same `refusal` as the JSON verdict, so the faces cannot disagree.
  chosen.heading = refusal ? "NO SE PUEDE SELECCIONAR" : "SE PUEDE SELECCIONAR";
  chosen.layout = results::Table::TextLayout::kPairs;
  chosen.columns = {{"dato", "DATO", "", Kind::kText}, {"valor", "VALOR", "", Kind::kText}};
  chosen.rows = [selection] { return results::rows_of(selection); };
  m.add_table(std::move(chosen), results::kHumanFaces);
  m.parts.back().section = results::Section::kSummary;
  return m;
}

namespace {

// The names must match arrester_fields, since read_design reports an unknown or missing field as a
// problem; a field renamed there must be renamed here and in arrester_design_from_text. g, c and d
// are written out with their default values 2, 2 and 1.
std::string arrester_template() {
  return template_text({{"Vn", 230},
                        {"Vm", 245},
                        {"f", 60},
                        {"NBI", 900},
                        {"g", 2},
                        {"c", 2},
                        {"d", 1},
                        {"class", "ESTACION"},
                        {"type", "OXIDO DE ZINC"},
                        {"Vn1", 192},
                        {"Vn2", 198},
                        {"Id1", 10},
                        {"Id2", 10},
                        {"Vi1", 500},
                        {"Vi2", 520},
                        {"Vd1", 600},
                        {"Vd2", 620}});
}

}  // namespace

Command apartarrayos_command() {
  return {"apartarrayos", [](CLI::App& sub) -> Runner {
            sub.description(
                "Apartarrayos: voltaje nominal, corriente de descarga, márgenes de protección y "
                "distancias al transformador, de un archivo de diseño JSON.");
            footer_when_shown(
                sub,
                [] {
                  return fields_help(arrester_fields()) +
                         "Ejemplos:\n  kz apartarrayos --plantilla > apartarrayos.json";
                },
                "  kz apartarrayos apartarrayos.json --formato csv -o resultados/");
            // Shared because CLI11 keeps references to these variables and fills them while
            // parsing, after this lambda has returned. The runner's copies keep them alive, so the
            // runner must be held until parsing is over.
            auto file = std::make_shared<std::string>();
            auto want_template = std::make_shared<bool>(false);
            // Not marked as required, because --plantilla runs without a file; the runner tests
            // for the missing name itself.
            sub.add_option("DISEÑO", *file, "Archivo de diseño (JSON)")->type_name("ARCHIVO");
            sub.add_flag("--plantilla", *want_template,
                         "Escribe un archivo de diseño completo para empezar");
            return [file, want_template](const Request&) -> Report {
              // Tested before the file name, so a design file given along with --plantilla is not
              // read.
              if (*want_template) {
                Report rep;
                rep.study = "apartarrayos";
                rep.verbatim = arrester_template();
                return rep;
              }
              if (file->empty()) {
                throw Failure(kExitBadInput,
                              "falta el archivo de diseño (kz apartarrayos DISEÑO.json)");
              }
              // Runs from the inside out: read the file, check the design, solve it. A Failure
              // from the first two ends the run before the solver starts.
              const arrester::ArresterData a =
                  arrester::solve(arrester_design_from_text(read_text_file(*file), *file),
                                  arrester::built_in_tables());
              // The report shares ownership of the model, since it is written after this runner
              // and its local `a` are gone.
              return model_report(std::make_shared<const results::Model>(arrester_model(a)));
            };
          }};
}

}  // namespace kz
