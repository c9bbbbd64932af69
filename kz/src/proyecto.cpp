// kz proyecto: a substation project in one file. The fault study to IEC
// 60909-0 runs on the project's network; its results at the substation bus
// fill the values the grounding grid (3I0, X/R) and the surge arresters
// (Vn, f, Vm, the earthing condition g) need; each study is then run and
// described by its own command's functions, and one model (one report)
// holds them all with the chain of values and the project's verdicts.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "data/text.h"
#include "grid2013/solve.h"
#include "kz/design_file.h"
#include "kz/model_output.h"
#include "kz/output.h"
#include "project/chain.h"
#include "report_pages.h"
#include "studies.h"

namespace kz {

namespace {

using results::Cell;
using results::Column;
using results::Kind;
using results::Row;

// ---------------------------------------------------------------- the file

// The title block's fields, in the report's order.
constexpr const char* kTitleFields[] = {"nombre",    "cliente",  "sitio",
                                        "ingeniero", "revision", "fecha"};

// The values the chain fills in each design: a design that gives one is
// refused by name, so that the project decides each in one place.
constexpr const char* kGridFilled[] = {"3I0", "X_R"};
// Unlike the grid, where "f" is optional in the design and filled when absent, the arresters' "f"
// is refused outright: it comes from the network's f_Hz in every project.
constexpr const char* kArresterFilled[] = {"Vn", "f", "Vm", "g"};

// A design of the project: inline, or the text of the file it names
// (relative to the project file).
struct DesignSource {
  // Kept as it was read, without the chain's values; with_values puts those in a copy when the
  // study is about to run.
  Json object;       // the design's fields
  // The resolved file name for a design in its own file, or the project's path with the section in
  // brackets for an inline one. It is also handed to the design's own reader along with the text.
  std::string name;  // how the messages name it
};

// What read_project hands to solve_project: names already resolved against the project's directory
// and defaults in place for options not given. Whether the network has the bus is not checked
// until the network is read in solve_project.
struct ProjectFile {
  std::string path;
  // One slot per entry of kTitleFields, at the same index; the model's labels and the title block
  // are taken by that index too, so a new field must be added in all of these places.
  std::string title[6];
  std::string red;  // the network file, as resolved
  std::string barra;
  // Empty when the key is missing or null; solve_project then picks the value from the standard
  // series by the bus's nominal voltage.
  std::optional<double> Vm_kV;
  double tk_s = 1.0, tmin_s = 0.1;
  // These two lists decide what the report shows. The chain runs a query of its own on the maximum
  // case, so narrowing them does not change the values given to the grid and the arresters.
  std::vector<iec60909::Falla> fallas{iec60909::kFallas.begin(), iec60909::kFallas.end()};
  std::vector<iec60909::Caso> casos{iec60909::kCasos.begin(), iec60909::kCasos.end()};
  // Without it the switchgear verdict just states the currents and cannot fail.
  std::optional<double> Icc_nominal_kA;
  // An empty one means that study is not run; both may be empty, which leaves the fault study
  // alone.
  std::optional<DesignSource> malla, apartarrayos;
};

// Keeps the final slash so that a file name can be appended directly: "obras/p.json" gives
// "obras/", and "p.json" gives "", which leaves names relative to the working directory.
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A file named in the project: relative to the project file's directory.
std::string beside(const ProjectFile& p, const std::string& name) {
  // An empty name stays empty instead of turning into the bare directory, and an absolute one is
  // taken as written. Anything else needs p.path, which read_project therefore sets before it
  // resolves names.
  if (name.empty() || name.front() == '/') return name;
  return directory_of(p.path) + name;
}

// Collects the problems of a project file, each naming where it stands.
class Problems {
 public:
  void add(std::string line) { lines_.push_back(std::move(line)); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

std::string quoted(const std::string& key) { return "\"" + data::shown_token(key, 40) + "\""; }

// Adds one problem and returns nothing when the value is not usable, so the caller can keep its
// default and go on to find further problems; the run is stopped later, once all are collected.
std::optional<double> positive_number(const Json& v, const std::string& where, Problems& pr) {
  if (!v.is_number()) {
    pr.add(where + ": debe ser un número");
    return std::nullopt;
  }
  const double d = v.get<double>();
  if (!std::isfinite(d) || !(d > 0)) {
    pr.add(where + ": debe ser mayor que 0");
    return std::nullopt;
  }
  return d;
}

// A list of names given as an array of texts or as one text "3f,1f".
std::vector<std::string> names_of(const Json& v, const std::string& where, Problems& pr) {
  std::vector<std::string> out;
  // Cuts at commas and drops empty pieces. In "3f,1f" the first comma is at 2, giving "3f"; the
  // next search finds none, so the end, 5, stands in for it, giving "1f"; from becomes 6, past the
  // size, and the loop ends. Blanks are kept as part of a name.
  auto split = [&out](const std::string& s) {
    std::size_t from = 0;
    while (from <= s.size()) {
      const std::size_t comma = std::min(s.find(',', from), s.size());
      if (comma > from) out.push_back(s.substr(from, comma - from));
      from = comma + 1;
    }
  };
  if (v.is_string()) {
    split(v.get<std::string>());
  } else if (v.is_array()) {
    for (const Json& e : v) {
      if (!e.is_string()) {
        pr.add(where + ": cada elemento debe ser un texto");
        // The names read so far are dropped too. The caller then sees an empty choice and adds its
        // own problem, so one bad element is reported twice under the same key.
        return {};
      }
      out.push_back(e.get<std::string>());
    }
  } else {
    pr.add(where + ": debe ser una lista de textos");
  }
  return out;
}

// Each kind and case once, in the standard's order, as kz cortocircuito
// takes them.
template <typename T, std::size_t N>
std::vector<T> chosen_of(const std::vector<std::string>& names, const std::array<T, N>& all,
                         const std::string& where, const char* hint, Problems& pr) {
  // Two passes: the first reports each name that matches nothing, the second walks `all` instead
  // of the names. That is what folds repeats and fixes the order: {"1f", "3f", "1f"} yields two
  // kinds, placed as `all` has them.
  std::vector<T> out;
  for (const std::string& n : names) {
    bool found = false;
    for (T x : all) found = found || n == iec60909::nombre(x);
    if (!found) pr.add(where + ": " + quoted(n) + " no vale; use " + hint);
  }
  for (T x : all) {
    if (std::find(names.begin(), names.end(), iec60909::nombre(x)) != names.end()) out.push_back(x);
  }
  return out;
}

// A design given inline or by file name; the values the chain fills are
// refused by name.
std::optional<DesignSource> design_of(const ProjectFile& p, const Json& v, const char* section,
                                      std::span<const char* const> filled, Problems& pr) {
  DesignSource d;
  // A text is a file name and anything else is taken as the design itself; both ways meet at the
  // object check below, so a number or a null ends there as a problem. A null section is thus not
  // the same as a missing one.
  if (v.is_string()) {
    const std::string file = beside(p, v.get<std::string>());
    std::string text;
    try {
      text = read_text_file(file);
    } catch (const Failure& f) {
      pr.add(std::string(section) + ": " + f.what());
      return std::nullopt;
    }
    if (auto problem = json_syntax_problem(text)) {
      pr.add(std::string(section) + ": " + quoted(file) + ": " + *problem);
      return std::nullopt;
    }
    // The syntax was checked just above with a message that names the file, so this parse is told
    // not to throw.
    d.object = Json::parse(text, nullptr, false);
    d.name = file;
  } else {
    d.object = v;
    d.name = p.path + " (" + section + ")";
  }
  if (!d.object.is_object()) {
    pr.add(std::string(section) + ": debe ser un objeto de diseño o el nombre de su archivo");
    return std::nullopt;
  }
  // The loop runs through the whole list before giving up, so a design with both "3I0" and "X_R"
  // gets both messages in one run.
  bool refused = false;
  for (const char* key : filled) {
    if (d.object.contains(key)) {
      pr.add(std::string(section) + ": " + quoted(key) +
             " lo llena el proyecto con el estudio de cortocircuito; quítelo del diseño");
      refused = true;
    }
  }
  if (refused) return std::nullopt;
  return d;
}

ProjectFile read_project(const std::string& path) {
  ProjectFile p;
  // Set first because beside() and the names of inline designs are built from it.
  p.path = path;
  const std::string text = read_text_file(path);
  // A syntax error, or a root that is not an object, is reported on its own at once, since no
  // section can be read from it. From here on problems are collected and reported together at the
  // end.
  if (auto problem = json_syntax_problem(text)) fail_on_problems(path, {*problem});
  const Json j = Json::parse(text, nullptr, false);
  if (!j.is_object()) fail_on_problems(path, {"el proyecto debe ser un objeto JSON"});
  Problems pr;
  const char* known[] = {"proyecto",      "red",   "barra",       "Vm_kV",
                         "cortocircuito", "malla", "apartarrayos"};
  // Unknown keys are refused so that a misspelt section, say "apartarayos", does not pass for one
  // left out and silently drop its study.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (std::find_if(std::begin(known), std::end(known),
                     [&](const char* k) { return it.key() == k; }) == std::end(known)) {
      pr.add(quoted(it.key()) +
             " no es una sección del proyecto (proyecto, red, barra, Vm_kV, cortocircuito, "
             "malla, apartarrayos)");
    }
  }
  if (j.contains("proyecto")) {
    const Json& t = j["proyecto"];
    if (!t.is_object()) {
      pr.add("proyecto: debe ser un objeto (nombre, cliente, sitio, ingeniero, revision, fecha)");
    } else {
      for (auto it = t.begin(); it != t.end(); ++it) {
        const auto* f = std::find_if(std::begin(kTitleFields), std::end(kTitleFields),
                                     [&](const char* k) { return it.key() == k; });
        if (f == std::end(kTitleFields)) {
          pr.add("proyecto: " + quoted(it.key()) +
                 " no es un campo (nombre, cliente, sitio, ingeniero, revision, fecha)");
        } else if (!it.value().is_string()) {
          pr.add("proyecto: " + quoted(it.key()) + " debe ser un texto");
        } else if (has_control_character(it.value().get<std::string>())) {
          // As in the design files: the title block goes to a terminal,
          // a report and a spreadsheet, where a control byte does harm.
          pr.add("proyecto: " + quoted(it.key()) +
                 " tiene caracteres de control (solo texto imprimible)");
        } else {
          // The position found in kTitleFields is the slot: "sitio" is the third name, so it goes
          // to title[2].
          p.title[f - std::begin(kTitleFields)] = it.value().get<std::string>();
        }
      }
    }
  }
  // The two sections a project cannot do without. An empty text is refused here as well, because
  // it would name neither a file nor a bus.
  for (const char* key : {"red", "barra"}) {
    if (!j.contains(key)) {
      pr.add(std::string(key) + ": falta (" +
             (std::string(key) == "red" ? "el archivo de la red" : "el id de la barra") + ")");
    } else if (!j[key].is_string() || j[key].get<std::string>().empty()) {
      pr.add(std::string(key) + ": debe ser un texto");
    }
  }
  // The type is tested again because a wrong one has merely been noted above, not stopped, and
  // get<std::string>() on a value that is not a text would throw past the collected problems.
  if (j.contains("red") && j["red"].is_string()) p.red = beside(p, j["red"].get<std::string>());
  if (j.contains("barra") && j["barra"].is_string()) p.barra = j["barra"].get<std::string>();
  // A null counts as not given, which is how the template writes it.
  if (j.contains("Vm_kV") && !j["Vm_kV"].is_null())
    p.Vm_kV = positive_number(j["Vm_kV"], "Vm_kV", pr);

  if (j.contains("cortocircuito")) {
    const Json& c = j["cortocircuito"];
    if (!c.is_object()) {
      pr.add("cortocircuito: debe ser un objeto (tk_s, tmin_s, fallas, casos, Icc_nominal_kA)");
    } else {
      for (auto it = c.begin(); it != c.end(); ++it) {
        const std::string where = "cortocircuito: " + quoted(it.key());
        if (it.key() == "tk_s") {
          // A refused value leaves the default in place; that default is not used, since the
          // problem just added ends the read at the bottom of the function.
          if (auto v = positive_number(it.value(), where, pr)) p.tk_s = *v;
        } else if (it.key() == "tmin_s") {
          if (auto v = positive_number(it.value(), where, pr)) p.tmin_s = *v;
        } else if (it.key() == "Icc_nominal_kA") {
          p.Icc_nominal_kA = positive_number(it.value(), where, pr);
        } else if (it.key() == "fallas") {
          p.fallas = chosen_of(names_of(it.value(), where, pr), iec60909::kFallas, where,
                               "3f, 2f, 2fT o 1f", pr);
          // An empty list, a list of commas or one with nothing but unknown names all land here;
          // without a kind there would be nothing to calculate.
          if (p.fallas.empty()) pr.add(where + ": pida al menos una falla");
        } else if (it.key() == "casos") {
          p.casos =
              chosen_of(names_of(it.value(), where, pr), iec60909::kCasos, where, "max o min", pr);
          if (p.casos.empty()) pr.add(where + ": pida al menos un caso");
        } else {
          pr.add(where + " no es una opción (tk_s, tmin_s, fallas, casos, Icc_nominal_kA)");
        }
      }
    }
  }
  // Designs are read even when earlier sections had problems, so that theirs appear in the same
  // list.
  if (j.contains("malla")) p.malla = design_of(p, j["malla"], "malla", kGridFilled, pr);
  if (j.contains("apartarrayos"))
    p.apartarrayos = design_of(p, j["apartarrayos"], "apartarrayos", kArresterFilled, pr);
  // Must stay after the last section is read: the lines gathered in pr have no effect until they
  // are passed on here.
  fail_on_problems(path, pr.lines());
  return p;
}

// ---------------------------------------------------------------- the chain

// One value the chain filled, with where it came from.
struct Filled {
  // with_values selects by this name, since the list mixes both designs and "f" can appear once
  // for each.
  std::string study;  // "malla", "apartarrayos"
  // Spelled exactly as the design's JSON field, because with_values writes the value under this
  // key.
  std::string key;    // the design's field
  std::string label;
  // In the unit given beside it, which has to be the one the design's field expects: 3I0 goes in
  // amperes although the fault study gives its currents in kA.
  double value = 0;
  std::string unit;
  std::string origin;
};

// One verdict of the project's first page.
struct Verdict {
  std::string check;
  // Shown on the first page but not what ends the run in failure: a verdict that is not met needs
  // an entry in Solved::failures as well.
  bool ok = true;
  std::string text;
};

std::string fixed(double v, int decimals) {
  return results::number_text(v, results::fixed_form(decimals));
}

// A project solved: the studies' models in order, the chain and the
// verdicts; failures end the run with exit 1 after everything is written.
struct Solved {
  std::vector<Filled> chain;
  std::vector<Verdict> verdicts;
  struct Study {
    // Also the name of the study's JSON object and the prefix of its CSV tables, so it must differ
    // between entries; a sweep of the grid is therefore listed as "malla_barrido".
    std::string command;  // "cortocircuito", "malla", "apartarrayos"
    std::string method;   // as the report names it ("2013"; "" for none)
    std::shared_ptr<const results::Model> model;
    // Collected in every run, but put in the report just when the figures were asked for.
    std::vector<reports::ReportFigure> figures;
  };
  std::vector<Study> studies;
  // Requirements the project does not meet, found while the studies still run on. Input that
  // leaves nothing to calculate throws a Failure instead, and no model is built then.
  std::vector<std::string> failures;
  std::vector<std::string> warnings;
};

// The design's JSON with the chain's values put in.
std::string with_values(const DesignSource& d, const std::vector<Filled>& chain,
                        const std::string& study) {
  // Works on a copy, so the design in the project keeps just what the user gave. Turning the
  // result back into text lets the design go through the study's own reader, as if the user had
  // written the values.
  Json o = d.object;
  for (const Filled& f : chain) {
    if (f.study == study) o[f.key] = f.value;
  }
  return json_text(o, 2);
}

// The fault study comes first because the grid and the arresters take their values from it. Each
// study adds its chain entries before it reads its design, then its verdict, any failures and its
// model, in the order the report shows them.
Solved solve_project(const ProjectFile& p, const std::vector<std::string>& sweeps) {
  Solved out;
  auto fault = std::make_shared<FaultStudy>();
  fault->red = read_equipment_network(p.red);
  const auto bus = fault->red.bus_index(p.barra);
  if (!bus) {
    throw Failure(kExitBadInput, "\"" + p.path + "\": barra: \"" + data::shown_token(p.barra, 40) +
                                     "\" no está en la red de \"" + p.red + "\"");
  }
  const network::Barra& b = fault->red.barras[static_cast<std::size_t>(*bus)];
  // Tested before preparing the study so that the message gives the real cause, a network with
  // nothing to feed a fault.
  if (fault->red.redes.empty() && fault->red.generadores.empty() && fault->red.motores.empty()) {
    throw Failure(kExitNoSolution, "\"" + p.red +
                                       "\" no tiene solución: la red no tiene fuentes (redes, "
                                       "generadores ni motores)");
  }

  // The fault study as kz cortocircuito --barra BUS --todas gives it: every
  // bus's values and the partial currents at the substation bus.
  fault->query.fallas = p.fallas;
  fault->query.casos = p.casos;
  fault->query.tk_s = p.tk_s;
  fault->query.tmin_s = p.tmin_s;
  fault->query.barras = {*bus};
  // The table lists every bus while the query names the substation's alone: with three buses the
  // table holds 0, 1, 2 and the query just the index of the project's bus.
  fault->table.resize(fault->red.barras.size());
  for (std::size_t k = 0; k < fault->table.size(); ++k) fault->table[k] = static_cast<int>(k);
  auto prepared = iec60909::Study::prepare(fault->red, fault->query);
  if (auto* err = std::get_if<iec60909::Error>(&prepared))
    throw Failure(kExitNoSolution, "\"" + p.red + "\" no tiene solución: " + err->message);
  fault->study = std::move(std::get<std::unique_ptr<iec60909::Study>>(prepared));

  // The chain's own study of the substation bus: every fault kind in the
  // maximum case, whatever the report asks, so that the earth currents and
  // the sequence impedances are there.
  iec60909::Query cq;
  // Set apart from the user's choice: a project that asks for "min" alone still sizes its
  // equipment from the maximum case. The times are the project's, so the breaking current compared
  // below belongs to its tmin_s.
  cq.casos = {iec60909::Caso::kMax};
  cq.barras = {*bus};
  cq.tk_s = p.tk_s;
  cq.tmin_s = p.tmin_s;
  auto chain_prepared = iec60909::Study::prepare(fault->red, cq);
  if (auto* err = std::get_if<iec60909::Error>(&chain_prepared))
    throw Failure(kExitNoSolution, "\"" + p.red + "\" no tiene solución: " + err->message);
  // A reference to the study owned by chain_prepared, which must stay alive and unmoved as long as
  // cs is used.
  const iec60909::Study& cs = *std::get<std::unique_ptr<iec60909::Study>>(chain_prepared);
  const iec60909::ResultadoBarra at_bus = cs.bus(*bus);
  // May be empty, and both later users handle that: the grid then has no earth fault to design
  // for, and the arresters take a factor of √3.
  const auto z = cs.impedances(*bus, iec60909::Caso::kMax);
  const std::string where = "la barra " + b.id;

  // The switchgear: the largest initial and breaking currents of any fault
  // kind at the bus, maximum case.
  double Ikss = 0, ib = 0;
  // Kept apart because the largest initial and the largest breaking current may come from
  // different fault kinds. The strict comparison keeps the first kind on a tie, and a name left
  // empty means no current above zero was found.
  std::string Ikss_kind, ib_kind;
  for (iec60909::Falla f : iec60909::kFallas) {
    const auto& v = at_bus.at(iec60909::Caso::kMax, f);
    if (!v) continue;
    if (v->Ikss_kA.v && *v->Ikss_kA.v > Ikss) {
      Ikss = *v->Ikss_kA.v;
      Ikss_kind = std::string(iec60909::nombre(f));
    }
    if (v->ib_kA.v && *v->ib_kA.v > ib) {
      ib = *v->ib_kA.v;
      ib_kind = std::string(iec60909::nombre(f));
    }
  }
  if (Ikss_kind.empty()) {
    throw Failure(kExitNoSolution, "\"" + p.red + "\" no tiene solución en " + where +
                                       ": no tiene camino a ninguna fuente");
  }
  if (p.Icc_nominal_kA) {
    const double Ir = *p.Icc_nominal_kA;
    // Both currents must be within the rating, and one equal to it passes. With 40 kA, an I"k of
    // 38 and an ib of 35 pass; an I"k of 41 fails whatever ib is.
    const bool ok = Ikss <= Ir && ib <= Ir;
    out.verdicts.push_back({"Interruptores de " + fixed(Ir, 2) + " kA", ok,
                            "I\"k máx. " + fixed(Ikss, 3) + " kA (" + Ikss_kind + "), ib máx. " +
                                fixed(ib, 3) + " kA (" + ib_kind + ")" +
                                (ok ? ": dentro de su capacidad" : ": la exceden")});
    if (!ok) {
      out.failures.push_back("la corriente de cortocircuito en " + where + " (I\"k " +
                             fixed(Ikss, 3) + " kA, ib " + fixed(ib, 3) +
                             " kA) excede la capacidad de interrupción de " + fixed(Ir, 2) + " kA");
    }
  } else {
    // Nothing is compared here, so the verdict counts as met and its text says that no rating was
    // given.
    out.verdicts.push_back({"Cortocircuito en " + b.id, true,
                            "I\"k máx. " + fixed(Ikss, 3) + " kA (" + Ikss_kind + "), ib máx. " +
                                fixed(ib, 3) + " kA (" + ib_kind +
                                "); sin capacidad de interrupción que comparar"});
  }
  out.studies.push_back(
      {"cortocircuito", "", std::make_shared<const results::Model>(fault_study_model(fault)), {}});

  // The grid: 3I0 and X/R from the larger earth current at the bus.
  if (p.malla) {
    const auto gf = z ? project::grid_fault(at_bus, *z) : std::nullopt;
    // Not thrown: the grid cannot be designed, but the fault study stands and the arresters are
    // still solved, so the report is written with this failure in it.
    if (!gf) {
      out.verdicts.push_back({"Malla de tierra", false, "sin corriente de falla a tierra"});
      out.failures.push_back(where +
                             " no tiene corriente de falla a tierra (no hay camino de secuencia "
                             "cero): la malla no se puede diseñar con el proyecto");
    } else {
      // Chooses the wording for the origins. The current and the impedance must be described for
      // the same fault, since both values come from the one grid_fault returned.
      const bool one = gf->from == project::EarthFault::k1f;
      const std::string fault_name =
          one ? "falla monofásica (1f)" : "falla bifásica a tierra (2fT)";
      out.chain.push_back({"malla", "3I0", "corriente de falla 3I0", gf->I_3I0_A, "A",
                           std::string("cortocircuito, ") + where +
                               ", caso máximo: " + (one ? "I\"k de la " : "I\"kE2E de la ") +
                               fault_name + ", la mayor corriente a tierra"});
      out.chain.push_back({"malla", "X_R", "relación X/R", gf->X_R, "",
                           "cortocircuito, " + where + ", caso máximo: X/R de " +
                               (one ? "Z1 + Z2 + Z0" : "Z1 + Z0 + Z1·Z0/Z2") +
                               ", la impedancia de la " + fault_name});
      Json design = p.malla->object;
      // The one chained grid value a design may give itself. When absent, the network's is added
      // to the chain so that the report shows where it came from.
      if (!design.contains("f")) {
        out.chain.push_back(
            {"malla", "f", "frecuencia", fault->red.f_Hz, "Hz", "red: f_Hz (el diseño no la da)"});
      }
      const std::string text = with_values(*p.malla, out.chain, "malla");
      const grid2013::Design g = malla2013_design_from_text(text, p.malla->name);
      // A design's own frequency wins over the network's, with a warning: a design at 50 Hz on a
      // 60 Hz network is solved at 50. A filled one needs no comparison.
      if (design.contains("f") && g.f != fault->red.f_Hz) {
        out.warnings.push_back("malla: la frecuencia del diseño (" + fixed(g.f, 0) +
                               " Hz) no es la de la red (" + fixed(fault->red.f_Hz, 0) + " Hz)");
      }
      const grid2013::Results r = grid2013::solve(g);
      // Looked at before r.safe, because a verdict drawn from infinite or NaN voltages would mean
      // nothing.
      const bool finite = std::isfinite(r.Rg) && std::isfinite(r.Em) && std::isfinite(r.Es) &&
                          std::isfinite(r.E_touch) && std::isfinite(r.E_step);
      if (!finite) {
        out.verdicts.push_back({"Malla de tierra", false, "sin solución con estos datos"});
        out.failures.push_back(
            "la malla no tiene solución con estos datos: sus tensiones no tienen valor");
      } else {
        out.verdicts.push_back({"Malla de tierra", r.safe,
                                r.safe ? "segura: tensiones de malla y de paso dentro de las "
                                         "tolerables"
                                       : "no es segura"});
        if (!r.safe) out.failures.push_back("la malla no es segura");
      }
      // Added whatever the verdict, so that the report shows the numbers behind a grid that fails.
      out.studies.push_back({"malla",
                             "2013",
                             std::make_shared<const results::Model>(malla2013_model(g, r)),
                             {malla2013_plan_figure(g)}});
      // The design swept over the axes asked, with the chain's values.
      if (!sweeps.empty()) {
        // Starts from g, which already holds the chain's 3I0 and X/R, so every swept variant faces
        // the same earth fault.
        GridSweep sw = malla2013_sweep(g, sweeps);
        out.studies.push_back({"malla_barrido",
                               "2013",
                               std::make_shared<const results::Model>(std::move(sw.model)),
                               {std::move(sw.plot)}});
      }
    }
  }

  // The arresters: the system's voltages, frequency and earthing.
  if (p.apartarrayos) {
    out.chain.push_back(
        {"apartarrayos", "Vn", "voltaje nominal", b.Un_kV, "kV", "red: Un_kV de " + where});
    out.chain.push_back({"apartarrayos", "f", "frecuencia", fault->red.f_Hz, "Hz", "red: f_Hz"});
    // The maximum voltage cannot lie under the nominal one: 115 on a 230 kV bus stops the run as
    // bad input, while a value equal to the nominal is let through.
    if (p.Vm_kV && *p.Vm_kV < b.Un_kV) {
      throw Failure(kExitBadInput, "\"" + p.path + "\": Vm_kV (" + fixed(*p.Vm_kV, 1) +
                                       " kV) está por debajo de la tensión nominal " +
                                       fixed(b.Un_kV, 1) + " kV de " + where);
    }
    if (p.Vm_kV) {
      out.chain.push_back(
          {"apartarrayos", "Vm", "voltaje máximo", *p.Vm_kV, "kV", "proyecto: Vm_kV"});
    } else if (const auto Um = project::highest_voltage_for(b.Un_kV)) {
      // The product with 1.05 is worked out here for the explanation alone; the value itself comes
      // from highest_voltage_for. A 230 kV bus shows 241.50 kV as the figure the series has to
      // reach.
      out.chain.push_back({"apartarrayos", "Vm", "voltaje máximo", *Um, "kV",
                           "serie normalizada de tensiones máximas del equipo: el valor "
                           "siguiente a Un·1.05 = " +
                               fixed(b.Un_kV * 1.05, 2) + " kV"});
    } else {
      throw Failure(kExitBadInput, "\"" + p.path + "\": la tensión " + fixed(b.Un_kV, 1) +
                                       " kV de " + where +
                                       " está fuera de la serie normalizada de tensiones "
                                       "máximas; dé Vm_kV en el proyecto");
    }
    // Without sequence impedances the factor is taken as √3, the rise of the sound phases to the
    // full line voltage that a system with isolated neutral sees in an earth fault.
    const double k = z ? project::earth_fault_factor(z->Z1, z->Z2, z->Z0) : std::sqrt(3.0);
    const arrester::ArresterTables tables = arrester::built_in_tables();
    const project::Earthing e = project::earthing_for(k, tables);
    // The text gives the rule behind g: a factor k of 1.3 asks for a coefficient Ce of at least
    // 1.3/√3, about 0.751.
    out.chain.push_back({"apartarrayos", "g", "condición de aterrizamiento", double(e.g), "",
                         "cortocircuito, " + where + ": factor de falla a tierra k = " +
                             fixed(k, 3) + " de Z1, Z2 y Z0; Ce = " + fixed(e.Ce, 1) +
                             (e.covered ? " es el menor coeficiente con √3·Ce ≥ k"
                                        : ": ningún coeficiente cubre k, se toma el mayor")});
    // The arrester is still solved, with the largest coefficient there is; this failure keeps that
    // result from passing as a full answer.
    if (!e.covered) {
      out.failures.push_back("el factor de falla a tierra k = " + fixed(k, 3) + " de " + where +
                             " pasa de √3 veces el mayor coeficiente de aterrizamiento");
    }
    const arrester::ArresterData a = arrester::solve(
        arrester_design_from_text(with_values(*p.apartarrayos, out.chain, "apartarrayos"),
                                  p.apartarrayos->name),
        tables);
    // Holds the reason when no arrester can be selected and is empty otherwise, so its presence is
    // what makes the verdict fail.
    const auto refusal = arrester::not_selectable_reason(a);
    out.verdicts.push_back({"Apartarrayos", !refusal,
                            "márgenes de protección " + fixed(a.M1, 2) + " % y " + fixed(a.M2, 2) +
                                " %" + (refusal ? ": " + *refusal : "")});
    if (refusal) out.failures.push_back("el apartarrayos no se puede seleccionar: " + *refusal);
    out.studies.push_back(
        {"apartarrayos", "legado", std::make_shared<const results::Model>(arrester_model(a)), {}});
  }
  return out;
}

// ---------------------------------------------------------------- the model

// A study's parts re-homed in the project's model: its JSON inside an
// object named by the study, its CSV tables prefixed by the study's name.
void add_study(results::Model& m, const std::string& study, const results::Model& sub) {
  results::Note heading;
  heading.heading = sub.title;
  heading.minor_heading = false;
  m.add_note(std::move(heading), results::kText | results::kHtml);
  // Goes to the JSON alone; readers of the text and HTML get the heading above instead.
  results::Values id{study, {{"study", "ESTUDIO", "", Cell(sub.study)}}};
  if (!sub.method.empty()) id.values.push_back({"method", "MÉTODO", "", Cell(sub.method)});
  m.add_values(std::move(id), results::kJson);
  // Taken by value, since the names are changed below and the study's own model must keep its own
  // for its section of the report.
  for (results::Part part : sub.parts) {
    if (auto* v = std::get_if<results::Values>(&part.body)) {
      // Values without an object go straight into the study's, and named ones one level down: ""
      // becomes "malla" and "x" becomes "malla.x".
      v->json_object = v->json_object.empty() ? study : study + "." + v->json_object;
    } else if (auto* t = std::get_if<results::Table>(&part.body)) {
      t->name = study + "_" + t->name;
      // The parent's name is prefixed just as its table's was, or the child would point to a name
      // that no longer exists. A child's json_object is left as it is; the study's object is added
      // for tables without a parent.
      if (!t->parent.empty()) {
        t->parent = study + "_" + t->parent;
      } else {
        t->json_object = t->json_object.empty() ? study : study + "." + t->json_object;
      }
    }
    m.parts.push_back(std::move(part));
  }
  for (const std::string& w : sub.warnings) m.warnings.push_back(study + ": " + w);
}

results::Model project_model(const ProjectFile& p, const Solved& s) {
  results::Model m;
  m.study = "proyecto";
  m.title = "PROYECTO DE LA SUBESTACIÓN";
  m.json_warnings = true;
  // Must match the name given to the chain's table below.
  m.csv_main = "cadena";

  results::Values head{"project", {}};
  const char* labels[] = {"PROYECTO", "CLIENTE", "SITIO", "INGENIERO", "REVISIÓN", "FECHA"};
  // Walks labels and kTitleFields side by side, so the two must list the fields in the same order.
  for (int i = 0; i < 6; ++i)
    head.values.push_back({kTitleFields[i], labels[i], "", Cell(p.title[i])});
  head.values.push_back({"network", "RED", "", Cell(p.red)});
  head.values.push_back({"bus", "BARRA DE LA SUBESTACIÓN", "", Cell(p.barra)});
  m.add_values(std::move(head), results::kAllFaces, "");

  std::vector<Row> verdicts;
  for (const Verdict& v : s.verdicts)
    verdicts.push_back({Cell(v.check), Cell(v.ok).shown_as(v.ok ? "sí" : "no"), Cell(v.text)});
  results::Table vt;
  vt.name = "veredictos";
  vt.json_key = "verdicts";
  vt.heading = "VEREDICTOS";
  vt.columns = {Column("check", "REVISIÓN", "", Kind::kText),
                Column("ok", "CUMPLE", "", Kind::kBoolean),
                Column("detail", "DETALLE", "", Kind::kText)};
  vt.align = "lll";
  // Captures its own copy of the rows, because the table outlives this function and its local
  // vector; the chain's table does the same.
  vt.rows = [verdicts] { return results::rows_of(verdicts); };
  m.add_table(std::move(vt));

  std::vector<Row> chain;
  for (const Filled& f : s.chain)
    chain.push_back({Cell(f.study), Cell(f.key), Cell(f.value), Cell(f.unit), Cell(f.origin)});
  results::Table ct;
  ct.name = "cadena";
  ct.json_key = "chain";
  ct.heading = "VALORES QUE EL PROYECTO LLENA";
  ct.columns = {
      Column("study", "ESTUDIO", "", Kind::kText), Column("field", "CAMPO", "", Kind::kText),
      Column("value", "VALOR", "", Kind::kFloat, results::kSignificantForm),
      Column("unit", "UNIDAD", "", Kind::kText), Column("origin", "ORIGEN", "", Kind::kText)};
  ct.align = "llrll";
  ct.rows = [chain] { return results::rows_of(chain); };
  m.add_table(std::move(ct));

  for (const Solved::Study& st : s.studies) add_study(m, st.command, *st.model);
  // Taken without a prefix, as these texts already begin with the study they concern, while
  // add_study puts the name before those of the studies.
  for (const std::string& w : s.warnings) m.warnings.push_back(w);
  return m;
}

// ---------------------------------------------------------------- the report

std::string project_template() {
  // Has to pass read_project as it stands: every key is a known one, empty title fields are valid
  // texts, and the null leaves Vm_kV to the standard series. The three files it names are looked
  // for beside the project file.
  return R"({
  "proyecto": {
    "nombre": "Subestación Norte 230/23 kV",
    "cliente": "",
    "sitio": "",
    "ingeniero": "",
    "revision": "A",
    "fecha": ""
  },
  "red": "red.json",
  "barra": "AT",
  "Vm_kV": null,
  "cortocircuito": {
    "tk_s": 0.5,
    "tmin_s": 0.1,
    "fallas": ["3f", "2f", "2fT", "1f"],
    "casos": ["max", "min"],
    "Icc_nominal_kA": 40
  },
  "malla": "malla.json",
  "apartarrayos": "apartarrayos.json"
}
)";
}

struct Options {
  std::string file;
  bool want_template = false;
  bool picture = false;
  std::vector<std::string> sweeps;  // --barrer axes of the grid
};

// The report's pages: the project's first page (its verdicts, the
// failures, the chain of values), then each study's section as its own
// report has it.
void project_pages(reports::ReportDocument& doc, const ProjectFile& p, const results::Model& m,
                   const Solved& s, bool with_figures) {
  doc.title = "Informe: proyecto de la subestación";
  doc.title_block.study = "Proyecto de la subestación";
  doc.blocks.push_back(reports::ReportHeading{"Resumen del proyecto", 1});
  // Counts failures and not verdicts, because one verdict may go with no failure or with more than
  // one: an arrester can fail both on its earthing and on its selection.
  if (s.failures.empty()) {
    doc.blocks.push_back(reports::ReportParagraph{"Todas las revisiones se cumplen."});
  } else {
    doc.blocks.push_back(reports::ReportParagraph{
        std::to_string(s.failures.size()) +
        (s.failures.size() == 1 ? " revisión no se cumple:" : " revisiones no se cumplen:")});
    reports::ReportWarnings failed;
    failed.lines = s.failures;
    doc.blocks.emplace_back(std::move(failed));
  }
  doc.blocks.push_back(
      reports::ReportParagraph{"Red: " + p.red + "; barra de la subestación: " + p.barra + "."});
  // The title block names the project; the verdicts and the chain follow.
  results::Model first;
  // Picks the two tables by name from the whole model. The studies' parts are left out here, as
  // each gets its own section below, and their tables carry a prefix that keeps them from
  // matching.
  for (const results::Part& part : m.parts) {
    const auto* t = std::get_if<results::Table>(&part.body);
    if (t && (t->name == "veredictos" || t->name == "cadena")) first.parts.push_back(part);
  }
  add_model_blocks(doc, first);
  for (const Solved::Study& st : s.studies) {
    doc.blocks.emplace_back(std::in_place_type<reports::ReportPageBreak>);
    // The sweep is a part of the grid study, so its section is made under the grid's name;
    // "malla_barrido" serves to keep its data apart in the model.
    add_study_section(doc, *st.model, st.command == "malla_barrido" ? "malla" : st.command,
                      st.method, with_figures ? st.figures : std::vector<reports::ReportFigure>{});
  }
  // Taken from the project's model, which gathers the studies' warnings with their names in front
  // as well as the project's own.
  doc.blocks.push_back(reports::ReportHeading{"Avisos del proyecto", 1});
  if (m.warnings.empty()) {
    doc.blocks.push_back(reports::ReportParagraph{"Sin avisos."});
  } else {
    reports::ReportWarnings listed;
    listed.lines = m.warnings;
    doc.blocks.emplace_back(std::move(listed));
  }
}

Report proyecto(const Options& o) {
  const ProjectFile p = read_project(o.file);
  // Checked before anything is solved: with no grid the axes would otherwise be ignored without a
  // word.
  if (!o.sweeps.empty() && !p.malla) {
    throw Failure(kExitBadInput,
                  "--barrer barre la malla: el proyecto \"" + o.file + "\" no tiene sección malla");
  }
  auto solved = std::make_shared<const Solved>(solve_project(p, o.sweeps));
  auto model = std::make_shared<const results::Model>(project_model(p, *solved));
  Report rep = model_report(model);
  rep.failures = solved->failures;
  rep.title_block = reports::TitleBlock{p.title[0], p.title[1], p.title[2], "",
                                        p.title[3], p.title[4], p.title[5]};
  // Owns what it needs, a copy of the project and a share of the model and the solution, so it can
  // be called after this function has returned.
  rep.pages = [p, model, solved, picture = o.picture](reports::ReportDocument& doc) {
    project_pages(doc, p, *model, *solved, picture);
  };
  return rep;
}

}  // namespace

Command proyecto_command() {
  return {
      "proyecto", [](CLI::App& sub) -> Runner {
        sub.description(
            "Proyecto de una subestación en un archivo: el estudio de cortocircuito (IEC "
            "60909-0) en la barra de la subestación llena la corriente de falla y la X/R de "
            "la malla de tierra (IEEE Std 80-2013) y los voltajes, la frecuencia y el "
            "aterrizamiento de los apartarrayos; un informe los reúne.");
        sub.footer(
            "Ejemplos:\n  kz proyecto --plantilla > proyecto.json\n"
            "  kz proyecto proyecto.json --informe proyecto.pdf\n"
            "  kz proyecto proyecto.json --formato csv -o resultados/");
        // Shared because CLI11 writes the parsed values into these fields after this setup
        // function has returned, and the runner reads them later still.
        auto o = std::make_shared<Options>();
        sub.add_option("PROYECTO", o->file, "Archivo del proyecto (JSON)")->type_name("ARCHIVO");
        sub.add_flag("--plantilla", o->want_template,
                     "Escribe un archivo de proyecto completo para empezar");
        sub.add_flag("--grafica", o->picture,
                     "El plano de la malla (y la gráfica del barrido) en el informe");
        sub.add_option("--barrer", o->sweeps,
                       "Barre la malla del proyecto como kz malla --barrer: NT, NL o Nr de "
                       "DESDE a HASTA (paso 1 o PASO); puede repetirse")
            ->type_name("NOMBRE=DESDE:HASTA[:PASO]");
        return [o](const Request& request) -> Report {
          // Comes before the test for a file name, since the template is asked for without one.
          // That is also why the file is not marked as required in the options but tested below.
          if (o->want_template) {
            Report rep;
            rep.study = "proyecto";
            rep.verbatim = project_template();
            return rep;
          }
          if (o->file.empty()) {
            throw Failure(kExitBadInput,
                          "falta el archivo del proyecto (kz proyecto PROYECTO.json)");
          }
          (void)request;
          return proyecto(*o);
        };
      }};
}

}  // namespace kz
