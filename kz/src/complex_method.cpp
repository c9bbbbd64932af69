// --metodo complejo of kz trifasica and kz monofasica: options, input by
// extension, and the three formats written row by row from the study (the
// per-bus values are computed as they are written, so nothing of an
// all-bus run is held beside the study's own factors and diagonal).
#include "complex_method.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>

#include "fault_common.h"
#include "kz/cli.h"
#include "kz/model_output.h"
#include "network/fault_study.h"
#include "network/readers.h"

namespace kz {

namespace {

using network::Complex;

constexpr const char* kConventions =
    "Método complejo (--metodo complejo): impedancias R + jX en doble precisión y cualquier\n"
    "número de buses; --todas da la tabla de cada bus, --barra K además las tensiones y las\n"
    "corrientes de los elementos para una falla en K.\n"
    "  Entrada según la extensión: .m caso en formato MATPOWER versión 2; .csv lista de\n"
    "  elementos con títulos desde,hasta,r,x (y r0,x0 para la secuencia cero, vacíos donde\n"
    "  un elemento no la tiene; nombre e id si se quiere nombrarlos), separada por \",\", \";\"\n"
    "  o tabuladores (con \";\" o tabuladores vale la coma decimal); cualquier otra, el\n"
    "  archivo de datos del programa.\n"
    "  Convenciones de los casos .m: ramas en servicio como R + jX en serie con su relación\n"
    "  de transformación y su desfase; se desprecian la carga capacitiva de las líneas, las\n"
    "  derivaciones y las cargas de los buses; cada generador en servicio es una fuente\n"
    "  detrás de X\"d = 0.2 p.u. en su propia base de MVA (--xd la cambia); números de bus\n"
    "  y kV base de cada bus como en el archivo (--kv los reemplaza); kA y MVA con el\n"
    "  baseMVA del caso (--kva lo reemplaza). Los buses aislados (tipo 4) quedan fuera.\n"
    "  Tensión previa --c veces 1 p.u. en todos los buses (1.1 para las corrientes máximas);\n"
    "  --zf R+jX impedancia de falla (0.05+j0.1, j0.1, 0.05). X/R y kappa son los de\n"
    "  Z(k,k) + Zf; kappa = 1.02 + 0.98 e^(-3R/X) e ip = raíz(2) kappa I. La corriente de\n"
    "  un elemento se mide en su extremo de origen, positiva de origen a destino; las\n"
    "  fuentes no se listan.\n"
    "Ejemplo:\n";

// Ends the run with the exit code for bad input; run() prints the message after "kz: ". Since it
// never returns, code after a call can rely on the tested condition.
[[noreturn]] void bad(const std::string& message) { throw Failure(kExitBadInput, message); }

// One part of a complex value: a finite number in the C locale's form.
std::optional<double> complex_part(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  if (s.empty() || s.front() == '+') return std::nullopt;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A part of the old "R,X" form that cannot be the digits after a decimal
// comma: it has a point or an exponent, or it is a whole number without a
// leading zero ("05" of "0,05" is refused).
bool unambiguous_part(std::string_view s) {
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  if (s.find_first_of(".eE") != std::string_view::npos) return true;
  return !s.empty() && (s == "0" || s.front() != '0');
}

}  // namespace

Complex complex_value(const std::string& option, const std::string& text) {
  const std::string_view t(text);
  std::optional<double> r, x;
  if (const std::size_t comma = t.find(','); comma != std::string_view::npos) {
    // "R,X": kept where neither part can be read as a decimal comma's digits.
    const std::string_view a = t.substr(0, comma), b = t.substr(comma + 1);
    if (unambiguous_part(a) && unambiguous_part(b)) {
      r = complex_part(a);
      x = complex_part(b);
    }
  } else if (const std::size_t j = t.find('j'); j != std::string_view::npos) {
    // "R+jX", "R-jX", "jX", "-jX".
    const std::size_t sign = j == 0 ? 0 : j - 1;
    const bool signed_j = j > 0 && (t[sign] == '+' || t[sign] == '-');
    const std::string_view head = t.substr(0, signed_j ? sign : j);
    if (j == 0 || signed_j) {
      r = head.empty() ? std::optional<double>(0.0) : complex_part(head);
      const std::string_view tail = t.substr(j + 1);
      if (!tail.empty() && tail.front() != '-' && tail.front() != '+') x = complex_part(tail);
      if (x && signed_j && t[sign] == '-') *x = -*x;
    }
  } else {
    r = complex_part(t);  // "R": no reactance
    x = 0.0;
  }
  if (!r || !x) {
    bad(option + ": \"" + text +
        "\" no es un valor complejo claro; escriba R+jX en p.u. con punto decimal, p. ej. " +
        option + " 0.05+j0.1, " + option + " 0.05-j0.1, " + option + " j0.1 o " + option +
        " 0.05 (R,X solo con punto decimal en cada parte: 0.05,0.1)");
  }
  return {*r + 0.0, *x + 0.0};
}

namespace {

// --zf: a complex value with R not negative.
Complex parse_zf(const std::string& text) {
  const Complex z = complex_value("--zf", text);
  if (z.real() < 0) {
    bad("--zf: \"" + text +
        "\" no es una impedancia de falla; su resistencia es de 0 o más, p. ej. --zf 0.01+j0.05");
  }
  return z;
}

// ------------------------------------------------------------ cells

double angle_deg(Complex z) { return std::arg(z) * 180.0 / M_PI; }

// Text: seven significant digits, as the screens' plain numbers.
constexpr results::TextForm kText = results::kSignificantForm;

std::string text_number(double v) { return results::number_text(v, kText); }

// Magnitude and angle in degrees (undefined, with no reason, when not
// finite), and R and X (a zero without its sign).
results::Cell polar(Complex z) {
  return results::Cell(results::Pair{std::abs(z), angle_deg(z)}, "");
}
results::Cell rect(Complex z) {
  return results::Cell(results::Pair{z.real() + 0.0, z.imag() + 0.0}, "");
}

constexpr const char* kNoBase = "el bus no tiene tensión base (use --kv)";
constexpr const char* kNoResistance = "la resistencia en el punto de falla es cero";
constexpr const char* kNotInductive = "la reactancia en el punto de falla no es positiva";
constexpr const char* kNegativeResistance =
    "la resistencia en el punto de falla es negativa (la red tiene resistencias negativas)";
constexpr const char* kNegativeZeroResistance =
    "la resistencia de secuencia cero en el bus es negativa (la red tiene resistencias "
    "negativas)";

// A value, or undefined because of `reason`.
results::Cell opt(const std::optional<double>& value, std::string_view reason) {
  if (!value) return results::Cell::undefined(reason);
  return results::Cell(*value, reason);
}

// ------------------------------------------------------------- the studies

struct Setup {
  std::shared_ptr<const network::Network> net;
  std::vector<int> table;   // internal indices of the per-bus table
  std::vector<int> faults;  // internal indices of the faults asked
  network::StudyOptions options;
  bool bases = false;                 // the run has a power base and some bus a voltage
  std::vector<std::string> warnings;  // on the data: elements of negative resistance
};

// Base current of a bus in kA, or nullopt.
std::optional<double> base_ka(const network::Network& net, int index) {
  // The reference is tested before buses() is indexed, as it has no entry there; it counts as
  // having no base voltage.
  const double kv = index == network::kReference ? 0.0 : net.buses()[index].base_kv;
  // Written as "not greater than zero" so that a NaN fails as well as zero and negative values.
  if (!(net.base_mva > 0) || !(kv > 0)) return std::nullopt;
  // The three-phase base: 100 MVA at 115 kV gives 100 / (1.732 · 115) = 0.502 kA, so 5 p.u. there
  // are about 2.51 kA.
  return net.base_mva / (std::sqrt(3.0) * kv);
}

// The kA of an element's current: the base of its from bus, or of its to
// bus when it starts at the reference.
std::optional<double> element_ka(const network::Network& net, int from, int to, double pu) {
  // Bus number 0 stands for the reference, which has no base voltage. An element from 0 to 7 is
  // therefore measured with the base of bus 7, and one from 3 to 7 with that of bus 3, where its
  // current is taken.
  const int end = from == 0 ? to : from;
  const auto index = net.index_of(end);
  const auto ka = index ? base_ka(net, *index) : std::nullopt;
  if (!ka) return std::nullopt;
  return pu * *ka;
}

using results::Column;
using results::Kind;
using results::Row;
using results::RowSource;
using results::Table;

// A column of numbers in the text form of the method.
Column number(std::string key, std::string heading, std::string unit = "",
              results::Faces faces = results::kAllFaces) {
  return Column(std::move(key), std::move(heading), std::move(unit), Kind::kFloat, kText, faces);
}
// A complex column: JSON `key` as a pair, CSV `csv1`,`csv2`, text
// `heading1`,`heading2`.
Column pair(std::string key, std::string csv1, std::string csv2, std::string heading1,
            std::string heading2, std::string unit = "p.u.") {
  return Column(std::move(key), std::move(heading1), std::move(unit), Kind::kComplex, kText)
      .csv(std::move(csv1))
      .second(std::move(csv2), std::move(heading2));
}
Column integer(std::string key, std::string heading, results::Faces faces = results::kAllFaces) {
  return Column(std::move(key), std::move(heading), "", Kind::kInteger, results::kPlainForm, faces);
}

// The columns that tell an element apart from another between the same two
// buses: its index in the input, and its id and name where the input gives
// them (a CSV list's id and nombre columns). They follow the columns that
// stood before them, so that a reader of the older columns finds them in
// their places.
void add_element_columns(Table& t, const network::Network& net) {
  std::vector<Column>& columns = t.columns;
  // A text table split to fit opens each part with the element's ends and
  // number (the columns 1 and 2 are from and to).
  t.text_keys = {1, 2, columns.size()};
  columns.push_back(integer("element", "ELEMENTO"));
  if (!net.element_ids.empty())
    columns.emplace_back("id", "ID", "", Kind::kText, results::kPlainForm);
  if (!net.element_names.empty())
    columns.emplace_back("name", "NOMBRE", "", Kind::kText, results::kPlainForm);
}

// A name of the input on the human faces of a table of `width`: cut with
// "…" to the width less the blank before it, so the table keeps its width.
results::Cell name_cell(const std::string& name, int width) {
  std::size_t chars = 0, cut = name.size();
  for (std::size_t i = 0; i < name.size(); ++i) {
    if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
    if (++chars == static_cast<std::size_t>(width - 1)) cut = i;
  }
  if (chars < static_cast<std::size_t>(width)) return results::Cell(name);
  return results::Cell(name).shown_as(name.substr(0, cut) + "…");
}

// The cells of add_element_columns for element `e` of the network.
void add_element_cells(Row& row, const network::Network& net, std::size_t e, int width) {
  row.emplace_back(net.elements[e].index);
  if (!net.element_ids.empty()) row.push_back(name_cell(net.element_ids[e], width));
  if (!net.element_names.empty()) row.push_back(name_cell(net.element_names[e], width));
}

// Decided: a fault's text tables show as 0 (and at 0°) a magnitude below
// 1e-12 of their scale, the prefault voltage for the voltages and the fault
// current for the currents: what rounding leaves of a zero (1.4e-17 at
// -90°) is no datum. The data faces keep the computed values.
constexpr double kNegligible = 1e-12;
void negligible_to_zero(Row& row, std::size_t from, double scale) {
  for (std::size_t i = from; i < row.size(); ++i) {
    auto* p = std::get_if<results::Pair>(&row[i].value);
    if (p && std::fabs(p->first) < kNegligible * scale) *p = results::Pair{0, 0};
  }
}

// The last fault solved, kept for the parts that follow it (its values,
// its voltages, its element currents): each face asks them in that order,
// so a fault is solved once per table that needs it, as it is written.
// Each solve is counted on the run's progress by the fault's place.
template <typename Study, typename Fault>
class LastFault {
 public:
  LastFault(std::shared_ptr<const Study> study, const Setup& s)
      : study_(std::move(study)), faults_(s.faults), progress_(s.options.progress) {}
  const Fault& at(int index) {
    if (index != index_) {
      if (progress_) {
        const auto place = std::find(faults_.begin(), faults_.end(), index) - faults_.begin();
        if (place == 0 || index_ < 0)
          progress_->begin("resolviendo las fallas", static_cast<long>(faults_.size()));
        progress_->set(place);
      }
      fault_ = study_->fault_at(index);
      index_ = index;
    }
    return fault_;
  }

 private:
  std::shared_ptr<const Study> study_;
  std::vector<int> faults_;
  data::Progress* progress_;
  int index_ = -1;
  Fault fault_{};
};

// A pull over the faults of `s`, `fill` making the row of each.
template <typename Fill>
RowSource over_faults(const Setup& s, Fill fill) {
  return [faults = s.faults, fill, next = std::size_t(0)](Row& row) mutable {
    if (next >= faults.size()) return false;
    fill(faults[next++], row);
    return true;
  };
}

// A pull over the rows of one item list under each fault: `count(fault)`
// rows, `fill(fault, i, row)` making each.
template <typename Get, typename Count, typename Fill>
RowSource over_fault_items(std::vector<int> faults, Get get, Count count, Fill fill) {
  return [faults = std::move(faults), get, count, fill, f = std::size_t(0),
          i = std::size_t(0)](Row& row) mutable {
    while (f < faults.size()) {
      const auto& fault = get(faults[f]);
      if (i < count(fault)) {
        fill(fault, i++, row);
        return true;
      }
      ++f;
      i = 0;
    }
    return false;
  };
}

// The internal index of a fault row (its hidden last cell).
int fault_index(const Row& parent) {
  return static_cast<int>(std::get<long long>(parent.back().value));
}

// A table of items under each fault (a fault's voltages, its elements'
// currents), nested in the faults on the data faces: every fault's items
// for CSV, one fault's inside its JSON object.
template <typename Get, typename Count, typename Fill>
void add_nested_fault_table(results::Model& m, const Setup& s, Table t, Get get, Count count,
                            Fill fill) {
  t.parent = "fallas";
  t.rows = [faults = s.faults, get, count, fill] {
    return over_fault_items(faults, get, count, fill);
  };
  t.rows_in = [get, count, fill](const Row& parent) {
    return over_fault_items({fault_index(parent)}, get, count, fill);
  };
  m.add_table(std::move(t), results::kDataFaces);
}

// What both studies open with: the run's values (JSON), the data and the
// network in sentences (text).
void describe_head(results::Model& m, const Setup& s, bool sources) {
  const network::Network& net = *s.net;
  m.method = "complejo";
  m.json_layout = results::Model::JsonLayout::kStreamed;
  m.add_values({"",
                {{"c", "Tensión previa", "p.u.", s.options.c},
                 {"zf_pu", "Impedancia de falla", "p.u.", rect(s.options.zf)},
                 {"base_mva", "Base", "MVA",
                  opt(net.base_mva > 0 ? std::optional<double>(net.base_mva) : std::nullopt,
                      "los datos no traen potencia base (use --kva)")}}},
               results::kJson);
  std::string counts = "Buses: " + std::to_string(net.bus_count()) +
                       "   Elementos: " + std::to_string(net.elements.size());
  if (sources) counts += "   Fuentes: " + std::to_string(net.sources.size());
  std::string run = "Tensión previa: " + text_number(s.options.c) +
                    " p.u.   Impedancia de falla: " + text_number(s.options.zf.real()) + " + j" +
                    text_number(s.options.zf.imag()) + " p.u.";
  if (net.base_mva > 0) run += "   Base: " + text_number(net.base_mva) + " MVA";
  std::vector<std::string> lines = {"Datos: " + net.name, counts, run};
  for (const std::string& w : s.warnings) lines.push_back("Aviso: " + w);
  m.add_note({"", true, std::move(lines)}, results::kHumanFaces, "");
  m.warnings = s.warnings;
  m.json_warnings = !s.warnings.empty();
}

// The faces of the kA keys: in JSON only with the bases, always in CSV and
// text.
results::Faces ka_faces(const Setup& s) {
  return s.bases ? results::kAllFaces : results::kAllFaces & ~results::kJson;
}

// The per-bus table: the rows pulled from `bus(k)` over the table's buses.
template <typename Fill>
Table bus_table(const Setup& s, std::vector<Column> columns, Fill fill) {
  Table t;
  t.name = "barras";
  t.json_key = "buses";
  t.heading = "CORRIENTE DE FALLA EN CADA BUS";
  t.layout = Table::TextLayout::kFixedWidth;
  t.columns = std::move(columns);
  t.rows = [table = s.table, fill, progress = s.options.progress] {
    return RowSource([table, fill, progress, next = std::size_t(0)](Row& row) mutable {
      if (progress) {
        if (next == 0)
          progress->begin("escribiendo la tabla de buses", static_cast<long>(table.size()));
        progress->set(static_cast<long>(next));
      }
      if (next >= table.size()) {
        if (progress) progress->end();
        return false;
      }
      fill(table[next++], row);
      return true;
    });
  };
  return t;
}

// A fault's sentences, its tables' captions and tables on the human faces.
void add_fault_text(results::Model& m, std::function<std::vector<std::string>()> lines,
                    const std::string& heading, std::vector<std::pair<std::string, Table>> tables) {
  results::Note note;
  note.heading = heading;
  note.lines_when_written = std::move(lines);
  m.add_note(std::move(note));
  for (auto& [caption, table] : tables) {
    m.add_note({"", true, {caption}});
    m.add_table(std::move(table), results::kHumanFaces, "");
  }
}

// ---- three-phase

results::Model three_phase_model(const Setup& s,
                                 std::shared_ptr<const network::ThreePhaseStudy> study) {
  using Last = LastFault<network::ThreePhaseStudy, network::ThreePhaseFault>;
  const auto net = s.net;
  results::Model m;
  m.study = "trifasica";
  m.title = "FALLA TRIFÁSICA: MÉTODO COMPLEJO";
  describe_head(m, s, true);
  const results::Faces kaf = ka_faces(s);

  m.add_table(bus_table(
      s,
      {integer("bus", "BUS"), pair("z_kk_pu", "r_kk_pu", "x_kk_pu", "R(K,K) P.U.", "X(K,K) P.U."),
       number("fault_current_pu", "I FALLA P.U.", "p.u."),
       number("fault_power_pu", "S FALLA P.U.", "p.u."), number("x_r", "X/R"),
       number("kappa", "KAPPA"), number("peak_current_pu", "IP P.U.", "p.u."),
       number("base_kv", "KV", "kV", kaf), number("fault_current_ka", "I FALLA KA", "kA", kaf),
       number("peak_current_ka", "IP KA", "kA", kaf),
       number("fault_power_mva", "S FALLA MVA", "MVA", kaf)},
      [study](int k, Row& row) {
        const network::BusFault b = study->bus(k);
        row.resize(11);
        row[0] = b.bus;
        row[1] = rect(b.z_kk);
        row[2] = results::Cell(b.fault_current_pu, "");
        row[3] = results::Cell(b.fault_power_pu, "");
        const char* no_peak = b.negative_resistance ? kNegativeResistance : kNotInductive;
        row[4] = opt(b.x_r, b.negative_resistance ? kNegativeResistance : kNoResistance);
        row[5] = opt(b.kappa, no_peak);
        row[6] = opt(b.peak_current_pu, no_peak);
        row[7] = opt(b.base_kv, kNoBase);
        row[8] = opt(b.fault_current_ka, kNoBase);
        row[9] = opt(b.peak_current_ka, b.base_kv ? no_peak : kNoBase);
        row[10] = opt(b.fault_power_mva, kNoBase);
      }));

  // One fault solved at a time, for the data faces and for the text.
  auto last = std::make_shared<Last>(study, s);
  Table faults;
  faults.name = "fallas";
  faults.json_key = "faults";
  faults.columns = {
      integer("bus", "BUS"),
      pair("fault_current_pu", "fault_current_pu", "fault_current_deg", "I FALLA P.U.", "ÁNGULO °"),
      pair("source_current_pu", "source_current_pu", "source_current_deg", "I FUENTES P.U.",
           "ÁNGULO °"),
      number("fault_current_ka", "I FALLA KA", "kA", kaf), integer("index", "", 0)};
  faults.rows = [s, net, last] {
    return over_faults(s, [net, last](int k, Row& row) {
      const network::ThreePhaseFault& f = last->at(k);
      const auto ka = base_ka(*net, k);
      row = {f.bus, polar(f.current), polar(f.source_current),
             opt(ka ? std::optional<double>(std::abs(f.current) * *ka) : std::nullopt, kNoBase), k};
    });
  };
  m.add_table(std::move(faults), results::kDataFaces);

  auto get = [last](int k) -> const network::ThreePhaseFault& { return last->at(k); };
  auto voltage_count = [net](const network::ThreePhaseFault&) {
    return static_cast<std::size_t>(net->bus_count());
  };
  auto voltage_row = [net](const network::ThreePhaseFault& f, std::size_t i, Row& row) {
    row = {f.bus, net->number_of(static_cast<int>(i)), polar(f.voltages[i])};
  };
  auto element_count = [](const network::ThreePhaseFault& f) { return f.elements.size(); };
  auto element_row = [net](const network::ThreePhaseFault& f, std::size_t e, Row& row) {
    const network::ElementCurrent& c = f.elements[e];
    row = {f.bus, c.from, c.to, polar(c.at_from),
           opt(element_ka(*net, c.from, c.to, std::abs(c.at_from)), kNoBase)};
    add_element_cells(row, *net, e, 14);
  };
  auto voltages_table = [&](results::Faces fault_bus) {
    Table t;
    t.name = "voltajes";
    t.json_key = "voltages_pu";
    t.layout = Table::TextLayout::kFixedWidth;
    t.columns = {integer("fault_bus", "FALLA", fault_bus), integer("bus", "BUS"),
                 pair("v_pu", "v_pu", "v_deg", "V P.U.", "ÁNGULO °")};
    return t;
  };
  auto elements_table = [&](results::Faces fault_bus) {
    Table t;
    t.name = "contribuciones";
    t.json_key = "contributions";
    t.layout = Table::TextLayout::kFixedWidth;
    t.columns = {integer("fault_bus", "FALLA", fault_bus), integer("from", "ORIGEN"),
                 integer("to", "DESTINO"),
                 pair("current_pu", "current_pu", "current_deg", "I P.U.", "ÁNGULO °"),
                 number("current_ka", "I KA", "kA", kaf)};
    add_element_columns(t, *net);
    return t;
  };
  add_nested_fault_table(m, s, voltages_table(results::kCsv), get, voltage_count, voltage_row);
  add_nested_fault_table(m, s, elements_table(results::kCsv), get, element_count, element_row);

  // The text's rows: magnitudes negligible beside their scale as 0.
  auto voltage_text = [voltage_row, scale = s.options.c](const network::ThreePhaseFault& f,
                                                         std::size_t i, Row& row) {
    voltage_row(f, i, row);
    negligible_to_zero(row, 2, scale);
  };
  auto element_text = [element_row](const network::ThreePhaseFault& f, std::size_t e, Row& row) {
    element_row(f, e, row);
    if (std::abs(f.elements[e].at_from) < kNegligible * std::abs(f.current)) {
      row[3] = results::Pair{0, 0};
      if (row[4].defined()) row[4] = results::Cell(0.0);
    }
  };
  for (int k : s.faults) {
    auto lines = [net, last, k] {
      const network::ThreePhaseFault& f = last->at(k);
      std::string current = "Corriente de falla: " + text_number(std::abs(f.current)) + " p.u., " +
                            text_number(angle_deg(f.current)) + "°";
      if (const auto ka = base_ka(*net, k))
        current += " (" + text_number(std::abs(f.current) * *ka) + " kA)";
      return std::vector<std::string>{
          current, "De las fuentes del bus: " + text_number(std::abs(f.source_current)) +
                       " p.u., " + text_number(angle_deg(f.source_current)) + "°"};
    };
    Table vt = voltages_table(0);
    vt.rows = [k, get, voltage_count, voltage_text] {
      return over_fault_items({k}, get, voltage_count, voltage_text);
    };
    Table ct = elements_table(0);
    ct.rows = [k, get, element_count, element_text] {
      return over_fault_items({k}, get, element_count, element_text);
    };
    add_fault_text(
        m, lines, "FALLA EN EL BUS " + std::to_string(net->number_of(k)),
        {{"Tensiones durante la falla", std::move(vt)},
         {"Corrientes de los elementos (en el origen, de origen a destino)", std::move(ct)}});
  }
  return m;
}

// ---- single line to ground

// The six voltages (or currents) of a set: 0, 1, 2, a, b, c.
std::vector<Complex> six(const network::SequenceSet& s) {
  // Computes the phase values from the sequence values each time instead of storing them. The
  // order returned must stay that of kVoltageKeys and kCurrentKeys, which are matched to it by
  // index.
  const network::PhaseSet p = network::phases_of(s);
  return {s.zero, s.positive, s.negative, p.a, p.b, p.c};
}

results::Model ground_model(const Setup& s,
                            std::shared_ptr<const network::GroundFaultStudy> study) {
  using Last = LastFault<network::GroundFaultStudy, network::GroundFault>;
  const auto net = s.net;
  results::Model m;
  m.study = "monofasica";
  m.title = "FALLA MONOFÁSICA: MÉTODO COMPLEJO";
  describe_head(m, s, false);
  const results::Faces kaf = ka_faces(s);

  m.add_table(bus_table(
      s,
      {integer("bus", "BUS"),
       pair("z1_kk_pu", "r1_kk_pu", "x1_kk_pu", "R1(K,K) P.U.", "X1(K,K) P.U."),
       pair("z0_kk_pu", "r0_kk_pu", "x0_kk_pu", "R0(K,K) P.U.", "X0(K,K) P.U."),
       number("fault_current_pu", "I FALLA P.U.", "p.u."),
       number("fault_power_pu", "S FALLA P.U.", "p.u."), number("x0_r0", "X0/R0"),
       number("base_kv", "KV", "kV", kaf), number("fault_current_ka", "I FALLA KA", "kA", kaf),
       number("fault_power_mva", "S FALLA MVA", "MVA", kaf)},
      [study](int k, Row& row) {
        const network::BusGroundFault b = study->bus(k);
        row.resize(9);
        row[0] = b.bus;
        row[1] = rect(b.z1_kk);
        row[2] = rect(b.z0_kk);
        row[3] = results::Cell(b.fault_current_pu, "");
        row[4] = results::Cell(b.fault_power_pu, "");
        row[5] =
            opt(b.x0_r0, b.z0_kk.real() < 0 ? kNegativeZeroResistance
                                            : "la resistencia de secuencia cero en el bus es cero");
        row[6] = opt(b.base_kv, kNoBase);
        row[7] = opt(b.fault_current_ka, kNoBase);
        row[8] = opt(b.fault_power_mva, kNoBase);
      }));

  auto last = std::make_shared<Last>(study, s);
  Table faults;
  faults.name = "fallas";
  faults.json_key = "faults";
  faults.columns = {
      integer("bus", "BUS"),
      pair("fault_current_pu", "fault_current_pu", "fault_current_deg", "I FALLA P.U.", "ÁNGULO °"),
      number("fault_current_ka", "I FALLA KA", "kA", kaf), integer("index", "", 0)};
  faults.rows = [s, net, last] {
    return over_faults(s, [net, last](int k, Row& row) {
      const network::GroundFault& f = last->at(k);
      const auto ka = base_ka(*net, k);
      row = {f.bus, polar(f.current),
             opt(ka ? std::optional<double>(std::abs(f.current) * *ka) : std::nullopt, kNoBase), k};
    });
  };
  m.add_table(std::move(faults), results::kDataFaces);

  static const char* const kSets[] = {"0", "1", "2", "a", "b", "c"};
  static const char* const kUpper[] = {"0", "1", "2", "A", "B", "C"};
  auto get = [last](int k) -> const network::GroundFault& { return last->at(k); };
  auto voltage_count = [net](const network::GroundFault&) {
    return static_cast<std::size_t>(net->bus_count());
  };
  auto voltage_row = [net](const network::GroundFault& f, std::size_t i, Row& row) {
    row.resize(8);
    row[0] = f.bus;
    row[1] = net->number_of(static_cast<int>(i));
    const std::vector<Complex> v = six(f.voltages[i]);
    for (int q = 0; q < 6; ++q) row[static_cast<std::size_t>(2 + q)] = polar(v[q]);
  };
  auto element_count = [](const network::GroundFault& f) { return f.elements.size(); };
  auto element_row = [net](const network::GroundFault& f, std::size_t e, Row& row) {
    const network::GroundElementCurrent& c = f.elements[e];
    row.resize(9);
    row[0] = f.bus;
    row[1] = c.from;
    row[2] = c.to;
    const std::vector<Complex> i = six(c.sequence);
    for (int q = 0; q < 6; ++q) row[static_cast<std::size_t>(3 + q)] = polar(i[q]);
    add_element_cells(row, *net, e, 11);
  };
  auto voltages_table = [&](results::Faces fault_bus) {
    Table t;
    t.name = "voltajes";
    t.json_key = "voltages";
    t.layout = Table::TextLayout::kFixedWidth;
    t.width = 11;
    t.columns = {integer("fault_bus", "FALLA", fault_bus), integer("bus", "BUS")};
    for (int q = 0; q < 6; ++q) {
      const std::string v = std::string("v") + kSets[q];
      t.columns.push_back(
          pair(v + "_pu", v + "_pu", v + "_deg", std::string("V") + kUpper[q], "°"));
    }
    return t;
  };
  auto elements_table = [&](results::Faces fault_bus) {
    Table t;
    t.name = "contribuciones";
    t.json_key = "contributions";
    t.layout = Table::TextLayout::kFixedWidth;
    t.width = 11;
    t.columns = {integer("fault_bus", "FALLA", fault_bus), integer("from", "ORIGEN"),
                 integer("to", "DESTINO")};
    for (int q = 0; q < 6; ++q) {
      const std::string i = std::string("i") + kSets[q];
      t.columns.push_back(
          pair(i + "_pu", i + "_pu", i + "_deg", std::string("I") + kUpper[q], "°"));
    }
    add_element_columns(t, *net);
    return t;
  };
  add_nested_fault_table(m, s, voltages_table(results::kCsv), get, voltage_count, voltage_row);
  add_nested_fault_table(m, s, elements_table(results::kCsv), get, element_count, element_row);

  // The text's rows: magnitudes negligible beside their scale as 0.
  auto voltage_text = [voltage_row, scale = s.options.c](const network::GroundFault& f,
                                                         std::size_t i, Row& row) {
    voltage_row(f, i, row);
    negligible_to_zero(row, 2, scale);
  };
  auto element_text = [element_row](const network::GroundFault& f, std::size_t e, Row& row) {
    element_row(f, e, row);
    negligible_to_zero(row, 3, std::abs(f.current));
  };
  for (int k : s.faults) {
    auto lines = [net, last, k] {
      const network::GroundFault& f = last->at(k);
      std::string current = "Corriente de falla: " + text_number(std::abs(f.current)) + " p.u., " +
                            text_number(angle_deg(f.current)) + "°";
      if (const auto ka = base_ka(*net, k))
        current += " (" + text_number(std::abs(f.current) * *ka) + " kA)";
      return std::vector<std::string>{current};
    };
    Table vt = voltages_table(0);
    vt.rows = [k, get, voltage_count, voltage_text] {
      return over_fault_items({k}, get, voltage_count, voltage_text);
    };
    Table ct = elements_table(0);
    ct.rows = [k, get, element_count, element_text] {
      return over_fault_items({k}, get, element_count, element_text);
    };
    add_fault_text(m, lines, "FALLA EN EL BUS " + std::to_string(net->number_of(k)),
                   {{"Tensiones durante la falla (magnitud p.u. y ángulo °)", std::move(vt)},
                    {"Corrientes de los elementos (en el origen, de origen a destino; p.u. y °)",
                     std::move(ct)}});
  }
  return m;
}

}  // namespace

void add_method_options(CLI::App& sub, MethodOptions& options) {
  sub.add_option("--metodo", options.method,
                 "Método: legado (por omisión, el de las pantallas) o complejo (redes de "
                 "cualquier tamaño, impedancias complejas)")
      ->type_name("METODO");
  sub.add_option("--c", options.c, "Método complejo: tensión previa a la falla en p.u. (1.0)")
      ->type_name("C");
  sub.add_option("--zf", options.zf, "Método complejo: impedancia de falla R+jX en p.u. (0)")
      ->type_name("R+jX");
  sub.add_option("--xd", options.xd,
                 "Método complejo, casos .m: X\"d de los generadores en p.u. de su base (0.2)")
      ->type_name("XD");
  const std::string example = sub.get_name() == "monofasica"
                                  ? "  kz monofasica red.csv --metodo complejo --todas --barra 3 "
                                    "--zf 0.01 --formato json\n"
                                  : "  kz trifasica case118.m --metodo complejo --todas --barra 69 "
                                    "--c 1.1 --formato json\n";
  const std::string footer = sub.get_footer();
  sub.footer((footer.empty() ? std::string() : footer + "\n\n") + kConventions + example);
}

// Tells the command which way to go, and throws for a name that is neither method. It has to be
// called after parsing, when both the options and their counts are known.
bool complex_method_chosen(const MethodOptions& options, const CLI::App& sub) {
  if (options.method == "complejo") return true;
  if (options.method != "legado") {
    bad("--metodo: \"" + options.method + "\" no es un método; use legado o complejo");
  }
  // With the legacy method these options would have no effect, so they are refused and not
  // silently ignored.
  for (const char* name : {"--c", "--zf", "--xd"}) {
    // Counts how often the option was given, not its value, so "--c 1.0" is refused too even
    // though it repeats the default.
    if (sub.count(name) > 0) {
      bad(std::string(name) + " es del método complejo: añada --metodo complejo");
    }
  }
  return false;
}

// Turns the texts of the command line into numbers without opening the file. Whether a bus exists,
// and whether the bases are positive, is tested later in complex_fault_report.
ComplexRequest complex_request(const std::string& file, const std::vector<std::string>& buses,
                               bool all, const std::string& kva, const std::string& kv) {
  ComplexRequest r;
  r.file = file;
  r.all = all;
  auto number = [](const char* name, const std::string& text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Refuses trailing characters ("12a"), an empty text and the "inf" and "nan" that from_chars
    // would accept; the option's name is passed in for the message.
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v)) {
      bad(std::string(name) + " " + text + ": no es un número");
    }
    return v;
  };
  for (const std::string& text : buses) {
    const double v = number("--barra", text);
    // Buses are read as doubles, so "3.0" is taken as bus 3 while "2.5" is refused. The limit of
    // 2e9 keeps the cast below within a 32-bit int, whose largest value is 2147483647.
    if (v != std::floor(v) || std::fabs(v) > 2e9)
      bad("--barra " + text + ": un bus es un número entero");
    const int bus = static_cast<int>(v);
    // A repeated bus is dropped and the order of first mention kept: 3, 5, 3 becomes 3, 5.
    // Otherwise the same fault would be computed and listed twice.
    if (std::find(r.buses.begin(), r.buses.end(), bus) == r.buses.end()) r.buses.push_back(bus);
  }
  // An empty text means the option was not given and leaves the value unset, so the bases of the
  // file stay in force.
  if (!kva.empty()) r.kva = number("--kva", kva);
  if (!kv.empty()) r.kv = number("--kv", kv);
  return r;
}

Report complex_fault_report(FaultType type, const ComplexRequest& request,
                            const MethodOptions& options, data::Progress* progress) {
  if (!std::isfinite(options.c) || !(options.c > 0))
    bad("--c: la tensión previa debe ser mayor que 0 p.u.");
  if (!std::isfinite(options.xd) || !(options.xd > 0))
    bad("--xd: la reactancia de los generadores debe ser mayor que 0 p.u.");
  if (request.kv && !(*request.kv > 0 && std::isfinite(*request.kv)))
    bad("--kv: la tensión base debe ser mayor que 0");
  if (request.kva && !(*request.kva > 0 && std::isfinite(*request.kva)))
    bad("--kva: la potencia base debe ser mayor que 0");
  Setup s;
  s.options.c = options.c;
  s.options.progress = progress;
  if (!options.zf.empty()) s.options.zf = parse_zf(options.zf);

  const network::InputKind kind = network::input_kind(
      request.file, type == FaultType::kThreePhase ? network::InputKind::kThreePhase
                                                   : network::InputKind::kSequences);
  // The bases go together, in the legacy method's sentence: --kv alone
  // leaves kA and MVA without a base power, and --kva alone leaves a data
  // file or a CSV list (which carry no bus voltages) without kV. A case
  // file carries both, so --kva alone replaces its base power.
  if (request.kv.has_value() != request.kva.has_value() &&
      (request.kv || kind != network::InputKind::kCase)) {
    bad("--kva y --kv van juntos: dé los dos");
  }
  auto net = std::make_shared<network::Network>();
  try {
    network::CaseOptions case_options;
    case_options.xd_pu = options.xd;
    const data::Stage stage(progress, "leyendo la red", 0);
    *net = network::read_network(request.file, kind, case_options);
  } catch (const network::InputError& e) {
    bad(e.data_failure ? command_line_sentence(*e.data_failure) : e.message);
  } catch (const network::MemoryShortage& e) {
    throw Failure(kExitNoSolution, e.message);
  }
  if (type == FaultType::kGround && !net->has_zero_sequence) {
    bad(kind == network::InputKind::kCase
            ? "\"" + request.file +
                  "\": un caso .m no trae la red de secuencia cero que la falla "
                  "monofásica necesita; use una lista de elementos .csv con columnas r0,x0"
            : "\"" + request.file +
                  "\" no trae la red de secuencia cero (columnas r0,x0) que la "
                  "falla monofásica necesita");
  }
  // Decided: --kva replaces the case's base power (kVA / 1000 = MVA) and
  // --kv every bus's base voltage, so a suite file or a CSV list gets its
  // bases the way the legacy method takes them.
  if (request.kva) net->base_mva = *request.kva / 1000.0;
  if (request.kv) net->set_base_kv(*request.kv);
  for (const network::Bus& b : net->buses()) s.bases = s.bases || b.base_kv > 0;
  // Elements of negative resistance are read and used (the network
  // equivalents of public cases hold them) and named in warnings.
  std::vector<NegativeResistance> negative;
  for (const network::NegativeResistance& n : network::negative_resistances(*net))
    negative.push_back({n.element, n.line, n.from, n.to, n.zero, n.r});
  s.warnings = negative_resistance_warnings(negative);
  s.bases = s.bases && net->base_mva > 0;

  for (int number : request.buses) {
    const auto index = net->index_of(number);
    if (!index || *index == network::kReference) {
      bad("--barra " + std::to_string(number) + ": ese bus no está en la red de \"" + request.file +
          "\"");
    }
    s.faults.push_back(*index);
  }
  // Decided: the per-bus table holds every bus unless buses were named
  // without --todas; then it holds those buses.
  if (request.all || request.buses.empty()) {
    s.table.resize(static_cast<std::size_t>(net->bus_count()));
    for (int k = 0; k < net->bus_count(); ++k) s.table[static_cast<std::size_t>(k)] = k;
  } else {
    s.table = s.faults;
  }
  s.net = net;

  // A study of the named buses alone needs their entries of Z only: a
  // solve each instead of the whole diagonal.
  std::optional<std::vector<int>> only;
  if (!(request.all || request.buses.empty())) only = s.faults;

  if (type == FaultType::kThreePhase) {
    auto prepared = network::ThreePhaseStudy::prepare(*net, s.options, only);
    if (auto* err = std::get_if<network::StudyError>(&prepared))
      throw Failure(kExitNoSolution, err->message);
    auto study = std::make_shared<const network::ThreePhaseStudy>(
        std::move(std::get<network::ThreePhaseStudy>(prepared)));
    Report report =
        model_report(std::make_shared<const results::Model>(three_phase_model(s, study)));
    report.warnings = s.warnings;
    return report;
  }
  auto prepared = network::GroundFaultStudy::prepare(*net, s.options, only);
  if (auto* err = std::get_if<network::StudyError>(&prepared))
    throw Failure(kExitNoSolution, err->message);
  auto study = std::make_shared<const network::GroundFaultStudy>(
      std::move(std::get<network::GroundFaultStudy>(prepared)));
  Report report = model_report(std::make_shared<const results::Model>(ground_model(s, study)));
  report.warnings = s.warnings;
  return report;
}

}  // namespace kz
