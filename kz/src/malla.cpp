// kz malla: the grounding-grid study from a JSON design file.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "commands.h"
#include "data/numbers.h"
#include "grid/core.h"
#include "kz/design_file.h"
#include "kz/model_output.h"
#include "kz/output.h"
#include "malla2013.h"

namespace kz {

namespace {

using Check = std::function<std::optional<std::string>(float, const DesignValues&)>;
using Kind = FieldSpec::Kind;

// kz's own sentence for the grid core's refusal of a value.
std::optional<std::string> sentence(std::optional<grid::Refusal> refusal) {
  if (!refusal) return std::nullopt;
  switch (*refusal) {
    case grid::Refusal::kNotPositive: return "debe ser mayor que 0";
    case grid::Refusal::kConductors: return "debe ser un entero de 2 o más";
    case grid::Refusal::kElectrodes: return "debe ser un entero de 1 o más";
    case grid::Refusal::kBreakerChoice: return "elija una opción de 1 a 9";
    case grid::Refusal::kSoilChoice: return "elija una opción de 1 a 5";
    case grid::Refusal::kJointChoice: return "elija 1, 2 o 3";
  }
  return std::nullopt;
}

// The grid core's refusals, as the screens apply them where each value is
// asked.
Check core_check(std::optional<grid::Refusal> (*check)(float)) {
  return [check](float v, const DesignValues&) { return sentence(check(v)); };
}

const Check kPositive = core_check(grid::refuse_positive);

// J given in a design file must select a joint: the temperature it would
// otherwise keep is TM, given instead of J.
const Check kJoint = [](float v, const DesignValues&) {
  return sentence(grid::refuse_joint(v, 0.0f));
};

// The design record's fields as a design file holds them. The choice fields
// KT, J and RS and the values they select (T, TM, RHO) are each optional
// here; the pairs are checked after reading. NE may be left out: the
// program's proposal is used, as an empty answer on its screen keeps it. KM
// and KI replace the computed factors, as the mesh-voltage screen allows.
const std::vector<FieldSpec>& grid_fields() {
  static const std::vector<FieldSpec> fields = {
      {"L", Kind::kNumber, "m", "longitud del terreno", true, kPositive},
      {"W", Kind::kNumber, "m", "ancho del terreno", true, kPositive},
      {"NT", Kind::kNumber, "", "conductores transversales", true,
       core_check(grid::refuse_conductors)},
      {"NL", Kind::kNumber, "", "conductores longitudinales", true,
       core_check(grid::refuse_conductors)},
      {"H", Kind::kNumber, "m", "profundidad de la malla", true, kPositive},
      {"NE", Kind::kNumber, "", "electrodos; sin él, la propuesta del programa", false,
       core_check(grid::refuse_electrodes)},
      {"XR", Kind::kNumber, "", "relación X0/R0 en el bus de falla", true, kPositive},
      {"F", Kind::kNumber, "Hz", "frecuencia de operación", true, kPositive},
      {"KT", Kind::kNumber, "", "duración de la falla, opción 1 a 9; o bien T", false,
       core_check(grid::refuse_breaker_choice)},
      {"T", Kind::kNumber, "s", "duración de la falla (apertura de interruptores); o bien KT",
       false, kPositive},
      {"ICC", Kind::kNumber, "A", "corriente de cortocircuito inicial", true, kPositive},
      {"FC", Kind::kNumber, "", "factor de crecimiento", true, kPositive},
      {"TAMB", Kind::kNumber, "°C", "temperatura ambiente", true, {}},
      {"TF", Kind::kNumber, "s", "duración de la falla (fusión de la malla)", true, kPositive},
      {"J", Kind::kNumber, "", "tipo de unión, opción 1 a 3; o bien TM", false, kJoint},
      {"TM", Kind::kNumber, "°C", "temperatura máxima del conductor; o bien J", false, {}},
      {"DC", Kind::kNumber, "m", "diámetro exterior del conductor", true, kPositive},
      {"RS", Kind::kNumber, "", "terreno, opción 1 a 5 (5: RHO dado); o bien RHO", false,
       core_check(grid::refuse_soil_choice)},
      {"RHO", Kind::kNumber, "Ω·m", "resistividad media del terreno; o bien RS", false, kPositive},
      {"RHOS", Kind::kNumber, "Ω·m", "resistividad superficial", true, {}},
      {"HS", Kind::kNumber, "m", "grosor de la capa de grava", true, {}},
      {"LR", Kind::kNumber, "m", "longitud de los electrodos", true, kPositive},
      {"BR", Kind::kNumber, "m", "diámetro de los electrodos", true, kPositive},
      {"KM", Kind::kNumber, "", "factor de malla en lugar del calculado", false, kPositive},
      {"KI", Kind::kNumber, "", "factor de irregularidad en lugar del calculado", false, kPositive},
  };
  return fields;
}

// What a design file asks for, as the core takes it: the record, the tables
// and the replacements. A value given in place of its choice goes in
// through the core's own ways: T as the only entry of a duration table, TM
// as the temperature a joint choice of 0 keeps, RHO as the typed
// resistivity of soil choice 5.
struct GridInput {
  // tables is this request's own copy, so overwriting its durations for a typed T does not reach
  // another design read later.
  grid::GridDesign design;
  grid::GridTables tables = grid::built_in_tables();
  grid::GridOverrides overrides;
  bool NE_given = false, KT_given = false, J_given = false, RS_given = false;
};

std::string q(const char* name) { return std::string("\"") + name + "\""; }

// A choice field and the value it selects: exactly one of them.
void choice_pair(const DesignRead& read, const char* choice, const char* value,
                 const std::string& what, std::vector<std::string>& problems) {
  // Adds at most one problem and never throws, so mistakes in several pairs are reported together
  // with those found while reading. With KT and T both given, the first branch speaks; with
  // neither, the second; with one, nothing is added.
  const bool c = read.given.count(choice) > 0, x = read.given.count(value) > 0;
  if (c && x) {
    problems.push_back("se dieron " + q(choice) + " y " + q(value) + " juntos: " + q(choice) +
                       " elige " + q(value) + "; dé solo uno de los dos");
  } else if (!c && !x) {
    problems.push_back("falta " + q(choice) + " o " + q(value) + " (" + what + ")");
  }
}

GridInput read_grid_design(const std::string& path) {
  const DesignRead read = read_design(read_text_file(path), grid_fields());
  std::vector<std::string> problems = read.problems;
  const DesignValues& v = read.values;
  if (read.object) {
    choice_pair(read, "KT", "T", "duración de la falla: opción 1 a 9, o en s", problems);
    choice_pair(read, "J", "TM", "tipo de unión: opción 1 a 3, o la temperatura en °C", problems);
    // RS = 5 is the choice of a typed resistivity: then RHO goes with it.
    const bool typed = v.numbers.count("RS") && data::nearest_int(v.numbers.at("RS")) == 5;
    if (typed && !read.given.count("RHO")) {
      problems.push_back("\"RS\" = 5 pide el valor: falta \"RHO\" (número en Ω·m)");
    } else if (!typed) {
      choice_pair(read, "RS", "RHO", "terreno: opción 1 a 4, o la resistividad en Ω·m", problems);
    }
  }
  fail_on_problems(path, problems);

  GridInput in;
  grid::GridDesign& d = in.design;
  auto num = [&v](const char* name) { return v.numbers.at(name); };
  auto given = [&v](const char* name) { return v.numbers.count(name) > 0; };
  d.L = num("L");
  d.W = num("W");
  d.NT = num("NT");
  d.NL = num("NL");
  d.H = num("H");
  in.NE_given = given("NE");
  d.NE = in.NE_given ? num("NE") : 0.0f;  // 0: the proposal
  d.XR = num("XR");
  d.F = num("F");
  in.KT_given = given("KT");
  if (in.KT_given) {
    d.KT = num("KT");
  } else {
    d.KT = 1;
    in.tables.durations.fill(num("T"));
  }
  d.ICC = num("ICC");
  d.FC = num("FC");
  d.TAMB = num("TAMB");
  d.TF = num("TF");
  in.J_given = given("J");
  d.J = in.J_given ? num("J") : 0.0f;
  d.TM = in.J_given ? 0.0f : num("TM");
  d.DC = num("DC");
  in.RS_given = given("RS");
  d.RS = in.RS_given ? num("RS") : 5.0f;
  d.RHO = given("RHO") ? num("RHO") : 0.0f;
  d.RHOS = num("RHOS");
  d.HS = num("HS");
  d.LR = num("LR");
  d.BR = num("BR");
  if (given("KM")) in.overrides.KM = num("KM");
  if (given("KI")) in.overrides.KI = num("KI");
  // The field checks above are the core's; the core's check of the whole
  // record is the last word.
  if (auto problem = grid::check_design(d)) {
    fail_on_problems(path, {q(problem->field.c_str()) + ": " + *sentence(problem->refusal)});
  }
  return in;
}

// The Spanish name of each step, for the sentence of a design with no
// solution.
std::string step_name(int step) {
  // The empty entry 0 lets step numbers from 1 index the array directly: step 7 gives "7
  // (resistencia a tierra de la malla)".
  static const char* const kNames[] = {"",
                                       "propuesta de electrodos",
                                       "longitudes",
                                       "constante de tiempo",
                                       "factor de decremento",
                                       "corriente corregida",
                                       "calibre del conductor",
                                       "resistencia a tierra de la malla",
                                       "factor de capa superficial",
                                       "voltajes tolerables",
                                       "voltaje de toque de malla",
                                       "voltaje de paso",
                                       "resistencia de la malla con electrodos",
                                       "voltaje de toque con los factores en vigor",
                                       "longitudes de seguridad",
                                       "veredicto"};
  // The bound 15 is the last index of kNames, so a new step needs both changed together. A number
  // outside the range, such as 20, gives "paso 20" rather than a read past the array.
  if (step < 1 || step > 15) return "paso " + std::to_string(step);
  return std::to_string(step) + " (" + kNames[step] + ")";
}

// ---------------------------------------------------------------- report

struct Named {
  // The pointers are not owned; the tables below fill them with string literals, which last for
  // the whole run.
  const char* name;
  float value;
  const char* unit;
};

// The design as the study used it: the values the choices select, and the
// electrodes in force, from the results.
std::vector<Named> design_values(const grid::GridDesign& d, const grid::GridResults& r) {
  // NE, T, TM and RHO come from r and the rest from d, because in the record those four can hold 0
  // or nothing useful. The order here is the order of the rows in the report.
  return {{"L", d.L, "m"},        {"W", d.W, "m"},   {"NT", d.NT, ""},      {"NL", d.NL, ""},
          {"H", d.H, "m"},        {"NE", r.NE, ""},  {"XR", d.XR, ""},      {"F", d.F, "Hz"},
          {"KT", d.KT, ""},       {"T", r.T, "s"},   {"ICC", d.ICC, "A"},   {"FC", d.FC, ""},
          {"TAMB", d.TAMB, "°C"}, {"TF", d.TF, "s"}, {"J", d.J, ""},        {"TM", r.TM, "°C"},
          {"DC", d.DC, "m"},      {"RS", d.RS, ""},  {"RHO", r.RHO, "Ω·m"}, {"RHOS", d.RHOS, "Ω·m"},
          {"HS", d.HS, "m"},      {"LR", d.LR, "m"}, {"BR", d.BR, "m"}};
}

std::vector<Named> result_values(const grid::GridResults& r) {
  return {
      {"NE", r.NE, ""},    {"T", r.T, "s"},      {"TM", r.TM, "°C"},      {"RHO", r.RHO, "Ω·m"},
      {"A", r.A, "m²"},    {"LC", r.LC, "m"},    {"LTOT", r.LTOT, "m"},   {"TA", r.TA, "s"},
      {"DF", r.DF, ""},    {"IG", r.IG, "A"},    {"ACM", r.ACM, "cmil"},  {"MCM", r.MCM, "kcmil"},
      {"RSV", r.RSV, "Ω"}, {"K", r.K, ""},       {"CS", r.CS, ""},        {"VPT", r.VPT, "V"},
      {"VPR", r.VPR, "V"}, {"VTT", r.VTT, "V"},  {"VTR", r.VTR, "V"},     {"D", r.D, "m"},
      {"NG", r.NG, ""},    {"KH", r.KH, ""},     {"KM", r.KM, ""},        {"KI", r.KI, ""},
      {"EM", r.EM, "V"},   {"NMAX", r.NMAX, ""}, {"KS", r.KS, ""},        {"KIS", r.KIS, ""},
      {"ES", r.ES, "V"},   {"AP", r.AP, "m"},    {"RHOA", r.RHOA, "Ω·m"}, {"C1", r.C1, "m"},
      {"C2", r.C2, "m"},   {"K1", r.K1, ""},     {"K2", r.K2, ""},        {"R1", r.R1, "Ω"},
      {"R2", r.R2, "Ω"},   {"R12", r.R12, "Ω"},  {"RG", r.RG, "Ω"},       {"LSE", r.LSE, "m"},
      {"LSR", r.LSR, "m"}};
}

// UNSAFE is listed with the four partial flags, so a program reading the results finds the verdict
// among them too.
std::vector<std::pair<const char*, bool>> flag_values(const grid::GridResults& r) {
  return {{"FT", r.FT}, {"FS", r.FS}, {"FL", r.FL}, {"FR", r.FR}, {"UNSAFE", r.UNSAFE}};
}

// The comments of the verdict screen, one per flag set.
std::vector<std::string> comments(const grid::GridResults& r) {
  // The list is never empty: the verdict is always its last line. It is taken from r.UNSAFE itself
  // and not worked out from the comments added before it.
  std::vector<std::string> out;
  if (r.FT) out.push_back("VOLTAJE DE TOQUE DE MALLA > VOLTAJE DE TOQUE CON ROCA");
  if (r.FS) out.push_back("VOLTAJE DE PASO DE MALLA > VOLTAJE DE PASO CON ROCA");
  if (r.FL) out.push_back("LONGITUD DE SEGURIDAD > LONGITUD DE LA MALLA");
  if (r.FR) out.push_back("RESISTENCIA DE LA MALLA > 10 [Ω]");
  out.push_back(r.UNSAFE ? "LA MALLA NO ES SEGURA" : "LA MALLA ES SEGURA");
  return out;
}

// A choice that was not given has no value: the value it selects was.
bool choice_missing(const GridInput& in, const std::string& name) {
  // NE is left out on purpose of this test: when it was not given, the report still has a number
  // to show, the one in force from the results.
  return (name == "KT" && !in.KT_given) || (name == "J" && !in.J_given) ||
         (name == "RS" && !in.RS_given);
}

// The study described once: the design as used, the factors given, the
// results with the verdict's flags, the verdict and the screen's comments.
results::Model grid_model(const GridInput& in, const grid::GridDesign& d,
                          const grid::GridResults& r) {
  using results::Kind;
  results::Model m;
  m.study = "malla";
  m.method = "legado";
  m.title = "MALLA DE TIERRA (método legado)";
  m.csv_main = "resultados";
  const std::vector<results::Column> record_columns = {{"campo", "CAMPO", "", Kind::kText},
                                                       {"valor", "VALOR", "", Kind::kFloat},
                                                       {"unidad", "UNIDAD", "", Kind::kText}};
  auto record = [&](const char* name, const char* key, const char* heading,
                    std::vector<results::Row> rows) {
    results::Table t;
    t.name = name;
    t.json_key = key;
    t.json_form = results::Table::JsonForm::kRecord;
    t.columns = record_columns;
    t.heading = heading;
    t.align = "lrl";
    t.rows = results::held_rows(std::move(rows));
    return t;
  };

  std::vector<results::Row> design;
  for (const Named& n : design_values(d, r)) {
    if (choice_missing(in, n.name)) {
      design.push_back(
          {n.name,
           results::Cell::undefined("no se dio: se dio directamente el valor que elige")
               .shown_as("-"),
           n.unit});
    } else {
      design.push_back({n.name, n.value, n.unit});
    }
  }
  m.add_table(record("diseno", "design", "DISEÑO", std::move(design)));
  m.parts.back().section = results::Section::kInputs;

  std::vector<results::Row> given;
  if (in.overrides.KM) given.push_back({"KM", *in.overrides.KM, ""});
  if (in.overrides.KI) given.push_back({"KI", *in.overrides.KI, ""});
  m.add_table(record("dados", "overrides", "FACTORES DADOS", std::move(given)), results::kJson);

  std::vector<results::Row> found;
  for (const Named& n : result_values(r)) {
    results::Cell value(n.value);
    if ((std::string_view(n.name) == "KM" && in.overrides.KM) ||
        (std::string_view(n.name) == "KI" && in.overrides.KI)) {
      value.text = plain_text(n.value) + " (dado)";
    }
    found.push_back({n.name, std::move(value), n.unit});
  }
  for (const auto& [name, flag] : flag_values(r)) found.push_back({name, flag, ""});
  results::Table& t = m.add_table(record("resultados", "results", "RESULTADOS", std::move(found)));
  // The flags are told by the comments.
  t.shown_on_human = [](const results::Row& row) {
    return !std::holds_alternative<bool>(row[1].value);
  };

  m.add_values({"", {{"safe", "SEGURA", "", !r.UNSAFE}}}, results::kJson);
  m.parts.back().section = results::Section::kSummary;
  m.add_note({"COMENTARIOS", true, comments(r)});
  m.parts.back().section = results::Section::kSummary;
  return m;
}

// T, TM and RHO do not appear because KT, J and RS are given, and each pair takes exactly one of
// its two fields. RS is 2 and not 5, so no RHO is needed. A change to these choices has to keep
// both rules, or the template would be refused when read back.
std::string grid_template() {
  // The safe worked example: the proposal for NE and the computed KM and KI
  // are kept (null).
  return template_text({{"L", 50},       {"W", 50},      {"NT", 10},  {"NL", 10}, {"H", 0.5},
                        {"NE", nullptr}, {"XR", 10},     {"F", 60},   {"KT", 3},  {"ICC", 3000},
                        {"FC", 1},       {"TAMB", 40},   {"TF", 1},   {"J", 2},   {"DC", 0.0112},
                        {"RS", 2},       {"RHOS", 100},  {"HS", 0.1}, {"LR", 3},  {"BR", 0.016},
                        {"KM", nullptr}, {"KI", nullptr}});
}

}  // namespace

Command malla_command() {
  return {"malla", [](CLI::App& sub) -> Runner {
            sub.description(
                "Malla de tierra: calibre, resistencia, voltajes de malla y de paso contra los "
                "tolerables, y el veredicto, de un archivo de diseño JSON.");
            footer_when_shown(
                sub,
                [] {
                  return fields_help(grid_fields()) +
                         "KT, J y RS, o bien el valor que eligen (T, TM, RHO); RS = 5 va con "
                         "RHO.\n"
                         "Ejemplos:\n  kz malla --plantilla > diseno.json\n"
                         "  kz malla diseno.json --formato json -o diseno-resultados.json\n"
                         "  kz malla diseno.json --barrer NT=6:20 NL=6:20 --grafica "
                         "barrido.svg\n\n" +
                         malla2013_fields_help() +
                         "Ejemplos con --metodo 2013:\n  kz malla --plantilla --metodo 2013 > "
                         "diseno2013.json\n"
                         "  kz malla diseno2013.json --metodo 2013 --grafica plano.pdf";
                },
                "  kz malla diseno2013.json --metodo 2013 --barrer NT=6:20 NL=6:20 "
                "--barrer Nr=0:40:4 --formato csv -o barrido.csv");
            auto file = std::make_shared<std::string>();
            auto want_template = std::make_shared<bool>(false);
            sub.add_option("DISEÑO", *file, "Archivo de diseño (JSON)")->type_name("ARCHIVO");
            sub.add_flag("--plantilla", *want_template,
                         "Escribe un archivo de diseño completo (el ejemplo seguro) para empezar");
            auto method = std::make_shared<std::string>("legado");
            auto request = std::make_shared<MallaRequest>();
            sub.add_option(
                   "--metodo", *method,
                   "Método: legado (por omisión, el del programa) o 2013 (IEEE Std 80-2013)")
                ->type_name("MÉTODO");
            sub.add_option("--barrer", request->sweeps,
                           "Barrido de diseños: NT, NL o Nr de DESDE a HASTA (paso 1 o PASO); "
                           "puede repetirse")
                ->type_name("NOMBRE=DESDE:HASTA[:PASO]");
            sub.add_option("--grafica", request->picture,
                           "Dibujo (.svg, .png o .pdf): el plano de la malla, o con --barrer Em y "
                           "Es del barrido")
                ->type_name("ARCHIVO");
            return [file, want_template, method, request](const Request&) -> Report {
              // The design file may stand after --barrer's axes, which take every
              // value that follows them: the one value there without "=" is no
              // axis but the design file.
              auto& sweeps = request->sweeps;
              const auto not_axis = [](const std::string& v) { return v.find('=') == v.npos; };
              if (file->empty() && std::count_if(sweeps.begin(), sweeps.end(), not_axis) == 1) {
                const auto at = std::find_if(sweeps.begin(), sweeps.end(), not_axis);
                *file = *at;
                sweeps.erase(at);
              }
              if (method_is_2013(*method)) {
                MallaRequest asked = *request;
                asked.file = *file;
                asked.want_template = *want_template;
                return malla2013(asked);
              }
              if (*want_template) {
                Report rep;
                rep.study = "malla";
                rep.verbatim = grid_template();
                return rep;
              }
              if (file->empty()) {
                throw Failure(kExitBadInput, "falta el archivo de diseño (kz malla DISEÑO.json)");
              }
              const GridInput in = read_grid_design(*file);
              if (!request->sweeps.empty()) {
                return legacy_sweep(*request, in.design, in.tables, in.overrides);
              }
              const grid::GridPass pass = grid::solve(in.design, in.tables, in.overrides);
              if (!pass.complete()) {
                throw Failure(kExitNoSolution,
                              "la malla no tiene solución con estos datos: el paso " +
                                  step_name(pass.undefined_step) +
                                  " no tiene valor (una raíz o un logaritmo de un valor no "
                                  "positivo, una división entre cero o un valor fuera de "
                                  "alcance); revise los datos de \"" +
                                  *file + "\"");
              }
              Report rep = model_report(
                  std::make_shared<const results::Model>(grid_model(in, in.design, pass.results)));
              if (!request->picture.empty())
                add_legacy_plan(rep, *request, in.design, pass.results.NE);
              add_legacy_plan_figure(rep, in.design, pass.results.NE);
              return rep;
            };
          }};
}

}  // namespace kz
