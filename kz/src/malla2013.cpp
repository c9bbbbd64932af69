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
#include <map>
#include <set>

#include "grid2013/legacy_sweep.h"
#include "grid2013/picture.h"
#include "grid2013/plan_drawing.h"
#include "grid2013/solve.h"
#include "grid2013/sweep.h"
#include "kz/cli.h"
#include "kz/design_file.h"
#include "reports/pdf.h"
#include "reports/text.h"
#include "reports/utf8.h"
#include "system_reason.h"

namespace kz {

namespace {

using grid2013::Design;
using grid2013::Results;
using grid2013::SweepAxis;
using grid2013::SweepRow;

// ---------------------------------------------------------------- fields

enum class Type { kNumber, kInteger, kBool, kText };

struct Field {
  std::string name;
  Type type;
  std::string unit;
  std::string meaning;
  bool required;
};

std::string material_keys() {
  std::string out;
  for (const auto& m : grid2013::materials()) out += (out.empty() ? "" : ", ") + std::string(m.key);
  return out;
}

// The design file's fields, in the template's order. The rods' length,
// diameter and placement are needed only with rods; the surface layer's
// two values go together or not at all.
const std::vector<Field>& fields() {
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

std::string expected(const Field& f) {
  switch (f.type) {
    case Type::kNumber: return f.unit.empty() ? "número" : "número en " + f.unit;
    case Type::kInteger: return f.unit.empty() ? "número entero" : "número entero en " + f.unit;
    case Type::kBool: return "true o false";
    case Type::kText: return "texto";
  }
  return "";
}

std::string q(const std::string& name) { return "\"" + name + "\""; }

// The key under which the template gives every field's unit; a design
// file may keep it, and it is not read.
constexpr const char* kUnitsKey = "_unidades";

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
Design read_design_2013(const std::string& path) {
  const std::string text = read_text_file(path);
  // A text that is not JSON, or holds a number no double holds ("1e309"),
  // is one problem with its line and column.
  if (auto problem = json_syntax_problem(text)) fail_on_problems(path, {*problem});
  std::vector<std::string> problems;
  std::vector<std::string> repeated;
  // The top-level names in the file's order (the unknown ones are listed so).
  std::vector<std::string> order;
  std::set<std::string> seen;
  // A map-backed object: looking up a name takes log(n), so a file of many
  // fields takes n log(n) (the ordered object of the output looks up by a
  // linear search).
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(
        text, [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
          if (event == nlohmann::json::parse_event_t::key && depth == 1) {
            std::string k = parsed.get<std::string>();
            if (seen.insert(k).second) {
              order.push_back(std::move(k));
            } else {
              repeated.push_back(std::move(k));
            }
          }
          return true;
        });
  } catch (const nlohmann::json::exception&) {
    // json_syntax_problem has seen the same text whole.
    fail_on_problems(path, {"no es JSON válido"});
  }
  if (!j.is_object()) fail_on_problems(path, {"no es un objeto JSON { \"NOMBRE\": valor, ... }"});
  for (const std::string& k : repeated) problems.push_back(q(k) + " aparece más de una vez");

  std::map<std::string, double> numbers;
  std::map<std::string, bool> flags;
  std::string material;
  for (const Field& f : fields()) {
    const std::string what = " (" + expected(f) + ": " + f.meaning + ")";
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
  std::set<std::string> known = {kUnitsKey};
  for (const Field& f : fields()) known.insert(f.name);
  for (const std::string& key : order) {
    if (!known.count(key)) problems.push_back("campo desconocido " + q(key));
  }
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
  if (has_rho_s != has_hs) {
    problems.push_back(
        "\"rho_s\" y \"hs\" van juntos: dé los dos para una capa superficial, o "
        "ninguno (null) sin capa");
  }
  fail_on_problems(path, problems);

  Design g;
  g.Lx = numbers.at("Lx");
  g.Ly = numbers.at("Ly");
  g.NT = static_cast<int>(numbers.at("NT"));
  g.NL = static_cast<int>(numbers.at("NL"));
  g.h = numbers.at("h");
  g.d = numbers.at("d");
  g.Nr = numbers.count("Nr") ? static_cast<int>(numbers.at("Nr")) : 0;
  g.Lr = numbers.count("Lr") ? numbers.at("Lr") : 0;
  g.dr = numbers.count("dr") ? numbers.at("dr") : 0;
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
  if (numbers.count("Tm")) g.Tm = numbers.at("Tm");
  fail_on_problems(path, grid2013::check(g));
  return g;
}

// The standard's second worked example: 70 m x 70 m, 11 x 11 conductors,
// 20 rods of 7.5 m on the perimeter, 400 ohm*m under 0.102 m of rock.
std::string template_2013() {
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
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

std::string fixed(double v, int decimals) {
  if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals)) v = 0;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string yes_no(bool b) { return b ? "true" : "false"; }

// ---------------------------------------------------------------- one design

struct Line {
  std::string key;  // JSON key and CSV name
  double value;
  std::string unit;
  std::string label;  // Spanish, for the text
};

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

std::string verdict_text(const Results& r) {
  std::string t;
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

Json design_json(const Design& g) {
  Json d = Json::object();
  d["Lx"] = g.Lx;
  d["Ly"] = g.Ly;
  d["NT"] = g.NT;
  d["NL"] = g.NL;
  d["h"] = g.h;
  d["d"] = g.d;
  d["Nr"] = g.Nr;
  d["Lr"] = g.Lr;
  d["dr"] = g.dr;
  d["rods_on_perimeter"] = g.rods_on_perimeter;
  d["rho"] = g.rho;
  if (g.surface) {
    d["rho_s"] = g.surface->rho_s;
    d["hs"] = g.surface->hs;
  } else {
    d["rho_s"] = nullptr;
    d["rho_s_reason"] = "sin capa superficial";
    d["hs"] = nullptr;
    d["hs_reason"] = "sin capa superficial";
  }
  d["3I0"] = g.I_3I0;
  d["Sf"] = g.Sf;
  d["X_R"] = g.X_R;
  d["f"] = g.f;
  d["tf"] = g.tf;
  d["ts"] = g.ts;
  d["body_kg"] = g.body_kg;
  d["material"] = std::string(grid2013::constants(g.material).key);
  d["Tamb"] = g.Tamb;
  if (g.Tm) {
    d["Tm"] = *g.Tm;
  } else {
    d["Tm"] = nullptr;
    d["Tm_reason"] = "no se dio: se usa la temperatura de fusión del material";
  }
  return d;
}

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
  if (r.Rg_schwarz.value && !std::isfinite(*r.Rg_schwarz.value))
    steps += (steps.empty() ? "" : ", ") + std::string("Rg_schwarz");
  if (!steps.empty()) {
    throw Failure(kExitNoSolution, "el diseño no tiene solución en los números: " + steps +
                                       " se sale del alcance de los números (revise los datos)");
  }
}

Report single_report(const Design& g, const Results& r) {
  Report rep;
  rep.study = "malla";
  Json& j = rep.json;
  j["study"] = "malla";
  j["method"] = "2013";
  j["design"] = design_json(g);
  Json res = Json::object();
  Table results{"resultados", {"campo", "valor", "unidad"}, {}};
  std::string text;
  for (const auto& [group, lines] : result_groups(r)) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const Line& l : lines) {
      res[l.key] = l.value;
      results.rows.push_back({l.key, shortest_text(l.value), l.unit});
      pairs.push_back({l.key + (l.label.empty() ? "" : " (" + l.label + ")"),
                       shown(l.value) + (l.unit.empty() ? "" : " " + l.unit)});
      if (l.key == "Rg_sverak") {
        // Schwarz's resistance and its parts, only with rods.
        const std::string reason = r.Rg_schwarz.reason;
        if (r.Rg_schwarz.value) {
          res["Rg_schwarz"] = *r.Rg_schwarz.value;
          results.rows.push_back(
              {std::string("Rg_schwarz"), shortest_text(*r.Rg_schwarz.value), std::string("Ω")});
          pairs.push_back(
              {"Rg_schwarz (resistencia de Schwarz)", shown(*r.Rg_schwarz.value) + " Ω"});
        } else {
          res["Rg_schwarz"] = nullptr;
          res["Rg_schwarz_reason"] = reason;
          results.rows.push_back({std::string("Rg_schwarz"), std::monostate{}, std::string("Ω")});
          pairs.push_back({"Rg_schwarz (resistencia de Schwarz)", "no definida: " + reason});
        }
        const auto& s = r.schwarz;
        const std::pair<const char*, double> parts[] = {{"k1", s ? s->k1 : 0},
                                                        {"k2", s ? s->k2 : 0},
                                                        {"R1", s ? s->R1 : 0},
                                                        {"R2", s ? s->R2 : 0},
                                                        {"Rm", s ? s->Rm : 0}};
        for (const auto& [name, value] : parts) {
          const std::string unit = name[0] == 'R' ? "Ω" : "";
          if (s) {
            res[name] = value;
            results.rows.push_back({std::string(name), shortest_text(value), unit});
            pairs.push_back({std::string(name), shown(value) + (unit.empty() ? "" : " " + unit)});
          } else {
            res[name] = nullptr;
            res[std::string(name) + "_reason"] = "sin picas";
            results.rows.push_back({std::string(name), std::monostate{}, unit});
          }
        }
      }
    }
    text += "\n" + text_heading(group, true) + text_pairs(pairs);
  }
  res["conductor_adequate"] = r.conductor_adequate;
  results.rows.push_back(
      {std::string("conductor_adequate"), yes_no(r.conductor_adequate), std::string()});
  results.rows.push_back(
      {std::string("gpr_below_touch"), yes_no(r.gpr_below_touch), std::string()});
  results.rows.push_back({std::string("safe"), yes_no(r.safe), std::string()});
  j["results"] = res;
  j["gpr_below_touch"] = r.gpr_below_touch;
  j["safe"] = r.safe;
  j["warnings"] = r.warnings;

  Table design{"diseno", {"campo", "valor"}, {}};
  for (const auto& [key, value] : j["design"].items()) {
    if (key.ends_with("_reason")) continue;
    if (value.is_null()) {
      design.rows.push_back({key, std::monostate{}});
    } else if (value.is_string()) {
      design.rows.push_back({key, value.get<std::string>()});
    } else {
      design.rows.push_back({key, json_text(value)});
    }
  }
  Table warnings{"avisos", {"aviso"}, {}};
  for (const std::string& w : r.warnings) warnings.rows.push_back({w});
  rep.tables = {results, design, warnings};

  std::string& t = rep.text;
  t += text_heading("MALLA DE TIERRA (IEEE Std 80-2013)");
  t += "\n" + text_heading("DISEÑO", true) + text_pairs(design_pairs(g));
  t += text;
  t += "\n" + text_heading("VEREDICTO", true) + verdict_text(r);
  if (!r.warnings.empty()) {
    t += "\n" + text_heading("AVISOS", true);
    for (const std::string& w : r.warnings) t += "- " + w + "\n";
  }
  return rep;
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

// A sweep's report. `single` says the numbers are the legacy method's
// single-precision ones, written in their shortest float form.
Report sweep_report(const std::string& method, Json design, const std::vector<SweepAxis>& axes,
                    const std::vector<SweepRow>& rows, bool single) {
  auto number = [single](double v) -> Json {
    return single ? json_number(static_cast<float>(v)) : Json(v);
  };
  auto cell = [single](double v) -> Cell {
    if (single) return static_cast<float>(v);
    return shortest_text(v);
  };
  Report rep;
  rep.study = "malla";
  Json& j = rep.json;
  j["study"] = "malla";
  j["method"] = method;
  j["design"] = std::move(design);
  Json jaxes = Json::array();
  for (const SweepAxis& a : axes) {
    jaxes.push_back({{"name", a.name}, {"from", a.from}, {"to", a.to}, {"step", a.step}});
  }
  Table table{"barrido",
              {"NT", "NL", "Nr", "LC", "LR", "LT", "Rg", "Em", "Es", "E_touch", "E_step", "safe",
               "least_length_safe", "no_value"},
              {}};
  Json jrows = Json::array();
  std::vector<std::vector<std::string>> text_rows;
  const SweepRow* best = nullptr;
  for (const SweepRow& r : rows) {
    Json o = Json::object();
    o["NT"] = r.NT;
    o["NL"] = r.NL;
    o["Nr"] = r.Nr;
    o["LC"] = number(r.LC);
    o["LR"] = number(r.LR);
    o["LT"] = number(r.LT);
    std::vector<Cell> row;
    for (const int count : {r.NT, r.NL, r.Nr}) row.emplace_back(static_cast<long long>(count));
    for (const double length : {r.LC, r.LR, r.LT}) row.push_back(cell(length));
    const std::pair<const char*, double> values[] = {
        {"Rg", r.Rg}, {"Em", r.Em}, {"Es", r.Es}, {"E_touch", r.E_touch}, {"E_step", r.E_step}};
    for (const auto& [name, v] : values) {
      if (r.no_value.empty()) {
        o[name] = number(v);
        row.push_back(cell(v));
      } else {
        o[name] = nullptr;
        o[std::string(name) + "_reason"] = r.no_value;
        row.emplace_back();
      }
    }
    o["safe"] = r.safe;
    o["least_length_safe"] = r.least_length_safe;
    row.push_back(yes_no(r.safe));
    row.push_back(yes_no(r.least_length_safe));
    row.push_back(r.no_value);
    jrows.push_back(o);
    table.rows.push_back(row);
    if (r.least_length_safe) best = &r;
    std::vector<std::string> tr{std::to_string(r.NT), std::to_string(r.NL), std::to_string(r.Nr),
                                fixed(r.LC, 1), fixed(r.LT, 1)};
    if (r.no_value.empty()) {
      for (const std::string& s : {fixed(r.Rg, 3), fixed(r.Em, 1), fixed(r.E_touch, 1),
                                   fixed(r.Es, 1), fixed(r.E_step, 1)}) {
        tr.push_back(s);
      }
      tr.push_back(r.safe ? (r.least_length_safe ? "SEGURA *" : "segura") : "no segura");
    } else {
      for (int k = 0; k < 5; ++k) tr.push_back("-");
      tr.push_back(r.no_value);
    }
    text_rows.push_back(tr);
  }
  j["axes"] = jaxes;
  j["rows"] = jrows;
  rep.tables = {table};

  std::string& t = rep.text;
  t += text_heading(method == "2013" ? "BARRIDO DE LA MALLA (IEEE Std 80-2013)"
                                     : "BARRIDO DE LA MALLA (método legado)");
  t += std::to_string(rows.size()) + (rows.size() == 1 ? " diseño" : " diseños") + "\n\n";
  t += text_table({"NT", "NL", "Nr", "LC m", "LT m", "Rg Ω", "Em V", "Etoque V", "Es V", "Epaso V",
                   "VEREDICTO"},
                  text_rows, "rrrrrrrrrrl");
  t += "\n";
  if (best != nullptr) {
    t += "* la malla segura de menor longitud enterrada: NT = " + std::to_string(best->NT) +
         ", NL = " + std::to_string(best->NL) + ", Nr = " + std::to_string(best->Nr) +
         ", LT = " + fixed(best->LT, 1) + " m\n";
  } else {
    t += "ningún diseño del barrido es seguro\n";
  }
  return rep;
}

// A picture made for --grafica, added to the report's files.
void add_picture(Report& rep, const std::string& path, const std::string& message,
                 std::string bytes) {
  if (!message.empty()) throw Failure(kExitBadInput, "--grafica: " + message);
  rep.files.push_back({"--grafica", path, std::move(bytes)});
}

void add_plan(Report& rep, const std::string& path, const Design& g) {
  std::string bytes;
  const std::string message = grid2013::plan_picture(path, g, bytes);
  add_picture(rep, path, message, std::move(bytes));
}

void add_sweep_plot(Report& rep, const std::string& path, const std::vector<SweepAxis>& axes,
                    const std::vector<SweepRow>& rows) {
  std::string bytes;
  const std::string message = grid2013::sweep_picture(path, axes, rows, bytes);
  add_picture(rep, path, message, std::move(bytes));
}

// The legacy design's geometry as the plan draws it. Decided: the legacy
// program does not say where its electrodes stand; the plan draws them on
// the perimeter, where they are usually driven.
Design legacy_geometry(const grid::GridDesign& d, float NE) {
  Design g;
  g.Lx = d.L;
  g.Ly = d.W;
  g.NT = static_cast<int>(d.NT);
  g.NL = static_cast<int>(d.NL);
  g.h = d.H;
  g.Nr = static_cast<int>(NE);
  g.Lr = d.LR;
  g.dr = d.BR;
  g.rods_on_perimeter = true;
  return g;
}

Json legacy_design_json(const grid::GridDesign& d) {
  Json o = Json::object();
  const std::pair<const char*, float> values[] = {
      {"L", d.L},       {"W", d.W},   {"NT", d.NT}, {"NL", d.NL},   {"H", d.H},   {"NE", d.NE},
      {"XR", d.XR},     {"F", d.F},   {"KT", d.KT}, {"ICC", d.ICC}, {"FC", d.FC}, {"TAMB", d.TAMB},
      {"TF", d.TF},     {"J", d.J},   {"TM", d.TM}, {"DC", d.DC},   {"RS", d.RS}, {"RHO", d.RHO},
      {"RHOS", d.RHOS}, {"HS", d.HS}, {"LR", d.LR}, {"BR", d.BR}};
  for (const auto& [name, v] : values) o[name] = json_number(v);
  return o;
}

// ---------------------------------------------------------------- report figures

// The plan of a design as a figure of the report pages, its proportions
// those of the grid (within 1:2 and 2:1, so the page holds it).
reports::ReportFigure plan_figure(const Design& g) {
  reports::ReportFigure f;
  f.caption = "Plano de la malla";
  f.aspect = std::clamp(g.Ly / std::max(g.Lx, 1e-9), 0.5, 1.2);
  f.draw = [g](cairo_t* cr, double x, double y, double w, double h) {
    grid2013::draw_plan(cr, g, x, y, w, h);
  };
  return f;
}

reports::ReportFigure sweep_figure(const std::vector<SweepAxis>& axes,
                                   const std::vector<SweepRow>& rows) {
  reports::ReportFigure f;
  f.caption = "Tensiones de malla y de paso del barrido";
  f.aspect = 0.62;
  f.draw = [axes, rows](cairo_t* cr, double x, double y, double w, double h) {
    grid2013::draw_sweep_plot(cr, axes, rows, x, y, w, h);
  };
  return f;
}

}  // namespace

bool method_is_2013(const std::string& method) {
  if (method == "2013") return true;
  if (method == "legado") return false;
  throw Failure(kExitBadInput,
                "--metodo: \"" + method + "\" no es un método; use legado (por omisión) o 2013");
}

std::string malla2013_fields_help() { return fields_help_2013(); }

Report malla2013(const MallaRequest& request) {
  if (request.want_template) {
    Report rep;
    rep.study = "malla";
    rep.verbatim = template_2013();
    return rep;
  }
  if (request.file.empty()) {
    throw Failure(kExitBadInput, "falta el archivo de diseño (kz malla DISEÑO.json --metodo 2013)");
  }
  const Design g = read_design_2013(request.file);
  if (!request.sweeps.empty()) {
    const auto axes = parse_axes(request.sweeps);
    std::vector<SweepRow> rows;
    try {
      rows = grid2013::sweep(g, axes);
    } catch (const std::invalid_argument& e) {
      throw Failure(kExitBadInput, std::string("--barrer: ") + e.what());
    }
    Report rep = sweep_report("2013", design_json(g), axes, rows, false);
    if (!request.picture.empty()) add_sweep_plot(rep, request.picture, axes, rows);
    rep.figures.push_back(sweep_figure(axes, rows));
    return rep;
  }
  const Results r = grid2013::solve(g);
  refuse_non_finite(r);
  Report rep = single_report(g, r);
  if (!request.picture.empty()) add_plan(rep, request.picture, g);
  rep.figures.push_back(plan_figure(g));
  return rep;
}

Report legacy_sweep(const MallaRequest& request, const grid::GridDesign& design,
                    const grid::GridTables& tables, const grid::GridOverrides& overrides) {
  const auto axes = parse_axes(request.sweeps);
  std::vector<SweepRow> rows;
  try {
    rows = grid2013::sweep_legacy(design, tables, overrides, axes);
  } catch (const std::invalid_argument& e) {
    throw Failure(kExitBadInput, std::string("--barrer: ") + e.what());
  }
  Report rep = sweep_report("legado", legacy_design_json(design), axes, rows, true);
  if (!request.picture.empty()) {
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

void add_legacy_plan(Report& rep, const MallaRequest& request, const grid::GridDesign& design,
                     float NE) {
  add_plan(rep, request.picture, legacy_geometry(design, NE));
}

void add_legacy_plan_figure(Report& rep, const grid::GridDesign& design, float NE) {
  rep.figures.push_back(plan_figure(legacy_geometry(design, NE)));
}

}  // namespace kz
