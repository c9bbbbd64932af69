// kz cortocircuito: short-circuit currents to IEC 60909-0 on a network of
// equipment (the suite's network file or a network saved by pandapower):
// every fault kind, maximum and minimum, per bus I"k, S"k, R/X, ip by
// methods B and C, ib, Ith, Ik (and the earth current of 2fT), the
// elements' correction factors and, for the buses named, the partial
// currents. Read -> solve -> describe: the result is described once
// (results/model.h) and every format is written from it.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "commands.h"
#include "iec60909/study.h"
#include "kz/model_output.h"
#include "network/equipment_reader.h"
#include "network/pandapower_reader.h"
#include "network/readers.h"
#include "studies.h"

namespace kz {

namespace {

using results::Cell;
using results::Column;
using results::Kind;
using results::Row;
using results::Table;

// Turns the typed options into a FaultStudy, solves it with iec60909::Study and describes the
// result as one results::Model. Options are checked first, then the network is read, the bus names
// become positions in it, and the study is prepared; cortocircuito_model relies on all of that
// being in place. The FaultStudy is shared: the row closures of the per-bus tables hold it, so it
// lives as long as the model, and their rows are made only when pulled. Errors leave as a Failure
// with an exit code, either for bad input or for a network without solution.
struct Options {
  std::string file;
  std::vector<std::string> fallas;
  std::vector<std::string> casos;
  std::vector<std::string> barras;
  bool todas = false;
  double tk_s = 1.0;
  double tmin_s = 0.1;
};

// Must never return: callers go on as if the error were behind them. In read_equipment_network, a
// bad() that came back would let a broken pandapower text go on to the parser of the suite's own
// format.
[[noreturn]] void bad(const std::string& message) { throw Failure(kExitBadInput, message); }

}  // namespace

// The network of `path`: a pandapower file when its opening names the
// class pandapowerNet, the suite's network file otherwise.
network::RedEquipos read_equipment_network(const std::string& path) {
  std::string text;
  try {
    text = network::read_text_file(path, path);
  } catch (const network::InputError& e) {
    bad(e.message);
  }
  // The text decides the format, not the file's extension, so a pandapower network may have any
  // name.
  if (network::is_pandapower_network(text)) {
    try {
      return network::parse_pandapower(path, text);
    } catch (const network::InputError& e) {
      bad(e.message);
    }
  }
  auto parsed = network::parse_equipment_json(path, text);
  // The parser hands back either a network or its problems; all the problems go in one message,
  // one to a line, so that they can be corrected together.
  if (auto* p = std::get_if<network::EquipmentProblems>(&parsed)) {
    std::string message = "\"" + path + "\" no es una red válida:";
    for (const std::string& line : p->problems) message += "\n  " + line;
    bad(message);
  }
  // The problems were ruled out above, so std::get cannot throw here; the move spares a copy of
  // the network.
  return std::move(std::get<network::RedEquipos>(parsed));
}

namespace {

// Decided: the lists may be given as one comma-separated value or as
// several values (--falla 3f,1f or --falla 3f --falla 1f); each kind and
// case is taken once, in the standard's order (3f, 2f, 2fT, 1f; max, min)
// whatever the order typed.
std::vector<iec60909::Falla> fallas_of(const std::vector<std::string>& given) {
  // An option not given means every kind, not none.
  if (given.empty()) return {iec60909::kFallas.begin(), iec60909::kFallas.end()};
  // The set drops repeats and sorts by the enumerators' numeric values, so the promised order
  // holds only while Falla is numbered in that order. Typing 1f,3f,1f gives 3f, 1f.
  std::set<int> chosen;
  for (const std::string& g : given) {
    bool found = false;
    for (iec60909::Falla f : iec60909::kFallas) {
      // An exact comparison: upper and lower case count, so 2FT is not taken for 2fT.
      if (g == iec60909::nombre(f)) {
        chosen.insert(static_cast<int>(f));
        found = true;
      }
    }
    // One unknown name stops the command even when the others are good; a partial list would leave
    // out a fault the user asked for without saying so.
    if (!found) bad("--falla: \"" + g + "\" no es una falla; use 3f, 2f, 2fT o 1f");
  }
  std::vector<iec60909::Falla> out;
  for (int f : chosen) out.push_back(static_cast<iec60909::Falla>(f));
  return out;
}

// Works as fallas_of does, with the set of numeric values removing repeats and giving the order:
// min,max,min comes out as two cases, ordered as Caso numbers them.
std::vector<iec60909::Caso> casos_of(const std::vector<std::string>& given) {
  if (given.empty()) return {iec60909::kCasos.begin(), iec60909::kCasos.end()};
  std::set<int> chosen;
  for (const std::string& g : given) {
    if (g == "max") {
      chosen.insert(static_cast<int>(iec60909::Caso::kMax));
    } else if (g == "min") {
      chosen.insert(static_cast<int>(iec60909::Caso::kMin));
    } else {
      bad("--caso: \"" + g + "\" no es un caso; use max o min");
    }
  }
  std::vector<iec60909::Caso> out;
  for (int c : chosen) out.push_back(static_cast<iec60909::Caso>(c));
  return out;
}

// Returns `v` unchanged when it is a finite time above zero; 0, negatives, infinity and NaN are
// refused. `name` and `what` serve only the message.
double seconds(const char* name, double v, const char* what) {
  if (!std::isfinite(v) || !(v > 0))
    bad(std::string(name) + ": " + what + " debe ser mayor que 0 s");
  return v;
}

const char* falla_text(iec60909::Falla f) {
  switch (f) {
    case iec60909::Falla::k3f: return "FALLA TRIFÁSICA (3f)";
    case iec60909::Falla::k2f: return "FALLA BIFÁSICA (2f)";
    case iec60909::Falla::k2fT: return "FALLA BIFÁSICA A TIERRA (2fT)";
    case iec60909::Falla::k1f: return "FALLA MONOFÁSICA A TIERRA (1f)";
  }
  // Reached only by a value that is none of the enumerators; without a default, the compiler can
  // warn when a new kind has no text.
  return "";
}

// A number is shown only if it is present and finite; NaN or infinity becomes an undefined cell
// like a missing value. The reason is the solver's own, or "sin valor" when it gave none.
Cell cell_of(const iec60909::Valor& v, Reasons& reasons) {
  if (v.v && std::isfinite(*v.v)) return Cell(*v.v);
  return Cell::undefined(reasons.of(v.razon.empty() ? "sin valor" : v.razon));
}

// An absent factor means that the element has no such correction, so the cell says so and does not
// show 0 or 1.
Cell optional_cell(const std::optional<double>& v) {
  return v ? Cell(*v) : Cell::undefined("no se aplica a este elemento");
}

// The quantities of one fault kind, in the order of the JSON object.
struct Quantity {
  const char* key;
  const char* heading;
  const char* unit;
  results::TextForm form;
  // Which field of ValoresFalla to read, as a pointer to member. It lets one loop make the cells
  // of every quantity, and keeps heading, unit and value of a column in a single entry.
  iec60909::Valor iec60909::ValoresFalla::*member;
};
constexpr results::TextForm kCurrent = results::fixed_form(4);
constexpr results::TextForm kPower = results::fixed_form(2);
constexpr results::TextForm kFactor = results::fixed_form(4);
// The order here is the order of the columns and of the cells under them, since both are made by
// walking quantities_of. A new quantity needs only a new entry.
const Quantity kQuantities[] = {
    {"Ikss_kA", "I\"k", "kA", kCurrent, &iec60909::ValoresFalla::Ikss_kA},
    {"Skss_MVA", "S\"k", "MVA", kPower, &iec60909::ValoresFalla::Skss_MVA},
    {"R_X", "R/X", "", kFactor, &iec60909::ValoresFalla::R_X},
    {"kappa_b", "κ (B)", "", kFactor, &iec60909::ValoresFalla::kappa_b},
    {"ip_b_kA", "ip (B)", "kA", kCurrent, &iec60909::ValoresFalla::ip_b_kA},
    {"kappa_c", "κ (C)", "", kFactor, &iec60909::ValoresFalla::kappa_c},
    {"ip_c_kA", "ip (C)", "kA", kCurrent, &iec60909::ValoresFalla::ip_c_kA},
    {"ib_kA", "ib", "kA", kCurrent, &iec60909::ValoresFalla::ib_kA},
    {"Ith_kA", "Ith", "kA", kCurrent, &iec60909::ValoresFalla::Ith_kA},
    {"Ik_kA", "Ik", "kA", kCurrent, &iec60909::ValoresFalla::Ik_kA},
};
// Kept out of the array because only the 2fT fault has it; quantities_of adds it at the end.
const Quantity kEarthCurrent = {"IkE2E_kA", "I\"kE2E", "kA", kCurrent,
                                &iec60909::ValoresFalla::IkE2E_kA};

// Gives 10 quantities, or 11 for 2fT. Headings and rows must both be built from this list, or the
// cells would slide under the wrong columns. The pointers refer to constants of the file and stay
// valid for the whole run.
std::vector<const Quantity*> quantities_of(iec60909::Falla f) {
  std::vector<const Quantity*> out;
  for (const Quantity& q : kQuantities) out.push_back(&q);
  if (f == iec60909::Falla::k2fT) out.push_back(&kEarthCurrent);
  return out;
}

// A row source over the buses of the table: `fill` makes each row from the
// bus's values.
results::RowSource bus_rows(std::shared_ptr<FaultStudy> s,
                            std::function<void(const iec60909::ResultadoBarra&, Row&)> fill) {
  // The position is held by pointer because the closure may be copied and its captures are const:
  // copies share one position and go on from where the last one stopped. A new pass over the buses
  // needs a new call to bus_rows.
  auto next = std::make_shared<std::size_t>(0);
  return [s, fill, next](Row& row) {
    // False ends the table, and `row` is left as it was; an empty bus list gives no rows at all.
    if (*next >= s->table.size()) return false;
    const std::size_t k = (*next)++;
    const iec60909::ResultadoBarra b = s->study->bus(s->table[k]);
    // The caller may pass the same row again, so the cells of the previous bus must go first.
    row.clear();
    // table_ids is either empty or as long as `table`, entry for entry. With merged buses, table
    // {4, 4} and ids {"A", "B"} give two rows with the same values, each under its own name.
    row.push_back(Cell(s->table_ids.empty() ? b.id : s->table_ids[k]));
    row.push_back(Cell(b.Un_kV));
    fill(b, row);
    return true;
  };
}

// Needs a study already prepared and `table` already filled. The heading, factors, partial
// currents and notes are read from the study now; the bus rows are read later, through closures
// that capture `s`, never the local reference `q`.
results::Model cortocircuito_model(std::shared_ptr<FaultStudy> s) {
  results::Model m;
  m.study = "cortocircuito";
  m.title = "CORRIENTES DE CORTOCIRCUITO (IEC 60909-0)";
  m.json_layout = results::Model::JsonLayout::kStreamed;
  const iec60909::Query& q = s->query;

  results::Values head;
  // The bus count is that of the file's own ids: when the reader merged buses, the aliases are
  // counted and not the groups. A network without a name shows "-".
  head.values = {
      {"network", "RED", "", Cell(s->red.nombre.empty() ? std::string("-") : s->red.nombre)},
      {"f_Hz", "FRECUENCIA", "Hz", Cell(s->red.f_Hz)},
      {"bus_count", "BARRAS", "",
       Cell(s->red.alias_barras.empty() ? s->red.barras.size() : s->red.alias_barras.size())},
      {"tk_s", "DURACIÓN DE LA FALLA (Ith)", "s", Cell(q.tk_s)},
      {"tmin_s", "RETARDO MÍNIMO (ib)", "s", Cell(q.tmin_s)},
  };
  m.add_values(std::move(head), results::kAllFaces, "");

  // Every bus, one row: JSON {"bus", "Un_kV", "max": {"3f": {...}}, ...},
  // CSV one field per case, kind and quantity.
  Table all;
  all.name = "barras";
  all.json_key = "buses";
  all.columns = {Column("bus", "BARRA", "", Kind::kText),
                 Column("Un_kV", "Un", "kV", Kind::kFloat, kPower)};
  // Case, then kind, then quantity: the row closure below walks the same three loops, and the two
  // must change together. With every kind and both cases that makes 2 × (3 × 10 + 11) = 82 columns
  // after the bus and its voltage.
  for (iec60909::Caso c : q.casos) {
    for (iec60909::Falla f : q.fallas) {
      for (const Quantity* qu : quantities_of(f)) {
        const std::string path =
            std::string(iec60909::nombre(c)) + "." + std::string(iec60909::nombre(f)) + ".";
        // The dots of a key such as max.3f.Ikss_kA place the value in the nested JSON object; a
        // CSV heading is flat, so it becomes max_3f_Ikss_kA.
        std::string csv = path + qu->key;
        for (char& ch : csv) ch = ch == '.' ? '_' : ch;
        all.columns.push_back(
            Column(path + qu->key, qu->heading, qu->unit, Kind::kFloat, qu->form).csv(csv));
      }
    }
  }
  // A function that makes a source, not a source: each call starts again from the first bus.
  all.rows = [s] {
    return bus_rows(s, [s](const iec60909::ResultadoBarra& b, Row& row) {
      for (iec60909::Caso c : s->query.casos) {
        for (iec60909::Falla f : s->query.fallas) {
          // When this case and kind has no result, every one of its quantities still gets an
          // undefined cell, so that the row keeps its length and later values stay in their
          // columns.
          const auto& v = b.at(c, f);
          for (const Quantity* qu : quantities_of(f)) {
            row.push_back(v ? cell_of((*v).*(qu->member), s->reasons)
                            : Cell::undefined("no se calculó"));
          }
        }
      }
    });
  };
  m.add_table(std::move(all), results::kDataFaces);

  // The human faces: one table per case and fault kind.
  for (iec60909::Caso c : q.casos) {
    for (iec60909::Falla f : q.fallas) {
      Table t;
      t.name =
          "barras_" + std::string(iec60909::nombre(c)) + "_" + std::string(iec60909::nombre(f));
      t.heading = std::string(c == iec60909::Caso::kMax ? "CASO MÁXIMO, " : "CASO MÍNIMO, ") +
                  falla_text(f);
      t.columns = {Column("bus", "BARRA", "", Kind::kText),
                   Column("Un_kV", "Un", "kV", Kind::kFloat, kPower)};
      for (const Quantity* qu : quantities_of(f))
        t.columns.push_back(Column(qu->key, qu->heading, qu->unit, Kind::kFloat, qu->form));
      // `c` and `f` are captured by value because the loops are long over when the rows are
      // pulled.
      t.rows = [s, c, f] {
        return bus_rows(s, [s, c, f](const iec60909::ResultadoBarra& b, Row& row) {
          const auto& v = b.at(c, f);
          for (const Quantity* qu : quantities_of(f)) {
            row.push_back(v ? cell_of((*v).*(qu->member), s->reasons)
                            : Cell::undefined("no se calculó"));
          }
        });
      };
      m.add_table(std::move(t), results::kHumanFaces);
    }
  }

  // The correction factors of the elements.
  // The three-winding pairs' columns only when the network has such a
  // transformer.
  bool three_windings = false;
  // One transformer with K_T3 is enough to give the table the three extra columns, so this must be
  // known before any row is built.
  for (const iec60909::FactoresElemento& e : s->study->factors())
    three_windings = three_windings || e.K_T3.has_value();
  std::vector<Row> factors;
  for (const iec60909::FactoresElemento& e : s->study->factors()) {
    Row r = {Cell(e.tabla),        Cell(e.id),           optional_cell(e.K_G),
             optional_cell(e.K_T), optional_cell(e.K_S), optional_cell(e.K_SO)};
    // Adds three cells or none, so that every row has 9 cells or every row has 6, as the columns
    // below. The order of K_T3 must be that of the headings: AT-MT, MT-BT, AT-BT.
    for (int k = 0; three_windings && k < 3; ++k)
      r.push_back(e.K_T3 ? Cell((*e.K_T3)[k]) : Cell::undefined("no es de tres devanados"));
    factors.push_back(std::move(r));
  }
  if (!factors.empty()) {
    Table t;
    t.name = "elementos";
    t.json_key = "elements";
    t.heading = "FACTORES DE CORRECCIÓN";
    t.columns = {Column("tabla", "TABLA", "", Kind::kText),
                 Column("id", "ELEMENTO", "", Kind::kText),
                 Column("K_G", "K_G", "", Kind::kFloat, kFactor),
                 Column("K_T", "K_T", "", Kind::kFloat, kFactor),
                 Column("K_S", "K_S", "", Kind::kFloat, kFactor),
                 Column("K_SO", "K_SO", "", Kind::kFloat, kFactor)};
    if (three_windings) {
      t.columns.push_back(Column("K_T_AT_MT", "K_T AT-MT", "", Kind::kFloat, kFactor));
      t.columns.push_back(Column("K_T_MT_BT", "K_T MT-BT", "", Kind::kFloat, kFactor));
      t.columns.push_back(Column("K_T_AT_BT", "K_T AT-BT", "", Kind::kFloat, kFactor));
    }
    // Comes after the last column is added, so that the three-winding ones also show a missing
    // factor as "-".
    for (Column& col : t.columns) col.form.undefined = "-";
    t.rows = results::held_rows(std::move(factors));
    m.add_table(std::move(t));
  }

  // The partial currents of the buses named.
  if (!q.barras.empty()) {
    std::vector<Row> rows;
    for (int k : q.barras) {
      for (const iec60909::FallaParcial& p : s->study->partial(k)) {
        // The three cells that every row of this fault begins with. The bus appears under its id
        // in the network as read, which for a merged bus may not be the id typed.
        const Row fault = {Cell(s->red.barras[static_cast<std::size_t>(p.barra)].id),
                           Cell(std::string(iec60909::nombre(p.caso))),
                           Cell(std::string(iec60909::nombre(p.falla)))};
        auto row = [&fault](std::initializer_list<Cell> rest) {
          Row r = fault;
          r.insert(r.end(), rest);
          return r;
        };
        // A fault without solution still gets one row, with its reason in the three currents, so
        // that it does not vanish from the table.
        if (p.razon) {
          const Cell none = Cell::undefined(s->reasons.of(*p.razon));
          rows.push_back(row({Cell("-"), Cell("-"), Cell("-"), none, none, none}));
          continue;
        }
        // One row for each current the study lists, with its element, the bus at that end and the
        // three phases L1, L2 and L3.
        for (const iec60909::CorrienteParcial& c : p.corrientes) {
          rows.push_back(row({Cell(c.tabla), Cell(c.id), Cell(c.barra), Cell(c.I_kA[0]),
                              Cell(c.I_kA[1]), Cell(c.I_kA[2])}));
        }
      }
    }
    Table t;
    t.name = "parciales";
    t.json_key = "partial_currents";
    t.heading = "CORRIENTES PARCIALES";
    t.columns = {Column("fault_bus", "FALLA EN", "", Kind::kText),
                 Column("case", "CASO", "", Kind::kText),
                 Column("fault", "FALLA", "", Kind::kText),
                 Column("tabla", "TABLA", "", Kind::kText),
                 Column("id", "ELEMENTO", "", Kind::kText),
                 Column("bus", "EXTREMO", "", Kind::kText),
                 Column("I_L1_kA", "I L1", "kA", Kind::kFloat, kCurrent),
                 Column("I_L2_kA", "I L2", "kA", Kind::kFloat, kCurrent),
                 Column("I_L3_kA", "I L3", "kA", Kind::kFloat, kCurrent)};
    t.rows = results::held_rows(std::move(rows));
    m.add_table(std::move(t));
  }

  std::vector<Row> notes;
  for (const std::string& n : s->study->notes()) notes.push_back({Cell(n)});
  if (!notes.empty()) {
    results::Note note;
    note.heading = "SIMPLIFICACIONES";
    // The lines are copied out here, before the rows are moved into the table below. std::get
    // cannot fail, as each cell was built from a string.
    for (const Row& r : notes) note.lines.push_back(std::get<std::string>(r[0].value));
    m.add_note(std::move(note));
    Table t;
    t.name = "notas";
    t.json_key = "notes";
    t.columns = {Column("note", "NOTA", "", Kind::kText)};
    t.rows = results::held_rows(std::move(notes));
    m.add_table(std::move(t), results::kDataFaces);
  }
  return m;
}

// The order matters: the options come before the file, so that a mistyped one is reported without
// reading a network; the buses need the network; and prepare needs the finished query.
Report cortocircuito(const Options& o) {
  auto s = std::make_shared<FaultStudy>();
  s->query.fallas = fallas_of(o.fallas);
  s->query.casos = casos_of(o.casos);
  s->query.tk_s = seconds("--tk", o.tk_s, "la duración de la falla");
  s->query.tmin_s = seconds("--tmin", o.tmin_s, "el retardo mínimo");
  s->red = read_equipment_network(o.file);
  // Buses merged by the reader (a pandapower file's closed switches) are
  // still named by the file's ids: a bus of a group solves the group's bus
  // once, and is one row of the per-bus tables under its own id.
  std::vector<std::string> named;  // ids of the buses named, without repeats
  for (const std::string& id : o.barras) {
    // bus_index takes the ids of the file, merged buses included, and gives the position in
    // red.barras.
    const auto k = s->red.bus_index(id);
    if (!k) bad("--barra " + id + ": esa barra no está en la red de \"" + o.file + "\"");
    // The query keeps each position once and `named` each id once. If A and B were merged into
    // position 4, --barra A --barra B --barra A gives barras {4} and named {A, B}: one bus to
    // solve, two rows to show.
    if (std::find(s->query.barras.begin(), s->query.barras.end(), *k) == s->query.barras.end())
      s->query.barras.push_back(*k);
    if (std::find(named.begin(), named.end(), id) == named.end()) named.push_back(id);
  }
  // Decided, as for the complex method: the per-bus tables hold every bus
  // unless buses were named without --todas; then those buses.
  const bool aliases = !s->red.alias_barras.empty();
  if (o.todas || s->query.barras.empty()) {
    if (aliases) {
      for (const network::RedEquipos::Alias& a : s->red.alias_barras) {
        s->table.push_back(a.barra);
        s->table_ids.push_back(a.id);
      }
    } else {
      // Without merged buses, table_ids stays empty and bus_rows takes the id from the result
      // itself.
      s->table.resize(s->red.barras.size());
      for (std::size_t k = 0; k < s->table.size(); ++k) s->table[k] = static_cast<int>(k);
    }
  } else if (aliases) {
    for (const std::string& id : named) {
      // The ids were all found in the loop above, so the optional holds a value. A position may
      // repeat here, once for each id of its group.
      s->table.push_back(*s->red.bus_index(id));
      s->table_ids.push_back(id);
    }
  } else {
    s->table = s->query.barras;
  }
  // Decided: a network without any source (feeder, generator or motor)
  // has no solution, though each bus alone would say "no path to a source".
  if (s->red.redes.empty() && s->red.generadores.empty() && s->red.motores.empty()) {
    throw Failure(kExitNoSolution, "\"" + o.file +
                                       "\" no tiene solución: la red no tiene fuentes (redes, "
                                       "generadores ni motores)");
  }
  auto prepared = iec60909::Study::prepare(s->red, s->query);
  if (auto* err = std::get_if<iec60909::Error>(&prepared))
    throw Failure(kExitNoSolution, "\"" + o.file + "\" no tiene solución: " + err->message);
  s->study = std::move(std::get<std::unique_ptr<iec60909::Study>>(prepared));
  return model_report(std::make_shared<const results::Model>(cortocircuito_model(s)));
}

}  // namespace

// The same description for other callers; `s` must arrive as cortocircuito leaves it, with its
// study prepared and its table filled.
results::Model fault_study_model(std::shared_ptr<FaultStudy> s) { return cortocircuito_model(s); }

Command cortocircuito_command() {
  return {
      "cortocircuito", [](CLI::App& sub) -> Runner {
        sub.description(
            "Corrientes de cortocircuito según IEC 60909-0 en una red de equipos (archivo de "
            "red JSON o red guardada por pandapower): I\"k, S\"k, ip, ib, Ith e Ik de cada "
            "barra, fallas 3f, 2f, 2fT y 1f, casos máximo y mínimo, con los factores de "
            "corrección de los elementos; con --barra, las corrientes parciales.");
        sub.footer(
            "Ejemplos:\n  kz cortocircuito red.json\n"
            "  kz cortocircuito red.pp.json --falla 3f,1f --caso max --formato json -o red.json\n"
            "  kz cortocircuito red.json --barra B3 --tk 0.5 --formato csv -o resultados/");
        // CLI11 keeps references to these fields and writes them when it parses, after this
        // function has returned; the runner's copy of the pointer keeps them alive until then and
        // through the run.
        auto o = std::make_shared<Options>();
        sub.add_option("RED", o->file, "Archivo de la red de equipos (JSON o pandapower)")
            ->type_name("ARCHIVO")
            ->required();
        sub.add_option("--falla", o->fallas, "Fallas: 3f, 2f, 2fT, 1f (todas si se omite)")
            ->delimiter(',')
            ->type_name("LISTA");
        sub.add_option("--caso", o->casos, "Casos: max, min (ambos si se omite)")
            ->delimiter(',')
            ->type_name("LISTA");
        // Unlike the two lists above, it has no delimiter: an id that contains a comma stays
        // whole, and several buses are given as several values.
        sub.add_option("--barra", o->barras,
                       "Barras de falla (su id): sus valores y las corrientes parciales")
            ->type_name("ID");
        sub.add_flag("--todas", o->todas, "La tabla de cada barra también con --barra");
        sub.add_option("--tk", o->tk_s, "Duración de la falla para Ith, en s (1 si se omite)")
            ->type_name("S");
        sub.add_option("--tmin", o->tmin_s, "Retardo mínimo para ib, en s (0.1 si se omite)")
            ->type_name("S");
        return [o](const Request&) { return cortocircuito(*o); };
      }};
}

}  // namespace kz
