// The fault studies run twice, through the scripted screens and through kz,
// on the networks of tests/data: every number of the printouts (the
// matrices, X/R or X0/R0, per-unit currents, contributions, the fault
// reports) must be the text of kz's JSON value in the printout's own form.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/scripted.h"
#include "data/numbers.h"
#include "kz_support.h"
#include "single_line/quervano.h"
#include "three_phase/bastelio.h"

namespace kz::test {
namespace {

using nlohmann::json;

// The trailing slash lets a file name be appended directly, both in data_file and in the paths
// handed to kz.
const std::string kData = std::string(KZ_SOURCE_DIR) + "/kz/tests/data/";

// Reads in binary so that the screens get the very bytes kz reads from disk, line endings
// included. A file that cannot be opened gives an empty string rather than an error, so a wrong
// name shows up only later, in the printouts.
std::string data_file(const std::string& name) {
  std::ifstream in(kData + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The words of `text` after `marker` that are numbers, in order (the
// printouts' labels and headings are words without digits).
std::vector<std::string> numbers_after(const std::string& text, const std::string& marker) {
  std::vector<std::string> out;
  // The first occurrence counts, and reading starts past it, so the marker's own words stay out of
  // the list. An absent marker gives an empty list, which then fails the comparison with the
  // expected values.
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) return out;
  std::istringstream words(text.substr(at + marker.size()));
  for (std::string w; words >> w;) {
    // The word is kept as written, not as a value, so the tests compare text: 0.5 and 0.50 would
    // differ.
    if (data::parse_number(w)) out.push_back(w);
  }
  return out;
}

// Narrowing to float comes first because the expected text is that of a float; formatting the
// double could give other digits.
std::string plain(const json& v) { return data::plain_number_bare(as_float(v)); }
// A formatted field may start with blanks to fill its width, while numbers_after splits on
// whitespace, so the blanks are cut to make the two texts comparable.
std::string field(const json& v, int places, int decimals) {
  std::string s = data::format_field(as_float(v), places, decimals);
  return s.substr(s.find_first_not_of(' '));
}
std::string whole(int v) { return std::to_string(v); }

struct FaultCase {
  const char* file;
  std::vector<int> buses;  // fault buses, each asked in per unit and with the bases
};

// One session at the screens covers all the buses of a network in turn, while kz is run afresh for
// each bus. The printouts are therefore found by the bus's place in the list.
TEST(KzTrifasica, NetworksGiveThePrintoutsNumbers) {
  const FaultCase cases[] = {{"red2.dat", {2, 1}}, {"red15.dat", {7, 15, 1}}};
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.file);
    // The screens: every matrix printed, then X/R and the per-unit currents,
    // then for each bus the contributions in per unit and the fault report.
    console::ScriptedRun screens;
    screens.answer_pauses();  // the long screens' pauses are not under test here
    screens.write_file("red.dat", data_file(c.file));
    // The keys are consumed in strict order: this opening part yields the first five printouts,
    // and each pass of the loop below adds two more.
    std::string keys =
        "TAred.dat\rSISIMISIS"
        "I";
    for (int K : c.buses) {
      keys += "A" + whole(K) + "\rIM" + "C" + whole(K) + "\r100000\r115\r IM";
    }
    const console::RunResult run =
        screens.run([](console::Console& con) { three_phase::run_bastelio(con); }, keys);
    // Five printouts come before the buses and two with each bus: 9 for red2.dat with two buses,
    // 11 for red15.dat with three. The check is fatal because the code below indexes the list by
    // position.
    ASSERT_EQ(run.printouts.size(), 5 + 2 * c.buses.size()) << run.screen.text_dump();

    for (int K : c.buses) {
      // The bases repeat those typed in the script, 100000 and 115. Change both places together,
      // or the two reports describe different cases.
      const KzResult r = run_kz({"trifasica", kData + c.file, "--barra", whole(K), "--kva",
                                 "100000", "--kv", "115", "--matrices", "--formato", "json"});
      ASSERT_EQ(r.code, 0) << r.err;
      const json out = json::parse(r.out);
      const int n = out["network"]["bus_count"];
      const json& elements = out["network"]["elements"];

      // YBUS, ZBUS, RBUS at three decimals, row by row.
      const char* names[] = {"YBUS", "ZBUS", "RBUS"};
      // Printouts 0 to 2 hold the matrices in the order of names. The rows are flattened into one
      // list because numbers_after returns words in reading order, with no row breaks.
      for (int m = 0; m < 3; ++m) {
        std::vector<std::string> expected;
        for (const json& row : out["matrices"][names[m]]) {
          for (const json& v : row) expected.push_back(field(v, 3, 3));
        }
        EXPECT_EQ(numbers_after(run.printouts[static_cast<std::size_t>(m)],
                                std::string("MATRIZ ") + names[m]),
                  expected)
            << names[m];
      }
      // X/R as plain numbers, per-unit currents in "####.#####".
      std::vector<std::string> xr, current;
      // The bus number goes before each value because the printout's bus column is numeric too and
      // numbers_after picks it up.
      for (const json& b : out["buses"]) {
        xr.insert(xr.end(), {whole(b["bus"]), plain(b["x_r"])});
        current.insert(current.end(), {whole(b["bus"]), field(b["fault_current_pu"], 4, 5)});
      }
      EXPECT_EQ(numbers_after(run.printouts[3], "RELACION X/R"), xr);
      EXPECT_EQ(numbers_after(run.printouts[4], "POR UNIDAD"), current);

      // The first of K's two printouts: for 15 in {7, 15, 1} the place is 1, so 5 + 2 * 1 = 7
      // holds the contributions and 8 the fault report. The buses of a case must differ, since the
      // search stops at the first match.
      const std::size_t at =
          5 + 2 * static_cast<std::size_t>(std::find(c.buses.begin(), c.buses.end(), K) -
                                           c.buses.begin());
      const json& f = out["faults"][0];
      // The report names the bus again before each quantity, hence the repeated whole(K). The
      // order here is the order of print.
      std::vector<std::string> pu = {whole(K)},
                               report = {whole(K),           whole(K),
                                         plain(f["bus_kv"]), plain(f["base_kva"]),
                                         whole(K),           plain(f["fault_current_pu"]),
                                         whole(K),           plain(f["fault_current_a"]),
                                         whole(K),           plain(f["fault_power_kva"])};
      // Contributions pair with the network's elements by index; checking both ends catches a
      // change of order before the numbers are compared. Each element adds three words to the
      // per-unit list and four to the report, with ka last.
      for (std::size_t l = 0; l < elements.size(); ++l) {
        const json& e = f["contributions"][l];
        EXPECT_EQ(e["from"], elements[l]["from"]);
        EXPECT_EQ(e["to"], elements[l]["to"]);
        pu.insert(pu.end(), {whole(e["from"]), whole(e["to"]), field(e["pu"], 4, 5)});
        report.insert(report.end(), {whole(e["from"]), whole(e["to"]), field(e["pu"], 4, 5),
                                     field(e["ka"], 4, 5)});
      }
      EXPECT_EQ(numbers_after(run.printouts[at], "LA FALLA EN EL BUS"), pu);
      EXPECT_EQ(numbers_after(run.printouts[at + 1], "Y APORTACIONES"), report);
      EXPECT_EQ(f["voltages_pu"].size(), static_cast<std::size_t>(n));
    }
  }
}

TEST(KzTrifasica, WithoutRbusTheRatiosAreNotAvailable) {
  console::ScriptedRun screens;
  screens.write_file("red.dat", data_file("sin_rbus.dat"));
  const console::RunResult run =
      screens.run([](console::Console& con) { three_phase::run_bastelio(con); }, "TAred.dat\rSSSI");
  ASSERT_EQ(run.printouts.size(), 1u);
  EXPECT_NE(run.printouts[0].find("NO DISPONIBLE"), std::string::npos);

  const json out = json::parse(
      run_kz({"trifasica", kData + "sin_rbus.dat", "--formato", "json", "--matrices"}).out);
  // An undefined ratio is null with its reason beside it, and it does not spoil the rest of the
  // bus: the fault current is still a number.
  for (const json& b : out["buses"]) {
    EXPECT_TRUE(b["x_r"].is_null());
    EXPECT_EQ(b["x_r_reason"], "RBUS no disponible: la matriz GBUS no tiene inversa");
    EXPECT_TRUE(b["fault_current_pu"].is_number());
  }
  EXPECT_TRUE(out["matrices"]["RBUS"].is_null());
  const KzResult text = run_kz({"trifasica", kData + "sin_rbus.dat"});
  EXPECT_NE(text.out.find("1    NO DISPONIBLE"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find("nan"), std::string::npos);
}

TEST(KzMonofasica, NetworksGiveThePrintoutsNumbers) {
  const FaultCase cases[] = {{"sec1.dat", {1}}, {"sec10.dat", {8, 1, 3}}};
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.file);
    console::ScriptedRun screens;
    screens.answer_pauses();  // the long screens' pauses are not under test here
    screens.write_file("sec.dat", data_file(c.file));
    std::string keys = "Asec.dat\r SXIM";
    for (int K : c.buses) keys += "U" + whole(K) + "\rIM" + "C" + whole(K) + "\r100000\r115\rIM";
    const console::RunResult run =
        screens.run([](console::Console& con) { single_line::run_quervano(con); }, keys);
    // One printout of ratios comes first, then two per bus: 3 for sec1.dat and 7 for sec10.dat.
    ASSERT_EQ(run.printouts.size(), 1 + 2 * c.buses.size()) << run.screen.text_dump();

    for (std::size_t i = 0; i < c.buses.size(); ++i) {
      const int K = c.buses[i];
      const KzResult r = run_kz({"monofasica", kData + c.file, "--barra", whole(K), "--kva",
                                 "100000", "--kv", "115", "--formato", "json"});
      ASSERT_EQ(r.code, 0) << r.err;
      const json out = json::parse(r.out);
      std::vector<std::string> ratios;
      for (const json& b : out["buses"]) {
        ratios.insert(ratios.end(), {whole(b["bus"]), field(b["x0_r0"], 4, 5)});
      }
      EXPECT_EQ(numbers_after(run.printouts[0], "X0/R0"), ratios);

      const json& f = out["faults"][0];
      // Compared here because the lists below carry only the per-unit current.
      EXPECT_EQ(f["fault_power_pu"], f["fault_current_pu"]);
      std::vector<std::string> pu = {whole(K), plain(f["fault_current_pu"])};
      std::vector<std::string> real = {whole(K),
                                       plain(f["fault_current_pu"]),
                                       plain(f["base_kva"]),
                                       whole(K),
                                       plain(f["base_kv"]),
                                       whole(K),
                                       plain(f["fault_current_a"]),
                                       plain(f["fault_power_kva"])};
      for (const json& v : f["voltages"]) {
        // Both printouts end with the same table of voltages, so each bus adds its number and
        // three values to both lists.
        for (auto* list : {&pu, &real}) {
          list->insert(list->end(), {whole(v["bus"]), field(v["v0"], 4, 5), field(v["v1"], 4, 5),
                                     field(v["v2"], 4, 5)});
        }
      }
      EXPECT_EQ(numbers_after(run.printouts[1 + 2 * i], "EN POR UNIDAD"), pu);
      EXPECT_EQ(numbers_after(run.printouts[2 + 2 * i], "CORRIENTE Y POTENCIA"), real);
    }
  }
}

}  // namespace
}  // namespace kz::test
