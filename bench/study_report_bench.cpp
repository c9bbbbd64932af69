// The study report's cost (`make bench`): the wall time of `kz trifasica
// --metodo complejo --todas` on a synthetic network of 2000 buses writing
// its JSON (the baseline) against the same run writing also its PDF report
// (--informe, about 40 pages) and its HTML report, interleaved round after
// round, medians of the rounds. The tests do not run it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "run_once.h"

using kz_bench::run_once;

namespace {

// A ring of `n` buses with a chord every tenth bus and a generator every
// hundredth, in the MATPOWER case format the complex method reads.
void write_network(const std::string& path, int n) {
  std::ofstream out(path);
  out << "function mpc = sintetica\nmpc.version = '2';\nmpc.baseMVA = 100;\nmpc.bus = [\n";
  for (int b = 1; b <= n; ++b)
    out << b << "\t" << (b == 1 ? 3 : 1) << "\t0\t0\t0\t0\t1\t1\t0\t230\t1\t1.1\t0.9;\n";
  out << "];\nmpc.gen = [\n";
  for (int b = 1; b <= n; b += 100)
    out << b << "\t0\t0\t300\t-300\t1\t100\t1\t250\t10\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0;\n";
  out << "];\nmpc.branch = [\n";
  for (int b = 1; b <= n; ++b) {
    out << b << "\t" << (b % n) + 1 << "\t0.001\t0.01\t0\t250\t250\t250\t0\t0\t1\t-360\t360;\n";
    if (b % 10 == 0 && b + 37 <= n)
      out << b << "\t" << b + 37 << "\t0.002\t0.02\t0\t250\t250\t250\t0\t0\t1\t-360\t360;\n";
  }
  out << "];\n";
}

std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

}  // namespace

int main() {
  const std::string kz = std::string(KZ_BIN_DIR) + "/kz";
  char dir[] = "/tmp/kz-report-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string d = dir;
  const std::string network = d + "/sintetica.m";
  write_network(network, 2000);
  const std::vector<std::string> base = {kz,         "trifasica",       network,     "--metodo",
                                         "complejo", "--todas",         "--formato", "json",
                                         "-o",       d + "/salida.json"};
  struct Figure {
    const char* what;
    std::vector<std::string> argv;
    std::vector<double> ms;
  };
  std::vector<Figure> figures = {{"JSON alone (the baseline)", base, {}},
                                 {"JSON and --informe PDF", base, {}},
                                 {"JSON and --informe HTML", base, {}}};
  figures[1].argv.insert(figures[1].argv.end(), {"--informe", d + "/informe.pdf"});
  figures[2].argv.insert(figures[2].argv.end(), {"--informe", d + "/informe.html"});
  constexpr int kRounds = 15;
  for (Figure& f : figures) run_once(f.argv);
  for (int round = 0; round < kRounds; ++round) {
    for (Figure& f : figures) f.ms.push_back(run_once(f.argv));
  }
  auto median = [](std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
  };
  const std::string info = command_output("pdfinfo '" + d + "/informe.pdf' 2>/dev/null");
  const std::size_t at = info.find("Pages:");
  const std::string pages =
      at == std::string::npos ? "?" : info.substr(at + 6, info.find('\n', at) - at - 6);
  std::printf("study report: kz trifasica --metodo complejo --todas, 2000 buses; %d rounds\n",
              kRounds);
  const double floor = median(figures[0].ms);
  for (const Figure& f : figures) {
    const double ms = median(f.ms);
    std::printf("  %-28s %8.1f ms  %5.2f x the baseline  (report: %+.1f ms)\n", f.what, ms,
                ms / floor, ms - floor);
  }
  std::printf("  PDF pages: %s (goal: a 40-page report in under 1 s)\n",
              pages.substr(pages.find_first_not_of(' ')).c_str());
  std::system(("rm -rf '" + d + "'").c_str());
  return 0;
}
