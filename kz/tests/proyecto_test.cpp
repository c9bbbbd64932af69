// kz proyecto: the chain of values from the fault study to the grid and the
// arresters, checked against the studies run one by one with the same
// values typed; the refusals of a value given twice; the report's first
// page.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "kz_support.h"

namespace {

using kz::test::run_kz;
using kz::test::TempDir;
using nlohmann::json;

const std::string kExample = std::string(KZ_SOURCE_DIR) + "/examples/proyecto/";

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

json json_of(const std::string& text) { return json::parse(text); }

// The project's example, its files copied into `dir` with the project
// file's sections replaced by `changes` (null removes a section).
std::string project_in(const TempDir& dir, const json& changes = json::object()) {
  for (const char* f : {"red.json", "malla.json", "apartarrayos.json"})
    dir.write(f, slurp(kExample + f));
  json p = json::parse(slurp(kExample + "proyecto.json"));
  for (auto it = changes.begin(); it != changes.end(); ++it) {
    if (it.value().is_null()) {
      p.erase(it.key());
    } else {
      p[it.key()] = it.value();
    }
  }
  return dir.write("proyecto.json", p.dump(2));
}

// The chain's value of a field.
double chained(const json& project, const std::string& study, const std::string& field) {
  for (const json& row : project["chain"]) {
    if (row["study"] == study && row["field"] == field) return row["value"].get<double>();
  }
  ADD_FAILURE() << study << "." << field << " not in the chain";
  return NAN;
}

TEST(Proyecto, ChainedValuesAreTheFaultStudysAndEachStudyIsItsOwnCommands) {
  TempDir dir;
  const std::string file = project_in(dir);
  const auto p = run_kz({"proyecto", file, "--formato", "json"});
  ASSERT_EQ(p.code, 0) << p.err;
  const json project = json_of(p.out);

  // The fault study at the substation bus, run alone.
  const auto f = run_kz({"cortocircuito", dir.file("red.json"), "--barra", "AT", "--todas", "--tk",
                         "0.5", "--formato", "json"});
  ASSERT_EQ(f.code, 0) << f.err;
  json bus;
  const json fault = json_of(f.out);
  for (const json& b : fault["buses"]) {
    if (b["bus"] == "AT") bus = b;
  }
  const double I1f = bus["max"]["1f"]["Ikss_kA"].get<double>() * 1000;
  const double IE2E = bus["max"]["2fT"]["IkE2E_kA"].get<double>() * 1000;
  EXPECT_DOUBLE_EQ(chained(project, "malla", "3I0"), std::max(I1f, IE2E));
  EXPECT_EQ(project["cortocircuito"]["buses"], fault["buses"]);

  // The grid with 3I0 and X/R typed.
  json grid = json::parse(slurp(kExample + "malla.json"));
  grid["3I0"] = chained(project, "malla", "3I0");
  grid["X_R"] = chained(project, "malla", "X_R");
  grid["f"] = 60;
  const auto g =
      run_kz({"malla", dir.write("m.json", grid.dump()), "--metodo", "2013", "--formato", "json"});
  ASSERT_EQ(g.code, 0) << g.err;
  json alone = json_of(g.out);
  alone.erase("study");
  alone.erase("method");
  // The project gathers every study's warnings in its own list.
  EXPECT_EQ(alone["warnings"], json::array());
  alone.erase("warnings");
  json in_project = project["malla"];
  in_project.erase("study");
  in_project.erase("method");
  EXPECT_EQ(in_project, alone);

  // The arresters with Vn, f, Vm and g typed: 115 kV gives Vm 123 kV.
  EXPECT_DOUBLE_EQ(chained(project, "apartarrayos", "Vn"), 115);
  EXPECT_DOUBLE_EQ(chained(project, "apartarrayos", "f"), 60);
  EXPECT_DOUBLE_EQ(chained(project, "apartarrayos", "Vm"), 123);
  json arr = json::parse(slurp(kExample + "apartarrayos.json"));
  for (const char* k : {"Vn", "f", "Vm", "g"}) arr[k] = chained(project, "apartarrayos", k);
  const auto a = run_kz({"apartarrayos", dir.write("a.json", arr.dump()), "--formato", "json"});
  ASSERT_EQ(a.code, 0) << a.err;
  json arr_alone = json_of(a.out);
  arr_alone.erase("study");
  json arr_project = project["apartarrayos"];
  arr_project.erase("study");
  EXPECT_EQ(arr_project, arr_alone);

  // Every filled value says where it came from.
  for (const json& row : project["chain"]) EXPECT_FALSE(row["origin"].get<std::string>().empty());
}

// A value the chain fills, given again by a design, is refused by name;
// every problem of the file at once.
TEST(Proyecto, RefusesAValueGivenTwiceAndListsEveryProblem) {
  TempDir dir;
  json grid = json::parse(slurp(kExample + "malla.json"));
  grid["3I0"] = 3000;
  json arr = json::parse(slurp(kExample + "apartarrayos.json"));
  arr["Vm"] = 123;
  arr["g"] = 2;
  const std::string file = project_in(dir, {{"malla", grid}, {"apartarrayos", arr}, {"extra", 1}});
  const auto r = run_kz({"proyecto", file});
  EXPECT_EQ(r.code, 2);
  for (const char* named : {"malla: \"3I0\"", "apartarrayos: \"Vm\"", "apartarrayos: \"g\"",
                            "\"extra\" no es una sección"})
    EXPECT_NE(r.err.find(named), std::string::npos) << named << "\n" << r.err;
  EXPECT_TRUE(r.out.empty());

  const struct {
    json changes;
    const char* message;
  } cases[] = {
      {{{"barra", "XX"}}, "\"XX\" no está en la red"},
      {{{"barra", nullptr}}, "barra: falta"},
      {{{"cortocircuito", {{"fallas", {"3f", "4f"}}}}}, "\"4f\" no vale"},
      {{{"cortocircuito", {{"Icc_nominal_kA", -1}}}}, "debe ser mayor que 0"},
      {{{"Vm_kV", 100}}, "Vm_kV (100.0 kV) está por debajo de la tensión nominal 115.0 kV"},
      {{{"proyecto", {{"nombre", "\u001b[2J"}}}}, "caracteres de control"},
  };
  for (const auto& c : cases) {
    TempDir d;
    const auto bad = run_kz({"proyecto", project_in(d, c.changes)});
    EXPECT_EQ(bad.code, 2) << c.message;
    EXPECT_NE(bad.err.find(c.message), std::string::npos) << bad.err;
  }
}

std::string pdf_text(const std::string& pdf, int page) {
  const std::string txt = pdf + ".txt";
  const std::string cmd = "pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) +
                          " -layout '" + pdf + "' '" + txt + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return slurp(txt);
}

// A verdict that fails ends with exit 1, the outputs still written, and the
// report's first page carries the title block and the failure.
TEST(Proyecto, FailedVerdictsExitOneWithTheReportWritten) {
  TempDir dir;
  const std::string file = project_in(dir, {{"cortocircuito", {{"Icc_nominal_kA", 1}}}});
  const std::string pdf = dir.file("p.pdf");
  const auto r =
      run_kz({"proyecto", file, "--informe", pdf, "-o", dir.file("p.json"), "--formato", "json"});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("excede la capacidad de interrupción de 1.00 kA"), std::string::npos)
      << r.err;
  EXPECT_FALSE(dir.read("p.json").empty());
  const std::string first = pdf_text(pdf, 1);
  for (const char* s :
       {"Subestación Norte 115/13.8 kV", "Compañía de Luz del Norte", "Ing. A. Pérez",
        "Resumen del proyecto", "no se cumple", "3I0", "página 1 de"})
    EXPECT_NE(first.find(s), std::string::npos) << s << "\n" << first;
}

}  // namespace

namespace {

// --barrer sweeps the project's grid with the chain's values, as kz malla
// --barrer does; without a grid there is nothing to sweep.
TEST(Proyecto, SweepsTheGridWithTheChainsValues) {
  TempDir dir;
  const auto r = run_kz({"proyecto", project_in(dir), "--barrer", "NT=8:10", "--formato", "json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const json p = json_of(r.out);
  ASSERT_EQ(p["malla_barrido"]["rows"].size(), 3u);
  EXPECT_EQ(p["malla_barrido"]["design"]["3I0"], p["malla"]["design"]["3I0"]);

  TempDir d;
  const auto none =
      run_kz({"proyecto", project_in(d, {{"malla", nullptr}}), "--barrer", "NT=8:10"});
  EXPECT_EQ(none.code, 2);
  EXPECT_NE(none.err.find("no tiene sección malla"), std::string::npos) << none.err;
}

}  // namespace
