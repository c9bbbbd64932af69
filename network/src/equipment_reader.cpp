// The equipment network file: parsed by nlohmann-json, then every table
// checked key by key into the model of equipment.h. A problem does not stop
// the reading: it is noted with its table, element id, key and unit, and
// the reading goes on, so the user sees every problem of the file at once.
#include "network/equipment_reader.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "data/text.h"
#include "network/readers.h"

namespace network {

namespace {

using Json = nlohmann::json;

// The accepted range of a number, with the words that say it.
struct Range {
  // The defaults are infinite and closed, so a Range built with no arguments holds every number
  // and each constant below narrows only what it needs.
  double lo = -HUGE_VAL, hi = HUGE_VAL;
  bool lo_open = false, hi_open = false;
  const char* words = "";
  // Each bound is tested as a negated comparison because comparisons with NaN are false: NaN fails
  // here even in the unbounded range. An open end refuses the bound itself, so 0 fails in
  // kPositive (0 > 0 is false) and passes in kNonNegative (0 >= 0).
  bool holds(double v) const {
    if (lo_open ? !(v > lo) : !(v >= lo)) return false;
    if (hi_open ? !(v < hi) : !(v <= hi)) return false;
    return true;
  }
};
const Range kPositive{0, HUGE_VAL, true, false, "debe ser mayor que 0"};
const Range kNonNegative{0, HUGE_VAL, false, false, "no puede ser negativo"};
const Range kAny{};
const Range kPowerFactor{0, 1, true, false, "debe ser mayor que 0 y no mayor que 1"};
const Range kPercent{0, 100, true, true, "debe ser mayor que 0 y menor que 100"};
const Range kPercentOrZero{0, 100, false, true, "debe estar entre 0 y menos de 100"};
const Range kEfficiency{0, 100, true, false, "debe ser mayor que 0 y no mayor que 100"};
// The upper bound also keeps the conversion to int in Element::whole() within the range of an int.
const Range kWhole1{1, 1e6, false, false, "debe ser un número entero de 1 a 1000000"};
const Range kTemperature{20, 400, false, false, "debe estar entre 20 y 400"};

std::string in_quotes(std::string_view s) { return "\"" + data::shown_token(s, 40) + "\""; }

// What the whole reading shares: every table adds to `red` and to `problems`. The model may hold
// fallback values while it is being filled; parse_equipment_json hands it over only when
// `problems` is empty.
class Reader {
 public:
  std::vector<std::string> problems;
  RedEquipos red;

  void note(std::string text) { problems.push_back(std::move(text)); }
};

// One element of a table: its keys are taken one by one; what is left at
// the end is unknown and refused.
class Element {
 public:
  // Keeps references to the Reader and to the JSON object, so an Element must not outlive either.
  // The label starts as the position counted from 0, such as lineas[2], and turns into the table
  // and the quoted id once an id is read, so later messages name the element the way the user
  // does.
  Element(Reader& r, std::string table, const Json& obj, std::size_t pos)
      : r_(r), table_(std::move(table)), obj_(obj) {
    label_ = table_ + "[" + std::to_string(pos) + "]";
    // Without an object there are no keys to check: ok_ goes false, each() skips the element and
    // only this one problem is noted.
    if (!obj.is_object()) {
      r_.note(label_ + ": cada elemento de la tabla debe ser un objeto {…}");
      ok_ = false;
      return;
    }
    const auto it = obj.find("id");
    // A missing or wrong id is noted but leaves ok_ true, so the other keys of the element are
    // still checked under its positional label.
    if (it == obj.end()) {
      r_.note(label_ + ": id: falta el valor, que es obligatorio");
    } else if (it->is_string() && !it->get_ref<const std::string&>().empty()) {
      id_ = it->get<std::string>();
      label_ = table_ + " " + in_quotes(id_);
    } else if (it->is_number_integer()) {
      // Decided: a whole number is taken as the id's text, as tables
      // numbered by hand often are.
      id_ = std::to_string(it->get<long long>());
      // The number 7 becomes the text "7". Element::bus() converts references the same way, so 7
      // and "7" name the same bus wherever they appear.
      label_ = table_ + " " + in_quotes(id_);
    } else {
      r_.note(label_ + ": id: debe ser un texto no vacío");
    }
    used_.insert("id");
  }
  bool ok() const { return ok_; }
  const std::string& id() const { return id_; }
  const std::string& label() const { return label_; }

  // Builds the one form of message used for an element, for example: lineas "L1": l_km (km): debe
  // ser mayor que 0 (es 0). The parenthesis is left out when the key has no unit.
  void problem(std::string_view key, std::string_view unit, const std::string& what) {
    std::string s = label_ + ": " + std::string(key);
    if (!unit.empty()) s += " (" + std::string(unit) + ")";
    r_.note(s + ": " + what);
  }

  // Marks the key as known even when it is absent, which is what finish() relies on. A JSON null
  // counts as absent. The pointer leads into the parsed document and is valid only while that
  // document lives.
  const Json* take(const char* key) {
    used_.insert(key);
    if (!ok_) return nullptr;
    const auto it = obj_.find(key);
    if (it == obj_.end() || it->is_null()) return nullptr;
    return &*it;
  }
  // Only looks: the key is not marked as used, so a caller that finds it here must still take it
  // or finish() will report it as unknown.
  bool has(const char* key) const {
    if (!ok_) return false;
    const auto it = obj_.find(key);
    return it != obj_.end() && !it->is_null();
  }

  // An empty result means either that the key is absent or that its value was refused; a refusal
  // has been noted by then. Callers can therefore go on with value_or(), since a noted problem
  // keeps the model from being returned.
  std::optional<double> number(const char* key, const char* unit, bool required,
                               const Range& range) {
    const Json* v = take(key);
    if (!v) {
      if (required && ok_) problem(key, unit, "falta el valor, que es obligatorio");
      return std::nullopt;
    }
    return number_of(*v, key, unit, range);
  }
  // Separate from number() so that values nested in an object get the same checks under a dotted
  // key such as neutro.R_ohm, which is not a key of the element itself.
  std::optional<double> number_of(const Json& v, const std::string& key, const char* unit,
                                  const Range& range) {
    if (!v.is_number()) {
      problem(key, unit, "debe ser un número");
      return std::nullopt;
    }
    const double d = v.get<double>();
    if (!std::isfinite(d) || !range.holds(d)) {
      problem(key, unit, std::string(range.words) + " (es " + shown_number(d) + ")");
      return std::nullopt;
    }
    return d;
  }
  // The fallback also replaces a value that was refused, after its problem has been noted.
  double number_or(const char* key, const char* unit, const Range& range, double fallback) {
    return number(key, unit, false, range).value_or(fallback);
  }
  // Integrality is judged by value and not by spelling: 2 and 2.0 both give 2, while 2.5 is
  // refused. The range must fit in an int, because the cast at the end does not check it.
  std::optional<int> whole(const char* key, bool required, const Range& range) {
    const auto d = number(key, "", required, range);
    if (!d) return std::nullopt;
    if (*d != std::floor(*d)) {
      problem(key, "", "debe ser un número entero (es " + shown_number(*d) + ")");
      return std::nullopt;
    }
    return static_cast<int>(*d);
  }
  // An empty string is accepted here, unlike for the id.
  std::optional<std::string> text(const char* key, bool required) {
    const Json* v = take(key);
    if (!v) {
      if (required && ok_) problem(key, "", "falta el valor, que es obligatorio");
      return std::nullopt;
    }
    if (!v->is_string()) {
      problem(key, "", "debe ser un texto");
      return std::nullopt;
    }
    return v->get<std::string>();
  }
  // Only the JSON literals true and false pass; 0, 1 or a quoted "true" are refused.
  std::optional<bool> boolean(const char* key) {
    const Json* v = take(key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) {
      problem(key, "", "debe ser true o false");
      return std::nullopt;
    }
    return v->get<bool>();
  }
  // A bus reference by its id; nullopt (with the problem noted) when absent
  // or unknown.
  std::optional<int> bus(const char* key) {
    // Needs the map given to set_buses(), so it can be called only after the table of buses has
    // been read. Every table read later gets its bus indices through here.
    const Json* v = take(key);
    if (!v) {
      if (ok_) problem(key, "", "falta la barra, que es obligatoria");
      return std::nullopt;
    }
    std::string id;
    if (v->is_string()) {
      id = v->get<std::string>();
    } else if (v->is_number_integer()) {
      id = std::to_string(v->get<long long>());
    } else {
      problem(key, "", "debe ser el id de una barra");
      return std::nullopt;
    }
    const auto it = bus_ids_->find(id);
    if (it == bus_ids_->end()) {
      problem(key, "", "la barra " + in_quotes(id) + " no existe");
      return std::nullopt;
    }
    return it->second;
  }
  // "aislado", "solido" or {"R_ohm": …, "X_ohm": …}.
  std::optional<Neutro> neutral(const char* key) {
    const Json* v = take(key);
    if (!v) return std::nullopt;
    // A new Neutro is solid by default, which is why "solido" returns it untouched.
    Neutro n;
    if (v->is_string()) {
      const std::string& s = v->get_ref<const std::string&>();
      if (s == "aislado") {
        n.tipo = Neutro::Tipo::kAislado;
        return n;
      }
      if (s == "solido") return n;
    } else if (v->is_object()) {
      // All the keys of the object are gone through before giving up, so several wrong ones are
      // reported together.
      bool good = true;
      // Neither key is required and a missing one stays 0: {"X_ohm": 5} is 0 + j5 ohm, and an
      // empty object ends up as a solid earthing. The resistance may not be negative, but the
      // reactance may.
      for (const auto& [k, val] : v->items()) {
        const std::string sub = std::string(key) + "." + k;
        if (k != "R_ohm" && k != "X_ohm") {
          problem(sub, "", "clave desconocida");
          good = false;
          continue;
        }
        const auto d = number_of(val, sub, "ohm", k == "R_ohm" ? kNonNegative : kAny);
        if (!d) {
          good = false;
        } else if (k == "R_ohm") {
          n.R_ohm = *d;
        } else {
          n.X_ohm = *d;
        }
      }
      if (!good) return std::nullopt;
      // An impedance of zero is a solid earthing.
      n.tipo = (n.R_ohm == 0 && n.X_ohm == 0) ? Neutro::Tipo::kSolido : Neutro::Tipo::kImpedancia;
      return n;
    }
    // Reached by a string other than the two words and by any value that is neither a string nor
    // an object.
    problem(key, "", "debe ser \"aislado\", \"solido\" o {\"R_ohm\": …, \"X_ohm\": …}");
    return std::nullopt;
  }
  // An object of numbers with exactly the keys `names` (each required
  // when the object is).
  template <std::size_t N>
  std::optional<std::array<double, N>> group(const char* key, const char* unit, bool required,
                                             const std::array<const char*, N>& names,
                                             const Range& range) {
    // The result follows the order of `names`, not the order in the file, so callers can rely on
    // fixed positions. It is all or nothing: one missing, wrong or unknown key leaves the whole
    // group empty, with each such key noted.
    const Json* v = take(key);
    if (!v) {
      if (required && ok_) problem(key, unit, "falta el valor, que es obligatorio");
      return std::nullopt;
    }
    if (!v->is_object()) {
      std::string keys;
      for (const char* n : names) keys += std::string(keys.empty() ? "" : ", ") + n;
      problem(key, unit, "debe ser un objeto con las claves " + keys);
      return std::nullopt;
    }
    std::array<double, N> out{};
    bool good = true;
    for (std::size_t i = 0; i < N; ++i) {
      const auto it = v->find(names[i]);
      const std::string sub = std::string(key) + "." + names[i];
      if (it == v->end()) {
        problem(sub, unit, "falta el valor, que es obligatorio");
        good = false;
      } else if (const auto d = number_of(*it, sub, unit, range)) {
        out[i] = *d;
      } else {
        good = false;
      }
    }
    // A second pass over the object, because the loop above looks only for the expected names and
    // would not see an extra one.
    for (const auto& [k, val] : v->items()) {
      bool known = false;
      for (const char* n : names) known = known || k == n;
      if (!known) {
        problem(std::string(key) + "." + k, "", "clave desconocida");
        good = false;
      }
    }
    if (!good) return std::nullopt;
    return out;
  }

  // Every key not taken is unknown.
  void finish() {
    // Must run after the table's reading function has asked for every key it knows. A key that is
    // taken only in some branch would be reported as unknown whenever that branch is not followed.
    if (!ok_) return;
    for (const auto& [k, v] : obj_.items()) {
      if (!used_.count(k)) problem(k, "", "clave desconocida");
    }
  }

  // The map is borrowed, and one pointer serves all Elements: read_tables() owns the map, sets it
  // once the buses are read and clears it before returning.
  static void set_buses(const std::unordered_map<std::string, int>* ids) { bus_ids_ = ids; }

  // Ten significant digits keep messages readable: 0.1 shows as 0.1 and not as its long binary
  // expansion. The longest such text, with sign and exponent, has 17 characters and fits the
  // buffer.
  static std::string shown_number(double d) {
    if (!std::isfinite(d)) return "no finito";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", d);
    return buf;
  }

 private:
  Reader& r_;
  std::string table_;
  const Json& obj_;
  std::string label_;
  std::string id_;
  bool ok_ = true;
  // Every key that was asked for, found or not; finish() compares the object against it.
  std::set<std::string, std::less<>> used_;
  static inline const std::unordered_map<std::string, int>* bus_ids_ = nullptr;
};

// The elements of a table, with the refusal of repeated ids.
template <class F>
void each(Reader& r, const Json& root, const char* table, F&& read) {
  const auto it = root.find(table);
  // A table that is absent or null is simply an empty one; read_tables() checks separately that
  // there are buses.
  if (it == root.end() || it->is_null()) return;
  if (!it->is_array()) {
    r.note(std::string(table) + ": debe ser una tabla [ {…}, … ]");
    return;
  }
  std::unordered_set<std::string> seen;
  std::size_t pos = 0;
  for (const Json& obj : *it) {
    Element e(r, table, obj, pos++);
    if (!e.ok()) continue;
    // A repeated element is still read, so its other problems come out too. Empty ids are not
    // compared, since each has already been noted on its own and two of them would otherwise look
    // like a repetition.
    if (!e.id().empty() && !seen.insert(e.id()).second) {
      e.problem("id", "", "repetido: otro elemento de la tabla tiene el mismo id");
    }
    // finish() has to follow `read`, because it treats whatever has not been taken by then as
    // unknown.
    read(e);
    e.finish();
  }
}

// The neutral of a winding: the file's value, or solid where the group
// brings the neutral out and isolated where it does not; a neutral given
// for a winding without an accessible star point is refused.
Neutro winding_neutral(Element& e, const char* key, const std::optional<GrupoConexion>& g,
                       std::size_t winding) {
  // The key is read even when the winding has no accessible neutral, so that its value is checked
  // and finish() does not call it unknown.
  const std::optional<Neutro> n = e.neutral(key);
  const bool accessible =
      g && winding < g->devanados.size() && g->devanados[winding].neutro_accesible;
  // With "Dyn11", winding 0 is a delta, so "solido" for it is refused while "aislado" is accepted
  // as agreeing with the group. When the group itself could not be read, `g` is empty and no
  // second complaint is added.
  if (n && g && !accessible && n->tipo != Neutro::Tipo::kAislado) {
    e.problem(key, "", "el grupo de conexión no saca el neutro de ese devanado (N/n)");
  }
  if (!accessible) return Neutro{Neutro::Tipo::kAislado, 0, 0};
  // For winding 1 of "Dyn11" with no key in the file, the default Neutro gives the solid earthing.
  return n.value_or(Neutro{});
}

std::optional<GrupoConexion> vector_group(Element& e, int windings, std::string& text) {
  const auto t = e.text("grupo", true);
  if (!t) return std::nullopt;
  // The text is stored before it is parsed, so the model keeps the group as written.
  text = *t;
  // The number of windings is part of the test: "Dyn11" has two and is refused for a three-winding
  // transformer, as "YNyn0d5" is for a two-winding one.
  auto g = parse_vector_group(*t, windings);
  if (!g) {
    e.problem("grupo", "",
              in_quotes(*t) + " no es un grupo de conexión de " + std::to_string(windings) +
                  " devanados (p. ej. " + (windings == 2 ? "\"Dyn11\"" : "\"YNyn0d5\"") + ")");
  }
  return g;
}

// A series element between two buses of one voltage.
bool two_ends(Element& e, Reader& r, const char* a_key, const char* b_key, int& a, int& b,
              bool same_voltage) {
  // Both ends are looked up before either is tested, so two wrong references give two messages.
  // `a` and `b` are written only when both exist, and a false result tells the caller to leave the
  // element out of the model.
  const auto x = e.bus(a_key);
  const auto y = e.bus(b_key);
  if (!x || !y) return false;
  a = *x;
  b = *y;
  if (a == b) {
    e.problem(b_key, "", "es la misma barra que " + std::string(a_key));
    return false;
  }
  // Lines, reactors and impedances ask for this check; two-winding transformers do not, since they
  // join different voltages. The buses are compared through their Un_kV by exact equality, so 20
  // and 20.0 agree but 20 and 20.5 do not.
  if (same_voltage && r.red.barras[a].Un_kV != r.red.barras[b].Un_kV) {
    e.problem(b_key, "",
              "une barras de tensiones distintas (" + Element::shown_number(r.red.barras[a].Un_kV) +
                  " kV y " + Element::shown_number(r.red.barras[b].Un_kV) + " kV)");
    return false;
  }
  return true;
}

// The order follows what each table needs: buses come first because all the others refer to them,
// and the generators' unit transformers are settled only once the transformers are in. An element
// whose buses are not resolved is not added, so every stored index points to an existing bus.
void read_tables(Reader& r, const Json& root) {
  static const std::set<std::string, std::less<>> kTop = {
      "f_Hz",        "nombre",          "barras",           "redes",
      "generadores", "transformadores", "transformadores3", "lineas",
      "reactores",   "impedancias",     "motores"};
  for (const auto& [k, v] : root.items()) {
    if (!kTop.count(k)) r.note(k + ": clave desconocida");
  }
  const auto f = root.find("f_Hz");
  if (f == root.end() || f->is_null()) {
    r.note("f_Hz (Hz): falta el valor, que es obligatorio (50 o 60)");
  } else if (!f->is_number() || (f->get<double>() != 50 && f->get<double>() != 60)) {
    r.note("f_Hz (Hz): debe ser 50 o 60");
  } else {
    r.red.f_Hz = f->get<double>();
  }
  if (const auto n = root.find("nombre"); n != root.end() && !n->is_null()) {
    if (n->is_string()) {
      r.red.nombre = n->get<std::string>();
    } else {
      r.note("nombre: debe ser un texto");
    }
  }

  std::unordered_map<std::string, int> bus_ids;
  each(r, root, "barras", [&](Element& e) {
    Barra b;
    b.id = e.id();
    b.nombre = e.text("nombre", false).value_or("");
    b.Un_kV = e.number("Un_kV", "kV", true, kPositive).value_or(0);
    if (const auto t = e.number("tolerancia_BT_pct", "%", false, kAny)) {
      // Decided: accepted on any bus (a file may give it to every bus) and
      // used only where Un is at most 1 kV, as the voltage factor asks.
      if (*t != 6 && *t != 10) {
        e.problem("tolerancia_BT_pct", "%", "debe ser 6 o 10");
      } else {
        b.tolerancia_BT_pct = *t;
      }
    }
    // Only the first bus with a given id is kept. Its index is the size of the vector just before
    // the push, which keeps the map and `barras` in step: the first bus gets 0, the second 1.
    if (!b.id.empty() && !bus_ids.count(b.id)) {
      bus_ids.emplace(b.id, static_cast<int>(r.red.barras.size()));
      r.red.barras.push_back(std::move(b));
    }
  });
  // Said only when nothing else is wrong, because buses refused for lack of an id also leave the
  // list empty and have their own message.
  if (r.red.barras.empty() && r.problems.empty()) r.note("barras: la red no tiene barras");
  // From here on Element::bus() can resolve references.
  Element::set_buses(&bus_ids);

  each(r, root, "redes", [&](Element& e) {
    Red q;
    q.id = e.id();
    const auto bus = e.bus("barra");
    // With an unknown bus the voltage is taken as 0 and the reading goes on; the feeder is not
    // stored in that case.
    const double un = bus ? r.red.barras[*bus].Un_kV : 0;
    // S''kQ = sqrt(3) UnQ I''kQ.
    auto power = [&](const char* s_key, const char* i_key, bool required) -> std::optional<double> {
      const bool s = e.has(s_key), i = e.has(i_key);
      // Both values are read although neither will be used: that checks them and marks the keys as
      // taken, leaving the conflict as a separate message.
      if (s && i) {
        e.number(s_key, "MVA", false, kPositive);
        e.number(i_key, "kA", false, kPositive);
        e.problem(i_key, "kA", std::string("dé ") + s_key + " o " + i_key + ", no los dos");
        return std::nullopt;
      }
      if (i) {
        const auto v = e.number(i_key, "kA", true, kPositive);
        // kV times kA gives MVA directly: 10 kA at a 20 kV bus is 1.732 * 20 * 10 = 346.4 MVA.
        if (v) return std::sqrt(3.0) * un * *v;
        return std::nullopt;
      }
      if (!s && required) {
        e.problem(s_key, "MVA",
                  std::string("falta el valor (o ") + i_key + " en kA), que es obligatorio");
        // has() sees a null as absent, but finish() would still find the key in the object. Taking
        // both marks them as known; the same is done for the current below.
        e.take(s_key);
        e.take(i_key);
        return std::nullopt;
      }
      e.take(i_key);
      return e.number(s_key, "MVA", false, kPositive);
    };
    const auto smax = power("Skss_max_MVA", "Ikss_max_kA", true);
    const auto smin = power("Skss_min_MVA", "Ikss_min_kA", false);
    q.Skss_max_MVA = smax.value_or(0);
    q.Skss_min_MVA = smin.value_or(q.Skss_max_MVA);
    // Compared only when the file gives both, after any current has been turned into a power, so a
    // maximum in MVA can be checked against a minimum in kA.
    if (smax && smin && *smin > *smax) {
      e.problem("Skss_min_MVA", "MVA", "es mayor que la potencia de cortocircuito máxima");
    }
    q.R_X_max = e.number("R_X_max", "", true, kNonNegative).value_or(0);
    q.R_X_min = e.number_or("R_X_min", "", kNonNegative, q.R_X_max);
    q.X0_X1_max = e.number("X0_X1_max", "", false, kPositive);
    q.R0_X0_max = e.number("R0_X0_max", "", false, kNonNegative);
    q.X0_X1_min = e.number("X0_X1_min", "", false, kPositive);
    q.R0_X0_min = e.number("R0_X0_min", "", false, kNonNegative);
    // Decided: the minimum case's zero sequence is the maximum's where the
    // file gives only the maximum; X0/X1 without R0/X0 takes R0/X0 = 0.
    if (!q.X0_X1_min) q.X0_X1_min = q.X0_X1_max;
    // The maximum's values must be copied before R0/X0 is set to 0 below. With only X0_X1_max = 3
    // and R0_X0_max = 0.1 given, the minimum becomes 3 and 0.1; zeroing first would have left it
    // with 0 instead of 0.1.
    if (!q.R0_X0_min) q.R0_X0_min = q.R0_X0_max;
    if (q.X0_X1_max && !q.R0_X0_max) q.R0_X0_max = 0.0;
    if (q.X0_X1_min && !q.R0_X0_min) q.R0_X0_min = 0.0;
    // After the filling above, an R0/X0 still without its X0/X1 means that the file gave the ratio
    // with nothing to apply it to.
    if ((q.R0_X0_max && !q.X0_X1_max) || (q.R0_X0_min && !q.X0_X1_min)) {
      e.problem("X0_X1_max", "", "falta: R0_X0 sin X0_X1 no da la secuencia cero");
    }
    if (bus) {
      q.barra = *bus;
      r.red.redes.push_back(std::move(q));
    }
  });

  // Unit transformers are looked up after the transformers are read.
  std::vector<std::pair<std::size_t, std::string>> unit_refs;
  // Runs parallel to `unit_refs`: entry i is the label of the generator of reference i, kept
  // because its Element no longer exists when the references are resolved.
  std::vector<std::string> unit_labels;
  each(r, root, "generadores", [&](Element& e) {
    Generador g;
    g.id = e.id();
    const auto bus = e.bus("barra");
    g.SrG_MVA = e.number("SrG_MVA", "MVA", true, kPositive).value_or(0);
    g.UrG_kV = e.number("UrG_kV", "kV", true, kPositive).value_or(0);
    g.xdss_pu = e.number("xdss_pu", "p.u.", true, kPositive).value_or(0);
    g.RG_ohm = e.number("RG_ohm", "ohm", false, kNonNegative);
    g.cos_phi = e.number("cos_phi", "", true, kPowerFactor).value_or(1);
    g.pG_pct = e.number_or("pG_pct", "%", kPercentOrZero, 0);
    g.x2_pu = e.number("x2_pu", "p.u.", false, kPositive);
    g.x0_pu = e.number("x0_pu", "p.u.", false, kPositive);
    // Decided: a generator's neutral is isolated unless the file says how
    // it is earthed (the usual practice; a solid neutral must be stated).
    g.neutro = e.neutral("neutro").value_or(Neutro{Neutro::Tipo::kAislado, 0, 0});
    // Taken whether or not the bus was found, so that a wrong bus does not also make this key look
    // unknown.
    const auto unit = e.text("transformador_bloque", false);
    if (bus) {
      g.barra = *bus;
      if (unit) {
        // The generator is remembered by the index it is about to get, not by address, since the
        // vector may move its elements as it grows.
        unit_refs.emplace_back(r.red.generadores.size(), *unit);
        unit_labels.push_back(e.label());
      }
      r.red.generadores.push_back(std::move(g));
    }
  });

  each(r, root, "transformadores", [&](Element& e) {
    Transformador t;
    t.id = e.id();
    int at = 0, bt = 0;
    const bool ends = two_ends(e, r, "AT", "BT", at, bt, false);
    t.SrT_MVA = e.number("SrT_MVA", "MVA", true, kPositive).value_or(0);
    t.UrAT_kV = e.number("UrAT_kV", "kV", true, kPositive).value_or(0);
    t.UrBT_kV = e.number("UrBT_kV", "kV", true, kPositive).value_or(0);
    const auto uk = e.number("uk_pct", "%", true, kPercent);
    const auto ukr = e.number("ukr_pct", "%", true, kPercentOrZero);
    t.uk_pct = uk.value_or(0);
    t.ukr_pct = ukr.value_or(0);
    // Equality is refused too: the reactance voltage is sqrt(uk^2 - ukr^2), so 6 % against 6 %
    // would leave no reactance and a larger ukr no real one.
    if (uk && ukr && !(*ukr < *uk)) e.problem("ukr_pct", "%", "debe ser menor que uk_pct");
    const auto uk0 = e.number("uk0_pct", "%", false, kPercent);
    const auto ukr0 = e.number("ukr0_pct", "%", false, kPercentOrZero);
    t.uk0_pct = uk0.value_or(t.uk_pct);
    t.ukr0_pct = ukr0.value_or(t.ukr_pct);
    // Tested on the values after inheritance, and only if the file gives at least one of them.
    // With uk0_pct = 4 alone and ukr_pct = 5, the inherited 5 is not below 4 and is refused. With
    // neither given, the test above has already covered the pair.
    if ((uk0 || ukr0) && !(t.ukr0_pct < t.uk0_pct)) {
      e.problem("ukr0_pct", "%", "debe ser menor que uk0_pct");
    }
    const auto g = vector_group(e, 2, t.grupo);
    if (g) t.grupo_conexion = *g;
    t.neutro_AT = winding_neutral(e, "neutro_AT", g, 0);
    t.neutro_BT = winding_neutral(e, "neutro_BT", g, 1);
    t.cambiador_bajo_carga = e.boolean("cambiador_bajo_carga").value_or(false);
    t.pT_pct = e.number_or("pT_pct", "%", kPercentOrZero, 0);
    if (ends) {
      t.AT = at;
      t.BT = bt;
      r.red.transformadores.push_back(std::move(t));
    }
  });

  for (std::size_t i = 0; i < unit_refs.size(); ++i) {
    // By now both vectors are complete, so the index of the generator and that of the transformer
    // stay valid and can be stored.
    const auto& [gi, id] = unit_refs[i];
    Generador& g = r.red.generadores[gi];
    std::optional<int> found;
    for (std::size_t k = 0; k < r.red.transformadores.size(); ++k) {
      if (r.red.transformadores[k].id == id) found = static_cast<int>(k);
    }
    if (!found) {
      r.note(unit_labels[i] + ": transformador_bloque: el transformador " + in_quotes(id) +
             " no existe");
      continue;
    }
    // A unit transformer has to have its low-voltage side on the generator's own bus.
    if (r.red.transformadores[*found].BT != g.barra) {
      r.note(unit_labels[i] + ": transformador_bloque: el lado BT del transformador " +
             in_quotes(id) + " no es la barra del generador");
      continue;
    }
    // Only references already settled are filled in, so when two generators claim one transformer
    // the message goes to the later one and the first passes.
    for (const Generador& other : r.red.generadores) {
      if (&other != &g && other.transformador_bloque == found) {
        r.note(unit_labels[i] + ": transformador_bloque: el transformador " + in_quotes(id) +
               " ya es el de otro generador");
      }
    }
    g.transformador_bloque = *found;
  }

  // These two orders must match the fields of PorDevanado and PorPar: the arrays from group() are
  // copied into those structs by position.
  static constexpr std::array<const char*, 3> kWindings = {"AT", "MT", "BT"};
  static constexpr std::array<const char*, 3> kPairs = {"AT_MT", "MT_BT", "AT_BT"};
  each(r, root, "transformadores3", [&](Element& e) {
    Transformador3 t;
    t.id = e.id();
    // All three references are resolved before being tested together, so each wrong one gets its
    // message.
    const auto a = e.bus("AT"), m = e.bus("MT"), b = e.bus("BT");
    bool ends = a && m && b;
    if (ends && (*a == *m || *m == *b || *a == *b)) {
      e.problem("BT", "", "los tres devanados deben ir a barras distintas");
      ends = false;
    }
    const auto sr = e.group("Sr_MVA", "MVA", true, kWindings, kPositive);
    const auto ur = e.group("Ur_kV", "kV", true, kWindings, kPositive);
    const auto uk = e.group("uk_pct", "%", true, kPairs, kPercent);
    const auto ukr = e.group("ukr_pct", "%", true, kPairs, kPercentOrZero);
    const auto uk0 = e.group("uk0_pct", "%", false, kPairs, kPercent);
    const auto ukr0 = e.group("ukr0_pct", "%", false, kPairs, kPercentOrZero);
    auto pair = [](const std::array<double, 3>& v) { return PorPar{v[0], v[1], v[2]}; };
    if (sr) t.Sr_MVA = {(*sr)[0], (*sr)[1], (*sr)[2]};
    if (ur) t.Ur_kV = {(*ur)[0], (*ur)[1], (*ur)[2]};
    if (uk) t.uk_pct = pair(*uk);
    if (ukr) t.ukr_pct = pair(*ukr);
    // The fallback is for the whole object: a uk0_pct that is present must give all three pairs,
    // and one that is absent takes the three values of uk_pct.
    t.uk0_pct = uk0 ? pair(*uk0) : t.uk_pct;
    t.ukr0_pct = ukr0 ? pair(*ukr0) : t.ukr_pct;
    if (uk && ukr) {
      // Each pair is compared with itself, so the message can name the pair at fault, for example
      // ukr_pct.MT_BT.
      for (int i = 0; i < 3; ++i) {
        if (!((*ukr)[i] < (*uk)[i])) {
          e.problem(std::string("ukr_pct.") + kPairs[i], "%", "debe ser menor que uk_pct");
        }
      }
    }
    const auto g = vector_group(e, 3, t.grupo);
    if (g) t.grupo_conexion = *g;
    t.neutro_AT = winding_neutral(e, "neutro_AT", g, 0);
    t.neutro_MT = winding_neutral(e, "neutro_MT", g, 1);
    t.neutro_BT = winding_neutral(e, "neutro_BT", g, 2);
    if (ends) {
      t.AT = *a;
      t.MT = *m;
      t.BT = *b;
      r.red.transformadores3.push_back(std::move(t));
    }
  });

  each(r, root, "lineas", [&](Element& e) {
    Linea l;
    l.id = e.id();
    const bool ends = two_ends(e, r, "desde", "hasta", l.desde, l.hasta, true);
    l.l_km = e.number("l_km", "km", true, kPositive).value_or(0);
    const auto r1 = e.number("R1_ohm_km", "ohm/km", true, kNonNegative);
    const auto x1 = e.number("X1_ohm_km", "ohm/km", true, kNonNegative);
    l.R1_ohm_km = r1.value_or(0);
    l.X1_ohm_km = x1.value_or(0);
    // Tested only when both values were read; otherwise the zeros put in by value_or() would be
    // taken for data. One of the two may be 0, but not both.
    if (r1 && x1 && *r1 == 0 && *x1 == 0) {
      e.problem("X1_ohm_km", "ohm/km", "la línea no tiene impedancia (R1 y X1 son 0)");
    }
    l.R0_ohm_km = e.number("R0_ohm_km", "ohm/km", false, kNonNegative);
    l.X0_ohm_km = e.number("X0_ohm_km", "ohm/km", false, kNonNegative);
    // The pair is all or nothing, and the message names the missing half: with only R0_ohm_km in
    // the file the complaint is about X0_ohm_km.
    if (l.R0_ohm_km.has_value() != l.X0_ohm_km.has_value()) {
      e.problem(l.R0_ohm_km ? "X0_ohm_km" : "R0_ohm_km", "ohm/km",
                "falta: la secuencia cero necesita R0 y X0");
      l.R0_ohm_km.reset();
      l.X0_ohm_km.reset();
    } else if (l.R0_ohm_km && *l.R0_ohm_km == 0 && *l.X0_ohm_km == 0) {
      e.problem("X0_ohm_km", "ohm/km", "la línea no tiene impedancia de secuencia cero");
    }
    l.paralelas = e.whole("paralelas", false, kWhole1).value_or(1);
    l.theta_e_C = e.number_or("theta_e_C", "°C", kTemperature, 80);
    if (ends) r.red.lineas.push_back(std::move(l));
  });

  each(r, root, "reactores", [&](Element& e) {
    Reactor x;
    x.id = e.id();
    const bool ends = two_ends(e, r, "desde", "hasta", x.desde, x.hasta, true);
    x.UrR_kV = e.number("UrR_kV", "kV", true, kPositive).value_or(0);
    x.IrR_kA = e.number("IrR_kA", "kA", true, kPositive).value_or(0);
    x.ukR_pct = e.number("ukR_pct", "%", true, kPercent).value_or(0);
    x.R_X = e.number_or("R_X", "", kNonNegative, 0);
    if (ends) r.red.reactores.push_back(std::move(x));
  });

  each(r, root, "impedancias", [&](Element& e) {
    Impedancia z;
    z.id = e.id();
    const bool ends = two_ends(e, r, "desde", "hasta", z.desde, z.hasta, true);
    // Either part may be negative here, unlike in a line; only an impedance with both parts 0 is
    // refused.
    const auto rr = e.number("R_ohm", "ohm", true, kAny);
    const auto xx = e.number("X_ohm", "ohm", true, kAny);
    z.R_ohm = rr.value_or(0);
    z.X_ohm = xx.value_or(0);
    if (rr && xx && *rr == 0 && *xx == 0) e.problem("X_ohm", "ohm", "la impedancia es cero");
    z.R0_ohm = e.number("R0_ohm", "ohm", false, kAny);
    z.X0_ohm = e.number("X0_ohm", "ohm", false, kAny);
    if (z.R0_ohm.has_value() != z.X0_ohm.has_value()) {
      e.problem(z.R0_ohm ? "X0_ohm" : "R0_ohm", "ohm", "falta: la secuencia cero necesita R0 y X0");
      z.R0_ohm.reset();
      z.X0_ohm.reset();
    } else if (z.R0_ohm && *z.R0_ohm == 0 && *z.X0_ohm == 0) {
      e.problem("X0_ohm", "ohm", "la impedancia de secuencia cero es cero");
    }
    if (ends) r.red.impedancias.push_back(std::move(z));
  });

  each(r, root, "motores", [&](Element& e) {
    Motor m;
    m.id = e.id();
    const auto bus = e.bus("barra");
    m.PrM_MW = e.number("PrM_MW", "MW", true, kPositive).value_or(0);
    m.UrM_kV = e.number("UrM_kV", "kV", true, kPositive).value_or(0);
    m.cos_phi = e.number("cos_phi", "", true, kPowerFactor).value_or(1);
    m.eta_pct = e.number("eta_pct", "%", true, kEfficiency).value_or(100);
    m.ILR_IrM = e.number("ILR_IrM", "", true, kPositive).value_or(1);
    m.pares_polos = e.whole("pares_polos", true, kWhole1).value_or(1);
    m.cantidad = e.whole("cantidad", false, kWhole1).value_or(1);
    // Left empty when absent, so that whoever uses the motor can tell a missing ratio from one
    // given as 0.
    m.R_X = e.number("R_X", "", false, kNonNegative);
    if (bus) {
      m.barra = *bus;
      r.red.motores.push_back(std::move(m));
    }
  });
  // `bus_ids` is about to be destroyed, and the static pointer would otherwise go on pointing to
  // it.
  Element::set_buses(nullptr);
}

}  // namespace

std::variant<RedEquipos, EquipmentProblems> parse_equipment_json(const std::string& display_name,
                                                                 std::string_view text) {
  Json root;
  // A key given twice in one object would silently keep the last value:
  // each object's keys are followed while parsing, and a repeated one is
  // refused by name.
  std::vector<std::set<std::string, std::less<>>> keys;
  // Holds up to 20 names, which bounds the list of messages for a file full of repetitions.
  std::vector<std::string> repeated;
  const Json::parser_callback_t track = [&](int, Json::parse_event_t event, Json& parsed) {
    // `keys` works as a stack with one set per object still open, so a key is compared only with
    // those of its own object: in {"a": {"x": 1}, "b": {"x": 2}} each x has a set of its own and
    // neither counts as repeated.
    if (event == Json::parse_event_t::object_start) {
      keys.emplace_back();
    } else if (event == Json::parse_event_t::object_end) {
      if (!keys.empty()) keys.pop_back();
    } else if (event == Json::parse_event_t::key && !keys.empty()) {
      const std::string& k = parsed.get_ref<const std::string&>();
      if (!keys.back().insert(k).second && repeated.size() < 20) repeated.push_back(k);
    }
    // True keeps the value in the document; false would make the parser discard it.
    return true;
  };
  try {
    root = Json::parse(text.begin(), text.end(), track);
  } catch (const Json::parse_error& e) {
    // The line and column of the byte where the syntax failed.
    const std::size_t at = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < at; ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    return EquipmentProblems{{"El archivo " + in_quotes(display_name) +
                              " no es JSON válido: error de sintaxis en la línea " +
                              std::to_string(line) + ", columna " + std::to_string(col)}};
  } catch (const Json::exception&) {
    // nlohmann's out_of_range: a number beyond the range of a double.
    return EquipmentProblems{{"El archivo " + in_quotes(display_name) +
                              " tiene un número fuera del rango de los números reales"}};
  }
  // read_tables() looks up its keys in `root` by name, so anything but an object has to be turned
  // away first.
  if (!root.is_object()) {
    return EquipmentProblems{
        {"El archivo " + in_quotes(display_name) + " debe ser un objeto JSON {\"f_Hz\": …, …}"}};
  }
  Reader r;
  for (const std::string& k : repeated) {
    r.note(in_quotes(k) + ": la clave está dos veces en el mismo objeto; déjela una sola vez");
  }
  read_tables(r, root);
  // One problem is enough to refuse the file. This is what lets the tables go on reading with
  // fallback values after an error: a model holding them is never returned.
  if (!r.problems.empty()) return EquipmentProblems{std::move(r.problems)};
  // The explicit move is needed because `red` is a member of `r` and not a local variable of its
  // own; without it the whole network would be copied into the result.
  return std::move(r.red);
}

std::variant<RedEquipos, EquipmentProblems> read_equipment_file(const std::string& path) {
  // A file that cannot be read leaves as an InputError exception, while problems in its contents
  // come back in the variant, so callers have two kinds of failure to handle.
  const std::string text = read_text_file(path, path);
  return parse_equipment_json(path, text);
}

}  // namespace network
