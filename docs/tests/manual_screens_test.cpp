// The screens and example studies shown in the user's guide are the programs'
// own output: each block marked "<!-- pantalla: NAME -->" in docs/manual.md
// must equal the text of the screen that its road of keys reaches, and each
// "<!-- ejemplo: NAME -->" the command and output of examples/NAME, and each
// "<!-- archivo: NAME/FILE -->" the input file examples/NAME/FILE as a user
// writes it.
// KZ_UPDATE_GOLDEN=1 rewrites the blocks, so the guide cannot go stale
// unnoticed.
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
#include "kz/test_support.h"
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
    "50\r50\r10\r10\r0.5\r"
    "\rx"
    "10\r60\r3\r"
    "3000\r1\r40\r1\r"
    "2\r0.0112\r2\r"
    "100\r0.1\r3\r0.016\r"
    "x"
    "\r\r";
// A realistic arrester selection, up to its results screen.
const std::string kArresterToResults =
    "230\r245\r60\r1050\r2\r "
    "1\r2\rESTACION\rOXIDO METALICO\r "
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

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An example study as the guide shows it: the command after "$ ", then what
// it writes (the example's expected output without its closing exit line,
// which the examples' own test checks).
std::string example_text(const std::string& name) {
  const std::string dir = std::string(KZ_EXAMPLES) + "/" + name + "/";
  const std::string command = read_file(dir + "orden");
  std::string output = read_file(dir + "salida");
  size_t exit_line = output.rfind("exit ");
  if (exit_line != std::string::npos) output.erase(exit_line);
  return "$ " + command + output;
}

// Rewrites (or checks) every block after a marker "<!-- KIND: NAME -->" with
// the text `make` gives for NAME; returns how many blocks there were.
int check_blocks(std::string& manual, const std::string& kind,
                 const std::function<std::string(const std::string&)>& make, bool rewrite) {
  const std::string marker = "<!-- " + kind + ": ";
  int blocks = 0;
  for (size_t at = manual.find(marker); at != std::string::npos; at = manual.find(marker, at + 1)) {
    size_t name_end = manual.find(" -->", at);
    EXPECT_NE(name_end, std::string::npos);
    if (name_end == std::string::npos) break;
    const std::string name = manual.substr(at + marker.size(), name_end - at - marker.size());
    // The block's fence may name any language (```text, ```json).
    size_t body = manual.find("```", name_end);
    if (body != std::string::npos) body = manual.find('\n', body);
    size_t close = body == std::string::npos ? body : manual.find("```", body + 1);
    EXPECT_NE(close, std::string::npos)
        << kind << " " << name << ": no text block after the marker";
    if (close == std::string::npos) break;
    body += 1;
    const std::string actual = make(name);
    if (rewrite) {
      manual.replace(body, close - body, actual);
    } else {
      EXPECT_EQ(manual.substr(body, close - body), actual)
          << kind << " " << name << " in the guide differs (KZ_UPDATE_GOLDEN=1 rewrites it)";
    }
    ++blocks;
  }
  return blocks;
}

// The suite's one switch: KZ_UPDATE_GOLDEN=1, and never where CI is set.
bool rewriting() { return kz::test::updating_golden(); }

TEST(Manual, EveryScreenAndExampleBlockIsWhatTheProgramsWrite) {
  std::string manual = read_file(KZ_MANUAL);
  ASSERT_FALSE(manual.empty()) << "cannot read " << KZ_MANUAL;
  const int screens = check_blocks(
      manual, "pantalla",
      [](const std::string& name) {
        EXPECT_TRUE(roads().count(name)) << "no road for screen " << name;
        return roads().count(name) ? screen_text(name) : std::string();
      },
      rewriting());
  EXPECT_EQ(screens, static_cast<int>(roads().size())) << "every road is shown in the guide";
  const int examples = check_blocks(manual, "ejemplo", example_text, rewriting());
  EXPECT_GT(examples, 0);
  const int files = check_blocks(
      manual, "archivo",
      [](const std::string& name) { return read_file(std::string(KZ_EXAMPLES) + "/" + name); },
      rewriting());
  EXPECT_GT(files, 0);
  if (rewriting()) std::ofstream(KZ_MANUAL, std::ios::binary) << manual;
}

}  // namespace
