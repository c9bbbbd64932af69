// kz trifasica: the three-phase short-circuit study on a data file of the
// three-phase program.
#include <CLI/CLI.hpp>
#include <memory>

#include "commands.h"
#include "complex_method.h"
#include "fault_common.h"
#include "kz/model_output.h"
#include "three_phase/core.h"

namespace kz {

namespace {

// Runs the dense-matrix three-phase fault study on a network file, collects the results in a
// Report, and sets up the command that starts it. Parsing fills the options, and the runner then
// either calls study or passes the same values to the complex method. study reads the network,
// checks the fault request against it, builds and inverts the matrices, and then solves, first
// without a fault bus and then for each requested one. Those solves share one BusMatrices, so the
// inversion is done once in a run. Apart from the matrix section, the chosen format decides which
// of JSON, tables and text are filled.
struct Options {
  std::string file;
  FaultOptions fault;
  bool matrices = false;
};

// The inversion that failed, in words: for the screens' "ZANFIRO" condition
// the sentence the programs give (the buses without a path to bus 0, or
// the bus whose pivot was too small).
std::string no_inverse(const faults::Network& net, const faults::Inversion& inv,
                       const std::string& file) {
  // With this outcome inv.bus carries the network's count of buses, not the number of one bus, so
  // it needs its own sentence. The other outcomes go to no_solution_message.
  if (inv.outcome == faults::Inversion::Outcome::kTooManyBuses) {
    return "\"" + file + "\" no tiene solución: la red tiene " + std::to_string(inv.bus) +
           " buses, más de los que la inversión admite";
  }
  return faults::no_solution_message(net, inv, "\"" + file + "\"");
}

using results::Column;
using results::Kind;
using results::Row;
using results::Table;

constexpr results::TextForm kContributionForm = results::field_form(4, 5);

// One matrix, buses 1..n: JSON rows of numbers inside "matrices", a CSV
// table with the row's bus first, and text under "MATRIZ NAME"; a matrix
// that does not exist is null with its reason and a sentence in the text.
void add_matrix(results::Model& m, const std::string& name, const faults::Matrix& matrix, int n,
                bool available) {
  if (!available) {
    Table t;
    t.name = lowered(name);
    t.json_key = name;
    t.json_object = "matrices";
    t.undefined_reason = undefined_reason(faults::Undefined::kRbusNotAvailable);
    m.add_table(std::move(t), results::kJson);
    m.add_note({"MATRIZ " + name, true, {"RBUS NO DISPONIBLE: LA MATRIZ GBUS NO TIENE INVERSA"}});
    return;
  }
  Table t;
  t.name = lowered(name);
  t.json_key = name;
  t.json_object = "matrices";
  t.json_form = Table::JsonForm::kArrays;
  t.heading = "MATRIZ " + name;
  t.columns.push_back(Column("fila", "FILA", "", Kind::kInteger, results::kPlainForm,
                             results::kAllFaces & ~results::kJson));
  for (int c = 1; c <= n; ++c) {
    t.columns.push_back(
        Column(std::to_string(c), std::to_string(c), "", Kind::kFloat, results::field_form(3, 5)));
  }
  std::vector<Row> rows;
  for (int r = 1; r <= n; ++r) {
    Row row = {r};
    for (int c = 1; c <= n; ++c) row.push_back(value_cell(faults::Value::of(matrix(r, c))));
    rows.push_back(std::move(row));
  }
  t.rows = results::held_rows(std::move(rows));
  m.add_table(std::move(t));
}

// The study described once: the network, the table of every bus, each
// fault asked with its voltages and contributions, the matrices.
results::Model trifasica_model(const Options& o, const faults::Network& net,
                               const faults::BusMatrices& matrices, const FaultRequest& req,
                               unsigned faces) {
  results::Model m;
  m.study = "trifasica";
  m.method = "legado";
  m.title = "FALLA TRIFASICA (método legado)";
  // A run that writes no data face (the text) leaves the data parts out,
  // as a JSON or CSV run leaves out each fault's text (below).
  const bool data = (faces & results::kDataFaces) != 0;
  if (data) {
    m.add_values({"network", {{"bus_count", "BUSES", "", net.bus_count}}}, results::kJson);
    m.add_table(elements_table("elementos", "network", net), results::kJson);
  }
  m.add_note({"",
              true,
              {"Archivo: " + o.file, "Buses: " + std::to_string(net.bus_count) +
                                         "   Elementos: " + std::to_string(net.element_count())}},
             results::kHumanFaces, "");

  const three_phase::Result all = three_phase::solve(net, matrices, {});
  std::vector<Row> bus_rows;
  for (int k = 1; k <= net.bus_count; ++k) {
    bus_rows.push_back({k, value_cell(all.xr_ratio[static_cast<std::size_t>(k - 1)]),
                        value_cell(all.fault_current_pu[static_cast<std::size_t>(k - 1)])});
  }
  Table buses;
  buses.name = "barras";
  buses.json_key = "buses";
  buses.heading = "RELACION X/R Y CORRIENTE DE FALLA POR BUS";
  buses.columns = {{"bus", "BUS", "", Kind::kInteger},
                   {"x_r", "X/R"},
                   {"fault_current_pu", "CORRIENTE DE FALLA [P.U.]", "p.u."}};
  buses.rows = results::held_rows(std::move(bus_rows));
  m.add_table(std::move(buses));

  // The keys in real units are in the JSON only with the bases; the CSV
  // columns are always there, empty without them.
  const bool bases = req.kva.has_value();
  const results::Faces real_faces = bases ? results::kDataFaces : results::Faces(results::kCsv);
  // Each fault's rows are made from the fault's own numbers when pulled:
  // the human tables of the fault and the data tables pull the same rows,
  // and no cell is held for them. The faults are solved first; the data
  // tables come before the human parts in the model.
  struct Solved {
    std::vector<int> fault_buses;
    std::vector<three_phase::Result> results;
    std::vector<std::pair<int, int>> ends;  // element l's origin and destination at [l - 1]
  };
  auto solved = std::make_shared<Solved>();
  for (int l = 1; l <= net.element_count(); ++l)
    solved->ends.emplace_back(net.element(l).origin, net.element(l).destination);
  auto voltages = std::make_shared<results::GeneratedGroups>();
  auto contributions = std::make_shared<results::GeneratedGroups>();
  const auto bus_count = static_cast<std::size_t>(net.bus_count);
  const auto element_count = static_cast<std::size_t>(net.element_count());
  for (int K : req.buses) {
    solved->fault_buses.push_back(K);
    // The buses' X/R and currents are the table's above: each fault alone.
    solved->results.push_back(three_phase::solve(net, matrices, {K, req.kva, req.kv, false}));
    voltages->groups.emplace_back(K, bus_count);
    contributions->groups.emplace_back(K, element_count);
  }
  voltages->make = [solved](std::size_t g, std::size_t i, Row& row) {
    row.resize(3);
    row[0].set(solved->fault_buses[g]);
    row[1].set(static_cast<int>(i + 1));
    set_value_cell(row[2], solved->results[g].fault->bus_voltage[i]);
  };
  contributions->make = [solved](std::size_t g, std::size_t i, Row& row) {
    const three_phase::Result& r = solved->results[g];
    row.resize(6);
    row[0].set(solved->fault_buses[g]);
    row[1].set(static_cast<int>(i + 1));
    row[2].set(solved->ends[i].first);
    row[3].set(solved->ends[i].second);
    set_value_cell(row[4], r.fault->contribution_pu[i]);
    if (r.real) {
      set_value_cell(row[5], r.real->contribution_ka[i]);
    } else {
      row[5] = results::Cell();
    }
  };

  if (data) {
    Table faults;
    faults.name = "fallas";
    faults.json_key = "faults";
    faults.columns = {
        {"bus", "BUS", "", Kind::kInteger},
        {"fault_current_pu", "CORRIENTE DE FALLA [P.U.]", "p.u."},
        {"base_kva", "BASE DE REFERENCIA [KVA]", "kVA", Kind::kFloat, results::kPlainForm,
         real_faces},
        {"bus_kv", "VOLTAJE EN EL BUS [KV]", "kV", Kind::kFloat, results::kPlainForm, real_faces},
        {"base_current_a", "CORRIENTE BASE [A]", "A", Kind::kFloat, results::kPlainForm,
         real_faces},
        {"fault_current_a", "CORRIENTE DE FALLA [A]", "A", Kind::kFloat, results::kPlainForm,
         real_faces},
        {"fault_power_kva", "POTENCIA DE CORTO CIRCUITO [KVA]", "kVA", Kind::kFloat,
         results::kPlainForm, real_faces}};
    faults.rows =
        results::generated_rows(solved->results.size(), [solved](std::size_t g, Row& row) {
          const three_phase::Result& r = solved->results[g];
          row.resize(7);
          row[0] = solved->fault_buses[g];
          row[1] = value_cell(r.fault->fault_current_pu);
          if (!r.real) {
            for (std::size_t i = 2; i < 7; ++i) row[i] = results::Cell();
            return;
          }
          const three_phase::RealUnits& u = *r.real;
          row[2] = u.base_kva;
          row[3] = u.bus_kv;
          row[4] = value_cell(u.base_current);
          row[5] = value_cell(u.fault_current_a);
          row[6] = value_cell(u.fault_power_kva);
        });
    m.add_table(std::move(faults), results::kDataFaces);

    Table v;
    v.name = "voltajes";
    v.json_key = "voltages_pu";
    v.parent = "fallas";
    v.columns = {{"fault_bus", "FALLA", "", Kind::kInteger, results::kPlainForm, results::kCsv},
                 {"bus", "BUS", "", Kind::kInteger},
                 Column("v", "VOLTAJE [P.U.]", "p.u.").csv("v_pu")};
    results::nest_rows(v, voltages);
    m.add_table(std::move(v), results::kDataFaces);

    Table c;
    c.name = "contribuciones";
    c.json_key = "contributions";
    c.parent = "fallas";
    c.columns = {{"fault_bus", "FALLA", "", Kind::kInteger, results::kPlainForm, results::kCsv},
                 {"element", "ELEMENTO", "", Kind::kInteger},
                 {"from", "ORIGEN", "", Kind::kInteger},
                 {"to", "DESTINO", "", Kind::kInteger},
                 {"pu", "APORTACION [P.U.]", "p.u."},
                 {"ka", "APORTACION [KA]", "kA", Kind::kFloat, results::kPlainForm, real_faces}};
    results::nest_rows(c, contributions);
    m.add_table(std::move(c), results::kDataFaces);
  }

  // The text of each fault: its values, then its voltages and contributions
  // (the columns made once, copied to each fault's tables).
  m.parts.reserve(m.parts.size() + 3 * solved->results.size() + (o.matrices ? 8 : 0));
  // The human tables hold only the columns they show (the data tables'
  // fault bus, and the kA without the bases, are not), their rows made
  // from the same numbers when pulled.
  const std::vector<Column> v_columns = {{"bus", "BUS", "", Kind::kInteger},
                                         {"v", "VOLTAJE [P.U.]", "p.u."}};
  std::vector<Column> c_columns = {
      {"element", "ELEMENTO", "", Kind::kInteger},
      {"from", "ORIGEN", "", Kind::kInteger},
      {"to", "DESTINO", "", Kind::kInteger},
      {"pu", "APORTACION [P.U.]", "p.u.", Kind::kFloat, kContributionForm}};
  if (bases) c_columns.push_back({"ka", "APORTACION [KA]", "kA", Kind::kFloat, kContributionForm});
  auto voltages_shown = std::make_shared<results::GeneratedGroups>();
  voltages_shown->groups = voltages->groups;
  voltages_shown->make = [solved](std::size_t g, std::size_t i, Row& row) {
    row.resize(2);
    row[0].set(static_cast<int>(i + 1));
    set_value_cell(row[1], solved->results[g].fault->bus_voltage[i]);
  };
  auto contributions_shown = std::make_shared<results::GeneratedGroups>();
  contributions_shown->groups = contributions->groups;
  contributions_shown->make = [solved](std::size_t g, std::size_t i, Row& row) {
    const three_phase::Result& r = solved->results[g];
    row.resize(r.real ? 5 : 4);
    row[0].set(static_cast<int>(i + 1));
    row[1].set(solved->ends[i].first);
    row[2].set(solved->ends[i].second);
    set_value_cell(row[3], r.fault->contribution_pu[i]);
    if (r.real) set_value_cell(row[4], r.real->contribution_ka[i]);
  };
  // Each fault's values: the bus voltage and the base first with the
  // bases, then the current in per unit, then the real units.
  auto summaries = std::make_shared<results::GeneratedGroups>();
  for (std::size_t g = 0; g < solved->results.size(); ++g)
    summaries->groups.emplace_back(solved->fault_buses[g], solved->results[g].real ? 6 : 1);
  summaries->make = [solved](std::size_t g, std::size_t i, Row& row) {
    const three_phase::Result& r = solved->results[g];
    row.resize(2);
    if (!r.real) {
      row[0].set_text("CORRIENTE DE FALLA [P.U.]");
      set_value_cell(row[1], r.fault->fault_current_pu);
      return;
    }
    const three_phase::RealUnits& u = *r.real;
    static constexpr std::string_view kLabels[] = {
        "VOLTAJE EN EL BUS [KV]", "BASE DE REFERENCIA [KVA]", "CORRIENTE DE FALLA [P.U.]",
        "CORRIENTE BASE [A]",     "CORRIENTE DE FALLA [A]",   "POTENCIA DE CORTO CIRCUITO [KVA]"};
    row[0].set_text(kLabels[std::min<std::size_t>(i, 5)]);
    switch (i) {
      case 0: row[1].set(u.bus_kv); break;
      case 1: row[1].set(u.base_kva); break;
      case 2: set_value_cell(row[1], r.fault->fault_current_pu); break;
      case 3: set_value_cell(row[1], u.base_current); break;
      case 4: set_value_cell(row[1], u.fault_current_a); break;
      default: set_value_cell(row[1], u.fault_power_kva); break;
    }
  };
  // A run that writes no human face (JSON, CSV) leaves them out.
  const std::size_t human_faults = (faces & results::kHumanFaces) != 0 ? solved->results.size() : 0;
  for (std::size_t group = 0; group < human_faults; ++group) {
    const int K = solved->fault_buses[group];
    m.add_table(fault_summary(K, [held = std::shared_ptr<const results::GeneratedGroups>(summaries),
                                  group] { return results::rows_of(held, group); }),
                results::kHumanFaces);
    Table& v_text = m.add_table({}, results::kHumanFaces);
    v_text.name = "voltajes";
    v_text.columns = v_columns;
    v_text.rows = [held = std::shared_ptr<const results::GeneratedGroups>(voltages_shown), group] {
      return results::rows_of(held, group);
    };
    Table& c_text = m.add_table({}, results::kHumanFaces);
    c_text.name = "contribuciones";
    c_text.columns = c_columns;
    c_text.rows = [held = std::shared_ptr<const results::GeneratedGroups>(contributions_shown),
                   group] { return results::rows_of(held, group); };
  }

  if (o.matrices) {
    const int n = net.bus_count;
    add_matrix(m, "YBUS", matrices.YBUS, n, true);
    add_matrix(m, "ZBUS", matrices.ZBUS, n, true);
    add_matrix(m, "GBUS", matrices.GBUS, n, true);
    add_matrix(m, "RBUS", matrices.RBUS, n, matrices.rbus_available);
  }
  return m;
}

Report study(const Options& o, unsigned faces) {
  const faults::Network net = read_fault_file(o.file, three_phase::read_network, true);
  const FaultRequest req = fault_request(
      o.fault, net.bus_count,
      [](float v, int limit) {
        return option_sentence(three_phase::refuse_fault_bus(v, limit), "debe ser un bus de 1 a ");
      },
      [](float v) { return option_sentence(three_phase::refuse_positive(v), ""); });
  faults::BusMatrices matrices(three_phase::kMatrixSizes);
  const faults::Inversion inv = three_phase::build_matrices(matrices, net);
  if (!inv.done()) {
    throw Failure(kExitNoSolution, no_inverse(net, inv, o.file));
  }
  auto model = std::make_shared<results::Model>(trifasica_model(o, net, matrices, req, faces));
  // Elements of negative resistance are taken as the screens take them,
  // and named: on standard error and, only then, in the JSON's "warnings".
  model->warnings = negative_resistance_warnings(negative_resistances(net, false));
  model->json_warnings = !model->warnings.empty();
  Report report = model_report(model);
  report.warnings = model->warnings;
  return report;
}

}  // namespace

Command trifasica_command() {
  return {"trifasica", [](CLI::App& sub) -> Runner {
            sub.description(
                "Falla trifásica: X/R y corriente de falla de cada bus; por cada bus de falla, "
                "los voltajes, las aportaciones y, con las bases, la corriente en A y la "
                "potencia en kVA. Lee un archivo de datos de la falla trifásica.");
            sub.footer(
                "Ejemplos:\n  kz trifasica red.dat --todas --kva 100000 --kv 115\n"
                "  kz trifasica red.dat --barra 2 --formato json -o red.json\n"
                "  kz trifasica red.dat --todas --matrices --formato csv -o resultados/");
            auto o = std::make_shared<Options>();
            sub.add_option("RED", o->file, "Archivo de datos de la red (falla trifásica)")
                ->type_name("ARCHIVO")
                ->required();
            add_fault_options(sub, o->fault);
            sub.add_flag("--matrices", o->matrices, "Añade YBUS, ZBUS, GBUS y RBUS");
            auto method = std::make_shared<MethodOptions>();
            add_method_options(sub, *method);
            const CLI::App* app = &sub;
            return [o, method, app](const Request& request) {
              if (!complex_method_chosen(*method, *app)) return study(*o, request.faces);
              if (o->matrices) {
                throw Failure(kExitBadInput,
                              "--matrices es del método legado: el método complejo no "
                              "forma matrices densas");
              }
              return complex_fault_report(
                  FaultType::kThreePhase,
                  complex_request(o->file, o->fault.buses, o->fault.all, o->fault.kva, o->fault.kv),
                  *method, request.progress);
            };
          }};
}

}  // namespace kz
