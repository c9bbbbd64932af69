// The pandapower file onto the equipment model. The file is the library's
// JSON of a pandapowerNet: each table an object of class DataFrame whose
// "_object" is itself JSON text (or, in some versions, the object) in
// "split" orientation: "columns", "index" and "data" (rows of cells, null
// where pandas had NaN or None).
//
// Decided, where the file and the model differ:
// - Ids: a table's elements (and the buses) are named by their "name"
//   column when every in-service row has a name of its own, otherwise by
//   their table index, so a file without names still names each element.
// - Out-of-service rows (in_service false) are left out, and so is every
//   element on an out-of-service bus, as the library does. An open switch
//   at a line or transformer takes that element out. Buses joined by
//   closed bus-to-bus switches are one bus of the model, as the library
//   merges them: the group is named by its first bus in the file's order,
//   and every bus of the file stays known under its own id as an alias
//   of its group's bus. Joined buses of different nominal voltages are
//   refused; a switch to an out-of-service bus joins nothing.
// - Taps, phase-shifting angles other than clock numbers, magnetising and
//   no-load data are not part of the short-circuit model (the library also
//   ignores taps under short circuit); they are not read.
// - Loads and shunts are neglected, as the standard neglects the shunt
//   admittances of non-rotating loads, capacitors and reactors.
// - Generators carry no zero-sequence data in the file: they have no
//   zero-sequence path. Motors carry no pole pairs: one pair is taken.
// - A transformer's neutral reactance xn_ohm earths its first earthed star
//   (the high-voltage one in YN.., the low-voltage one in Dyn); a
//   transformer with `parallel` n (1 to 10) is n equal transformers,
//   "T1 (1)" ...
// - The voltage tolerance of low-voltage buses is the default 10 %.
// Tables of other equipment (static generators, storage, wards, DC lines,
// converters, ...) are refused by their name when they hold an in-service
// row.
#include "network/pandapower_reader.h"

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "network/readers.h"

namespace network {

namespace {

using json = nlohmann::json;

// One table of the file.
struct Frame {
  std::string name;
  std::vector<std::string> columns;
  std::vector<long long> index;
  std::vector<const json*> rows;
  json owned;  // the parsed "_object" when it was JSON text

  int column(std::string_view c) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i] == c) return static_cast<int>(i);
    return -1;
  }
  // The cell, or nullptr when the column is missing or the cell is null.
  const json* cell(std::size_t r, std::string_view c) const {
    const int k = column(c);
    if (k < 0 || static_cast<std::size_t>(k) >= rows[r]->size()) return nullptr;
    const json& v = (*rows[r])[static_cast<std::size_t>(k)];
    return v.is_null() ? nullptr : &v;
  }
};

struct Reader {
  std::string file;
  std::vector<std::string> problems;
  std::map<std::string, Frame> frames;
  RedEquipos net;
  std::map<long long, int> bus_of;  // file's bus index -> index into barras
  std::set<long long> buses_out;    // out-of-service buses
  std::set<std::pair<std::string, long long>> switched_out;  // (table, index) opened
  std::map<long long, int> trafo_of;  // file's trafo index -> first copy's index
  struct Join {
    long long a, b;
    std::string id;  // the switch's
  };
  std::vector<Join> joins;  // closed bus-to-bus switches
  const Frame* switches = nullptr;

  void problem(const Frame& f, const std::string& element, const std::string& column,
               const std::string& unit, const std::string& text) {
    std::string p = "tabla \"" + f.name + "\"";
    if (!element.empty()) p += ", elemento \"" + element + "\"";
    if (!column.empty()) p += ", columna \"" + column + "\"";
    if (!unit.empty()) p += " (" + unit + ")";
    problems.push_back(p + ": " + text);
  }

  const Frame* frame(const std::string& name) const {
    auto it = frames.find(name);
    return it == frames.end() ? nullptr : &it->second;
  }

  bool in_service(const Frame& f, std::size_t r) const {
    const json* v = f.cell(r, "in_service");
    if (v && v->is_boolean() && !v->get<bool>()) return false;
    return switched_out.count({f.name, f.index[r]}) == 0;
  }

  // Element names: the name column when every in-service row has a
  // distinct one, otherwise the table index.
  std::vector<std::string> ids(const Frame& f) const {
    std::vector<std::string> out(f.rows.size());
    std::set<std::string> seen;
    bool named = true;
    for (std::size_t r = 0; r < f.rows.size(); ++r) {
      const json* n = f.cell(r, "name");
      if (!n || !n->is_string() || n->get<std::string>().empty()) {
        if (in_service(f, r)) named = false;
        continue;
      }
      out[r] = n->get<std::string>();
      if (in_service(f, r) && !seen.insert(out[r]).second) named = false;
    }
    if (!named) {
      for (std::size_t r = 0; r < f.rows.size(); ++r) out[r] = std::to_string(f.index[r]);
    }
    return out;
  }

  std::optional<double> number(const Frame& f, std::size_t r, const std::string& id,
                               const std::string& column, const std::string& unit) {
    const json* v = f.cell(r, column);
    if (!v) return std::nullopt;
    if (v->is_number()) {
      const double x = v->get<double>();
      if (std::isfinite(x)) return x;
    }
    if (v->is_boolean()) return v->get<bool>() ? 1.0 : 0.0;
    problem(f, id, column, unit, "no es un número");
    return std::nullopt;
  }

  // A value the model needs: missing is a problem. `positive`: above 0;
  // otherwise not below 0.
  double required(const Frame& f, std::size_t r, const std::string& id, const std::string& column,
                  const std::string& unit, bool positive = true) {
    const auto v = number(f, r, id, column, unit);
    if (!v) {
      if (!f.cell(r, column)) problem(f, id, column, unit, "falta el valor");
      return 0;
    }
    check_range(f, id, column, unit, *v, positive);
    return *v;
  }

  std::optional<double> optional(const Frame& f, std::size_t r, const std::string& id,
                                 const std::string& column, const std::string& unit,
                                 bool positive = false) {
    const auto v = number(f, r, id, column, unit);
    if (v) check_range(f, id, column, unit, *v, positive);
    return v;
  }

  // A percentage of a rating (short-circuit voltage, voltage or tap range):
  // 100 % or more gives a factor or an impedance of no sense (K_SO at or
  // below 0), as the network file refuses.
  void below_100(const Frame& f, const std::string& id, const std::string& column, double v) {
    if (!(v < 100)) problem(f, id, column, "%", "debe ser menor que 100");
  }
  // The resistive part below the whole short-circuit voltage.
  void resistive_below(const Frame& f, const std::string& id, const std::string& column, double r,
                       const std::string& whole, double z) {
    if (z > 0 && !(r < z)) problem(f, id, column, "%", "debe ser menor que " + whole);
  }

  void check_range(const Frame& f, const std::string& id, const std::string& column,
                   const std::string& unit, double v, bool positive) {
    if (positive && !(v > 0)) problem(f, id, column, unit, "debe ser mayor que 0");
    if (!positive && v < 0) problem(f, id, column, unit, "no puede ser negativo");
  }

  // The bus of an element: its index into barras; nullopt when the bus is
  // out of service (the element is left out) or missing (a problem).
  std::optional<int> bus(const Frame& f, std::size_t r, const std::string& id,
                         const std::string& column, bool& skip) {
    const json* v = f.cell(r, column);
    if (!v || !v->is_number_integer()) {
      problem(f, id, column, "", v ? "no es un índice de bus" : "falta el bus");
      return std::nullopt;
    }
    const long long b = v->get<long long>();
    if (buses_out.count(b)) {
      skip = true;
      return std::nullopt;
    }
    auto it = bus_of.find(b);
    if (it == bus_of.end()) {
      problem(f, id, column, "", "el bus " + std::to_string(b) + " no está en la tabla \"bus\"");
      return std::nullopt;
    }
    return it->second;
  }

  // A branch whose two ends are the same bus joins nothing: refused, as
  // the network file refuses it.
  void same_bus(const Frame& f, const std::string& id, std::optional<int> a,
                const std::string& column_a, std::optional<int> b, const std::string& column_b) {
    if (a && b && *a == *b) problem(f, id, column_b, "", "es el mismo bus que " + column_a);
  }

  void load(const json& top);
  void read_switches();
  void read_buses();
  void read_ext_grids();
  void read_trafos();
  void read_trafo3ws();
  void read_gens();
  void read_lines();
  void read_motors();
  void read_impedances();
  void refuse_others();
};

// The member `key` of `o`, or nullptr when `o` is no object or has none.
const json* member(const json& o, const char* key) {
  if (!o.is_object()) return nullptr;
  const auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

bool is_text(const json* v, std::string_view text) {
  return v && v->is_string() && v->get_ref<const std::string&>() == text;
}

void Reader::load(const json& top) {
  const json* o_ptr = member(top, "_object");
  if (!is_text(member(top, "_class"), "pandapowerNet") || !o_ptr || !o_ptr->is_object()) {
    problems.push_back("no es una red guardada por pandapower (un objeto pandapowerNet)");
    return;
  }
  const json& o = *o_ptr;
  for (const auto& [name, value] : o.items()) {
    if (!is_text(member(value, "_class"), "DataFrame")) continue;
    Frame f;
    f.name = name;
    const json* body = member(value, "_object");
    if (body && body->is_string()) {
      f.owned = json::parse(body->get_ref<const std::string&>(), nullptr, false);
      body = &f.owned;
    }
    const json* columns = body ? member(*body, "columns") : nullptr;
    const json* index = body ? member(*body, "index") : nullptr;
    const json* data = body ? member(*body, "data") : nullptr;
    if (!columns || !index || !data || !columns->is_array() || !index->is_array() ||
        !data->is_array() || index->size() != data->size()) {
      problems.push_back("tabla \"" + name + "\": no es una tabla en orientación \"split\"");
      continue;
    }
    for (const json& c : *columns)
      f.columns.push_back(c.is_string() ? c.get<std::string>() : c.dump());
    bool ok = true;
    for (const json& i : *index) {
      if (!i.is_number_integer()) ok = false;
      f.index.push_back(i.is_number_integer() ? i.get<long long>() : -1);
    }
    for (const json& row : *data) {
      if (!row.is_array()) ok = false;
      f.rows.push_back(&row);
    }
    if (!ok) {
      problems.push_back("tabla \"" + name +
                         "\": los índices o las filas no tienen la forma esperada");
      continue;
    }
    // The row pointers point into `owned` or into `top`; `owned` moves with
    // the frame, so they are taken again after the move.
    auto [it, inserted] = frames.emplace(name, std::move(f));
    Frame& g = it->second;
    if (!g.owned.is_null()) {
      g.rows.clear();
      for (const json& row : *member(g.owned, "data")) g.rows.push_back(&row);
    }
  }
  const auto fz = o.find("f_hz");
  if (fz == o.end() || !fz->is_number() || (fz->get<double>() != 50 && fz->get<double>() != 60)) {
    problems.push_back("clave \"f_hz\" (Hz): la frecuencia debe ser 50 o 60");
  } else {
    net.f_Hz = fz->get<double>();
  }
  if (const auto n = o.find("name"); n != o.end() && n->is_string()) net.nombre = *n;
}

void Reader::read_switches() {
  const Frame* f = frame("switch");
  switches = f;
  if (!f) return;
  const std::vector<std::string> id = ids(*f);
  for (std::size_t r = 0; r < f->rows.size(); ++r) {
    const json* on = f->cell(r, "in_service");
    if (on && on->is_boolean() && !on->get<bool>()) continue;
    const json* closed = f->cell(r, "closed");
    const json* et = f->cell(r, "et");
    const json* element = f->cell(r, "element");
    const bool is_closed = !closed || !closed->is_boolean() || closed->get<bool>();
    const std::string kind = et && et->is_string() ? et->get<std::string>() : "";
    if (kind == "b") {
      if (!is_closed) continue;
      const json* a = f->cell(r, "bus");
      if (!a || !a->is_number_integer()) {
        problem(*f, id[r], "bus", "", a ? "no es un índice de bus" : "falta el bus");
      } else if (!element || !element->is_number_integer()) {
        problem(*f, id[r], "element", "", element ? "no es un índice de bus" : "falta el bus");
      } else {
        joins.push_back({a->get<long long>(), element->get<long long>(), id[r]});
      }
      continue;
    }
    if (kind != "l" && kind != "t" && kind != "t3") {
      problem(*f, id[r], "et", "", "tipo de interruptor desconocido");
      continue;
    }
    if (!is_closed && element && element->is_number_integer()) {
      const std::string table = kind == "l" ? "line" : kind == "t" ? "trafo" : "trafo3w";
      switched_out.insert({table, element->get<long long>()});
    }
  }
}

void Reader::read_buses() {
  const Frame* f = frame("bus");
  if (!f) {
    problems.push_back("falta la tabla \"bus\"");
    return;
  }
  const std::vector<std::string> id = ids(*f);
  std::map<long long, std::size_t> row_of;  // in-service bus index -> row
  for (std::size_t r = 0; r < f->rows.size(); ++r) {
    if (!in_service(*f, r)) {
      buses_out.insert(f->index[r]);
      continue;
    }
    row_of[f->index[r]] = r;
  }
  // Union-find over the rows joined by closed switches; the root of a
  // group is its first row, so the group is named by its first bus.
  std::vector<std::size_t> root(f->rows.size());
  for (std::size_t r = 0; r < root.size(); ++r) root[r] = r;
  auto find = [&root](std::size_t r) {
    while (root[r] != r) r = root[r] = root[root[r]];
    return r;
  };
  std::vector<std::pair<std::size_t, std::size_t>> joined;  // rows, for the voltage check
  std::vector<const Join*> joined_by;
  for (const Join& j : joins) {
    if (buses_out.count(j.a) || buses_out.count(j.b)) continue;
    const auto a = row_of.find(j.a);
    const auto b = row_of.find(j.b);
    if (a == row_of.end() || b == row_of.end()) {
      const long long missing = a == row_of.end() ? j.a : j.b;
      problem(*switches, j.id, a == row_of.end() ? "bus" : "element", "",
              "el bus " + std::to_string(missing) + " no está en la tabla \"bus\"");
      continue;
    }
    joined.push_back({a->second, b->second});
    joined_by.push_back(&j);
    const std::size_t ra = find(a->second);
    const std::size_t rb = find(b->second);
    if (ra != rb) root[std::max(ra, rb)] = std::min(ra, rb);
  }
  std::vector<double> un(f->rows.size(), 0);
  std::vector<int> model(f->rows.size(), -1);
  bool merged = false;
  for (const auto& [index, r] : row_of) {
    (void)index;
    un[r] = required(*f, r, id[r], "vn_kv", "kV");
  }
  for (std::size_t k = 0; k < joined.size(); ++k) {
    const auto [a, b] = joined[k];
    if (un[a] > 0 && un[b] > 0 && un[a] != un[b])
      problem(*switches, joined_by[k]->id, "element", "",
              "une los buses \"" + id[a] + "\" (" + json(un[a]).dump() + " kV) y \"" + id[b] +
                  "\" (" + json(un[b]).dump() + " kV), de tensiones nominales distintas");
  }
  for (std::size_t r = 0; r < f->rows.size(); ++r) {
    if (buses_out.count(f->index[r])) continue;
    const std::size_t g = find(r);
    if (g != r) {
      model[r] = model[g];
      merged = true;
    } else {
      Barra b;
      b.id = id[r];
      if (const json* n = f->cell(r, "name"); n && n->is_string()) b.nombre = *n;
      b.Un_kV = un[r];
      model[r] = static_cast<int>(net.barras.size());
      net.barras.push_back(b);
    }
    bus_of[f->index[r]] = model[r];
  }
  if (!merged) return;
  for (std::size_t r = 0; r < f->rows.size(); ++r)
    if (model[r] >= 0) net.alias_barras.push_back({id[r], model[r]});
}

void Reader::read_ext_grids() {
  const Frame* f = frame("ext_grid");
  if (!f) return;
  const std::vector<std::string> id = ids(*f);
  for (std::size_t r = 0; r < f->rows.size(); ++r) {
    if (!in_service(*f, r)) continue;
    bool skip = false;
    Red q;
    q.id = id[r];
    const auto b = bus(*f, r, id[r], "bus", skip);
    if (skip) continue;
    q.barra = b.value_or(0);
    q.Skss_max_MVA = required(*f, r, id[r], "s_sc_max_mva", "MVA");
    q.Skss_min_MVA = optional(*f, r, id[r], "s_sc_min_mva", "MVA", true).value_or(q.Skss_max_MVA);
    q.R_X_max = required(*f, r, id[r], "rx_max", "", false);
    q.R_X_min = optional(*f, r, id[r], "rx_min", "").value_or(q.R_X_max);
    q.X0_X1_max = optional(*f, r, id[r], "x0x_max", "", true);
    q.R0_X0_max = optional(*f, r, id[r], "r0x0_max", "");
    // Decided: the minimum case's zero sequence is the maximum's when the
    // file gives only that one.
    q.X0_X1_min = optional(*f, r, id[r], "x0x_min", "", true);
    q.R0_X0_min = optional(*f, r, id[r], "r0x0_min", "");
    if (!q.X0_X1_min) q.X0_X1_min = q.X0_X1_max;
    if (!q.R0_X0_min) q.R0_X0_min = q.R0_X0_max;
    if (q.X0_X1_max.has_value() != q.R0_X0_max.has_value())
      problem(*f, id[r], q.X0_X1_max ? "r0x0_max" : "x0x_max", "",
              "la secuencia cero necesita x0x_max y r0x0_max juntos");
    if (q.X0_X1_max && !q.R0_X0_max) q.X0_X1_max.reset();
    net.redes.push_back(q);
  }
}

// The neutral of a winding: solid where the group earths it, isolated
// otherwise.
Neutro default_neutral(const Devanado& d) {
  Neutro n;
  n.tipo = d.neutro_accesible ? Neutro::Tipo::kSolido : Neutro::Tipo::kAislado;
  return n;
}

bool has_digit(const std::string& s) {
  for (char c : s)
    if (c >= '0' && c <= '9') return true;
  return false;
}

// The clock number of a phase shift in degrees; nullopt when it is not a
// multiple of 30 degrees.
std::optional<int> clock_of(double degrees) {
  if (!(std::fabs(degrees) <= 3600)) return std::nullopt;
  const double k = degrees / 30.0;
  if (std::fabs(k - std::round(k)) > 1e-9) return std::nullopt;
  const int c = static_cast<int>(std::lround(k)) % 12;
  return c < 0 ? c + 12 : c;
}

// The windings' letters of a group without numbers, e.g. "YNynd" -> {"YN",
// "yn", "d"}.
std::vector<std::string> winding_letters(const std::string& g) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < g.size(); ++i) {
    const char c = g[i];
    if (c == 'N' || c == 'n') {
      if (!out.empty()) out.back() += c;
    } else {
      out.emplace_back(1, c);
    }
  }
  return out;
}

void Reader::read_trafos() {
  const Frame* f = frame("trafo");
  if (!f) return;
  const std::vector<std::string> id = ids(*f);
  for (std::size_t r = 0; r < f->rows.size(); ++r) {
    if (!in_service(*f, r)) continue;
    bool skip = false;
    Transformador t;
    const auto hv = bus(*f, r, id[r], "hv_bus", skip);
    const auto lv = bus(*f, r, id[r], "lv_bus", skip);
    if (skip) continue;
    same_bus(*f, id[r], hv, "hv_bus", lv, "lv_bus");
    t.AT = hv.value_or(0);
    t.BT = lv.value_or(0);
    t.SrT_MVA = required(*f, r, id[r], "sn_mva", "MVA");
    t.UrAT_kV = required(*f, r, id[r], "vn_hv_kv", "kV");
    t.UrBT_kV = required(*f, r, id[r], "vn_lv_kv", "kV");
    t.uk_pct = required(*f, r, id[r], "vk_percent", "%");
    t.ukr_pct = required(*f, r, id[r], "vkr_percent", "%", false);
    t.uk0_pct = optional(*f, r, id[r], "vk0_percent", "%", true).value_or(t.uk_pct);
    t.ukr0_pct = optional(*f, r, id[r], "vkr0_percent", "%").value_or(t.ukr_pct);
    below_100(*f, id[r], "vk_percent", t.uk_pct);
    below_100(*f, id[r], "vk0_percent", t.uk0_pct);
    resistive_below(*f, id[r], "vkr_percent", t.ukr_pct, "vk_percent", t.uk_pct);
    resistive_below(*f, id[r], "vkr0_percent", t.ukr0_pct, "vk0_percent", t.uk0_pct);
    const json* g = f->cell(r, "vector_group");
    if (!g || !g->is_string() || g->get<std::string>().empty()) {
      problem(*f, id[r], "vector_group", "", "falta el grupo de conexión (por ejemplo \"Dyn\")");
      continue;
    }
    t.grupo = *g;
    if (!has_digit(t.grupo)) {
      const auto clock = clock_of(optional(*f, r, id[r], "shift_degree", "°").value_or(0));
      if (clock && *clock != 0) t.grupo += std::to_string(*clock);
    }
    const auto parsed = parse_vector_group(t.grupo, 2);
    if (!parsed) {
      problem(*f, id[r], "vector_group", "",
              "\"" + t.grupo + "\" no es un grupo de conexión de dos devanados");
      continue;
    }
    t.grupo_conexion = *parsed;
    t.neutro_AT = default_neutral(parsed->devanados[0]);
    t.neutro_BT = default_neutral(parsed->devanados[1]);
    if (const auto xn = optional(*f, r, id[r], "xn_ohm", "Ω"); xn && *xn > 0) {
      Neutro n;
      n.tipo = Neutro::Tipo::kImpedancia;
      n.X_ohm = *xn;
      if (parsed->devanados[0].neutro_accesible) {
        t.neutro_AT = n;
      } else if (parsed->devanados[1].neutro_accesible) {
        t.neutro_BT = n;
      }
    }
    const json* oltc = f->cell(r, "oltc");
    t.cambiador_bajo_carga = oltc && oltc->is_boolean() && oltc->get<bool>();
    t.pT_pct = optional(*f, r, id[r], "pt_percent", "%").value_or(0);
    below_100(*f, id[r], "pt_percent", t.pT_pct);
    // Decided: at most 10 equal transformers in parallel on one row, so that
    // the copies stay within a bound of the file's size.
    const double parallel = optional(*f, r, id[r], "parallel", "", true).value_or(1);
    int copies = 1;
    if (parallel != std::floor(parallel) || parallel > 10) {
      problem(*f, id[r], "parallel", "", "debe ser un número entero de 1 a 10");
    } else if (parallel >= 1) {
      copies = static_cast<int>(parallel);
    }
    trafo_of[f->index[r]] = static_cast<int>(net.transformadores.size());
    for (int k = 1; k <= copies; ++k) {
      t.id = copies == 1 ? id[r] : id[r] + " (" + std::to_string(k) + ")";
      net.transformadores.push_back(t);
    }
  }
}

void Reader::read_trafo3ws() {
  const Frame* f = frame("trafo3w");
  if (!f) return;
  const std::vector<std::string> id = ids(*f);
  for (std::size_t r = 0; r < f->rows.size(); ++r) {
    if (!in_service(*f, r)) continue;
    bool skip = false;
    Transformador3 t;
    t.id = id[r];
    const auto hv = bus(*f, r, id[r], "hv_bus", skip);
    const auto mv = bus(*f, r, id[r], "mv_bus", skip);
    const auto lv = bus(*f, r, id[r], "lv_bus", skip);
    if (skip) continue;
    same_bus(*f, id[r], hv, "hv_bus", mv, "mv_bus");
    same_bus(*f, id[r], mv, "mv_bus", lv, "lv_bus");
    same_bus(*f, id[r], hv, "hv_bus", lv, "lv_bus");
    t.AT = hv.value_or(0);
    t.MT = mv.value_or(0);
    t.BT = lv.value_or(0);
    auto per_winding = [&](const std::string& what, const std::string& suffix,
                           const std::string& unit) {
      return PorDevanado{required(*f, r, id[r], what + "_hv_" + suffix, unit),
                         required(*f, r, id[r], what + "_mv_" + suffix, unit),
                         required(*f, r, id[r], what + "_lv_" + suffix, unit)};
    };
    t.Sr_MVA = per_winding("sn", "mva", "MVA");
    t.Ur_kV = per_winding("vn", "kv", "kV");
    // The file's vk_hv is the pair HV-MV, vk_mv MV-LV, vk_lv HV-LV, each on
    // the smaller rating of its pair, as the model holds them.
    auto per_pair = [&](const std::string& what, bool positive, const PorPar* fallback) {
      PorPar p;
      double* slot[] = {&p.AT_MT, &p.MT_BT, &p.AT_BT};
      const char* side[] = {"hv", "mv", "lv"};
      for (int k = 0; k < 3; ++k) {
        const std::string column = what + "_" + side[k] + "_percent";
        if (fallback) {
          const auto v = optional(*f, r, id[r], column, "%", positive);
          *slot[k] = v ? *v
                       : (k == 0   ? fallback->AT_MT
                          : k == 1 ? fallback->MT_BT
                                   : fallback->AT_BT);
        } else {
          *slot[k] = required(*f, r, id[r], column, "%", positive);
        }
      }
      return p;
    };
    t.uk_pct = per_pair("vk", true, nullptr);
    t.ukr_pct = per_pair("vkr", false, nullptr);
    t.uk0_pct = per_pair("vk0", true, &t.uk_pct);
    t.ukr0_pct = per_pair("vkr0", false, &t.ukr_pct);
    {
      const char* side[] = {"hv", "mv", "lv"};
      const PorPar* whole[] = {&t.uk_pct, &t.uk0_pct};
      const PorPar* part[] = {&t.ukr_pct, &t.ukr0_pct};
      const char* name[] = {"vk", "vk0"};
      const char* rname[] = {"vkr", "vkr0"};
      for (int q = 0; q < 2; ++q) {
        const double w[] = {whole[q]->AT_MT, whole[q]->MT_BT, whole[q]->AT_BT};
        const double x[] = {part[q]->AT_MT, part[q]->MT_BT, part[q]->AT_BT};
        for (int k = 0; k < 3; ++k) {
          const std::string col = std::string(name[q]) + "_" + side[k] + "_percent";
          below_100(*f, id[r], col, w[k]);
          resistive_below(*f, id[r], std::string(rname[q]) + "_" + side[k] + "_percent", x[k], col,
                          w[k]);
        }
      }
    }
    const json* g = f->cell(r, "vector_group");
    if (!g || !g->is_string() || g->get<std::string>().empty()) {
      problem(*f, id[r], "vector_group", "", "falta el grupo de conexión (por ejemplo \"YNynd\")");
      continue;
    }
    t.grupo = *g;
    if (!has_digit(t.grupo)) {
      const auto mv_clock = clock_of(optional(*f, r, id[r], "shift_mv_degree", "°").value_or(0));
      const auto lv_clock = clock_of(optional(*f, r, id[r], "shift_lv_degree", "°").value_or(0));
      const std::vector<std::string> w = winding_letters(t.grupo);
      if (w.size() == 3 && mv_clock && lv_clock && (*mv_clock != 0 || *lv_clock != 0))
        t.grupo = w[0] + w[1] + std::to_string(*mv_clock) + w[2] + std::to_string(*lv_clock);
    }
    const auto parsed = parse_vector_group(t.grupo, 3);
    if (!parsed) {
      problem(*f, id[r], "vector_group", "",
              "\"" + t.grupo + "\" no es un grupo de conexión de tres devanados");
      continue;
    }
    t.grupo_conexion = *parsed;
    t.neutro_AT = default_neutral(parsed->devanados[0]);
    t.neutro_MT = default_neutral(parsed->devanados[1]);
    t.neutro_BT = default_neutral(parsed->devanados[2]);
    net.transformadores3.push_back(t);
  }
}

void Reader::read_gens() {
  const Frame* f = frame("gen");
  if (!f) return;
  const std::vector<std::string> id = ids(*f);
  for (std::size_t r = 0; r < f->rows.size(); ++r) {
    if (!in_service(*f, r)) continue;
    bool skip = false;
    Generador g;
    g.id = id[r];
    const auto b = bus(*f, r, id[r], "bus", skip);
    if (skip) continue;
    g.barra = b.value_or(0);
    g.SrG_MVA = required(*f, r, id[r], "sn_mva", "MVA");
    g.UrG_kV = required(*f, r, id[r], "vn_kv", "kV");
    g.xdss_pu = required(*f, r, id[r], "xdss_pu", "p.u.");
    g.RG_ohm = optional(*f, r, id[r], "rdss_ohm", "Ω");
    g.cos_phi = required(*f, r, id[r], "cos_phi", "");
    if (g.cos_phi > 1) problem(*f, id[r], "cos_phi", "", "no puede ser mayor que 1");
    g.pG_pct = optional(*f, r, id[r], "pg_percent", "%").value_or(0);
    below_100(*f, id[r], "pg_percent", g.pG_pct);
    // No zero-sequence data: no zero-sequence path (x0 absent).
    g.neutro.tipo = Neutro::Tipo::kAislado;
    if (const auto t = optional(*f, r, id[r], "power_station_trafo", "")) {
      const bool whole = *t == std::floor(*t) && *t < 1e15;
      const auto it = whole ? trafo_of.find(static_cast<long long>(*t)) : trafo_of.end();
      if (it == trafo_of.end()) {
        problem(*f, id[r], "power_station_trafo", "",
                "el transformador " + f->cell(r, "power_station_trafo")->dump() +
                    " no está en servicio en la tabla \"trafo\"");
      } else {
        g.transformador_bloque = it->second;
      }
    }
    net.generadores.push_back(g);
  }
}

void Reader::read_lines() {
  const Frame* f = frame("line");
  if (!f) return;
  const std::vector<std::string> id = ids(*f);
  for (std::size_t r = 0; r < f->rows.size(); ++r) {
    if (!in_service(*f, r)) continue;
    bool skip = false;
    Linea l;
    l.id = id[r];
    const auto a = bus(*f, r, id[r], "from_bus", skip);
    const auto b = bus(*f, r, id[r], "to_bus", skip);
    if (skip) continue;
    same_bus(*f, id[r], a, "from_bus", b, "to_bus");
    l.desde = a.value_or(0);
    l.hasta = b.value_or(0);
    l.l_km = required(*f, r, id[r], "length_km", "km");
    l.R1_ohm_km = required(*f, r, id[r], "r_ohm_per_km", "Ω/km", false);
    l.X1_ohm_km = required(*f, r, id[r], "x_ohm_per_km", "Ω/km", false);
    l.R0_ohm_km = optional(*f, r, id[r], "r0_ohm_per_km", "Ω/km");
    l.X0_ohm_km = optional(*f, r, id[r], "x0_ohm_per_km", "Ω/km");
    if (l.R0_ohm_km.has_value() != l.X0_ohm_km.has_value()) {
      problem(*f, id[r], l.R0_ohm_km ? "x0_ohm_per_km" : "r0_ohm_per_km", "Ω/km",
              "la secuencia cero necesita r0_ohm_per_km y x0_ohm_per_km juntos");
      l.R0_ohm_km.reset();
      l.X0_ohm_km.reset();
    }
    const double parallel = optional(*f, r, id[r], "parallel", "", true).value_or(1);
    if (parallel != std::floor(parallel) || parallel > 1000) {
      problem(*f, id[r], "parallel", "", "debe ser un número entero de 1 a 1000");
    } else {
      l.paralelas = static_cast<int>(parallel);
    }
    l.theta_e_C = optional(*f, r, id[r], "endtemp_degree", "°C").value_or(l.theta_e_C);
    net.lineas.push_back(l);
  }
}

void Reader::read_motors() {
  const Frame* f = frame("motor");
  if (!f) return;
  const std::vector<std::string> id = ids(*f);
  for (std::size_t r = 0; r < f->rows.size(); ++r) {
    if (!in_service(*f, r)) continue;
    bool skip = false;
    Motor m;
    m.id = id[r];
    const auto b = bus(*f, r, id[r], "bus", skip);
    if (skip) continue;
    m.barra = b.value_or(0);
    m.PrM_MW = required(*f, r, id[r], "pn_mech_mw", "MW");
    m.UrM_kV = required(*f, r, id[r], "vn_kv", "kV");
    // The rated values (cos_phi_n, efficiency_n_percent) when given, the
    // operating ones otherwise.
    const char* cos = f->cell(r, "cos_phi_n") ? "cos_phi_n" : "cos_phi";
    m.cos_phi = required(*f, r, id[r], cos, "");
    if (m.cos_phi > 1) problem(*f, id[r], cos, "", "no puede ser mayor que 1");
    const char* eta =
        f->cell(r, "efficiency_n_percent") ? "efficiency_n_percent" : "efficiency_percent";
    m.eta_pct = required(*f, r, id[r], eta, "%");
    if (m.eta_pct > 100) problem(*f, id[r], eta, "%", "no puede ser mayor que 100");
    m.ILR_IrM = required(*f, r, id[r], "lrc_pu", "p.u.");
    m.R_X = optional(*f, r, id[r], "rx", "");
    net.motores.push_back(m);
  }
}

void Reader::read_impedances() {
  const Frame* f = frame("impedance");
  if (!f) return;
  const std::vector<std::string> id = ids(*f);
  for (std::size_t r = 0; r < f->rows.size(); ++r) {
    if (!in_service(*f, r)) continue;
    bool skip = false;
    Impedancia z;
    z.id = id[r];
    const auto a = bus(*f, r, id[r], "from_bus", skip);
    const auto b = bus(*f, r, id[r], "to_bus", skip);
    if (skip) continue;
    same_bus(*f, id[r], a, "from_bus", b, "to_bus");
    z.desde = a.value_or(0);
    z.hasta = b.value_or(0);
    const double sn = required(*f, r, id[r], "sn_mva", "MVA");
    const double rft = required(*f, r, id[r], "rft_pu", "p.u.", false);
    const double xft = required(*f, r, id[r], "xft_pu", "p.u.", false);
    const double rtf = optional(*f, r, id[r], "rtf_pu", "p.u.").value_or(rft);
    const double xtf = optional(*f, r, id[r], "xtf_pu", "p.u.").value_or(xft);
    if (rft != rtf || xft != xtf) {
      problem(*f, id[r], "rtf_pu", "p.u.",
              "una impedancia distinta en cada sentido no cabe en el modelo (rft_pu = rtf_pu y "
              "xft_pu = xtf_pu)");
    }
    if (!a || !b || !(sn > 0)) continue;
    const double ua = net.barras[*a].Un_kV, ub = net.barras[*b].Un_kV;
    if (ua != ub) {
      problem(*f, id[r], "to_bus", "kV", "los dos buses de una impedancia tienen la misma tensión");
      continue;
    }
    const double zbase = ua * ua / sn;
    z.R_ohm = rft * zbase;
    z.X_ohm = xft * zbase;
    const auto r0 = optional(*f, r, id[r], "rft0_pu", "p.u.");
    const auto x0 = optional(*f, r, id[r], "xft0_pu", "p.u.");
    if (r0 && x0) {
      z.R0_ohm = *r0 * zbase;
      z.X0_ohm = *x0 * zbase;
    }
    net.impedancias.push_back(z);
  }
}

// Tables of equipment the model has no place for, refused when they hold
// an in-service row; loads and shunts are neglected (see above).
void Reader::refuse_others() {
  static const char* const kRefused[][2] = {
      {"sgen", "generadores estáticos"},
      {"asymmetric_sgen", "generadores estáticos asimétricos"},
      {"storage", "almacenamiento"},
      {"ward", "equivalentes ward"},
      {"xward", "equivalentes ward extendidos"},
      {"dcline", "líneas de corriente continua"},
      {"tcsc", "compensadores serie"},
      {"svc", "compensadores estáticos"},
      {"ssc", "compensadores síncronos estáticos"},
      {"vsc", "convertidores"},
      {"b2b_vsc", "convertidores"},
      {"bi_vsc", "convertidores"},
      {"bus_dc", "buses de corriente continua"},
      {"line_dc", "líneas de corriente continua"},
      {"source_dc", "fuentes de corriente continua"},
      {"load_dc", "cargas de corriente continua"},
  };
  for (const auto& [table, what] : kRefused) {
    const Frame* f = frame(table);
    if (!f) continue;
    const std::vector<std::string> id = ids(*f);
    for (std::size_t r = 0; r < f->rows.size(); ++r) {
      if (!in_service(*f, r)) continue;
      problem(*f, id[r], "", "",
              std::string("el modelo de equipos no representa ") + what +
                  "; quítelos del archivo o déjelos fuera de servicio");
      break;
    }
  }
}

}  // namespace

bool is_pandapower_network(std::string_view text) {
  const std::string_view head = text.substr(0, 4096);
  return head.find("\"pandapowerNet\"") != std::string_view::npos;
}

RedEquipos parse_pandapower(const std::string& display_name, std::string_view text) {
  Reader r;
  r.file = display_name;
  const json top = json::parse(text.begin(), text.end(), nullptr, false);
  if (top.is_discarded()) {
    throw InputError{"\"" + display_name + "\" no es un archivo JSON válido"};
  }
  // The reader looks before it takes a value of any type; a library
  // exception would still be a refusal, never a crash.
  try {
    r.load(top);
    if (r.problems.empty()) {
      r.read_switches();
      r.read_buses();
      r.read_ext_grids();
      r.read_trafos();
      r.read_trafo3ws();
      r.read_gens();
      r.read_lines();
      r.read_motors();
      r.read_impedances();
      r.refuse_others();
    }
  } catch (const json::exception&) {
    r.problems.push_back("el archivo no tiene la forma de una red de pandapower");
  }
  if (!r.problems.empty()) {
    std::string message = "\"" + display_name + "\" (red de pandapower):";
    for (const std::string& p : r.problems) message += "\n  " + p;
    throw InputError{message};
  }
  return std::move(r.net);
}

RedEquipos read_pandapower(const std::string& path) {
  return parse_pandapower(path, read_text_file(path, path));
}

}  // namespace network
