// kz monofasica: the single-line-to-ground study on a data file of the
// single-line program.
#include <CLI/CLI.hpp>
#include <memory>

#include "commands.h"
#include "complex_method.h"
#include "fault_common.h"
#include "kz/model_output.h"
#include "single_line/core.h"

namespace kz {

namespace {

// Builds the single-line-to-ground command and its report. The command fills an Options while the
// command line is parsed, then its runner hands the work either to study() or to the
// complex-method report. study() reads the two sequence networks, checks the requested buses and
// bases against them, inverts both networks into one set of matrices and passes these to
// monofasica_model(). The model solves once for the bus ratios and once per fault, and arranges
// the results as tables and texts marked with the output faces they belong to. The matrices must
// have been built successfully before the model is made.
struct Options {
  std::string file;
  FaultOptions fault;
};

// The inversion that failed, in words, as for the three-phase study.
std::string no_inverse(const single_line::Networks& nets, const single_line::SequenceInversion& inv,
                       const std::string& file) {
  // Two-way choice: a sequence other than positive is worded, and its network picked below, as the
  // zero one.
  const bool positive = inv.sequence == single_line::Sequence::kPositive;
  const std::string which = std::string("la red de secuencia ") + (positive ? "positiva" : "cero") +
                            " de \"" + file + "\"";
  // Too many buses gets its own sentence here; the other outcomes go to the shared message, which
  // also needs the network that failed.
  if (inv.inversion.outcome == faults::Inversion::Outcome::kTooManyBuses) {
    return which + " no tiene solución: tiene más buses de los que la inversión admite";
  }
  return faults::no_solution_message(positive ? nets.positive : nets.zero, inv.inversion, which);
}

using results::Column;
using results::Kind;
using results::Row;
using results::Table;

// Shared by the X0/R0 column and the three voltage columns of the human tables, so a change here
// alters both layouts.
constexpr results::TextForm kField = results::field_form(4, 5);

// The study described once: the two sequence networks, X0/R0 of every bus,
// each fault asked with its sequence voltages.
results::Model monofasica_model(const Options& o, const single_line::Networks& nets,
                                const single_line::SequenceMatrices& matrices,
                                const FaultRequest& req, unsigned faces) {
  results::Model m;
  m.study = "monofasica";
  m.method = "legado";
  m.title = "FALLA MONOFASICA (método legado)";
  m.csv_main = "fallas";
  for (const auto& [key, net] :
       {std::pair<const char*, const faults::Network*>{"positive", &nets.positive},
        std::pair<const char*, const faults::Network*>{"zero", &nets.zero}}) {
    // Gives "network.positive" or "network.zero"; the bus count and the element table use the same
    // object name, so they land under one JSON object.
    const std::string object = std::string("network.") + key;
    m.add_values({object, {{"bus_count", "BUSES", "", net->bus_count}}}, results::kJson);
    m.add_table(elements_table(std::string("elementos_") + key, object, *net), results::kJson);
  }
  m.add_note({"",
              true,
              {"Archivo: " + o.file,
               "Buses: " + std::to_string(nets.positive.bus_count) + " (secuencia positiva), " +
                   std::to_string(nets.zero.bus_count) + " (secuencia cero)"}},
             results::kHumanFaces, "");

  // An empty request names no fault bus; this solution is used just for its X0/R0 ratios.
  const single_line::Result all = single_line::solve(nets, matrices, {});
  std::vector<Row> bus_rows;
  int i = 0;
  // Bus numbers are not stored with the ratios: they come from position, counted from 1, so the
  // first ratio is bus 1.
  for (const faults::Value& ratio : all.x0_r0) bus_rows.push_back({++i, value_cell(ratio)});
  Table buses;
  buses.name = "barras";
  buses.json_key = "buses";
  buses.heading = "RELACION X0/R0 POR BUS";
  buses.columns = {{"bus", "BUS", "", Kind::kInteger},
                   {"x0_r0", "X0/R0", "", Kind::kFloat, kField}};
  buses.rows = results::held_rows(std::move(bus_rows));
  m.add_table(std::move(buses));

  // The keys in real units are in the JSON only with the bases; the CSV
  // columns are always there, empty without them.
  const results::Faces real_faces = req.kva ? results::kDataFaces : results::Faces(results::kCsv);
  std::optional<single_line::BaseValues> base;
  // Testing kva alone is enough only if the request carries both bases or neither, because kv is
  // dereferenced without a test of its own.
  if (req.kva) base = single_line::BaseValues{*req.kva, *req.kv};
  std::vector<Row> fault_rows;
  // Each fault's voltages are made once: its human table and the nested
  // data table pull the same rows.
  auto voltages = std::make_shared<results::RowGroups>();
  // Held back until the data tables are in the model, since the order of its parts is the order in
  // which they were added.
  std::vector<results::Part> human;
  for (int K : req.buses) {
    const single_line::Result r = single_line::solve(nets, matrices, {K, base});
    // Dereferenced untested: it relies on solve() returning a fault whenever a bus is asked for.
    const single_line::Fault& f = *r.fault;
    // Decided: the fault power in per unit is the fault current in per
    // unit, as the screens' "CORRIENTE Y POTENCIA EN POR UNIDAD" give one
    // number for both: the voltage before the fault is 1 per unit.
    Row row = {K, value_cell(f.fault_current_pu), value_cell(f.fault_current_pu)};
    std::vector<Row> pairs = {
        {"CORRIENTE DE FALLA [P.U.]", value_cell(f.fault_current_pu)},
        {"POTENCIA DE CORTO CIRCUITO [P.U.]", value_cell(f.fault_current_pu)}};
    if (r.real) {
      const single_line::RealUnits& u = *r.real;
      // These five cells follow the three already in the row and must keep the order of the last
      // five columns of the "fallas" table, from base_kva to fault_power_kva.
      row.insert(row.end(), {base->base_kva, base->base_kv, value_cell(u.base_current),
                             value_cell(u.fault_current_a), value_cell(u.fault_power_kva)});
      // Inserted at the front so that the summary opens with the bases; the values derived from
      // them go after the per-unit ones.
      pairs.insert(pairs.begin(), {{"BASE DEL SISTEMA [KVA]", base->base_kva},
                                   {"VOLTAJE DE BASE DEL BUS [KV]", base->base_kv}});
      pairs.push_back({"CORRIENTE BASE [A]", value_cell(u.base_current)});
      pairs.push_back({"CORRIENTE DE FALLA [A]", value_cell(u.fault_current_a)});
      pairs.push_back({"POTENCIA DE CORTO CIRCUITO [KVA]", value_cell(u.fault_power_kva)});
    } else {
      // Pads the three filled cells with five empty ones, so the row still matches the eight
      // columns. Adding a column means changing this number too.
      row.resize(8);
    }
    fault_rows.push_back(std::move(row));
    std::vector<Row> v_rows;
    int b = 0;
    for (const single_line::BusVoltages& v : f.voltages)
      v_rows.push_back({K, ++b, value_cell(v.v0), value_cell(v.v1), value_cell(v.v2)});

    // The text of a fault: its values, then its voltages; a run that
    // writes no human face (JSON, CSV) leaves it out.
    if ((faces & results::kHumanFaces) != 0) {
      human.push_back({fault_summary(K, std::move(pairs)), results::kHumanFaces, "\n"});
      Table v_text;
      v_text.name = "voltajes";
      v_text.columns = {{"fault_bus", "FALLA", "", Kind::kInteger, results::kPlainForm, 0},
                        {"bus", "BUS", "", Kind::kInteger},
                        {"v0", "V0 [P.U.]", "p.u.", Kind::kFloat, kField},
                        {"v1", "V1 [P.U.]", "p.u.", Kind::kFloat, kField},
                        {"v2", "V2 [P.U.]", "p.u.", Kind::kFloat, kField}};
      // Index of the group appended at the end of this same pass. With faults at buses 3 and 7,
      // the first table takes group 0 and the second group 1. Appending before this line would
      // point each table at the next fault's rows.
      const std::size_t group = voltages->size();
      // The rows are fetched when the table is written, not here, where the group does not exist
      // yet. The captured pointer shares ownership, so the groups outlive this function.
      v_text.rows = [held = std::shared_ptr<const results::RowGroups>(voltages), group] {
        return results::rows_of(held, group);
      };
      human.push_back({std::move(v_text), results::kHumanFaces, "\n"});
    }
    // Outside the human-face test because the nested data table needs a group for each fault, in
    // the order of the fault rows, whatever is written.
    voltages->emplace_back(K, std::move(v_rows));
  }

  Table faults;
  faults.name = "fallas";
  faults.json_key = "faults";
  // Column order is the cell order of the rows built in the loop; the two must change together.
  faults.columns = {
      {"bus", "BUS", "", Kind::kInteger},
      {"fault_current_pu", "CORRIENTE DE FALLA [P.U.]", "p.u."},
      {"fault_power_pu", "POTENCIA DE CORTO CIRCUITO [P.U.]", "p.u."},
      {"base_kva", "BASE DEL SISTEMA [KVA]", "kVA", Kind::kFloat, results::kPlainForm, real_faces},
      {"base_kv", "VOLTAJE DE BASE DEL BUS [KV]", "kV", Kind::kFloat, results::kPlainForm,
       real_faces},
      {"base_current_a", "CORRIENTE BASE [A]", "A", Kind::kFloat, results::kPlainForm, real_faces},
      {"fault_current_a", "CORRIENTE DE FALLA [A]", "A", Kind::kFloat, results::kPlainForm,
       real_faces},
      {"fault_power_kva", "POTENCIA DE CORTO CIRCUITO [KVA]", "kVA", Kind::kFloat,
       results::kPlainForm, real_faces}};
  faults.rows = results::held_rows(std::move(fault_rows));
  m.add_table(std::move(faults), results::kDataFaces);

  Table v;
  v.name = "voltajes";
  v.json_key = "voltages";
  // Must equal the name of the faults table above, which is also the model's csv_main.
  v.parent = "fallas";
  // The fault bus is a CSV column here; in JSON the voltages are nested under their fault instead.
  v.columns = {{"fault_bus", "FALLA", "", Kind::kInteger, results::kPlainForm, results::kCsv},
               {"bus", "BUS", "", Kind::kInteger},
               {"v0", "V0 [P.U.]", "p.u."},
               {"v1", "V1 [P.U.]", "p.u."},
               {"v2", "V2 [P.U.]", "p.u."}};
  // Gives up this function's pointer, so the groups must be complete by now; the human tables keep
  // their own shares.
  results::nest_rows(v, std::shared_ptr<const results::RowGroups>(std::move(voltages)));
  m.add_table(std::move(v), results::kDataFaces);
  for (results::Part& p : human) m.parts.push_back(std::move(p));
  return m;
}

Report study(const Options& o, unsigned faces) {
  const single_line::Networks nets = read_fault_file(o.file, single_line::read_networks, false);
  // Done before the inversion, so a bad bus or base is refused without inverting anything. The bus
  // limit comes from the networks just read, and the two callbacks word the refusals.
  const FaultRequest req = fault_request(
      o.fault, single_line::fault_bus_limit(nets),
      [](float v, int limit) {
        return option_sentence(single_line::refuse_fault_bus(v, limit),
                               "debe ser un entero de 1 a ");
      },
      [](float v) { return option_sentence(single_line::refuse_positive(v), ""); });
  single_line::SequenceMatrices matrices;
  const single_line::SequenceInversion inv = single_line::build_sequence_matrices(matrices, nets);
  if (!inv.done()) {
    // Thrown before the model is built, so no report is made from matrices that were not
    // completed.
    throw Failure(kExitNoSolution, no_inverse(nets, inv, o.file));
  }
  auto model = std::make_shared<results::Model>(monofasica_model(o, nets, matrices, req, faces));
  // Elements of negative resistance are taken as the screens take them,
  // and named: on standard error and, only then, in the JSON's "warnings".
  std::vector<NegativeResistance> negative = negative_resistances(nets.positive, false);
  // Appended after the positive network's elements, so the warnings list the positive sequence
  // first; the flag differs between the two calls.
  for (const NegativeResistance& n : negative_resistances(nets.zero, true)) negative.push_back(n);
  model->warnings = negative_resistance_warnings(negative);
  model->json_warnings = !model->warnings.empty();
  // The warnings and their JSON flag are set before this call, so the report is made from a
  // finished model.
  Report report = model_report(model);
  report.warnings = model->warnings;
  return report;
}

}  // namespace

Command monofasica_command() {
  return {"monofasica", [](CLI::App& sub) -> Runner {
            sub.description(
                "Falla monofásica a tierra: X0/R0 de cada bus; por cada bus de falla, la "
                "corriente y la potencia en por unidad (y en A y kVA con las bases) y los "
                "voltajes de secuencia V0, V1, V2. Lee un archivo de datos de la falla "
                "monofásica.");
            sub.footer(
                "Ejemplos:\n  kz monofasica secuencias.dat --todas\n"
                "  kz monofasica secuencias.dat --barra 1 --kva 100000 --kv 115 --formato json");
            // Shared ownership, because this setup function returns before parsing fills the
            // options and before the runner reads them; a local object would be gone by then.
            auto o = std::make_shared<Options>();
            sub.add_option("SECUENCIAS", o->file,
                           "Archivo de datos de las redes de secuencia (falla monofásica)")
                ->type_name("ARCHIVO")
                ->required();
            add_fault_options(sub, o->fault);
            auto method = std::make_shared<MethodOptions>();
            add_method_options(sub, *method);
            // A plain pointer with no ownership: the subcommand must outlive the runner.
            const CLI::App* app = &sub;
            return [o, method, app](const Request& request) {
              // Decided when the runner is called, since the method options have no parsed values
              // during setup. The complex method is given the same file, buses and bases, but not
              // the faces.
              if (!complex_method_chosen(*method, *app)) return study(*o, request.faces);
              return complex_fault_report(
                  FaultType::kGround,
                  complex_request(o->file, o->fault.buses, o->fault.all, o->fault.kva, o->fault.kv),
                  *method, request.progress);
            };
          }};
}

}  // namespace kz
