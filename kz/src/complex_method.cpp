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

#include "kz/cli.h"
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

// ------------------------------------------------------------ number forms

std::string csv_number(double v) { return shortest_text(v); }

std::string csv_number(const std::optional<double>& v) { return v ? csv_number(*v) : ""; }

// Text: seven significant digits, as the screens' plain numbers.
std::string text_number(double v) {
  if (!std::isfinite(v)) return std::string(kUndefinedText);
  if (v == 0) v = 0;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.7g", v);
  return buf;
}

std::string text_number(const std::optional<double>& v) {
  return v ? text_number(*v) : std::string(kUndefinedText);
}

double angle_deg(Complex z) { return std::arg(z) * 180.0 / M_PI; }

Json polar(Complex z) {
  if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) return nullptr;
  return Json::array({std::abs(z), angle_deg(z)});
}

// R and X; a zero without its sign.
Json rect(Complex z) { return Json::array({z.real() + 0.0, z.imag() + 0.0}); }

// obj[key] = value, or null with its reason.
void put(Json& obj, const std::string& key, const std::optional<double>& value,
         const char* reason) {
  if (value && std::isfinite(*value)) {
    obj[key] = *value;
  } else {
    obj[key] = nullptr;
    obj[key + "_reason"] = reason;
  }
}

// Fixed-width text columns (a table of 10^5 rows is written before its
// widest entry is known).
std::string cells(const std::vector<std::string>& values, int width = 14) {
  std::string out;
  for (const std::string& v : values) {
    // Width in characters: UTF-8 continuation bytes take no column.
    int chars = 0;
    for (unsigned char ch : v) chars += (ch & 0xC0) != 0x80;
    out.append(static_cast<std::size_t>(std::max(1, width - chars)), ' ');
    out += v;
  }
  return out + "\n";
}

constexpr const char* kNoBase = "el bus no tiene tensión base (use --kv)";
constexpr const char* kNoResistance = "la resistencia en el punto de falla es cero";
constexpr const char* kNotInductive = "la reactancia en el punto de falla no es positiva";

// ------------------------------------------------------------- the studies

struct Setup {
  std::shared_ptr<const network::Network> net;
  std::vector<int> table;   // internal indices of the per-bus table
  std::vector<int> faults;  // internal indices of the faults asked
  network::StudyOptions options;
  bool bases = false;  // the run has a power base and some bus a voltage
};

// Base current of a bus in kA, or nullopt.
std::optional<double> base_ka(const network::Network& net, int index) {
  const double kv = index == network::kReference ? 0.0 : net.buses()[index].base_kv;
  if (!(net.base_mva > 0) || !(kv > 0)) return std::nullopt;
  return net.base_mva / (std::sqrt(3.0) * kv);
}

// The opening keys of a fault's JSON object: its bus, its current, what the
// sources at the bus give directly (three-phase faults) and, with the bases,
// the current in kA (null with its reason when the bus has no base voltage).
Json fault_head(const network::Network& net, int bus, int index, Complex current,
                std::optional<Complex> source_current, bool bases) {
  Json head = Json::object();
  head["bus"] = bus;
  head["fault_current_pu"] = polar(current);
  if (source_current) head["source_current_pu"] = polar(*source_current);
  if (bases) {
    const auto ka = base_ka(net, index);
    put(head, "fault_current_ka",
        ka ? std::optional<double>(std::abs(current) * *ka) : std::nullopt, kNoBase);
  }
  return head;
}

// The kA of an element's current: the base of its from bus, or of its to
// bus when it starts at the reference.
std::optional<double> element_ka(const network::Network& net, int from, int to, double pu) {
  const int end = from == 0 ? to : from;
  const auto index = net.index_of(end);
  const auto ka = index ? base_ka(net, *index) : std::nullopt;
  if (!ka) return std::nullopt;
  return pu * *ka;
}

void write_header_json(std::ostream& out, const char* study, const Setup& s) {
  Json head = Json::object();
  head["study"] = study;
  head["method"] = "complejo";
  head["c"] = s.options.c;
  head["zf_pu"] = rect(s.options.zf);
  put(head, "base_mva", s.net->base_mva > 0 ? std::optional<double>(s.net->base_mva) : std::nullopt,
      "los datos no traen potencia base (use --kva)");
  const std::string text = json_text(head);
  out << text.substr(0, text.size() - 1) << ",\n";  // the object stays open
}

// ---- three-phase

Json bus_json(const network::BusFault& b, bool bases) {
  Json o = Json::object();
  o["bus"] = b.bus;
  o["z_kk_pu"] = rect(b.z_kk);
  o["fault_current_pu"] = b.fault_current_pu;
  o["fault_power_pu"] = b.fault_power_pu;
  put(o, "x_r", b.x_r, kNoResistance);
  put(o, "kappa", b.kappa, kNotInductive);
  put(o, "peak_current_pu", b.peak_current_pu, kNotInductive);
  if (bases) {
    put(o, "base_kv", b.base_kv, kNoBase);
    put(o, "fault_current_ka", b.fault_current_ka, kNoBase);
    put(o, "peak_current_ka", b.peak_current_ka, b.base_kv ? kNotInductive : kNoBase);
    put(o, "fault_power_mva", b.fault_power_mva, kNoBase);
  }
  return o;
}

const std::vector<std::string> kBusColumns = {"bus",
                                              "r_kk_pu",
                                              "x_kk_pu",
                                              "fault_current_pu",
                                              "fault_power_pu",
                                              "x_r",
                                              "kappa",
                                              "peak_current_pu",
                                              "base_kv",
                                              "fault_current_ka",
                                              "peak_current_ka",
                                              "fault_power_mva"};

std::vector<std::string> bus_values(const network::BusFault& b,
                                    std::string (*num)(const std::optional<double>&)) {
  return {std::to_string(b.bus),  num(b.z_kk.real()),
          num(b.z_kk.imag()),     num(b.fault_current_pu),
          num(b.fault_power_pu),  num(b.x_r),
          num(b.kappa),           num(b.peak_current_pu),
          num(b.base_kv),         num(b.fault_current_ka),
          num(b.peak_current_ka), num(b.fault_power_mva)};
}

std::string csv_row(const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    out += values[i];
  }
  return out + "\r\n";
}

void write_three_phase(std::ostream& out, Format format, const std::string& table, const Setup& s,
                       const network::ThreePhaseStudy& study) {
  const network::Network& net = *s.net;
  std::string (*csv)(const std::optional<double>&) = csv_number;
  std::string (*txt)(const std::optional<double>&) = text_number;
  if (format == Format::kCsv) {
    if (table.empty() || table == "barras") {
      out << csv_row(kBusColumns);
      for (int k : s.table) out << csv_row(bus_values(study.bus(k), csv));
    } else if (table == "fallas") {
      out << csv_row({"bus", "fault_current_pu", "fault_current_deg", "source_current_pu",
                      "source_current_deg", "fault_current_ka"});
      for (int k : s.faults) {
        const network::ThreePhaseFault f = study.fault_at(k);
        const auto ka = base_ka(net, k);
        out << csv_row({std::to_string(f.bus), csv_number(std::abs(f.current)),
                        csv_number(angle_deg(f.current)), csv_number(std::abs(f.source_current)),
                        csv_number(angle_deg(f.source_current)),
                        ka ? csv_number(std::abs(f.current) * *ka) : ""});
      }
    } else if (table == "voltajes") {
      out << csv_row({"fault_bus", "bus", "v_pu", "v_deg"});
      for (int k : s.faults) {
        const network::ThreePhaseFault f = study.fault_at(k);
        for (int i = 0; i < net.bus_count(); ++i) {
          out << csv_row({std::to_string(f.bus), std::to_string(net.number_of(i)),
                          csv_number(std::abs(f.voltages[i])),
                          csv_number(angle_deg(f.voltages[i]))});
        }
      }
    } else if (table == "contribuciones") {
      out << csv_row({"fault_bus", "from", "to", "current_pu", "current_deg", "current_ka"});
      for (int k : s.faults) {
        const network::ThreePhaseFault f = study.fault_at(k);
        for (const network::ElementCurrent& e : f.elements) {
          out << csv_row({std::to_string(f.bus), std::to_string(e.from), std::to_string(e.to),
                          csv_number(std::abs(e.at_from)), csv_number(angle_deg(e.at_from)),
                          csv_number(element_ka(net, e.from, e.to, std::abs(e.at_from)))});
        }
      }
    }
    return;
  }
  if (format == Format::kJson) {
    write_header_json(out, "trifasica", s);
    out << "\"buses\":[";
    const char* sep = "\n";
    for (int k : s.table) {
      out << sep << json_text(bus_json(study.bus(k), s.bases));
      sep = ",\n";
    }
    out << "\n],\n\"faults\":[";
    sep = "\n";
    for (int k : s.faults) {
      const network::ThreePhaseFault f = study.fault_at(k);
      const Json head = fault_head(net, f.bus, k, f.current, f.source_current, s.bases);
      const std::string h = json_text(head);
      out << sep << h.substr(0, h.size() - 1) << ",\"voltages_pu\":[";
      for (int i = 0; i < net.bus_count(); ++i) {
        Json v = Json::object();
        v["bus"] = net.number_of(i);
        v["v_pu"] = polar(f.voltages[i]);
        out << (i ? ",\n" : "\n") << json_text(v);
      }
      out << "\n],\"contributions\":[";
      for (std::size_t e = 0; e < f.elements.size(); ++e) {
        const network::ElementCurrent& c = f.elements[e];
        Json o = Json::object();
        o["from"] = c.from;
        o["to"] = c.to;
        o["current_pu"] = polar(c.at_from);
        if (s.bases)
          put(o, "current_ka", element_ka(net, c.from, c.to, std::abs(c.at_from)), kNoBase);
        out << (e ? ",\n" : "\n") << json_text(o);
      }
      out << "\n]}";
      sep = ",\n";
    }
    out << "\n]}\n";
    return;
  }
  // texto
  out << text_heading("FALLA TRIFÁSICA: MÉTODO COMPLEJO") << "Datos: " << net.name << "\n"
      << "Buses: " << net.bus_count() << "   Elementos: " << net.elements.size()
      << "   Fuentes: " << net.sources.size() << "\n"
      << "Tensión previa: " << text_number(s.options.c)
      << " p.u.   Impedancia de falla: " << text_number(s.options.zf.real()) << " + j"
      << text_number(s.options.zf.imag()) << " p.u.";
  if (net.base_mva > 0) out << "   Base: " << text_number(net.base_mva) << " MVA";
  out << "\n\n" << text_heading("CORRIENTE DE FALLA EN CADA BUS", true);
  out << cells({"BUS", "R(K,K) P.U.", "X(K,K) P.U.", "I FALLA P.U.", "S FALLA P.U.", "X/R", "KAPPA",
                "IP P.U.", "KV", "I FALLA KA", "IP KA", "S FALLA MVA"});
  for (int k : s.table) out << cells(bus_values(study.bus(k), txt));
  for (int k : s.faults) {
    const network::ThreePhaseFault f = study.fault_at(k);
    out << "\n"
        << text_heading("FALLA EN EL BUS " + std::to_string(f.bus), true)
        << "Corriente de falla: " << text_number(std::abs(f.current)) << " p.u., "
        << text_number(angle_deg(f.current)) << "°";
    if (const auto ka = base_ka(net, k))
      out << " (" << text_number(std::abs(f.current) * *ka) << " kA)";
    out << "\nDe las fuentes del bus: " << text_number(std::abs(f.source_current)) << " p.u., "
        << text_number(angle_deg(f.source_current)) << "°\n\nTensiones durante la falla\n"
        << cells({"BUS", "V P.U.", "ÁNGULO °"});
    for (int i = 0; i < net.bus_count(); ++i) {
      out << cells({std::to_string(net.number_of(i)), text_number(std::abs(f.voltages[i])),
                    text_number(angle_deg(f.voltages[i]))});
    }
    out << "\nCorrientes de los elementos (en el origen, de origen a destino)\n"
        << cells({"ORIGEN", "DESTINO", "I P.U.", "ÁNGULO °", "I KA"});
    for (const network::ElementCurrent& e : f.elements) {
      out << cells({std::to_string(e.from), std::to_string(e.to), text_number(std::abs(e.at_from)),
                    text_number(angle_deg(e.at_from)),
                    text_number(element_ka(net, e.from, e.to, std::abs(e.at_from)))});
    }
  }
}

// ---- single line to ground

std::vector<std::string> ground_values(const network::BusGroundFault& b,
                                       std::string (*num)(const std::optional<double>&)) {
  return {std::to_string(b.bus),   num(b.z1_kk.real()),   num(b.z1_kk.imag()),
          num(b.z0_kk.real()),     num(b.z0_kk.imag()),   num(b.fault_current_pu),
          num(b.fault_power_pu),   num(b.x0_r0),          num(b.base_kv),
          num(b.fault_current_ka), num(b.fault_power_mva)};
}

const std::vector<std::string> kGroundColumns = {
    "bus",      "r1_kk_pu",         "x1_kk_pu",       "r0_kk_pu",
    "x0_kk_pu", "fault_current_pu", "fault_power_pu", "x0_r0",
    "base_kv",  "fault_current_ka", "fault_power_mva"};

// The six voltages (or currents) of a set: 0, 1, 2, a, b, c.
std::vector<Complex> six(const network::SequenceSet& s) {
  const network::PhaseSet p = network::phases_of(s);
  return {s.zero, s.positive, s.negative, p.a, p.b, p.c};
}

void write_ground(std::ostream& out, Format format, const std::string& table, const Setup& s,
                  const network::GroundFaultStudy& study) {
  const network::Network& net = *s.net;
  std::string (*csv)(const std::optional<double>&) = csv_number;
  std::string (*txt)(const std::optional<double>&) = text_number;
  static const char* const kVoltageKeys[] = {"v0_pu", "v1_pu", "v2_pu", "va_pu", "vb_pu", "vc_pu"};
  static const char* const kCurrentKeys[] = {"i0_pu", "i1_pu", "i2_pu", "ia_pu", "ib_pu", "ic_pu"};
  auto polar_cells = [](const std::vector<Complex>& v, std::string (*num)(double)) {
    std::vector<std::string> values;
    for (Complex z : v) {
      values.push_back(num(std::abs(z)));
      values.push_back(num(angle_deg(z)));
    }
    return values;
  };
  std::string (*csvd)(double) = csv_number;
  std::string (*txtd)(double) = text_number;
  if (format == Format::kCsv) {
    if (table.empty() || table == "barras") {
      out << csv_row(kGroundColumns);
      for (int k : s.table) out << csv_row(ground_values(study.bus(k), csv));
    } else if (table == "fallas") {
      out << csv_row({"bus", "fault_current_pu", "fault_current_deg", "fault_current_ka"});
      for (int k : s.faults) {
        const network::GroundFault f = study.fault_at(k);
        const auto ka = base_ka(net, k);
        out << csv_row({std::to_string(f.bus), csv_number(std::abs(f.current)),
                        csv_number(angle_deg(f.current)),
                        ka ? csv_number(std::abs(f.current) * *ka) : ""});
      }
    } else if (table == "voltajes") {
      std::vector<std::string> head = {"fault_bus", "bus"};
      for (const char* k : kVoltageKeys) {
        head.push_back(k);
        head.push_back(std::string(k).substr(0, 2) + "_deg");
      }
      out << csv_row(head);
      for (int k : s.faults) {
        const network::GroundFault f = study.fault_at(k);
        for (int i = 0; i < net.bus_count(); ++i) {
          std::vector<std::string> row = {std::to_string(f.bus), std::to_string(net.number_of(i))};
          for (std::string& c : polar_cells(six(f.voltages[i]), csvd)) row.push_back(std::move(c));
          out << csv_row(row);
        }
      }
    } else if (table == "contribuciones") {
      std::vector<std::string> head = {"fault_bus", "from", "to"};
      for (const char* k : kCurrentKeys) {
        head.push_back(k);
        head.push_back(std::string(k).substr(0, 2) + "_deg");
      }
      out << csv_row(head);
      for (int k : s.faults) {
        const network::GroundFault f = study.fault_at(k);
        for (const network::GroundElementCurrent& e : f.elements) {
          std::vector<std::string> row = {std::to_string(f.bus), std::to_string(e.from),
                                          std::to_string(e.to)};
          for (std::string& c : polar_cells(six(e.sequence), csvd)) row.push_back(std::move(c));
          out << csv_row(row);
        }
      }
    }
    return;
  }
  if (format == Format::kJson) {
    write_header_json(out, "monofasica", s);
    out << "\"buses\":[";
    const char* sep = "\n";
    for (int k : s.table) {
      const network::BusGroundFault b = study.bus(k);
      Json o = Json::object();
      o["bus"] = b.bus;
      o["z1_kk_pu"] = rect(b.z1_kk);
      o["z0_kk_pu"] = rect(b.z0_kk);
      o["fault_current_pu"] = b.fault_current_pu;
      o["fault_power_pu"] = b.fault_power_pu;
      put(o, "x0_r0", b.x0_r0, "la resistencia de secuencia cero en el bus es cero");
      if (s.bases) {
        put(o, "base_kv", b.base_kv, kNoBase);
        put(o, "fault_current_ka", b.fault_current_ka, kNoBase);
        put(o, "fault_power_mva", b.fault_power_mva, kNoBase);
      }
      out << sep << json_text(o);
      sep = ",\n";
    }
    out << "\n],\n\"faults\":[";
    sep = "\n";
    for (int k : s.faults) {
      const network::GroundFault f = study.fault_at(k);
      const Json head = fault_head(net, f.bus, k, f.current, std::nullopt, s.bases);
      const std::string h = json_text(head);
      out << sep << h.substr(0, h.size() - 1) << ",\"voltages\":[";
      for (int i = 0; i < net.bus_count(); ++i) {
        Json v = Json::object();
        v["bus"] = net.number_of(i);
        const std::vector<Complex> six_v = six(f.voltages[i]);
        for (int q = 0; q < 6; ++q) v[kVoltageKeys[q]] = polar(six_v[q]);
        out << (i ? ",\n" : "\n") << json_text(v);
      }
      out << "\n],\"contributions\":[";
      for (std::size_t e = 0; e < f.elements.size(); ++e) {
        const network::GroundElementCurrent& c = f.elements[e];
        Json o = Json::object();
        o["from"] = c.from;
        o["to"] = c.to;
        const std::vector<Complex> six_i = six(c.sequence);
        for (int q = 0; q < 6; ++q) o[kCurrentKeys[q]] = polar(six_i[q]);
        out << (e ? ",\n" : "\n") << json_text(o);
      }
      out << "\n]}";
      sep = ",\n";
    }
    out << "\n]}\n";
    return;
  }
  out << text_heading("FALLA MONOFÁSICA: MÉTODO COMPLEJO") << "Datos: " << net.name << "\n"
      << "Buses: " << net.bus_count() << "   Elementos: " << net.elements.size() << "\n"
      << "Tensión previa: " << text_number(s.options.c)
      << " p.u.   Impedancia de falla: " << text_number(s.options.zf.real()) << " + j"
      << text_number(s.options.zf.imag()) << " p.u.";
  if (net.base_mva > 0) out << "   Base: " << text_number(net.base_mva) << " MVA";
  out << "\n\n" << text_heading("CORRIENTE DE FALLA EN CADA BUS", true);
  out << cells({"BUS", "R1(K,K) P.U.", "X1(K,K) P.U.", "R0(K,K) P.U.", "X0(K,K) P.U.",
                "I FALLA P.U.", "S FALLA P.U.", "X0/R0", "KV", "I FALLA KA", "S FALLA MVA"});
  for (int k : s.table) out << cells(ground_values(study.bus(k), txt));
  for (int k : s.faults) {
    const network::GroundFault f = study.fault_at(k);
    out << "\n"
        << text_heading("FALLA EN EL BUS " + std::to_string(f.bus), true)
        << "Corriente de falla: " << text_number(std::abs(f.current)) << " p.u., "
        << text_number(angle_deg(f.current)) << "°";
    if (const auto ka = base_ka(net, k))
      out << " (" << text_number(std::abs(f.current) * *ka) << " kA)";
    out << "\n\nTensiones durante la falla (magnitud p.u. y ángulo °)\n";
    out << cells({"BUS", "V0", "°", "V1", "°", "V2", "°", "VA", "°", "VB", "°", "VC", "°"}, 11);
    for (int i = 0; i < net.bus_count(); ++i) {
      std::vector<std::string> row = {std::to_string(net.number_of(i))};
      for (std::string& c : polar_cells(six(f.voltages[i]), txtd)) row.push_back(std::move(c));
      out << cells(row, 11);
    }
    out << "\nCorrientes de los elementos (en el origen, de origen a destino; p.u. y °)\n";
    out << cells(
        {"ORIGEN", "DESTINO", "I0", "°", "I1", "°", "I2", "°", "IA", "°", "IB", "°", "IC", "°"},
        11);
    for (const network::GroundElementCurrent& e : f.elements) {
      std::vector<std::string> row = {std::to_string(e.from), std::to_string(e.to)};
      for (std::string& c : polar_cells(six(e.sequence), txtd)) row.push_back(std::move(c));
      out << cells(row, 11);
    }
  }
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

bool complex_method_chosen(const MethodOptions& options, const CLI::App& sub) {
  if (options.method == "complejo") return true;
  if (options.method != "legado") {
    bad("--metodo: \"" + options.method + "\" no es un método; use legado o complejo");
  }
  for (const char* name : {"--c", "--zf", "--xd"}) {
    if (sub.count(name) > 0) {
      bad(std::string(name) + " es del método complejo: añada --metodo complejo");
    }
  }
  return false;
}

ComplexRequest complex_request(const std::string& file, const std::vector<std::string>& buses,
                               bool all, const std::string& kva, const std::string& kv) {
  ComplexRequest r;
  r.file = file;
  r.all = all;
  auto number = [](const char* name, const std::string& text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v)) {
      bad(std::string(name) + " " + text + ": no es un número");
    }
    return v;
  };
  for (const std::string& text : buses) {
    const double v = number("--barra", text);
    if (v != std::floor(v) || std::fabs(v) > 2e9)
      bad("--barra " + text + ": un bus es un número entero");
    const int bus = static_cast<int>(v);
    if (std::find(r.buses.begin(), r.buses.end(), bus) == r.buses.end()) r.buses.push_back(bus);
  }
  if (!kva.empty()) r.kva = number("--kva", kva);
  if (!kv.empty()) r.kv = number("--kv", kv);
  return r;
}

Report complex_fault_report(FaultType type, const ComplexRequest& request,
                            const MethodOptions& options) {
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
    *net = network::read_network(request.file, kind, case_options);
  } catch (const network::InputError& e) {
    bad(e.message);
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

  Report report;
  report.stream_tables = {"barras", "fallas", "voltajes", "contribuciones"};
  if (type == FaultType::kThreePhase) {
    auto prepared = network::ThreePhaseStudy::prepare(*net, s.options, only);
    if (auto* err = std::get_if<network::StudyError>(&prepared))
      throw Failure(kExitNoSolution, err->message);
    auto study = std::make_shared<network::ThreePhaseStudy>(
        std::move(std::get<network::ThreePhaseStudy>(prepared)));
    report.study = "trifasica";
    report.stream = [s, study](std::ostream& out, Format format, const std::string& table) {
      write_three_phase(out, format, table, s, *study);
    };
  } else {
    auto prepared = network::GroundFaultStudy::prepare(*net, s.options, only);
    if (auto* err = std::get_if<network::StudyError>(&prepared))
      throw Failure(kExitNoSolution, err->message);
    auto study = std::make_shared<network::GroundFaultStudy>(
        std::move(std::get<network::GroundFaultStudy>(prepared)));
    report.study = "monofasica";
    report.stream = [s, study](std::ostream& out, Format format, const std::string& table) {
      write_ground(out, format, table, s, *study);
    };
  }
  return report;
}

}  // namespace kz
