// Command-line cost figures (`make bench`): the wall time of whole kz runs
// (`kz trifasica --todas` on a 15-bus network, `kz malla` on the worked
// example) against the floor of starting a trivial program built the same
// way, as a ratio. Each figure is the median of many runs; output goes to
// /dev/null. With KZ_BASELINE naming another kz (`make bench` builds the
// kz before the result model), the same runs of that kz are interleaved
// with these and each figure is given as a ratio to it: the 15-bus study of
// the examples, and an all-bus JSON run of the complex method on a
// synthetic case of 13 659 buses (written by network_bench). The tests do
// not run it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "run_once.h"

using kz_bench::run_once;

namespace {}  // namespace

int main() {
  const std::string bin = KZ_BIN_DIR;
  const std::string kz = bin + "/kz";
  const std::string network = std::string(KZ_SOURCE_DIR) + "/kz/tests/data/red15.dat";
  char dir[] = "/tmp/kz-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string design = std::string(dir) + "/malla.json";
  if (std::system((kz + " malla --plantilla -o " + design).c_str()) != 0) return 1;

  struct Figure {
    const char* what;
    std::vector<std::string> argv;
    std::vector<double> ms;
  };
  std::vector<Figure> figures = {
      {"trivial C++ program linked as kz is", {bin + "/kz_trivial"}, {}},
      {"/bin/true", {"/bin/true"}, {}},
      {"kz trifasica --todas (15 buses, texto)", {kz, "trifasica", network, "--todas"}, {}},
      {"kz trifasica --todas --kva --kv (json)",
       {kz, "trifasica", network, "--todas", "--kva", "100000", "--kv", "115", "--formato", "json"},
       {}},
      {"kz malla (worked example, texto)", {kz, "malla", design}, {}},
      {"kz malla (worked example, json)", {kz, "malla", design, "--formato", "json"}, {}},
  };
  // Round after round, each program once: a machine whose load changes
  // weighs on the floor and on kz alike. A thousand rounds (a few seconds)
  // keep the medians steady on a shared machine, where three hundred
  // moved them by a tenth from one run to the next.
  constexpr int kRounds = 1000;
  for (Figure& f : figures) run_once(f.argv);  // warm the page cache
  for (int round = 0; round < kRounds; ++round) {
    for (Figure& f : figures) f.ms.push_back(run_once(f.argv));
  }
  auto median = [](std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
  };
  const double floor = median(figures[0].ms);
  const double true_floor = median(figures[1].ms);
  std::printf("kz: median wall time of %d interleaved rounds\n", kRounds);
  for (const Figure& f : figures) {
    const double ms = median(f.ms);
    std::printf("  %-42s %7.3f ms  %5.2f x the trivial program (goal 1.5)  %5.2f x /bin/true\n",
                f.what, ms, ms / floor, ms / true_floor);
  }
  const char* baseline = std::getenv("KZ_BASELINE");
  if (baseline != nullptr && *baseline != '\0') {
    const std::string big = std::string(dir) + "/caso13659.m";
    if (std::system((bin + "/network_bench --caso 13659 " + big).c_str()) != 0) return 1;
    const std::string example = std::string(KZ_SOURCE_DIR) + "/examples/red-15-buses/red15.dat";
    struct Pair {
      const char* what;
      std::vector<std::string> args;
      int rounds;
      std::vector<double> now, before;
    };
    std::vector<Pair> pairs = {
        {"kz trifasica red15.dat --barra 8 --kva --kv (the example)",
         {"trifasica", example, "--barra", "8", "--kva", "100000", "--kv", "230"},
         300,
         {},
         {}},
        {"the same, json",
         {"trifasica", example, "--barra", "8", "--kva", "100000", "--kv", "230", "--formato",
          "json"},
         300,
         {},
         {}},
        {"kz trifasica 13 659 buses --metodo complejo --todas (json)",
         {"trifasica", big, "--metodo", "complejo", "--todas", "--formato", "json"},
         30,
         {},
         {}},
        {"the same, csv",
         {"trifasica", big, "--metodo", "complejo", "--todas", "--formato", "csv"},
         30,
         {},
         {}},
    };
    auto with = [](const std::string& program, const std::vector<std::string>& args) {
      std::vector<std::string> argv = {program};
      argv.insert(argv.end(), args.begin(), args.end());
      return argv;
    };
    for (Pair& p : pairs) {
      run_once(with(kz, p.args));
      run_once(with(baseline, p.args));
      for (int round = 0; round < p.rounds; ++round) {
        p.now.push_back(run_once(with(kz, p.args)));
        p.before.push_back(run_once(with(baseline, p.args)));
      }
    }
    std::printf("kz against the kz before the result model (%s), interleaved runs\n", baseline);
    for (const Pair& p : pairs) {
      const double now = median(p.now), before = median(p.before);
      std::printf("  %-58s %8.3f ms against %8.3f ms: %5.3f x\n", p.what, now, before,
                  now / before);
    }
    std::remove(big.c_str());
  }
  std::remove(design.c_str());
  rmdir(dir);
  return 0;
}
