// kz monofasica: the single-line-to-ground study on a data file of the
// single-line program.
#include <CLI/CLI.hpp>
#include <memory>

#include "commands.h"
#include "complex_method.h"
#include "fault_common.h"
#include "single_line/core.h"

namespace kz {

namespace {

// The parsed command line: CLI11 writes these fields while it parses, and study() reads them
// later, when the Runner is called.
struct Options {
  std::string file;
  FaultOptions fault;
};

// The inversion that failed, in words, as for the three-phase study.
std::string no_inverse(const single_line::Networks& nets, const single_line::SequenceInversion& inv,
                       const std::string& file) {
  // Only two networks are told apart: whatever is not the positive sequence is named, and looked
  // up below, as the zero sequence.
  const bool positive = inv.sequence == single_line::Sequence::kPositive;
  const std::string which = std::string("la red de secuencia ") + (positive ? "positiva" : "cero") +
                            " de \"" + file + "\"";
  // Too many buses is a limit of size, so it gets its own sentence; the other outcomes are worded
  // by the faults library from the network whose inversion failed.
  if (inv.inversion.outcome == faults::Inversion::Outcome::kTooManyBuses) {
    return which + " no tiene solución: tiene más buses de los que la inversión admite";
  }
  return faults::no_solution_message(positive ? nets.positive : nets.zero, inv.inversion, which);
}

// Elements are numbered from 1 and the last is included, so "element" is the same number that
// net.element() takes. A resistance or reactance that is not finite becomes null through
// json_number.
Json network_json(const faults::Network& net) {
  Json j = Json::object();
  j["bus_count"] = net.bus_count;
  Json elements = Json::array();
  for (int l = 1; l <= net.element_count(); ++l) {
    const faults::NetworkElement& e = net.element(l);
    elements.push_back({{"element", l},
                        {"from", e.origin},
                        {"to", e.destination},
                        {"r_pu", json_number(e.resistance)},
                        {"x_pu", json_number(e.reactance)}});
  }
  j["elements"] = elements;
  return j;
}

// Reads the networks, checks the request against them, inverts both sequences once and then solves
// each requested bus with the same matrices. Any of the first three steps can end the study before
// a report exists.
Report study(const Options& o, Format format) {
  // Only the part of the report that is written is built.
  const bool js = format == Format::kJson, tx = format == Format::kTexto,
             cs = format == Format::kCsv;
  const single_line::Networks nets = read_fault_file(o.file, single_line::read_networks, false);
  // The networks must be read first, since the highest bus a request may name is worked out from
  // them.
  const FaultRequest req = fault_request(o.fault, single_line::fault_bus_limit(nets),
                                         single_line::check_fault_bus, single_line::check_positive);
  single_line::SequenceMatrices matrices;
  const single_line::SequenceInversion inv = single_line::build_sequence_matrices(matrices, nets);
  // The matrices are used only past this test; a failed inversion leaves with kExitNoSolution and
  // a message naming the sequence.
  if (!inv.done()) {
    throw Failure(kExitNoSolution, no_inverse(nets, inv, o.file));
  }

  Report rep;
  rep.study = "monofasica";
  Json& j = rep.json;
  std::string& t = rep.text;
  if (js) {
    j["study"] = "monofasica";
    j["method"] = "legado";
    j["network"] = {{"positive", network_json(nets.positive)}, {"zero", network_json(nets.zero)}};
  }

  // Solved with no fault bus and no bases: this pass serves only the X0/R0 ratios, which do not
  // depend on the buses requested.
  const single_line::Result all = single_line::solve(nets, matrices, {});
  Json buses = Json::array();
  Table bus_table{"barras", {"bus", "x0_r0"}, {}};
  std::vector<std::vector<std::string>> bus_rows;
  int i = 0;
  for (const faults::Value& ratio : all.x0_r0) {
    ++i;
    if (js) {
      // Three keys reserved: the bus, its ratio and room for a reason beside the ratio, in the way
      // put_number adds one.
      Json b = json_object(3);
      b["bus"] = i;
      put_value(b, "x0_r0", ratio);
      buses.push_back(std::move(b));
    }
    if (cs) bus_table.rows.push_back({static_cast<long long>(i), cell(ratio)});
    if (tx) bus_rows.push_back({std::to_string(i), field_value(ratio, 4, 5)});
  }
  if (js) j["buses"] = std::move(buses);
  if (tx) {
    t += text_heading("FALLA MONOFASICA (método legado)");
    t += "Archivo: " + o.file + "\nBuses: " + std::to_string(nets.positive.bus_count) +
         " (secuencia positiva), " + std::to_string(nets.zero.bus_count) + " (secuencia cero)\n";
    t += "\n" + text_heading("RELACION X0/R0 POR BUS", true);
    t += text_table({"BUS", "X0/R0"}, bus_rows);
  }

  Json faults_json = Json::array();
  Table fault_table{"fallas",
                    {"bus", "fault_current_pu", "fault_power_pu", "base_kva", "base_kv",
                     "base_current_a", "fault_current_a", "fault_power_kva"},
                    {}};
  Table voltage_table{"voltajes", {"fault_bus", "bus", "v0", "v1", "v2"}, {}};
  std::optional<single_line::BaseValues> base;
  // Only kva is tested before both are read, so the request must carry kv whenever it carries kva.
  if (req.kva) base = single_line::BaseValues{*req.kva, *req.kv};
  for (int K : req.buses) {
    const single_line::Result r = single_line::solve(nets, matrices, {K, base});
    // The fault is read without a test, which relies on solve() filling it whenever a bus is
    // given. It is a reference into r, so r has to live to the end of the pass.
    const single_line::Fault& f = *r.fault;
    // Room for 14 keys: bus, base_kva, base_kv and voltages, plus five computed values with a
    // possible reason each, 4 + 5 * 2.
    Json fj = json_object(js ? 14 : 0);
    if (js) {
      fj["bus"] = K;
      put_value(fj, "fault_current_pu", f.fault_current_pu);
      // Decided: the fault power in per unit is the fault current in per
      // unit, as the screens' "CORRIENTE Y POTENCIA EN POR UNIDAD" give one
      // number for both: the voltage before the fault is 1 per unit.
      put_value(fj, "fault_power_pu", f.fault_current_pu);
    }
    std::vector<Cell> row = {static_cast<long long>(K), cell(f.fault_current_pu),
                             cell(f.fault_current_pu)};
    std::vector<std::pair<std::string, std::string>> pairs = {
        {"CORRIENTE DE FALLA [P.U.]", plain_value(f.fault_current_pu)},
        {"POTENCIA DE CORTO CIRCUITO [P.U.]", plain_value(f.fault_current_pu)}};
    if (r.real) {
      const single_line::RealUnits& u = *r.real;
      if (js) {
        fj["base_kva"] = json_number(base->base_kva);
        fj["base_kv"] = json_number(base->base_kv);
        put_value(fj, "base_current_a", u.base_current);
        put_value(fj, "fault_current_a", u.fault_current_a);
        put_value(fj, "fault_power_kva", u.fault_power_kva);
      }
      // The cells follow the order of fault_table's header: three are already in the row and these
      // five complete its eight columns.
      row.insert(row.end(), {base->base_kva, base->base_kv, cell(u.base_current),
                             cell(u.fault_current_a), cell(u.fault_power_kva)});
      // In the text the bases go ahead of the per-unit results, while the amperes and kVA follow
      // them.
      pairs.insert(pairs.begin(), {{"BASE DEL SISTEMA [KVA]", plain_text(base->base_kva)},
                                   {"VOLTAJE DE BASE DEL BUS [KV]", plain_text(base->base_kv)}});
      pairs.push_back({"CORRIENTE BASE [A]", plain_value(u.base_current)});
      pairs.push_back({"CORRIENTE DE FALLA [A]", plain_value(u.fault_current_a)});
      pairs.push_back({"POTENCIA DE CORTO CIRCUITO [KVA]", plain_value(u.fault_power_kva)});
    } else {
      // Without bases the last five cells are left blank. csv_text writes just the cells a row
      // has, so an unfilled row would come out shorter than the header.
      row.resize(8, std::monostate{});
    }
    if (cs) fault_table.rows.push_back(std::move(row));
    if (tx)
      t += "\n" + text_heading("FALLA EN EL BUS " + std::to_string(K), true) + text_pairs(pairs);

    Json voltages = Json::array();
    std::vector<std::vector<std::string>> voltage_rows;
    int b = 0;
    for (const single_line::BusVoltages& v : f.voltages) {
      ++b;
      if (js) {
        // Seven keys: the bus and three voltages, each with room for a reason.
        Json vj = json_object(7);
        vj["bus"] = b;
        put_value(vj, "v0", v.v0);
        put_value(vj, "v1", v.v1);
        put_value(vj, "v2", v.v2);
        voltages.push_back(std::move(vj));
      }
      if (cs) {
        // One row per pair of fault bus and bus: two faults with three voltages each give six
        // rows, told apart by fault_bus.
        voltage_table.rows.push_back({static_cast<long long>(K), static_cast<long long>(b),
                                      cell(v.v0), cell(v.v1), cell(v.v2)});
      }
      if (tx) {
        voltage_rows.push_back({std::to_string(b), field_value(v.v0, 4, 5), field_value(v.v1, 4, 5),
                                field_value(v.v2, 4, 5)});
      }
    }
    if (js) {
      fj["voltages"] = std::move(voltages);
      faults_json.push_back(std::move(fj));
    }
    if (tx) t += "\n" + text_table({"BUS", "V0 [P.U.]", "V1 [P.U.]", "V2 [P.U.]"}, voltage_rows);
  }
  if (js) j["faults"] = std::move(faults_json);
  // The order matters: standard output or a single file gets only the first table, the faults. The
  // voltages and the X0/R0 ratios are written only when the output is a directory, each table in
  // its own file.
  if (cs) rep.tables = {std::move(fault_table), std::move(voltage_table), std::move(bus_table)};
  return rep;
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
            // Shared because CLI11 keeps references to these fields and fills them after this
            // function has returned; the Runner's copy of the pointer keeps them alive.
            auto o = std::make_shared<Options>();
            sub.add_option("SECUENCIAS", o->file,
                           "Archivo de datos de las redes de secuencia (falla monofásica)")
                ->type_name("ARCHIVO")
                ->required();
            add_fault_options(sub, o->fault);
            auto method = std::make_shared<MethodOptions>();
            add_method_options(sub, *method);
            // A plain pointer, so the subcommand must still exist when the Runner is called.
            const CLI::App* app = &sub;
            return [o, method, app](const Request& request) {
              // The choice waits until the Runner is called, when the options have been parsed.
              // The legacy study needs the format to build only what is written; the complex
              // method is called without it.
              if (!complex_method_chosen(*method, *app)) return study(*o, request.format);
              return complex_fault_report(
                  FaultType::kGround,
                  complex_request(o->file, o->fault.buses, o->fault.all, o->fault.kva, o->fault.kv),
                  *method);
            };
          }};
}

}  // namespace kz
