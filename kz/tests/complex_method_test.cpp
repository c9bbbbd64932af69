// --metodo complejo: the report of each format from the network-scale
// studies (the numbers themselves are kz_network's tests), the files of a
// run into a directory, and the exit codes of bad input and of networks
// without solution, with nothing written.
#include "complex_method.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "kz/cli.h"
#include "kz_support.h"
#include "network/fault_study.h"
#include "network/readers.h"

namespace kz::test {
namespace {

using nlohmann::json;

struct Outcome {
  int code = 0;
  std::string out;
  std::string err;
};

Outcome run(FaultType type, const std::vector<std::string>& buses, bool all, MethodOptions options,
            const std::string& file, Format format = Format::kJson,
            std::optional<std::string> path = std::nullopt, const std::string& kva = "",
            const std::string& kv = "") {
  options.method = "complejo";
  try {
    const Report report =
        complex_fault_report(type, complex_request(file, buses, all, kva, kv), options);
    std::ostringstream out;
    write_report(report, format, path, out);
    return {0, out.str(), ""};
  } catch (const Failure& f) {
    return {f.code(), "", f.what()};
  }
}

std::string case_file(const std::string& name) { return std::string(KZ_NETWORK_DATA) + "/" + name; }

std::complex<double> phasor(const json& polar) {
  return std::polar(polar[0].get<double>(), polar[1].get<double>() * M_PI / 180.0);
}

// The three-phase object of a case: every bus, the study's own numbers,
// the bases of the case (kA and MVA with c included), and the currents of
// the elements at the faulted bus adding up with its sources' current.
TEST(ComplexMethodReport, ThreePhaseJsonOfACase) {
  MethodOptions options;
  options.c = 1.1;
  const Outcome r = run(FaultType::kThreePhase, {"5"}, true, options, case_file("case9.m"));
  ASSERT_EQ(r.code, 0) << r.err;
  const json j = json::parse(r.out);
  EXPECT_EQ(j["study"], "trifasica");
  EXPECT_EQ(j["method"], "complejo");
  EXPECT_EQ(j["base_mva"], 100.0);
  ASSERT_EQ(j["buses"].size(), 9u);

  const network::Network net =
      network::read_network(case_file("case9.m"), network::InputKind::kCase);
  network::StudyOptions so;
  so.c = 1.1;
  auto prepared = network::ThreePhaseStudy::prepare(net, so);
  const auto& study = std::get<network::ThreePhaseStudy>(prepared);
  for (int k = 0; k < 9; ++k) {
    const json& b = j["buses"][static_cast<std::size_t>(k)];
    const network::BusFault expected = study.bus(k);
    EXPECT_EQ(b["bus"], expected.bus);
    EXPECT_EQ(b["fault_current_pu"].get<double>(),
              expected.fault_current_pu);  // shortest form reads back
    EXPECT_EQ(b["z_kk_pu"][1].get<double>(), expected.z_kk.imag());
    EXPECT_EQ(b["base_kv"], 345.0);
    EXPECT_NEAR(b["fault_power_mva"].get<double>(),
                std::sqrt(3.0) * 345.0 * b["fault_current_ka"].get<double>(), 1e-9);
    EXPECT_NEAR(b["fault_current_ka"].get<double>(),
                expected.fault_current_pu * 100.0 / (std::sqrt(3.0) * 345.0), 1e-12);
  }
  ASSERT_EQ(j["faults"].size(), 1u);
  const json& f = j["faults"][0];
  EXPECT_EQ(f["bus"], 5);
  EXPECT_EQ(f["voltages_pu"].size(), 9u);
  std::complex<double> into = phasor(f["source_current_pu"]);
  for (const json& c : f["contributions"]) {
    // case9 has no taps: a branch carries the same current at both ends.
    if (c["from"] == 5) into -= phasor(c["current_pu"]);
    if (c["to"] == 5) into += phasor(c["current_pu"]);
  }
  EXPECT_LT(std::abs(into - phasor(f["fault_current_pu"])), 1e-9);
}

// The single-line object of a sequence file: the phase-a voltage at the
// fault is zero without fault impedance; X0/R0 of a pure reactance is
// undefined, with its reason.
TEST(ComplexMethodReport, GroundFaultJsonOfASequenceFile) {
  TempDir dir;
  const std::string file =
      dir.write("sec.dat", "2,2\n0,1,0,0.2\n1,2,0.01,0.1\n2,2\n0,1,0,0.1\n1,2,0.03,0.3\n");
  const Outcome r = run(FaultType::kGround, {"2"}, false, {}, file);
  ASSERT_EQ(r.code, 0) << r.err;
  const json j = json::parse(r.out);
  EXPECT_EQ(j["study"], "monofasica");
  ASSERT_EQ(j["buses"].size(), 1u);  // --barra without --todas: that bus only
  EXPECT_EQ(j["buses"][0]["bus"], 2);
  // The file's values are single precision, as the programs keep them.
  const std::complex<double> z1(double{0.01f}, double{0.2f} + double{0.1f});
  const std::complex<double> z0(double{0.03f}, double{0.1f} + double{0.3f});
  EXPECT_NEAR(j["buses"][0]["fault_current_pu"].get<double>(), 3.0 / std::abs(2.0 * z1 + z0),
              1e-12);
  EXPECT_EQ(j["base_mva"], nullptr);
  EXPECT_TRUE(j.contains("base_mva_reason"));
  const json& v = j["faults"][0]["voltages"];
  EXPECT_LT(v[1]["va_pu"][0].get<double>(), 1e-12);
  const Outcome one = run(FaultType::kGround, {"1"}, false, {}, file);
  const json b1 = json::parse(one.out)["buses"][0];
  EXPECT_EQ(b1["x0_r0"], nullptr);
  EXPECT_TRUE(b1.contains("x0_r0_reason"));
}

// CSV into a directory: one file per table, the main table one row per
// bus; to standard output the main table alone; texto with its headings
// and an undefined X/R in words.
TEST(ComplexMethodReport, CsvTablesAndText) {
  TempDir dir;
  const std::string file =
      dir.write("red.csv", "desde,hasta,r,x\n1,0,0,0.1\n1,2,0,0.2\n2,3,0,0.2\n");
  Outcome r = run(FaultType::kThreePhase, {"3"}, true, {}, file, Format::kCsv, dir.file("salida/"));
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string barras = dir.read("salida/barras.csv");
  EXPECT_EQ(barras.substr(0, barras.find("\r\n")),
            "bus,r_kk_pu,x_kk_pu,fault_current_pu,fault_power_pu,x_r,kappa,peak_current_pu,"
            "base_kv,fault_current_ka,peak_current_ka,fault_power_mva");
  EXPECT_EQ(std::count(barras.begin(), barras.end(), '\n'), 4);
  EXPECT_NE(barras.find("\r\n3,0,0.5,2,2,,2,"), std::string::npos) << barras;
  const std::string voltajes = dir.read("salida/voltajes.csv");
  EXPECT_EQ(std::count(voltajes.begin(), voltajes.end(), '\n'), 4);
  const std::string contribuciones = dir.read("salida/contribuciones.csv");
  EXPECT_EQ(std::count(contribuciones.begin(), contribuciones.end(), '\n'), 4);
  EXPECT_FALSE(dir.read("salida/fallas.csv").empty());

  r = run(FaultType::kThreePhase, {}, false, {}, file, Format::kCsv);
  EXPECT_EQ(r.out, barras);
  r = run(FaultType::kThreePhase, {"3"}, false, {}, file, Format::kTexto, std::nullopt, "100000",
          "115");
  EXPECT_NE(r.out.find("FALLA TRIFÁSICA: MÉTODO COMPLEJO"), std::string::npos);
  EXPECT_NE(r.out.find("FALLA EN EL BUS 3"), std::string::npos);
  EXPECT_NE(r.out.find("NO DEFINIDO"), std::string::npos);
  EXPECT_NE(r.out.find("Base: 100 MVA"), std::string::npos);
}

// Parallel elements between the same two buses, as a spreadsheet saves
// them: each row of every face carries the element's index in the list and
// its id and name; a list without those columns carries the index alone.
// The text's tables are split to keep within 100 columns.
TEST(ComplexMethodReport, ParallelElementsToldApart) {
  TempDir dir;
  const std::string file =
      dir.write("red.csv",
                "\xEF\xBB\xBFid;desde;hasta;r;x;r0;x0;nombre\r\nF;1;0;0;0,1;0;0,1;Red\r\n"
                "L1;1;2;0;0,2;0;0,6;L\xC3\xADnea norte\r\nL2;1;2;0;0,4;0;1,2;\"=sur\"\r\n");
  for (const FaultType type : {FaultType::kThreePhase, FaultType::kGround}) {
    SCOPED_TRACE(type == FaultType::kGround ? "monofasica" : "trifasica");
    Outcome r = run(type, {"2"}, false, {}, file);
    ASSERT_EQ(r.code, 0) << r.err;
    const json c = json::parse(r.out)["faults"][0]["contributions"];
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[1]["element"], 2);
    EXPECT_EQ(c[1]["id"], "L1");
    EXPECT_EQ(c[1]["name"], "Línea norte");
    EXPECT_EQ(c[2]["element"], 3);
    EXPECT_EQ(c[2]["name"], "=sur");
    r = run(type, {"2"}, false, {}, file, Format::kCsv, dir.file("salida/"));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string csv = dir.read("salida/contribuciones.csv");
    EXPECT_NE(csv.find(",element,id,name\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",3,L2,'=sur\r\n"), std::string::npos) << csv;  // never a formula
    r = run(type, {"2"}, false, {}, file, Format::kTexto);
    EXPECT_NE(r.out.find("ELEMENTO"), std::string::npos);
    // A name wider than its column is cut on the text face; every line of a
    // text table stays within 100 columns.
    EXPECT_NE(r.out.find(type == FaultType::kGround ? " Línea nor…\n" : " Línea norte\n"),
              std::string::npos)
        << r.out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      const auto chars =
          std::count_if(line.begin(), line.end(), [](char ch) { return (ch & 0xC0) != 0x80; });
      EXPECT_LE(chars, 100) << line;
    }
  }
  const std::string plain = dir.write("sin.csv", "desde,hasta,r,x\n1,0,0,0.1\n1,0,0,0.2\n");
  const json c = json::parse(
      run(FaultType::kThreePhase, {"1"}, false, {}, plain).out)["faults"][0]["contributions"];
  EXPECT_EQ(c[1]["element"], 2);
  EXPECT_FALSE(c[1].contains("name"));
  EXPECT_FALSE(c[1].contains("id"));
}

TEST(ComplexMethodReport, BadInputAndNoSolution) {
  TempDir dir;
  const std::string island = dir.write("isla.csv", "desde,hasta,r,x\n1,0,0,0.1\n2,3,0,0.1\n");
  const std::string good = dir.write("red.csv", "desde,hasta,r,x\n1,0,0,0.1\n");
  const std::string bad_case =
      dir.write("malo.m", "mpc.version = '2';\nmpc.baseMVA = 100;\nmpc.bus = [\n1 3 x\n];\n");
  struct Row {
    FaultType type;
    std::string file;
    std::vector<std::string> buses;
    std::string zf;
    double c;
    int code;
    std::string message;
  };
  const Row rows[] = {
      {FaultType::kThreePhase,
       island,
       {},
       "",
       1.0,
       kExitNoSolution,
       "los buses 2 y 3 quedan sin camino"},
      {FaultType::kThreePhase,
       bad_case,
       {},
       "",
       1.0,
       kExitBadInput,
       "línea 4: se esperaba un número en la tabla"},
      {FaultType::kThreePhase,
       good,
       {"7"},
       "",
       1.0,
       kExitBadInput,
       "--barra 7: ese bus no está en la red"},
      {FaultType::kThreePhase,
       good,
       {"1.5"},
       "",
       1.0,
       kExitBadInput,
       "--barra 1.5: un bus es un número entero"},
      {FaultType::kThreePhase,
       good,
       {},
       "-0.1,0",
       1.0,
       kExitBadInput,
       "--zf: \"-0.1,0\" no es una impedancia"},
      {FaultType::kThreePhase,
       good,
       {},
       "0,05",
       1.0,
       kExitBadInput,
       "--zf: \"0,05\" no es un valor complejo claro; escriba R+jX en p.u. con punto decimal, "
       "p. ej. --zf 0.05+j0.1"},
      {FaultType::kThreePhase,
       good,
       {},
       "",
       0.0,
       kExitBadInput,
       "--c: la tensión previa debe ser mayor que 0"},
      {FaultType::kGround, good, {}, "", 1.0, kExitBadInput, "no trae la red de secuencia cero"},
      {FaultType::kGround,
       case_file("case9.m"),
       {},
       "",
       1.0,
       kExitBadInput,
       "un caso .m no trae la red de secuencia cero"},
      {FaultType::kThreePhase,
       dir.file("falta.m"),
       {},
       "",
       1.0,
       kExitBadInput,
       "No se puede leer el archivo"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    MethodOptions options;
    options.zf = row.zf;
    options.c = row.c;
    const std::string target = dir.file("salida.json");
    const Outcome r = run(row.type, row.buses, false, options, row.file, Format::kJson, target);
    EXPECT_EQ(r.code, row.code);
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    EXPECT_TRUE(dir.read("salida.json").empty());  // nothing written
  }
}

// A complex option's forms: R+jX in every sign, R alone, jX alone, and the
// old R,X only where no part reads as a decimal comma's digits.
TEST(ComplexValue, UnambiguousFormsOnly) {
  const std::pair<const char*, std::complex<double>> good[] = {
      {"0.05+j0.1", {0.05, 0.1}},
      {"0.05-j0.1", {0.05, -0.1}},
      {"j0.1", {0, 0.1}},
      {"-j2", {0, -2}},
      {"0.05", {0.05, 0}},
      {"0.05,0.1", {0.05, 0.1}},
      {"0,1", {0, 1}},
      {"1e-3,0.5", {0.001, 0.5}},
      {"0,0.01", {0, 0.01}},
  };
  for (const auto& [text, z] : good) {
    SCOPED_TRACE(text);
    EXPECT_EQ(complex_value("--zf", text), z);
  }
  for (const char* text : {"0,05", "1,05", "", "j", "0.05+j", "0.05+j-0.1", "0.05j0.1", "0.1+0.2",
                           "j0.1+0.05", "0,1,2", "nan", "0.05+jinf", "0,5e", "++1"}) {
    SCOPED_TRACE(text);
    try {
      complex_value("--zf", text);
      ADD_FAILURE() << "leído sin error";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code(), kExitBadInput);
      EXPECT_NE(std::string(f.what()).find("p. ej. --zf 0.05+j0.1"), std::string::npos);
    }
  }
}

// --csv-excel: the CSV of --formato csv as a Spanish spreadsheet opens it,
// into a directory and to standard output alike; with another format it is
// refused.
TEST(ComplexMethodCli, CsvForSpreadsheets) {
  TempDir dir;
  const std::string file =
      dir.write("red.csv", "desde;hasta;r;x;nombre\n1;0;0;0,1;\"Red; norte\"\n1;0;0;0,4;\n");
  KzResult r = run_kz({"trifasica", file, "--metodo", "complejo", "--barra", "1", "--csv-excel",
                       "-o", dir.file("salida/")});
  ASSERT_EQ(r.code, kExitDone) << r.err;
  EXPECT_EQ(dir.read("salida/contribuciones.csv"),
            "\xEF\xBB\xBF"
            "fault_bus;from;to;current_pu;current_deg;current_ka;element;name\r\n"
            "1;1;0;10;90;;1;\"Red; norte\"\r\n1;1;0;2,5;90;;2;\r\n");
  r = run_kz({"trifasica", file, "--metodo", "complejo", "--csv-excel"});
  EXPECT_EQ(r.out.substr(0, 7),
            "\xEF\xBB\xBF"
            "bus;");
  EXPECT_NE(r.out.find("\r\n1;0;0,08;12,5;12,5;"), std::string::npos) << r.out;
  r = run_kz({"trifasica", file, "--metodo", "complejo", "--csv-excel", "--formato", "json"});
  EXPECT_EQ(r.code, kExitBadInput);
  EXPECT_NE(r.err.find("--csv-excel es una forma de CSV"), std::string::npos) << r.err;
}

// Through the command line: the legacy method stays the default and
// unchanged, the complex method's options need it, and its conventions
// stand in the help.
TEST(ComplexMethodCli, MethodChoiceOptionsAndHelp) {
  const std::string red = std::string(KZ_TEST_DATA) + "/red2.dat";
  const std::string case9 = case_file("case9.m");
  const KzResult legacy = run_kz({"trifasica", red, "--todas", "--formato", "json"});
  ASSERT_EQ(legacy.code, 0) << legacy.err;
  EXPECT_EQ(run_kz({"trifasica", red, "--todas", "--formato", "json", "--metodo", "legado"}).out,
            legacy.out);

  for (const char* command : {"trifasica", "monofasica"}) {
    const KzResult help = run_kz({command, "--ayuda"});
    EXPECT_NE(help.out.find("--metodo"), std::string::npos);
    EXPECT_NE(help.out.find("X\"d = 0.2 p.u. en su propia base de MVA"), std::string::npos);
    EXPECT_NE(help.out.find(std::string("kz ") + command + " "), std::string::npos);
  }

  TempDir dir;
  const std::string island = dir.write("isla.csv", "desde,hasta,r,x\n1,0,0,0.1\n2,3,0,0.1\n");
  struct Row {
    std::vector<std::string> args;
    int code;
    std::string message;
  };
  const Row rows[] = {
      {{"trifasica", red, "--c", "1.1"}, kExitBadInput, "--c es del método complejo"},
      {{"trifasica", red, "--metodo", "otro"}, kExitBadInput, "--metodo: \"otro\" no es un método"},
      {{"trifasica", case9, "--metodo", "complejo", "--matrices"},
       kExitBadInput,
       "--matrices es del método legado"},
      {{"monofasica", case9, "--metodo", "complejo"},
       kExitBadInput,
       "no trae la red de secuencia cero"},
      {{"trifasica", island, "--metodo", "complejo", "-o", dir.file("salida.json")},
       kExitNoSolution,
       "los buses 2 y 3 quedan sin camino"},
      {{"trifasica", case9, "--metodo", "complejo", "--c", "1.1", "--zf", "0,0.01", "--xd", "0.25",
        "--barra", "9"},
       kExitDone,
       ""},
      // The bases go together as in the legacy method; a case file brings
      // its bus voltages, so --kva alone replaces its base power.
      {{"trifasica", case9, "--metodo", "complejo", "--barra", "9", "--kv", "115"},
       kExitBadInput,
       "--kva y --kv van juntos: dé los dos"},
      {{"trifasica", red, "--metodo", "complejo", "--barra", "1", "--kva", "1000"},
       kExitBadInput,
       "--kva y --kv van juntos: dé los dos"},
      {{"trifasica", red, "--barra", "1", "--kv", "115"},
       kExitBadInput,
       "--kva y --kv van juntos: dé los dos"},
      {{"trifasica", case9, "--metodo", "complejo", "--barra", "9", "--kva", "100000"},
       kExitDone,
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args[1] + " " + row.args[2]);
    const KzResult r = run_kz(row.args);
    EXPECT_EQ(r.code, row.code) << r.err;
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
  }
  EXPECT_TRUE(dir.read("salida.json").empty());
}

// A negative resistance (a network equivalent) is read and used, named in a
// warning on standard error and in the JSON, and leaves X/R, kappa and the
// peak current without a value where the resistance of Z(k,k) is negative
// (kappa would exceed 2 there); the legacy method warns the same.
TEST(ComplexMethodCli, NegativeResistancesAreNamedAndGiveNoKappa) {
  TempDir dir;
  const std::string net = dir.write("neg.csv", "desde,hasta,r,x\n0,1,-0.01,0.1\n1,2,0.02,0.2\n");
  const std::string warning = "el elemento 1 (línea 2), del bus 0 al 1, tiene resistencia negativa";
  const KzResult r = run_kz({"trifasica", net, "--metodo", "complejo", "--todas", "--formato",
                             "json", "--kva", "100000", "--kv", "115"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("kz: aviso: " + warning), std::string::npos) << r.err;
  const nlohmann::json out = nlohmann::json::parse(r.out);
  ASSERT_EQ(out["warnings"].size(), 1u);
  EXPECT_EQ(out["warnings"][0].get<std::string>().find(warning), 0u);
  const nlohmann::json& bus1 = out["buses"][0];
  for (const char* key : {"x_r", "kappa", "peak_current_pu", "peak_current_ka"}) {
    EXPECT_TRUE(bus1[key].is_null()) << key;
    EXPECT_NE(bus1[std::string(key) + "_reason"].get<std::string>().find("negativa"),
              std::string::npos);
  }
  const nlohmann::json& bus2 = out["buses"][1];  // R(2,2) = 0.01 > 0
  EXPECT_LE(bus2["kappa"].get<double>(), 2.0);
  EXPECT_FALSE(bus2["x_r"].is_null());

  const std::string legacy = dir.write("neg.dat", "2,2\n0,1,-0.01,0.1\n1,2,0.02,0.2\n");
  const KzResult l = run_kz({"trifasica", legacy, "--todas", "--formato", "json"});
  ASSERT_EQ(l.code, 0) << l.err;
  EXPECT_NE(l.err.find("kz: aviso: el elemento 1, del bus 0 al 1, tiene resistencia negativa"),
            std::string::npos)
      << l.err;
  EXPECT_EQ(nlohmann::json::parse(l.out)["warnings"].size(), 1u);
  // Without negative resistances, no warning and no "warnings" key.
  const KzResult clean = run_kz(
      {"trifasica", std::string(KZ_TEST_DATA) + "/red2.dat", "--todas", "--formato", "json"});
  EXPECT_EQ(clean.err, "");
  EXPECT_FALSE(nlohmann::json::parse(clean.out).contains("warnings"));
}

}  // namespace
}  // namespace kz::test
