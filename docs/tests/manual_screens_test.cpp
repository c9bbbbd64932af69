// The screens shown in the user's guide are the programs' own: each block
// marked "<!-- pantalla: NAME -->" in docs/manual.md must equal the text of
// the screen that its road of keys reaches. KZ_UPDATE_GOLDEN=1 rewrites the
// blocks from the programs, so the guide cannot go stale unnoticed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "arrester/arrester.h"
#include "console/scripted.h"
#include "grid/grid.h"
#include "menu/main_menu.h"
#include "single_line/quervano.h"
#include "three_phase/bastelio.h"

namespace {

using console::Console;
using console::RunResult;
using console::ScriptedRun;

constexpr const char* kTwoBus = "2,3\n0\n1\n0.01\n0.1\n1\n2\n0.02\n0.08\n0\n2\n0.01\n0.12\n";
constexpr const char* kSequences =
    "2,3\n0,1,0.01,0.1\n1,2,0.02,0.08\n0,2,0.01,0.12\n"
    "2,3\n0,1,0.03,0.3\n1,2,0.06,0.24\n0,2,0.03,0.36\n";

// The safe worked grid design of the guide, up to its mesh-voltage screen.
const std::string kGridToMesh =
    "50\r50\r10\r10\r0.5\r" "\rx" "10\r60\r3\r" "3000\r1\r40\r1\r" "2\r0.0112\r2\r"
    "100\r0.1\r3\r0.016\r" "x" "\r\r";
// A realistic arrester selection, up to its results screen.
const std::string kArresterToResults =
    "230\r245\r60\r1050\r2\r " "1\r2\rESTACION\rOXIDO METALICO\r "
    "192\r900\r10\r10\r500\r590\r1200\r530\r";

struct Road {
  std::function<void(Console&)> program;
  std::string keys;
};

const std::map<std::string, Road>& roads() {
  static const std::map<std::string, Road> all = {
      {"rezirir", {[](Console& c) { menu::run_main_menu(c); }, ""}},
      {"bastelio-menu", {three_phase::run_bastelio, ""}},
      {"bastelio-datos", {three_phase::run_bastelio, "TAred.dat\r"}},
      {"bastelio-potencia", {three_phase::run_bastelio, "TAred.dat\rSSSSC2\r100000\r115\r"}},
      {"quervano-resultados", {single_line::run_quervano, "Asec.dat\r S"}},
      {"vadozed-malla", {grid::run_vadozed, kGridToMesh}},
      {"rozedo-resultados", {arrester::run_rozedo, kArresterToResults}},
  };
  return all;
}

// The screen as a person reads it: rows without trailing blanks, trailing
// empty rows dropped.
std::string screen_text(const std::string& name) {
  const Road& road = roads().at(name);
  ScriptedRun run;
  run.write_file("red.dat", kTwoBus);
  run.write_file("sec.dat", kSequences);
  RunResult r = run.run(road.program, road.keys);
  std::string out;
  std::string pending;
  for (int row = 1; row <= console::kRows; ++row) {
    std::string line = r.screen.row_text(row);
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.empty()) {
      pending += '\n';
      continue;
    }
    out += pending + line + '\n';
    pending.clear();
  }
  return out;
}

std::string read_manual() {
  std::ifstream in(KZ_MANUAL, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ManualScreens, EveryScreenBlockIsTheProgramsOwn) {
  std::string manual = read_manual();
  ASSERT_FALSE(manual.empty()) << "cannot read " << KZ_MANUAL;
  const char* update = std::getenv("KZ_UPDATE_GOLDEN");
  const bool rewrite = update != nullptr && std::string(update) == "1";
  const std::string marker = "<!-- pantalla: ";
  int blocks = 0;
  for (size_t at = manual.find(marker); at != std::string::npos; at = manual.find(marker, at + 1)) {
    size_t name_end = manual.find(" -->", at);
    ASSERT_NE(name_end, std::string::npos);
    const std::string name = manual.substr(at + marker.size(), name_end - at - marker.size());
    ASSERT_TRUE(roads().count(name)) << "no road for screen " << name;
    const std::string open = "```text\n";
    size_t body = manual.find(open, name_end);
    ASSERT_NE(body, std::string::npos) << name;
    body += open.size();
    size_t close = manual.find("```", body);
    ASSERT_NE(close, std::string::npos) << name;
    const std::string actual = screen_text(name);
    if (rewrite) {
      manual.replace(body, close - body, actual);
    } else {
      EXPECT_EQ(manual.substr(body, close - body), actual) << "screen " << name
          << " in the guide differs from the program's (KZ_UPDATE_GOLDEN=1 rewrites it)";
    }
    ++blocks;
  }
  EXPECT_EQ(blocks, static_cast<int>(roads().size())) << "every road is shown in the guide";
  if (rewrite) std::ofstream(KZ_MANUAL, std::ios::binary) << manual;
}

}  // namespace
