// kz trifasica: the three-phase short-circuit study on a data file of the
// three-phase program.
#include <CLI/CLI.hpp>
#include <memory>

#include "commands.h"
#include "complex_method.h"
#include "fault_common.h"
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

Json network_json(const faults::Network& net) {
  Json j = Json::object();
  j["bus_count"] = net.bus_count;
  Json elements = Json::array();
  // Elements are numbered from 1, and the same l is written as "element" in the contributions, so
  // a reader can join the two lists by it.
  for (int l = 1; l <= net.element_count(); ++l) {
    const faults::NetworkElement& e = net.element(l);
    Json el = Json::object();
    el["element"] = l;
    el["from"] = e.origin;
    el["to"] = e.destination;
    el["r_pu"] = json_number(e.resistance);
    el["x_pu"] = json_number(e.reactance);
    elements.push_back(el);
  }
  j["elements"] = elements;
  return j;
}

// One matrix, buses 1..n, as JSON rows, a CSV table and text.
void add_matrix(Report& rep, Json& matrices, const std::string& name, const faults::Matrix& m,
                int n, bool available) {
  // An absent matrix becomes null plus a "_reason" key, for example "RBUS" and "RBUS_reason", and
  // a note in the text. No CSV table is added for it, and the return comes before m is read.
  if (!available) {
    matrices[name] = nullptr;
    matrices[name + "_reason"] = undefined_reason(faults::Undefined::kRbusNotAvailable);
    rep.text += "\n" + text_heading("MATRIZ " + name, true) +
                "RBUS NO DISPONIBLE: LA MATRIZ GBUS NO TIENE INVERSA\n";
    return;
  }
  Json rows = Json::array();
  // The table takes the matrix name in lower case, "YBUS" becoming "ybus", and its first column
  // holds the row number.
  Table table{lowered(name), {"fila"}, {}};
  std::vector<std::string> headings = {"FILA"};
  std::vector<std::vector<std::string>> text_rows;
  for (int c = 1; c <= n; ++c) {
    table.header.push_back(std::to_string(c));
    headings.push_back(std::to_string(c));
  }
  for (int r = 1; r <= n; ++r) {
    Json row = Json::array();
    std::vector<Cell> cells = {static_cast<long long>(r)};
    std::vector<std::string> text = {std::to_string(r)};
    for (int c = 1; c <= n; ++c) {
      // An entry may have no defined value. Wrapping it in a Value lets number() be called after
      // defined() has been tested, while the CSV and text helpers take the Value as it is.
      const faults::Value v = faults::Value::of(m(r, c));
      if (v.defined()) {
        row.push_back(json_number(v.number()));
      } else {
        // The null keeps the place of the entry, so column c stays at index c - 1 of its row.
        row.push_back(nullptr);
      }
      cells.push_back(cell(v));
      text.push_back(field_value(v, 3, 5));
    }
    rows.push_back(row);
    table.rows.push_back(cells);
    text_rows.push_back(text);
  }
  matrices[name] = rows;
  rep.tables.push_back(table);
  rep.text += "\n" + text_heading("MATRIZ " + name, true) + text_table(headings, text_rows);
}

Report study(const Options& o, Format format) {
  // Only the part of the report that is written is built.
  const bool js = format == Format::kJson, tx = format == Format::kTexto,
             cs = format == Format::kCsv;
  const faults::Network net = read_fault_file(o.file, three_phase::read_network, true);
  // The request is checked after the network is read because the fault buses are tested against
  // bus_count. The checks of the three-phase program are passed in as functions.
  const FaultRequest req = fault_request(o.fault, net.bus_count, three_phase::check_fault_bus,
                                         three_phase::check_positive);
  faults::BusMatrices matrices(three_phase::kMatrixSizes);
  // build_matrices fills the object that each later solve reads, so a failed inversion has to
  // leave here. A missing RBUS is a separate matter, carried by rbus_available.
  const faults::Inversion inv = three_phase::build_matrices(matrices, net);
  if (!inv.done()) {
    throw Failure(kExitNoSolution, no_inverse(net, inv, o.file));
  }

  Report rep;
  rep.study = "trifasica";
  Json& j = rep.json;
  std::string& t = rep.text;
  if (js) {
    j["study"] = "trifasica";
    j["method"] = "legado";
    j["network"] = network_json(net);
  }

  // The empty third argument names no fault bus. From this result the loop below takes the values
  // that exist for each bus: the X/R ratio and the fault current.
  const three_phase::Result all = three_phase::solve(net, matrices, {});
  Json buses = Json::array();
  Table bus_table{"barras", {"bus", "x_r", "fault_current_pu"}, {}};
  std::vector<std::vector<std::string>> bus_rows;
  for (int k = 1; k <= net.bus_count; ++k) {
    // Buses count from 1 and the result vectors from 0, so bus 1 is read at index 0.
    const faults::Value& xr = all.xr_ratio[static_cast<std::size_t>(k - 1)];
    const faults::Value& i = all.fault_current_pu[static_cast<std::size_t>(k - 1)];
    if (js) {
      Json b = json_object(5);
      b["bus"] = k;
      put_value(b, "x_r", xr);
      put_value(b, "fault_current_pu", i);
      buses.push_back(std::move(b));
    }
    if (cs) bus_table.rows.push_back({static_cast<long long>(k), cell(xr), cell(i)});
    if (tx) bus_rows.push_back({std::to_string(k), plain_value(xr), plain_value(i)});
  }
  if (js) j["buses"] = std::move(buses);
  if (tx) {
    t += text_heading("FALLA TRIFASICA (método legado)");
    t += "Archivo: " + o.file + "\nBuses: " + std::to_string(net.bus_count) +
         "   Elementos: " + std::to_string(net.element_count()) + "\n";
    t += "\n" + text_heading("RELACION X/R Y CORRIENTE DE FALLA POR BUS", true);
    t += text_table({"BUS", "X/R", "CORRIENTE DE FALLA [P.U.]"}, bus_rows);
  }

  Json faults_json = Json::array();
  Table voltage_table{"voltajes", {"fault_bus", "bus", "v_pu"}, {}};
  Table contribution_table{
      "contribuciones", {"fault_bus", "element", "from", "to", "pu", "ka"}, {}};
  Table fault_table{"fallas",
                    {"bus", "fault_current_pu", "base_kva", "bus_kv", "base_current_a",
                     "fault_current_a", "fault_power_kva"},
                    {}};
  for (int K : req.buses) {
    // The matrices are already inverted, so another fault bus costs one more solve. r.fault is
    // read without a test, which relies on solve filling it when a fault bus is given.
    const three_phase::Result r = three_phase::solve(net, matrices, {K, req.kva, req.kv});
    const three_phase::BusFault& f = *r.fault;
    Json fj = json_object(js ? 14 : 0);
    if (js) {
      fj["bus"] = K;
      put_value(fj, "fault_current_pu", f.fault_current_pu);
    }
    // The cells must follow the order of fault_table's header: bus and per-unit current here, then
    // the five columns in real units.
    std::vector<Cell> fault_row = {static_cast<long long>(K), cell(f.fault_current_pu)};
    std::vector<std::pair<std::string, std::string>> pairs = {
        {"CORRIENTE DE FALLA [P.U.]", plain_value(f.fault_current_pu)}};
    if (r.real) {
      const three_phase::RealUnits& u = *r.real;
      if (js) {
        fj["base_kva"] = json_number(u.base_kva);
        fj["bus_kv"] = json_number(u.bus_kv);
        put_value(fj, "base_current_a", u.base_current);
        put_value(fj, "fault_current_a", u.fault_current_a);
        put_value(fj, "fault_power_kva", u.fault_power_kva);
      }
      fault_row.insert(fault_row.end(), {u.base_kva, u.bus_kv, cell(u.base_current),
                                         cell(u.fault_current_a), cell(u.fault_power_kva)});
      // Voltage and base go in front of the per-unit current and the results in real units after
      // it, so the text lists the given bases first.
      pairs.insert(pairs.begin(), {{"VOLTAJE EN EL BUS [KV]", plain_text(u.bus_kv)},
                                   {"BASE DE REFERENCIA [KVA]", plain_text(u.base_kva)}});
      pairs.push_back({"CORRIENTE BASE [A]", plain_value(u.base_current)});
      pairs.push_back({"CORRIENTE DE FALLA [A]", plain_value(u.fault_current_a)});
      pairs.push_back({"POTENCIA DE CORTO CIRCUITO [KVA]", plain_value(u.fault_power_kva)});
    } else {
      // Without bases the row has two cells. Five empty ones bring it to the header's seven
      // columns, so rows of both kinds keep the same shape.
      fault_row.resize(7, std::monostate{});
    }
    if (cs) fault_table.rows.push_back(std::move(fault_row));
    if (tx) {
      t += "\n" + text_heading("FALLA EN EL BUS " + std::to_string(K), true);
      t += text_pairs(pairs);
    }

    Json voltages = Json::array();
    std::vector<std::vector<std::string>> voltage_rows;
    for (int i = 1; i <= net.bus_count; ++i) {
      const faults::Value& v = f.bus_voltage[static_cast<std::size_t>(i - 1)];
      if (js) {
        Json vj = json_object(3);
        vj["bus"] = i;
        put_value(vj, "v", v);
        voltages.push_back(std::move(vj));
      }
      // One table holds the voltages of every fault, so each row starts with its fault bus. With
      // 15 buses and all of them faulted it has 15 x 15 = 225 rows.
      if (cs) {
        voltage_table.rows.push_back(
            {static_cast<long long>(K), static_cast<long long>(i), cell(v)});
      }
      if (tx) voltage_rows.push_back({std::to_string(i), plain_value(v)});
    }
    if (js) fj["voltages_pu"] = std::move(voltages);
    if (tx) t += "\n" + text_table({"BUS", "VOLTAJE [P.U.]"}, voltage_rows);

    Json contributions = Json::array();
    std::vector<std::string> headings = {"ELEMENTO", "ORIGEN", "DESTINO", "APORTACION [P.U.]"};
    // This heading and the cell added to each text row below depend on the same presence of real
    // units. Changing one condition alone would leave rows and headings of different lengths.
    if (r.real) headings.push_back("APORTACION [KA]");
    std::vector<std::vector<std::string>> contribution_rows;
    for (int l = 1; l <= net.element_count(); ++l) {
      const faults::NetworkElement& e = net.element(l);
      const faults::Value& pu = f.contribution_pu[static_cast<std::size_t>(l - 1)];
      // A null pointer stands for "no bases given". Otherwise it points into r, which lives until
      // the end of this pass.
      const faults::Value* ka =
          r.real ? &r.real->contribution_ka[static_cast<std::size_t>(l - 1)] : nullptr;
      if (js) {
        Json cj = json_object(7);
        cj["element"] = l;
        cj["from"] = e.origin;
        cj["to"] = e.destination;
        put_value(cj, "pu", pu);
        if (ka) put_value(cj, "ka", *ka);
        contributions.push_back(std::move(cj));
      }
      // The CSV header is fixed at six columns, so a missing "ka" becomes an empty cell, while the
      // text table drops the whole column.
      if (cs) {
        contribution_table.rows.push_back(
            {static_cast<long long>(K), static_cast<long long>(l), static_cast<long long>(e.origin),
             static_cast<long long>(e.destination), cell(pu), ka ? cell(*ka) : Cell{}});
      }
      if (tx) {
        std::vector<std::string> text = {std::to_string(l), std::to_string(e.origin),
                                         std::to_string(e.destination), field_value(pu, 4, 5)};
        if (ka) text.push_back(field_value(*ka, 4, 5));
        contribution_rows.push_back(std::move(text));
      }
    }
    if (js) {
      fj["contributions"] = std::move(contributions);
      faults_json.push_back(std::move(fj));
    }
    if (tx) t += "\n" + text_table(headings, contribution_rows);
  }
  if (js) j["faults"] = std::move(faults_json);
  if (cs) {
    // This assignment replaces the list of tables, so it must stay ahead of add_matrix, which
    // appends to it. In the other order the matrix tables would be lost.
    rep.tables = {std::move(bus_table), std::move(voltage_table), std::move(contribution_table),
                  std::move(fault_table)};
  }

  // add_matrix prepares JSON, table and text whatever the format is. Just the step that attaches
  // the JSON to the report looks at js.
  if (o.matrices) {
    Json m = Json::object();
    const int n = net.bus_count;
    add_matrix(rep, m, "YBUS", matrices.YBUS, n, true);
    add_matrix(rep, m, "ZBUS", matrices.ZBUS, n, true);
    add_matrix(rep, m, "GBUS", matrices.GBUS, n, true);
    // RBUS is the inverse of GBUS, which may have none even when the main inversion succeeded, so
    // this call passes a real flag where the others pass true.
    add_matrix(rep, m, "RBUS", matrices.RBUS, n, matrices.rbus_available);
    if (js) j["matrices"] = std::move(m);
  }
  return rep;
}

}  // namespace

// The command is a name with a setup function. Setup registers the options on the subcommand and
// returns the runner, which reads them once parsing has filled them.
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
            // CLI11 writes into the bound variables during parsing, after this setup function has
            // returned. Shared ownership, copied into the runner, keeps them alive until the study
            // runs.
            auto o = std::make_shared<Options>();
            sub.add_option("RED", o->file, "Archivo de datos de la red (falla trifásica)")
                ->type_name("ARCHIVO")
                ->required();
            add_fault_options(sub, o->fault);
            sub.add_flag("--matrices", o->matrices, "Añade YBUS, ZBUS, GBUS y RBUS");
            auto method = std::make_shared<MethodOptions>();
            add_method_options(sub, *method);
            // The runner holds a plain pointer to the subcommand, so the subcommand must still
            // exist when the runner is called.
            const CLI::App* app = &sub;
            return [o, method, app](const Request& request) {
              if (!complex_method_chosen(*method, *app)) return study(*o, request.format);
              // Tested after the choice of method, so the option stays valid for the dense study,
              // and before the complex study is started.
              if (o->matrices) {
                throw Failure(kExitBadInput,
                              "--matrices es del método legado: el método complejo no "
                              "forma matrices densas");
              }
              return complex_fault_report(
                  FaultType::kThreePhase,
                  complex_request(o->file, o->fault.buses, o->fault.all, o->fault.kva, o->fault.kv),
                  *method);
            };
          }};
}

}  // namespace kz
