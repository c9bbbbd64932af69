// What the two fault commands share: their options (--barra, --todas, --kva,
// --kv) read into a checked request, the network files read through the
// data library, and the fault cores' values in the three formats.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_file.h"
#include "data/failure.h"
#include "faults/network.h"
#include "faults/value.h"
#include "kz/cli.h"
#include "kz/output.h"
#include "results/model.h"

namespace CLI {
class App;
}

namespace kz {

// The options as typed.
struct FaultOptions {
  std::vector<std::string> buses;
  bool all = false;
  std::string kva, kv;
};

void add_fault_options(CLI::App& sub, FaultOptions& options);

// The options checked: the fault buses in the order asked (each once), and
// the bases when both were given.
struct FaultRequest {
  std::vector<int> buses;
  std::optional<float> kva, kv;
};

// `bus_limit` is the largest bus a fault may be placed at; `check_bus` and
// `check_positive` are the core's checks of the fault questions, worded in
// kz's sentences (see `option_sentence`). Bad use throws Failure (exit code 2).
FaultRequest fault_request(const FaultOptions& options, int bus_limit,
                           const std::function<std::optional<std::string>(float, int)>& check_bus,
                           const std::function<std::optional<std::string>(float)>& check_positive);

// kz's own sentence for a fault core's refusal of an option (both cores'
// refusals say which check refused and the largest bus); `bus_words` begins
// the sentence of a fault bus out of range, as each program words it.
template <class Refusal>
std::optional<std::string> option_sentence(const std::optional<Refusal>& refusal,
                                           std::string_view bus_words) {
  if (!refusal) return std::nullopt;
  if (refusal->kind == Refusal::Kind::kFaultBus) {
    return std::string(bus_words) + std::to_string(refusal->bus_limit);
  }
  return std::string("debe ser positivo");
}

// What to add to a data-file report for a file the legacy reader cannot
// take but the complex method can: an element list (.csv), and for the
// three-phase study a case file (.m) too. Empty for any other name.
std::string complex_method_hint(const std::string& path, bool case_files);

// A data file's failure in kz's words, from its parts: the screens ask to
// start the program again, the command line is simply run again.
std::string command_line_sentence(const data::Fatal& fatal);

// A data file read by `read` (the core's reader, limits and messages); its
// report becomes a Failure with exit code 2. `case_files`: whether the
// study's complex method reads case files.
template <typename Read>
auto read_fault_file(const std::string& path, Read read, bool case_files) {
  try {
    data::DataReader reader(path, path);
    return read(reader);
  } catch (const data::Fatal& fatal) {
    throw Failure(kExitBadInput,
                  command_line_sentence(fatal) + complex_method_hint(path, case_files));
  }
}

// An element of negative resistance, as a warning names it.
struct NegativeResistance {
  int element = 0;  // its number in the file, from 1
  int line = 0;     // its line in the file, 0 when unknown
  int from = 0, to = 0;
  bool zero = false;  // the zero-sequence resistance
  double r = 0;
};

// The warnings for such elements: the first twenty named, the rest
// counted. Such elements are read and used as given (public network
// equivalents hold them), but a result computed from them may be no
// physical one.
std::vector<std::string> negative_resistance_warnings(const std::vector<NegativeResistance>& list);

// The elements of negative resistance of a legacy network (`zero`: its
// resistances are the zero-sequence ones).
std::vector<NegativeResistance> negative_resistances(const faults::Network& net, bool zero);

// Why a value is undefined, in words.
std::string_view undefined_reason(faults::Undefined why);

// A value as a cell of a result model: its number, or undefined with its
// reason, shown as the screens show it ("NO DISPONIBLE" for a value of an
// RBUS that does not exist, "NO DEFINIDO" for any other).
results::Cell value_cell(const faults::Value& value);
// The same made in `cell` in place (a row source's reused row).
void set_value_cell(results::Cell& cell, const faults::Value& value);

// The human faces' values of the fault at bus `K`: "LABEL  value" lines
// under "FALLA EN EL BUS K".
results::Table fault_summary(int K, std::vector<results::Row> pairs);
// The same over rows made when pulled.
results::Table fault_summary(int K, std::function<results::RowSource()> rows);

// The table of a network's elements: element, from, to, r_pu, x_pu (JSON
// only: "elements" inside `json_object`).
results::Table elements_table(const std::string& name, const std::string& json_object,
                              const faults::Network& net);

// A value as JSON (obj[key], or null with obj[key + "_reason"]), as a CSV
// cell (empty when undefined) and as text (a plain number, or a screen's
// formatted field `int_places`.`decimals`).
void put_value(Json& obj, const std::string& key, const faults::Value& value);
Cell cell(const faults::Value& value);
std::string plain_value(const faults::Value& value);
std::string field_value(const faults::Value& value, int int_places, int decimals);

}  // namespace kz
