// The fault commands' shared options and value forms.
#include "fault_common.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "data/numbers.h"
#include "data/text.h"

namespace kz {

// Declares the options common to the fault commands, turns what was typed into a checked
// FaultRequest, and gives a faults::Value its form in JSON, tables and text. The options must be
// added before the command line is parsed and fault_request called after it; until then the
// numbers stay as text, so that a message can quote them as typed. On the output side, a defined
// value passes on its number, while an undefined one becomes a null, an empty cell or a phrase,
// most often with its reason.
void add_fault_options(CLI::App& sub, FaultOptions& o) {
  // Each --barra takes exactly one value and the repeats add up. Without expected(1), a vector
  // option would also swallow the words after it, such as a file name.
  sub.add_option("--barra", o.buses, "Bus de falla (puede repetirse)")
      ->type_name("K")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  sub.add_flag("--todas", o.all, "Una falla en cada bus");
  sub.add_option("--kva", o.kva, "Base de potencia en kVA (con --kv)")->type_name("KVA");
  sub.add_option("--kv", o.kv, "Voltaje del bus de falla en kV (con --kva)")->type_name("KV");
}

// Returns a sentence that starts with a space, to be joined to an error message, or nothing. The
// extension is compared in lower case, so RED.CSV counts; .m counts only with `case_files`.
std::string complex_method_hint(const std::string& path, bool case_files) {
  std::string ext = std::filesystem::path(path).extension().string();
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // the bytes of a non-ASCII name can have.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext != ".csv" && !(case_files && ext == ".m")) return {};
  return " Un archivo " + ext + " se lee con --metodo complejo.";
}

namespace {

float number_option(const char* name, const std::string& text) {
  if (auto v = data::parse_number(text)) return *v;
  throw Failure(kExitBadInput, std::string(name) + " " + text + ": no es un número");
}

}  // namespace

// Stops at the first problem with a Failure. The two checks belong to the caller: each returns the
// reason for refusing a number, or nullopt to accept it.
FaultRequest fault_request(const FaultOptions& o, int bus_limit,
                           const std::function<std::optional<std::string>(float, int)>& check_bus,
                           const std::function<std::optional<std::string>(float)>& check_positive) {
  FaultRequest req;
  if (o.all && !o.buses.empty()) {
    throw Failure(kExitBadInput, "--barra y --todas no se pueden dar juntos");
  }
  for (const std::string& text : o.buses) {
    const float v = number_option("--barra", text);
    // The number is checked as typed, before it is rounded to a bus, so that the check can still
    // see a fraction.
    if (auto bad = check_bus(v, bus_limit)) {
      throw Failure(kExitBadInput,
                    "--barra " + text + ": " + *bad + " (el bus de falla debe estar en la red)");
    }
    const int bus = data::nearest_int(v);
    // A bus given twice is solved once, in the place where it first appeared.
    if (std::find(req.buses.begin(), req.buses.end(), bus) == req.buses.end()) {
      req.buses.push_back(bus);
    }
  }
  if (o.all) {
    // Buses are numbered from 1: a limit of 4 gives 1, 2, 3, 4, and a limit of 0 gives none.
    for (int k = 1; k <= bus_limit; ++k) req.buses.push_back(k);
  }
  // True when exactly one of the two was given; neither is fine, and leaves the request's base
  // untouched.
  if (o.kva.empty() != o.kv.empty()) {
    throw Failure(kExitBadInput, "--kva y --kv van juntos: dé los dos");
  }
  if (!o.kva.empty()) {
    for (const auto& [name, text] : {std::pair<const char*, const std::string&>{"--kva", o.kva},
                                     std::pair<const char*, const std::string&>{"--kv", o.kv}}) {
      if (auto bad = check_positive(number_option(name, text))) {
        throw Failure(kExitBadInput, std::string(name) + " " + text + ": " + *bad);
      }
    }
    if (req.buses.empty()) {
      throw Failure(kExitBadInput, "--kva y --kv piden un bus de falla (--barra K o --todas)");
    }
    // Both texts were already read and accepted in the loop above, so these calls do not throw.
    req.kva = number_option("--kva", o.kva);
    req.kv = number_option("--kv", o.kv);
  }
  return req;
}

// Names the first 20 elements and counts the rest in one more line: 23 elements give 21 warnings,
// the last for 3. A `line` of 0 means that no file line is known, and it is left out.
std::vector<std::string> negative_resistance_warnings(const std::vector<NegativeResistance>& list) {
  constexpr std::size_t kNamed = 20;
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.size() && i < kNamed; ++i) {
    const NegativeResistance& n = list[i];
    char r[32];
    std::snprintf(r, sizeof r, "%.6g", n.r);
    out.push_back("el elemento " + std::to_string(n.element) +
                  (n.line > 0 ? " (línea " + std::to_string(n.line) + ")" : std::string()) +
                  ", del bus " + std::to_string(n.from) + " al " + std::to_string(n.to) +
                  ", tiene resistencia negativa: " + (n.zero ? "R0" : "R") + " = " + r + " p.u.");
  }
  if (list.size() > kNamed) {
    out.push_back("y " + data::grouped_thousands(list.size() - kNamed) +
                  " elementos más con resistencia negativa");
  }
  return out;
}

// Elements are numbered from 1, and a resistance of exactly 0 is not listed. `zero` says which
// network this is, so that the warning writes R0 or R; the file line is left at 0.
std::vector<NegativeResistance> negative_resistances(const faults::Network& net, bool zero) {
  std::vector<NegativeResistance> out;
  for (int l = 1; l <= net.element_count(); ++l) {
    const faults::NetworkElement& e = net.element(l);
    if (e.resistance < 0) out.push_back({l, 0, e.origin, e.destination, zero, e.resistance});
  }
  return out;
}

std::string command_line_sentence(const data::Fatal& f) {
  using Kind = data::Fatal::Kind;
  switch (f.kind) {
    case Kind::kCannotOpen:
      return "No se puede abrir el archivo de datos \"" + f.file + "\": " + f.reason +
             ". Revise el nombre.";
    case Kind::kEndsEarly:
      return "El archivo de datos \"" + f.file + "\" termina antes de tiempo en la línea " +
             std::to_string(f.line) +
             ": faltan los números que anuncian sus cuentas. Revise el "
             "archivo.";
    case Kind::kBadValue:
      return "Archivo de datos \"" + f.file + "\", línea " + std::to_string(f.line) + ": " +
             f.detail + ". Corrija el archivo.";
    // Any other failure has no sentence of its own and keeps the message it came with.
    case Kind::kOther: break;
  }
  return f.message;
}

std::string_view undefined_reason(faults::Undefined why) {
  switch (why) {
    case faults::Undefined::kRbusNotAvailable:
      return "RBUS no disponible: la matriz GBUS no tiene inversa";
    case faults::Undefined::kDivisionByZero: return "división entre cero";
    case faults::Undefined::kOverflow: break;
  }
  return "fuera del alcance de la precisión sencilla";
}

// An undefined value becomes null plus a second member with the reason: a key "x" gives "x": null
// and "x_reason". A defined one writes no reason, so a reader can test for it.
void put_value(Json& obj, const std::string& key, const faults::Value& value) {
  if (value.defined()) {
    obj[key] = json_number(value.number());
  } else {
    obj[key] = nullptr;
    obj[key + "_reason"] = std::string(undefined_reason(value.why()));
  }
}

// The empty cell carries no reason; value_cell is the form that keeps it.
Cell cell(const faults::Value& value) {
  if (value.defined()) return value.number();
  return std::monostate{};
}

namespace {

// As the screens say it: a value computed from an RBUS that does not exist
// is "not available", any other is "not defined".
std::string undefined_text(const faults::Value& value) {
  return value.why() == faults::Undefined::kRbusNotAvailable ? "NO DISPONIBLE"
                                                             : std::string(kUndefinedText);
}

}  // namespace

void set_value_cell(results::Cell& cell, const faults::Value& value) {
  if (value.defined()) {
    cell.set(value.number());
  } else {
    cell = value_cell(value);
  }
}

// Carries two texts: the precise reason, and the short phrase shown in place of the number.
results::Cell value_cell(const faults::Value& value) {
  if (value.defined()) return value.number();
  return results::Cell::undefined(undefined_reason(value.why())).shown_as(undefined_text(value));
}

// `rows` makes a new source at each call; the overload below wraps pairs already computed.
results::Table fault_summary(int K, std::function<results::RowSource()> rows) {
  results::Table t;
  t.name = "falla";
  t.heading = "FALLA EN EL BUS " + std::to_string(K);
  t.layout = results::Table::TextLayout::kPairs;
  t.columns = {{"dato", "DATO", "", results::Kind::kText}, {"valor", "VALOR"}};
  t.rows = std::move(rows);
  return t;
}

results::Table fault_summary(int K, std::vector<results::Row> pairs) {
  return fault_summary(K, results::held_rows(std::move(pairs)));
}

results::Table elements_table(const std::string& name, const std::string& json_object,
                              const faults::Network& net) {
  using results::Kind;
  results::Table t;
  t.name = name;
  t.json_key = "elements";
  t.json_object = json_object;
  t.columns = {{"element", "ELEMENTO", "", Kind::kInteger},
               {"from", "ORIGEN", "", Kind::kInteger},
               {"to", "DESTINO", "", Kind::kInteger},
               {"r_pu", "R [P.U.]", "p.u."},
               {"x_pu", "X [P.U.]", "p.u."}};
  // The elements are copied (the table outlives the network read) and
  // their rows made when pulled.
  std::vector<faults::NetworkElement> elements;
  for (int l = 1; l <= net.element_count(); ++l) elements.push_back(net.element(l));
  // Taken before the call: the vector is moved into the closure in the same argument list, whose
  // order of evaluation is not fixed, so size() there could give 0.
  const std::size_t count = elements.size();
  t.rows = results::generated_rows(
      count, [elements = std::move(elements)](std::size_t i, results::Row& row) {
        const faults::NetworkElement& e = elements[i];
        // Five cells, one for each column above; `i` counts from 0 and the element numbers from 1.
        row.resize(5);
        row[0].set(static_cast<int>(i + 1));
        row[1].set(e.origin);
        row[2].set(e.destination);
        row[3].set(e.resistance);
        row[4].set(e.reactance);
      });
  return t;
}

std::string plain_value(const faults::Value& value) {
  return value.defined() ? plain_text(value.number()) : undefined_text(value);
}

std::string field_value(const faults::Value& value, int int_places, int decimals) {
  return value.defined() ? field_text(value.number(), int_places, decimals) : undefined_text(value);
}

}  // namespace kz
