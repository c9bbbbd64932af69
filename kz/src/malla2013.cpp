// kz malla --metodo 2013, --barrer and --grafica: the design file of the
// 2013 method read in double precision, the study's report in the three
// formats, the sweeps of either method and their pictures. The numbers are
// kz_grid2013's (and, for a legacy sweep, kz_vadozed_core's); this file
// only reads, names and writes them.
#include "malla2013.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <set>

#include "data/text.h"
#include "grid2013/legacy_sweep.h"
#include "grid2013/solve.h"
#include "grid2013/sweep.h"
#include "kz/cli.h"
#include "kz/design_file.h"
#include "kz/model_output.h"
#include "renderers.h"
#include "reports/pdf.h"
#include "reports/text.h"
#include "reports/utf8.h"
#include "studies.h"
#include "system_reason.h"

namespace kz {

namespace {

using grid2013::Design;
using grid2013::Results;
using grid2013::SweepAxis;
using grid2013::SweepRow;

// ---------------------------------------------------------------- fields

enum class Type { kNumber, kInteger, kBool, kText };

// One row of the table that describes the design file. The help text, the error messages, the
// reader and the template's unit list loop over it, so a field added to the table shows up in
// those at once; its value still has to be copied into the Design by hand in design_2013_of, and
// into template_2013 and the report rows.
struct Field {
  std::string name;
  Type type;
  // Empty for a field with no unit: expected then leaves out "en ..." and the template's unit list
  // shows "-".
  std::string unit;
  std::string meaning;
  // True refuses a file where the field is absent or null. False does not mean the field is free
  // in every design: the conditions that join several fields (rods, surface layer) are tested
  // apart, after the loop of design_2013_of.
  bool required;
};

// Joins the keys of the core's material table with ", ", the separator being left out while the
// text is still empty. The help and the message for a wrong material both take the list from here,
// so neither has to be changed when a material is added.
std::string material_keys() {
  std::string out;
  for (const auto& m : grid2013::materials()) out += (out.empty() ? "" : ", ") + std::string(m.key);
  return out;
}

// The design file's fields, in the template's order. The rods' length,
// diameter and placement are needed only with rods; the surface layer's
// two values go together or not at all.
const std::vector<Field>& fields() {
  // Built on the first call and kept, because the meaning of "material" is put together at run
  // time from material_keys. The callers get a reference to this one list.
  static const std::vector<Field> list = {
      {"Lx", Type::kNumber, "m", "longitud de la malla", true},
      {"Ly", Type::kNumber, "m", "ancho de la malla", true},
      {"NT", Type::kInteger, "", "conductores transversales, cada uno de Ly, a lo largo de Lx",
       true},
      {"NL", Type::kInteger, "", "conductores longitudinales, cada uno de Lx, a lo largo de Ly",
       true},
      {"h", Type::kNumber, "m", "profundidad de la malla", true},
      {"d", Type::kNumber, "m", "diámetro del conductor", true},
      {"Nr", Type::kInteger, "", "picas; sin él, ninguna", false},
      {"Lr", Type::kNumber, "m", "longitud de cada pica (con picas)", false},
      {"dr", Type::kNumber, "m", "diámetro de las picas (con picas)", false},
      {"rods_on_perimeter", Type::kBool, "",
       "true: picas en el perímetro o las esquinas; false: en el interior (con picas)", false},
      {"rho", Type::kNumber, "Ω·m", "resistividad del terreno", true},
      {"rho_s", Type::kNumber, "Ω·m", "resistividad de la capa superficial; null: sin capa", false},
      {"hs", Type::kNumber, "m", "grosor de la capa superficial; null: sin capa", false},
      {"3I0", Type::kNumber, "A", "corriente de falla simétrica 3I0", true},
      {"Sf", Type::kNumber, "", "factor de división de la corriente (mayor que 0, hasta 1)", true},
      {"X_R", Type::kNumber, "", "relación X/R en el punto de falla", true},
      {"f", Type::kNumber, "Hz", "frecuencia", true},
      {"tf", Type::kNumber, "s", "duración de la falla (factor de decremento y calibre)", true},
      {"ts", Type::kNumber, "s", "duración del choque (tensiones tolerables)", true},
      {"body_kg", Type::kInteger, "kg", "peso corporal: 50 o 70", true},
      {"material", Type::kText, "", "material del conductor: " + material_keys(), true},
      {"Tamb", Type::kNumber, "°C", "temperatura ambiente", true},
      {"Tm", Type::kNumber, "°C",
       "temperatura máxima del conductor; null: la de fusión del material", false},
  };
  return list;
}

// The form a value must have, for the help and the error messages. A number with unit "m" gives
// "número en m", NT with no unit gives "número entero", and body_kg gives "número entero en kg";
// booleans and texts ignore the unit.
std::string expected(const Field& f) {
  switch (f.type) {
    case Type::kNumber: return f.unit.empty() ? "número" : "número en " + f.unit;
    case Type::kInteger: return f.unit.empty() ? "número entero" : "número entero en " + f.unit;
    case Type::kBool: return "true o false";
    case Type::kText: return "texto";
  }
  // Reached only by a value outside the enumerators, since the switch returns for the four of
  // them. Without a default label the compiler can still warn when a new Type is not handled.
  return "";
}

// Escaped and cut: a name or value of the file echoed in a message.
std::string q(const std::string& name) { return "\"" + data::shown_text(name, 60) + "\""; }

// The key under which the template gives every field's unit; a design
// file may keep it, and it is not read.
constexpr const char* kUnitsKey = "_unidades";

// Two passes over the table: the first finds the longest name, the second pads to it so the
// descriptions start in one column. The longest is rods_on_perimeter with 17 characters, so "Lx"
// is followed by its mark and 17 - 2 + 1 = 16 spaces, and the longest by its mark and one space.
std::string fields_help_2013() {
  std::size_t width = 0;
  for (const Field& f : fields()) width = std::max(width, f.name.size());
  std::string out =
      "Campos del archivo de diseño con --metodo 2013 (* puede omitirse o ser null):\n";
  for (const Field& f : fields()) {
    out += "  " + f.name + (f.required ? " " : "*") + std::string(width - f.name.size() + 1, ' ') +
           expected(f) + ": " + f.meaning + "\n";
  }
  return out;
}

// Reads a 2013 design file: every problem of the file is listed at once;
// then the core's own checks of the whole design.
Design design_2013_of(const std::string& text, const std::string& path) {
  // A text that is not JSON, or holds a number no double holds ("1e309"),
  // is one problem with its line and column.
  if (auto problem = json_syntax_problem(text)) fail_on_problems(path, {*problem});
  // Problems pile up here, and the reading goes on after a bad field, so the user sees them
  // together. Nothing may read `numbers` with at() before fail_on_problems has been given this
  // list.
  std::vector<std::string> problems;
  std::vector<std::string> repeated;
  // The top-level names in the file's order (the unknown ones are listed so).
  std::vector<std::string> order;
  std::set<std::string> seen;
  // A map-backed object: looking up a name takes log(n), so a file of many
  // fields takes n log(n) (the ordered object of the output looks up by a
  // linear search).
  nlohmann::json j;
  // The callback is there because the parsed object keeps one value per name: a repeated name
  // would vanish without a trace, and a map-backed object also loses the file's order. Both are
  // recorded while the text is being parsed.
  try {
    j = nlohmann::json::parse(
        text, [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
          // Depth 1 is the inside of the outermost object, so the names within a nested object,
          // such as those of the units object, are neither counted as repeated nor reported as
          // unknown.
          if (event == nlohmann::json::parse_event_t::key && depth == 1) {
            std::string k = parsed.get<std::string>();
            // insert tells whether the name is new. The first sighting goes to `order`, each later
            // one to `repeated`, so a name written three times gives two messages.
            if (seen.insert(k).second) {
              order.push_back(std::move(k));
            } else {
              repeated.push_back(std::move(k));
            }
          }
          // True keeps the element: the callback only watches and filters nothing out of the
          // result.
          return true;
        });
  } catch (const nlohmann::json::exception&) {
    // json_syntax_problem has seen the same text whole.
    fail_on_problems(path, {"no es JSON válido"});
  }
  // Must come before the loop over the fields, which looks values up by name; an array or a bare
  // number is valid JSON and gets this far.
  if (!j.is_object()) fail_on_problems(path, {"no es un objeto JSON { \"NOMBRE\": valor, ... }"});
  for (const std::string& k : repeated) problems.push_back(q(k) + " aparece más de una vez");

  std::map<std::string, double> numbers;
  std::map<std::string, bool> flags;
  std::string material;
  for (const Field& f : fields()) {
    const std::string what = " (" + expected(f) + ": " + f.meaning + ")";
    // Absent and null are the same thing for every field. An optional one then leaves no entry in
    // `numbers` or `flags`, and the code that fills the Design takes the missing entry as "use the
    // default".
    if (!j.contains(f.name) || j[f.name].is_null()) {
      if (f.required) problems.push_back("falta " + q(f.name) + what);
      continue;
    }
    const nlohmann::json& v = j[f.name];
    switch (f.type) {
      case Type::kText:
        if (!v.is_string()) {
          problems.push_back(q(f.name) + " debe ser un texto entre comillas" + what);
        } else if (!grid2013::material_from_key(v.get<std::string>())) {
          problems.push_back(q(f.name) + " = " + q(v.get<std::string>()) +
                             ": no es un material; use " + material_keys());
        } else {
          // Stored only once the key is known to name a material. If it is not, a problem has been
          // noted and the function ends before the key is turned into a material again further
          // down.
          material = v.get<std::string>();
        }
        break;
      case Type::kBool:
        if (!v.is_boolean()) {
          problems.push_back(q(f.name) + " debe ser true o false" + what);
        } else {
          flags[f.name] = v.get<bool>();
        }
        break;
      case Type::kNumber:
      case Type::kInteger: {
        if (!v.is_number()) {
          problems.push_back(q(f.name) + " debe ser un número, no " +
                             (v.is_string() ? "un texto" : "otra cosa") + what);
          break;
        }
        const double x = v.get<double>();
        if (!std::isfinite(x)) {
          problems.push_back(q(f.name) + " no es un número finito" + what);
        } else if (f.type == Type::kInteger && (x != std::floor(x) || std::fabs(x) > 1e9)) {
          problems.push_back(q(f.name) + " debe ser un número entero" + what);
        } else {
          numbers[f.name] = x;
        }
        break;
      }
    }
  }
  // The units key starts in the known set so that a file made from the template, which carries it,
  // is read without a complaint.
  std::set<std::string> known = {kUnitsKey};
  for (const Field& f : fields()) known.insert(f.name);
  // Goes through `order` and not through the parsed object, so unknown names are reported in the
  // order the user wrote them, and once each even if repeated.
  for (const std::string& key : order) {
    if (!known.count(key)) problems.push_back("campo desconocido " + q(key));
  }
  // Looks in `numbers`, so an Nr of the wrong type counts as no rods here: its own problem is
  // already listed, and the user is not also told that the rod fields are missing. A negative Nr
  // passes this point too and goes on to grid2013::check.
  const bool rods = numbers.count("Nr") && numbers.at("Nr") > 0;
  if (rods) {
    for (const char* name : {"Lr", "dr"}) {
      if (!j.contains(name) || j[name].is_null()) {
        problems.push_back("con \"Nr\" > 0 falta " + q(name) + " (número en m)");
      }
    }
    if (!j.contains("rods_on_perimeter") || j["rods_on_perimeter"].is_null()) {
      problems.push_back(
          "con \"Nr\" > 0 falta \"rods_on_perimeter\" (true: en el perímetro o las esquinas; "
          "false: en el interior)");
    }
  }
  const bool has_rho_s = j.contains("rho_s") && !j["rho_s"].is_null();
  const bool has_hs = j.contains("hs") && !j["hs"].is_null();
  // Presence alone is compared, with null counting as absent. A value that is present but of the
  // wrong type does not set off this message, because the field loop has reported it already.
  if (has_rho_s != has_hs) {
    problems.push_back(
        "\"rho_s\" y \"hs\" van juntos: dé los dos para una capa superficial, o "
        "ninguno (null) sin capa");
  }
  // The gate for what follows: past it, every required field has a value in `numbers` or
  // `material`, and rho_s and hs are either both there or both absent. The at() calls and the
  // dereferenced material below rest on that.
  fail_on_problems(path, problems);

  Design g;
  g.Lx = numbers.at("Lx");
  g.Ly = numbers.at("Ly");
  g.NT = static_cast<int>(numbers.at("NT"));
  g.NL = static_cast<int>(numbers.at("NL"));
  g.h = numbers.at("h");
  g.d = numbers.at("d");
  // A missing Nr becomes 0, that is, no rods, and the rod length and diameter then default to 0 as
  // well. With Nr > 0 those two cannot be missing here, because the rod test above has refused
  // such a file.
  g.Nr = numbers.count("Nr") ? static_cast<int>(numbers.at("Nr")) : 0;
  g.Lr = numbers.count("Lr") ? numbers.at("Lr") : 0;
  g.dr = numbers.count("dr") ? numbers.at("dr") : 0;
  // The default of true matters only for a design without rods; with rods the field had to be
  // given.
  g.rods_on_perimeter = flags.count("rods_on_perimeter") ? flags.at("rods_on_perimeter") : true;
  g.rho = numbers.at("rho");
  if (has_rho_s) g.surface = grid2013::SurfaceLayer{numbers.at("rho_s"), numbers.at("hs")};
  g.I_3I0 = numbers.at("3I0");
  g.Sf = numbers.at("Sf");
  g.X_R = numbers.at("X_R");
  g.f = numbers.at("f");
  g.tf = numbers.at("tf");
  g.ts = numbers.at("ts");
  g.body_kg = static_cast<int>(numbers.at("body_kg"));
  g.material = *grid2013::material_from_key(material);
  g.Tamb = numbers.at("Tamb");
  // Left unset when absent or null, so that "not given" stays distinct from any number; the report
  // rows and the text then say that the fusing temperature of the material is used.
  if (numbers.count("Tm")) g.Tm = numbers.at("Tm");
  // The second gate judges the values together, and needs a complete Design to do so. That is why
  // it runs on its own and not with the first list: a file with a missing field never gets this
  // far.
  fail_on_problems(path, grid2013::check(g));
  return g;
}

// The standard's second worked example: 70 m x 70 m, 11 x 11 conductors,
// 20 rods of 7.5 m on the perimeter, 400 ohm*m under 0.102 m of rock.
std::string template_2013() {
  // The units are written from the same table the reader uses, in a nested object under the key
  // the reader skips, so they can stay in the file as a reminder and cannot disagree with the
  // help.
  Json units = Json::object();
  for (const Field& f : fields()) units[f.name] = f.unit.empty() ? "-" : f.unit;
  return template_text({{"Lx", 70},
                        {"Ly", 70},
                        {"NT", 11},
                        {"NL", 11},
                        {"h", 0.5},
                        {"d", 0.01},
                        {"Nr", 20},
                        {"Lr", 7.5},
                        {"dr", 0.016},
                        {"rods_on_perimeter", true},
                        {"rho", 400},
                        {"rho_s", 2500},
                        {"hs", 0.102},
                        {"3I0", 3180},
                        {"Sf", 0.6},
                        {"X_R", 16.2},
                        {"f", 60},
                        {"tf", 0.5},
                        {"ts", 0.5},
                        {"body_kg", 70},
                        {"material", "cobre_recocido"},
                        {"Tamb", 40},
                        {"Tm", nullptr},
                        {kUnitsKey, units}});
}

// ---------------------------------------------------------------- numbers

// Text form of a result: six significant digits, no exponent for the
// sizes a grid study meets.
std::string shown(double v) {
  if (v == 0) v = 0;  // no "-0"
  char buf[40];
  // Trailing zeros are dropped by %g: 70 gives "70" and 0.102 gives "0.102". From a million up the
  // exponent appears, as in 1234567, which gives "1.23457e+06".
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// A value that would round to zero is set to plain 0 first, so a tiny negative does not print with
// a sign: fixed(-0.04, 1) has 0.04 < 0.05 and gives "0.0", not "-0.0".
std::string fixed(double v, int decimals) {
  if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals)) v = 0;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// ---------------------------------------------------------------- one design

struct Line {
  // Serves as more than a name: single_model looks for the key "Rg_sverak" to place Schwarz's
  // rows, and refuse_non_finite lists keys in its message.
  std::string key;  // JSON key and CSV name
  double value;
  std::string unit;
  std::string label;  // Spanish, for the text
};

// The one list of the numeric results, in the order of calculation shown to the user. The
// finiteness test and the tables of single_model both walk it, so a result added here is tested
// and reported with no further change. Schwarz's resistance is not in it, because it may have no
// value, and a Line always holds a number.
std::vector<std::pair<std::string, std::vector<Line>>> result_groups(const Results& r) {
  return {
      {"Geometría",
       {{"A", r.A, "m²", "área de la malla"},
        {"Lp", r.Lp, "m", "perímetro"},
        {"LC", r.LC, "m", "longitud de conductores"},
        {"LR", r.LR, "m", "longitud de picas"},
        {"LT", r.LT, "m", "longitud total enterrada"},
        {"Dx", r.Dx, "m", "separación de los transversales"},
        {"Dy", r.Dy, "m", "separación de los longitudinales"},
        {"D", r.D, "m", "separación usada"}}},
      {"Tensiones tolerables",
       {{"Cs", r.Cs, "", "factor de capa superficial"},
        {"rho_s", r.rho_s, "Ω·m", "resistividad bajo los pies"},
        {"E_touch", r.E_touch, "V", "tensión de contacto tolerable"},
        {"E_step", r.E_step, "V", "tensión de paso tolerable"}}},
      {"Corriente",
       {{"Ta", r.Ta, "s", "constante de tiempo"},
        {"Df", r.Df, "", "factor de decremento"},
        {"IG", r.IG, "A", "corriente de malla"},
        {"I_conductor", r.I_conductor, "A", "corriente del conductor"}}},
      {"Conductor",
       {{"Tm", r.Tm, "°C", "temperatura máxima"},
        {"A_mm2", r.A_mm2, "mm²", "sección requerida"},
        {"A_kcmil", r.A_kcmil, "kcmil", "sección requerida"},
        {"A_design_mm2", r.A_design_mm2, "mm²", "sección del conductor de diámetro d"}}},
      {"Resistencia",
       {{"Rg_sverak", r.Rg_sverak, "Ω", "resistencia de Sverak"},
        {"Rg", r.Rg, "Ω", "resistencia usada, la de Sverak"},
        {"GPR", r.GPR, "V", "elevación de potencial de tierra"}}},
      {"Tensiones de malla y de paso",
       {{"na", r.na, "", ""},
        {"nb", r.nb, "", ""},
        {"nc", r.nc, "", ""},
        {"nd", r.nd, "", ""},
        {"n", r.n, "", "factor geométrico"},
        {"Ki", r.Ki, "", "factor de irregularidad"},
        {"Kii", r.Kii, "", "corrección de conductores interiores"},
        {"Kh", r.Kh, "", "corrección de profundidad"},
        {"Km", r.Km, "", "factor de malla"},
        {"Ks", r.Ks, "", "factor de paso"},
        {"LM", r.LM, "m", "longitud efectiva para Em"},
        {"LS", r.LS, "m", "longitud efectiva para Es"},
        {"Em", r.Em, "V", "tensión de malla"},
        {"Es", r.Es, "V", "tensión de paso"}}},
  };
}

// The signs are chosen from the full doubles while the text shows six digits, so two values that
// print alike can still stand on either side of "<". Equality counts as not below the limit. Every
// line must end in a newline, the last one too: single_model splits the text on them.
std::string verdict_text(const Results& r) {
  std::string t;
  // An extra line, not a shortcut: the comparisons of Em and Es follow in any case, and the
  // closing line comes from r.safe, not from the comparisons made here.
  if (r.gpr_below_touch) {
    t += "GPR = " + shown(r.GPR) + " V < E_touch = " + shown(r.E_touch) +
         " V: la malla es segura sin más comprobaciones\n";
  }
  t += "Em = " + shown(r.Em) + " V " + (r.Em < r.E_touch ? "<" : "≥") +
       " E_touch = " + shown(r.E_touch) + " V\n";
  t += "Es = " + shown(r.Es) + " V " + (r.Es < r.E_step ? "<" : "≥") +
       " E_step = " + shown(r.E_step) + " V\n";
  t += r.safe ? "LA MALLA ES SEGURA\n" : "LA MALLA NO ES SEGURA\n";
  return t;
}

// The design record as the study used it: key and value (JSON "design",
// and the CSV table of a single design, where numbers read as in JSON).
std::vector<results::Row> design_rows(const Design& g) {
  // A design without the layer keeps both rows, with this text as the reason for the missing
  // value, so the JSON and the CSV have the same keys for every design.
  constexpr std::string_view kNoSurface = "sin capa superficial";
  std::vector<results::Row> rows = {{"Lx", g.Lx},  {"Ly", g.Ly},
                                    {"NT", g.NT},  {"NL", g.NL},
                                    {"h", g.h},    {"d", g.d},
                                    {"Nr", g.Nr},  {"Lr", g.Lr},
                                    {"dr", g.dr},  {"rods_on_perimeter", g.rods_on_perimeter},
                                    {"rho", g.rho}};
  if (g.surface) {
    rows.push_back({"rho_s", g.surface->rho_s});
    rows.push_back({"hs", g.surface->hs});
  } else {
    rows.push_back({"rho_s", results::Cell::undefined(kNoSurface)});
    rows.push_back({"hs", results::Cell::undefined(kNoSurface)});
  }
  rows.push_back({"3I0", g.I_3I0});
  rows.push_back({"Sf", g.Sf});
  rows.push_back({"X_R", g.X_R});
  rows.push_back({"f", g.f});
  rows.push_back({"tf", g.tf});
  rows.push_back({"ts", g.ts});
  rows.push_back({"body_kg", g.body_kg});
  // The key and not the printed name, so the value can be copied back into a design file;
  // design_pairs shows the name instead.
  rows.push_back({"material", std::string(grid2013::constants(g.material).key)});
  rows.push_back({"Tamb", g.Tamb});
  rows.push_back({"Tm", g.Tm ? results::Cell(*g.Tm)
                             : results::Cell::undefined(
                                   "no se dio: se usa la temperatura de fusión del material")});
  return rows;
}

// A record table of rows (key, value): JSON `key`, CSV `name` when the
// CSV face shows it.
results::Table record_table(const std::string& name, const std::string& key,
                            std::vector<results::Row> rows) {
  results::Table t;
  t.name = name;
  t.json_key = key;
  t.json_form = results::Table::JsonForm::kRecord;
  t.columns = {{"campo", "CAMPO", "", results::Kind::kText}, {"valor", "VALOR"}};
  // Set after the columns are listed: it makes the values of the CSV read as they do in the JSON,
  // while the first column holds plain text.
  t.columns[1].csv_as_json = true;
  t.rows = results::held_rows(std::move(rows));
  return t;
}

// Rows of (label, text) shown as "label  text" lines on the human faces,
// under `heading`.
results::Table pairs_table(const std::string& heading,
                           const std::vector<std::pair<std::string, std::string>>& pairs) {
  // Both cells are texts already, with number and unit joined by the caller, so the human faces
  // have no formatting left to choose.
  std::vector<results::Row> rows;
  for (const auto& [label, text] : pairs) rows.push_back({label, text});
  results::Table t;
  t.name = "texto";
  t.heading = heading;
  t.layout = results::Table::TextLayout::kPairs;
  t.columns = {{"dato", "DATO", "", results::Kind::kText},
               {"valor", "VALOR", "", results::Kind::kText}};
  t.rows = results::held_rows(std::move(rows));
  return t;
}

// The design for people to read. Unlike design_rows it leaves out what does not apply: without
// rods the three rod lines are gone, and without a surface layer its two lines become one.
std::vector<std::pair<std::string, std::string>> design_pairs(const Design& g) {
  const auto& mat = grid2013::constants(g.material);
  std::vector<std::pair<std::string, std::string>> p = {
      {"Lx", shown(g.Lx) + " m"},
      {"Ly", shown(g.Ly) + " m"},
      {"NT", std::to_string(g.NT) + " conductores transversales"},
      {"NL", std::to_string(g.NL) + " conductores longitudinales"},
      {"h", shown(g.h) + " m"},
      {"d", shown(g.d) + " m"},
      {"Nr", std::to_string(g.Nr) + (g.Nr == 0 ? " (sin picas)" : " picas")}};
  if (g.Nr > 0) {
    p.push_back({"Lr", shown(g.Lr) + " m"});
    p.push_back({"dr", shown(g.dr) + " m"});
    p.push_back({"rods_on_perimeter", g.rods_on_perimeter ? "true (en el perímetro o las esquinas)"
                                                          : "false (en el interior)"});
  }
  p.push_back({"rho", shown(g.rho) + " Ω·m"});
  if (g.surface) {
    p.push_back({"rho_s", shown(g.surface->rho_s) + " Ω·m"});
    p.push_back({"hs", shown(g.surface->hs) + " m"});
  } else {
    p.push_back({"rho_s, hs", "sin capa superficial"});
  }
  p.push_back({"3I0", shown(g.I_3I0) + " A"});
  p.push_back({"Sf", shown(g.Sf)});
  p.push_back({"X_R", shown(g.X_R)});
  p.push_back({"f", shown(g.f) + " Hz"});
  p.push_back({"tf", shown(g.tf) + " s"});
  p.push_back({"ts", shown(g.ts) + " s"});
  p.push_back({"body_kg", std::to_string(g.body_kg) + " kg"});
  p.push_back({"material", std::string(mat.name)});
  p.push_back({"Tamb", shown(g.Tamb) + " °C"});
  // With no Tm given the fusing temperature is shown with its value, taken from the constants of
  // the chosen material, so the reader sees the number behind the default.
  p.push_back(
      {"Tm", g.Tm ? shown(*g.Tm) + " °C" : "la de fusión (" + shown(mat.Tm_fusing) + " °C)"});
  return p;
}

// The ranges of the design's fields keep every result finite; should one
// still not be, the study has no value there and gives no verdict: exit 1
// naming the steps, never an inf shown nor a "safe" from it.
void refuse_non_finite(const Results& r) {
  std::string steps;
  for (const auto& [group, lines] : result_groups(r)) {
    for (const Line& l : lines) {
      if (!std::isfinite(l.value)) steps += (steps.empty() ? "" : ", ") + l.key;
    }
  }
  // Tested apart because it is not among the result groups. A missing value is fine here, since it
  // comes with a reason; only a value that is present and not finite is a failure.
  if (r.Rg_schwarz.value && !std::isfinite(*r.Rg_schwarz.value))
    steps += (steps.empty() ? "" : ", ") + std::string("Rg_schwarz");
  if (!steps.empty()) {
    throw Failure(kExitNoSolution, "el diseño no tiene solución en los números: " + steps +
                                       " se sale del alcance de los números (revise los datos)");
  }
}

// One design described once: the design, the results (their groups on the
// human faces), the verdict and the warnings.
results::Model single_model(const Design& g, const Results& r) {
  results::Model m;
  m.study = "malla";
  m.method = "2013";
  m.title = "MALLA DE TIERRA (IEEE Std 80-2013)";
  m.csv_main = "resultados";
  m.add_table(record_table("diseno", "design", design_rows(g)), results::kDataFaces);
  m.add_table(pairs_table("DISEÑO", design_pairs(g)), results::kHumanFaces);

  // `found` gathers the results into one flat table for JSON and CSV, while `groups` gets one
  // table per heading for the human faces. Both are filled in the same pass, so they cannot drift
  // apart in order or content.
  std::vector<results::Row> found;
  std::vector<results::Table> groups;
  for (const auto& [group, lines] : result_groups(r)) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const Line& l : lines) {
      found.push_back({l.key, l.value, l.unit});
      pairs.push_back({l.key + (l.label.empty() ? "" : " (" + l.label + ")"),
                       shown(l.value) + (l.unit.empty() ? "" : " " + l.unit)});
      // Schwarz's rows are put in right after Sverak's, so the two resistances stand together. The
      // place is found by the key text: if that key were renamed in result_groups alone, these
      // rows would disappear without an error.
      if (l.key != "Rg_sverak") continue;
      // Schwarz's resistance and its parts, only with rods.
      const std::string_view reason = m.keep(r.Rg_schwarz.reason);
      if (r.Rg_schwarz.value) {
        found.push_back({"Rg_schwarz", *r.Rg_schwarz.value, "Ω"});
        pairs.push_back({"Rg_schwarz (resistencia de Schwarz)", shown(*r.Rg_schwarz.value) + " Ω"});
      } else {
        found.push_back({"Rg_schwarz", results::Cell::undefined(reason), "Ω"});
        pairs.push_back(
            {"Rg_schwarz (resistencia de Schwarz)", "no definida: " + r.Rg_schwarz.reason});
      }
      const auto& sw = r.schwarz;
      // The zeros only fill the array when there are no rods and are never shown: the loop below
      // writes the row as undefined in that case.
      const std::pair<const char*, double> parts[] = {{"k1", sw ? sw->k1 : 0},
                                                      {"k2", sw ? sw->k2 : 0},
                                                      {"R1", sw ? sw->R1 : 0},
                                                      {"R2", sw ? sw->R2 : 0},
                                                      {"Rm", sw ? sw->Rm : 0}};
      for (const auto& [name, value] : parts) {
        // The first letter decides the unit: R1, R2 and Rm are resistances in ohms, k1 and k2 are
        // plain coefficients. A new part has to follow that pattern or get its unit another way.
        const std::string unit = name[0] == 'R' ? "Ω" : "";
        if (sw) {
          found.push_back({name, value, unit});
          pairs.push_back({std::string(name), shown(value) + (unit.empty() ? "" : " " + unit)});
        } else {
          // Only the data faces keep the row. They need the same keys for every design, while a
          // person reading a design without rods gains nothing from five empty lines.
          found.push_back({name, results::Cell::undefined("sin picas"), unit});
        }
      }
    }
    groups.push_back(pairs_table(group, pairs));
  }
  found.push_back({"conductor_adequate", r.conductor_adequate, ""});
  // The last two verdicts stand at the JSON's top level; the CSV has them
  // as rows of the results.
  found.push_back({"gpr_below_touch", r.gpr_below_touch, ""});
  found.push_back({"safe", r.safe, ""});
  results::Table results_table;
  results_table.name = "resultados";
  results_table.json_key = "results";
  results_table.json_form = results::Table::JsonForm::kRecord;
  results_table.columns = {{"campo", "CAMPO", "", results::Kind::kText},
                           {"valor", "VALOR"},
                           {"unidad", "UNIDAD", "", results::Kind::kText}};
  results_table.rows = results::held_rows(std::move(found));
  // Decides face by face which rows are seen. The two verdicts go to the CSV alone, because the
  // JSON gets them from add_values below and would otherwise carry them twice.
  results_table.row_faces = [](const results::Row& row) -> results::Faces {
    const auto* key = std::get_if<std::string>(&row[0].value);
    if (key && (*key == "gpr_below_touch" || *key == "safe")) return results::kCsv;
    return results::kAllFaces;
  };
  m.add_table(std::move(results_table), results::kDataFaces);
  for (results::Table& t : groups) m.add_table(std::move(t), results::kHumanFaces);
  m.add_values({"",
                {{"gpr_below_touch", "GPR bajo la tensión de contacto", "", r.gpr_below_touch},
                 {"safe", "segura", "", r.safe}}},
               results::kJson);

  std::vector<std::string> verdict;
  std::string lines = verdict_text(r);
  // Cuts the text into lines without their newline. It relies on the text ending in one: with none
  // left, find would return npos, and npos + 1 wraps round to 0, so the loop would start over and
  // never end.
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t end = lines.find('\n', at);
    verdict.push_back(lines.substr(at, end - at));
    at = end + 1;
  }
  m.add_note({"VEREDICTO", true, std::move(verdict)});
  m.warnings = r.warnings;
  m.json_warnings = true;
  std::vector<results::Row> warning_rows;
  for (const std::string& w : r.warnings) warning_rows.push_back({w});
  results::Table warnings;
  warnings.name = "avisos";
  warnings.columns = {{"aviso", "AVISO", "", results::Kind::kText}};
  // The closure owns the rows, moved into it, since the table asks for them later, when this
  // function has returned.
  warnings.rows = [warning_rows = std::move(warning_rows)] {
    return results::rows_of(warning_rows);
  };
  // Added even with no warnings, when it is an empty table, whereas the note for the human faces
  // appears only if there is something to list.
  m.add_table(std::move(warnings), results::kCsv);
  if (!r.warnings.empty()) {
    std::vector<std::string> listed;
    for (const std::string& w : r.warnings) listed.push_back("- " + w);
    m.add_note({"AVISOS", true, std::move(listed)});
  }
  return m;
}

// The model is built once, then shared as const, so the report can hold on to it after this call
// without anybody changing it.
Report single_report(const Design& g, const Results& r) {
  return model_report(std::make_shared<const results::Model>(single_model(g, r)));
}

// ---------------------------------------------------------------- sweeps

std::vector<SweepAxis> parse_axes(const std::vector<std::string>& texts) {
  std::vector<SweepAxis> axes;
  std::vector<std::string> problems;
  for (const std::string& t : texts) {
    std::string error;
    if (auto axis = grid2013::parse_axis(t, error)) {
      axes.push_back(*axis);
    } else {
      problems.push_back(error);
    }
  }
  // The axes are tested as a set only if each one could be read by itself; a partial list would
  // give misleading messages. sweep_points is called just for its error, and its result is
  // dropped.
  if (problems.empty()) {
    std::string error;
    grid2013::sweep_points(axes, error);
    if (!error.empty()) problems.push_back(error);
  }
  if (!problems.empty()) {
    std::string message = "--barrer no sirve:";
    for (const std::string& p : problems) message += "\n  - " + p;
    throw Failure(kExitBadInput, message);
  }
  return axes;
}

// A sweep described once: the design, the axes and one row per design.
// `single` says the numbers are the legacy method's single-precision ones,
// written in their shortest float form.
results::Model sweep_model(const std::string& method, std::vector<results::Row> design,
                           const std::vector<SweepAxis>& axes, std::vector<SweepRow> sweep,
                           bool single) {
  using results::Cell;
  using results::Column;
  using results::Kind;
  using results::Row;
  results::Model m;
  m.study = "malla";
  m.method = method;
  m.title = method == "2013" ? "BARRIDO DE LA MALLA (IEEE Std 80-2013)"
                             : "BARRIDO DE LA MALLA (método legado)";
  m.add_table(record_table("diseno", "design", std::move(design)), results::kJson);

  std::vector<Row> axis_rows;
  // The axes are stored as used, in the order given, so the JSON says which designs were asked for
  // and not only what came out.
  for (const SweepAxis& a : axes) axis_rows.push_back({a.name, a.from, a.to, a.step});
  results::Table axes_table;
  axes_table.name = "ejes";
  axes_table.json_key = "axes";
  axes_table.columns = {{"name", "EJE", "", Kind::kText},
                        {"from", "DESDE", "", Kind::kInteger},
                        {"to", "HASTA", "", Kind::kInteger},
                        {"step", "PASO", "", Kind::kInteger}};
  axes_table.rows = results::held_rows(std::move(axis_rows));
  m.add_table(std::move(axes_table), results::kJson);

  // The cast decides how many digits are written: a legacy 0.1 held in single precision would read
  // 0.10000000149011612 as a double, and reads 0.1 as a float. The 2013 numbers stay doubles.
  auto number = [single](double v, std::string_view why) {
    return single ? Cell(static_cast<float>(v), why) : Cell(v, why);
  };
  // Moved into shared storage because the table closures outlive this function, and the undefined
  // cells are made from the no_value texts of these rows. `best` points into it as well, so the
  // vector must not change after this.
  auto held = std::make_shared<const std::vector<SweepRow>>(std::move(sweep));
  std::vector<Row> rows;
  const SweepRow* best = nullptr;
  // The order of the cells is a contract: NT, NL, Nr, LC, LR, LT are 0 to 5, Rg, Em, Es, E_touch,
  // E_step are 6 to 10, then safe 11, least_length_safe 12, no_value 13 and verdict 14. The column
  // list and the index picks for the human table depend on it.
  for (const SweepRow& r : *held) {
    Row row = {r.NT, r.NL, r.Nr, number(r.LC, ""), number(r.LR, ""), number(r.LT, "")};
    // A design without a solution still has its counts and lengths; only these five become
    // undefined, with the reason for the data faces and "-" for the eye.
    for (const double v : {r.Rg, r.Em, r.Es, r.E_touch, r.E_step}) {
      row.push_back(r.no_value.empty() ? number(v, "") : Cell::undefined(r.no_value).shown_as("-"));
    }
    row.push_back(r.safe);
    row.push_back(r.least_length_safe);
    row.push_back(r.no_value);
    // The reason for a missing value takes precedence over the verdict, so a design that could not
    // be computed is not listed as "no segura". The star refers to the note under the table.
    row.push_back(!r.no_value.empty()
                      ? r.no_value
                      : (r.safe ? (r.least_length_safe ? "SEGURA *" : "segura") : "no segura"));
    rows.push_back(std::move(row));
    // Remembers the row the closing note describes. If it stays null, the note says that no design
    // of the sweep is safe.
    if (r.least_length_safe) best = &r;
  }
  const results::Faces data = results::kDataFaces, human = results::kHumanFaces;
  const results::TextForm one = results::fixed_form(1);
  results::Table table;
  table.name = "barrido";
  table.json_key = "rows";
  // One letter per column of the human table, which has 11: ten numbers to the right and the
  // verdict to the left. It must change along with the picks for shown_table.
  table.align = "rrrrrrrrrrl";
  table.columns = {
      {"NT", "NT", "", Kind::kInteger},
      {"NL", "NL", "", Kind::kInteger},
      {"Nr", "Nr", "", Kind::kInteger},
      {"LC", "LC m", "m", Kind::kFloat, one},
      {"LR", "LR m", "m", Kind::kFloat, one, data},
      {"LT", "LT m", "m", Kind::kFloat, one},
      {"Rg", "Rg Ω", "Ω", Kind::kFloat, results::fixed_form(3)},
      {"Em", "Em V", "V", Kind::kFloat, one},
      {"Es", "Es V", "V", Kind::kFloat, one, data},
      {"E_touch", "Etoque V", "V", Kind::kFloat, one},
      {"E_step", "Epaso V", "V", Kind::kFloat, one, data},
      {"safe", "SEGURA", "", Kind::kBoolean, results::kPlainForm, data},
      {"least_length_safe", "MENOR LONGITUD", "", Kind::kBoolean, results::kPlainForm, data},
      {"no_value", "SIN VALOR", "", Kind::kText, results::kPlainForm, results::kCsv},
      {"verdict", "VEREDICTO", "", Kind::kText, results::kPlainForm, human}};
  // The human faces give Es and Epaso after Etoque: the same cells in that
  // order, in a table of their own.
  results::Table shown_table = table;
  // Set after the copy into shown_table, which gets rows of its own. `held` is captured though not
  // used in the body: it keeps the SweepRow texts alive as long as the table.
  table.rows = [held, rows] { return results::rows_of(rows); };
  std::vector<Row> human_rows;
  for (const Row& r : rows) {
    // Cells 4, 11, 12 and 13 are left out, and 9 goes before 8 so that the mesh voltage stands
    // beside the touch limit and the step voltage beside the step limit. The column picks below
    // must use the same sequence.
    human_rows.push_back({r[0], r[1], r[2], r[3], r[5], r[6], r[7], r[9], r[8], r[10], r[14]});
  }
  shown_table.columns = {table.columns[0], table.columns[1],  table.columns[2], table.columns[3],
                         table.columns[5], table.columns[6],  table.columns[7], table.columns[9],
                         table.columns[8], table.columns[10], table.columns[14]};
  // The copies of Es and E_step were marked for the data faces only, so without this they would be
  // missing from the table made for people.
  for (Column& c : shown_table.columns) c.faces = human;
  shown_table.rows = [held, human_rows = std::move(human_rows)] {
    return results::rows_of(human_rows);
  };
  m.add_table(std::move(table), results::kDataFaces);

  m.add_note(
      {"", true, {std::to_string(held->size()) + (held->size() == 1 ? " diseño" : " diseños")}},
      results::kHumanFaces, "");
  m.add_table(std::move(shown_table), results::kHumanFaces);
  // Follows the table because it explains its star. LT is given with one decimal, like the LT
  // column, so the note and the row show the same figure.
  m.add_note(
      {"",
       true,
       {best != nullptr
            ? "* la malla segura de menor longitud enterrada: NT = " + std::to_string(best->NT) +
                  ", NL = " + std::to_string(best->NL) + ", Nr = " + std::to_string(best->Nr) +
                  ", LT = " + fixed(best->LT, 1) + " m"
            : "ningún diseño del barrido es seguro"}},
      results::kHumanFaces);
  return m;
}

Report sweep_report(const std::string& method, std::vector<results::Row> design,
                    const std::vector<SweepAxis>& axes, std::vector<SweepRow> rows, bool single) {
  // The rows are moved on, so a caller that also wants a picture or a figure has to pass a copy
  // and keep its own.
  return model_report(std::make_shared<const results::Model>(
      sweep_model(method, std::move(design), axes, std::move(rows), single)));
}

// A picture made for --grafica, added to the report's files.
void add_picture(Report& rep, const std::string& path, const std::string& message,
                 std::string bytes) {
  // The renderers answer with a text: empty means the bytes are good, anything else is why the
  // picture could not be made. It is tested first, so a failed picture never reaches the report's
  // files.
  if (!message.empty()) throw Failure(kExitBadInput, "--grafica: " + message);
  rep.files.push_back({"--grafica", path, std::move(bytes)});
}

// Draws into memory and hands the bytes over; the path goes to the renderer as well, and nothing
// is written to disk at this point.
void add_plan(Report& rep, const std::string& path, const Design& g) {
  std::string bytes;
  const std::string message = renderers::plan_picture(path, g, bytes);
  add_picture(rep, path, message, std::move(bytes));
}

// The twin of add_plan for a sweep, with the same handling of errors. It takes the rows by
// reference and leaves them usable for the report figure.
void add_sweep_plot(Report& rep, const std::string& path, const std::vector<SweepAxis>& axes,
                    const std::vector<SweepRow>& rows) {
  std::string bytes;
  const std::string message = renderers::sweep_picture(path, axes, rows, bytes);
  add_picture(rep, path, message, std::move(bytes));
}

// The legacy design's geometry as the plan draws it. Decided: the legacy
// program does not say where its electrodes stand; the plan draws them on
// the perimeter, where they are usually driven.
// A count of the legacy design (a float, as the screens read it) as an
// int: one beyond int's range saturates instead of overflowing the
// conversion (NL = 2147483648 is a design the legacy method takes).
int legacy_count(float v) {
  // Written as a negation so that NaN, for which every comparison is false, also gives 0 together
  // with zero and the negatives.
  if (!(v > 0)) return 0;
  // As a float this limit rounds to 2147483648, and the next float below it is 2147483520. So
  // whatever passes the test fits in an int, and the cast after it, which drops the fraction (3.7
  // gives 3), is well defined.
  if (v >= 2147483647.0f) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

// Fills only the geometry; soil, currents and times keep what a new Design holds, so the result is
// meant for drawing and not for grid2013::solve. The number of rods comes from the NE argument,
// which the caller chooses, and not from d.NE.
Design legacy_geometry(const grid::GridDesign& d, float NE) {
  Design g;
  g.Lx = d.L;
  g.Ly = d.W;
  g.NT = legacy_count(d.NT);
  g.NL = legacy_count(d.NL);
  g.h = d.H;
  g.Nr = legacy_count(NE);
  g.Lr = d.LR;
  g.dr = d.BR;
  g.rods_on_perimeter = true;
  return g;
}

// The values stay floats on their way into the cells, so the record shows them in the precision
// the legacy method works with. The names are those of the legacy design and differ from the 2013
// ones: L and W here, Lx and Ly there.
std::vector<results::Row> legacy_design_rows(const grid::GridDesign& d) {
  const std::pair<const char*, float> values[] = {
      {"L", d.L},       {"W", d.W},   {"NT", d.NT}, {"NL", d.NL},   {"H", d.H},   {"NE", d.NE},
      {"XR", d.XR},     {"F", d.F},   {"KT", d.KT}, {"ICC", d.ICC}, {"FC", d.FC}, {"TAMB", d.TAMB},
      {"TF", d.TF},     {"J", d.J},   {"TM", d.TM}, {"DC", d.DC},   {"RS", d.RS}, {"RHO", d.RHO},
      {"RHOS", d.RHOS}, {"HS", d.HS}, {"LR", d.LR}, {"BR", d.BR}};
  std::vector<results::Row> rows;
  for (const auto& [name, v] : values) rows.push_back({name, v});
  return rows;
}

// ---------------------------------------------------------------- report figures

// The plan of a design as a figure of the report pages, its proportions
// those of the grid (within 1:2 and 2:1, so the page holds it).
reports::ReportFigure plan_figure(const Design& g) {
  reports::ReportFigure f;
  f.caption = "Plano de la malla";
  // Height over width: a grid of 100 m by 70 m gives 0.7. The floor of 1e-9 keeps the division
  // defined if Lx is 0, which matters because a legacy geometry does not go through the checks of
  // the 2013 design file.
  f.aspect = std::clamp(g.Ly / std::max(g.Lx, 1e-9), 0.5, 1.2);
  // The design is captured by value: the drawing happens when the page is laid out, after the
  // caller's own design may have gone.
  f.draw = [g](cairo_t* cr, double x, double y, double w, double h) {
    renderers::draw_plan(cr, g, x, y, w, h);
  };
  return f;
}

reports::ReportFigure sweep_figure(const std::vector<SweepAxis>& axes,
                                   const std::vector<SweepRow>& rows) {
  reports::ReportFigure f;
  f.caption = "Tensiones de malla y de paso del barrido";
  f.aspect = 0.62;
  // Axes and rows are copied into the closure for the same reason as the design in plan_figure, so
  // the figure does not depend on the report that was made from the same rows.
  f.draw = [axes, rows](cairo_t* cr, double x, double y, double w, double h) {
    renderers::draw_sweep_plot(cr, axes, rows, x, y, w, h);
  };
  return f;
}

}  // namespace

grid2013::Design malla2013_design_from_text(const std::string& text, const std::string& path) {
  return design_2013_of(text, path);
}
results::Model malla2013_model(const grid2013::Design& g, const grid2013::Results& r) {
  return single_model(g, r);
}
reports::ReportFigure malla2013_plan_figure(const grid2013::Design& g) { return plan_figure(g); }
GridSweep malla2013_sweep(const grid2013::Design& g, const std::vector<std::string>& axes_text) {
  // The same steps as the sweep branch of malla2013, but for a caller that already has a Design
  // and wants the model and the figure instead of a finished report.
  const auto axes = parse_axes(axes_text);
  std::vector<SweepRow> rows;
  try {
    rows = grid2013::sweep(g, axes);
  } catch (const std::invalid_argument& e) {
    // Turns the core's exception into the Failure that carries an exit code, with the option named
    // so the user knows which argument to change.
    throw Failure(kExitBadInput, std::string("--barrer: ") + e.what());
  }
  // The rows are copied into the model, not moved, because the figure beside it is made from them
  // too.
  return {sweep_model("2013", design_rows(g), axes, rows, false), sweep_figure(axes, rows)};
}

// Exact names only, so "Legado" is refused. An unknown name throws and does not fall back to a
// default, which would give the user numbers of a method he did not ask for.
bool method_is_2013(const std::string& method) {
  if (method == "2013") return true;
  if (method == "legado") return false;
  throw Failure(kExitBadInput,
                "--metodo: \"" + method + "\" no es un método; use legado (por omisión) o 2013");
}

std::string malla2013_fields_help() { return fields_help_2013(); }

Report malla2013(const MallaRequest& request) {
  // Comes before the test for a file, since asking for the template needs none; any other option
  // of the request is ignored then.
  if (request.want_template) {
    Report rep;
    rep.study = "malla";
    rep.verbatim = template_2013();
    return rep;
  }
  if (request.file.empty()) {
    throw Failure(kExitBadInput, "falta el archivo de diseño (kz malla DISEÑO.json --metodo 2013)");
  }
  // Read and checked in full before the choice between sweep and single design, so both start from
  // a design that passed the same two gates.
  const Design g = design_2013_of(read_text_file(request.file), request.file);
  // With at least one axis the single design is not solved at all: the report holds the sweep
  // only, and a design of it without a value is a marked row, not a failure of the run.
  if (!request.sweeps.empty()) {
    const auto axes = parse_axes(request.sweeps);
    std::vector<SweepRow> rows;
    try {
      rows = grid2013::sweep(g, axes);
    } catch (const std::invalid_argument& e) {
      throw Failure(kExitBadInput, std::string("--barrer: ") + e.what());
    }
    // Passes a copy of the rows, since the picture and the figure after it still read them.
    Report rep = sweep_report("2013", design_rows(g), axes, rows, false);
    if (!request.picture.empty()) add_sweep_plot(rep, request.picture, axes, rows);
    rep.figures.push_back(sweep_figure(axes, rows));
    return rep;
  }
  const Results r = grid2013::solve(g);
  // Has to stand between solve and the report: a comparison with NaN is false and one with inf can
  // be true, so verdict_text would otherwise print a verdict that no number supports.
  refuse_non_finite(r);
  Report rep = single_report(g, r);
  if (!request.picture.empty()) add_plan(rep, request.picture, g);
  rep.figures.push_back(plan_figure(g));
  return rep;
}

// The sweep of the legacy method, sharing the axes, the table and the plots with the 2013 one. It
// differs in the core function called, in the design record, and in the final true, which makes
// the numbers come out in single precision.
Report legacy_sweep(const MallaRequest& request, const grid::GridDesign& design,
                    const grid::GridTables& tables, const grid::GridOverrides& overrides) {
  const auto axes = parse_axes(request.sweeps);
  std::vector<SweepRow> rows;
  try {
    rows = grid2013::sweep_legacy(design, tables, overrides, axes);
  } catch (const std::invalid_argument& e) {
    throw Failure(kExitBadInput, std::string("--barrer: ") + e.what());
  }
  Report rep = sweep_report("legado", legacy_design_rows(design), axes, rows, true);
  if (!request.picture.empty()) {
    // A picture the user asked for by name cannot be left out in silence, so a sweep in which
    // every design lacks values ends with the no-solution code. The figure of the report pages,
    // which nobody asked for, is simply skipped in that case.
    const bool any_value =
        std::any_of(rows.begin(), rows.end(), [](const SweepRow& r) { return r.no_value.empty(); });
    if (!any_value) {
      throw Failure(kExitNoSolution, "ningún diseño del barrido tiene valores: no hay gráfica");
    }
    add_sweep_plot(rep, request.picture, axes, rows);
  }
  // The plot draws the designs that have values; with none it is left out.
  if (std::any_of(rows.begin(), rows.end(), [](const SweepRow& r) { return r.no_value.empty(); }))
    rep.figures.push_back(sweep_figure(axes, rows));
  return rep;
}

// The caller must have seen that a picture was requested, because request.picture is passed on as
// the path without a test for empty.
void add_legacy_plan(Report& rep, const MallaRequest& request, const grid::GridDesign& design,
                     float NE) {
  add_plan(rep, request.picture, legacy_geometry(design, NE));
}

// The same drawing for the report pages instead of a file of its own; it needs no request, as
// there is no path to name.
void add_legacy_plan_figure(Report& rep, const grid::GridDesign& design, float NE) {
  rep.figures.push_back(plan_figure(legacy_geometry(design, NE)));
}

}  // namespace kz
