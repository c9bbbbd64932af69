// Cost figures of the network-scale fault study (`make bench`; the tests do
// not run it): synthetic meshed networks written as case files, then the
// reading, the factorisation, the diagonal of the inverse, the per-bus
// table of every bus, one faulted bus's voltages and currents, and the
// peak memory of each size (each size runs in a child process of its own).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "grid_links.h"
#include "network/factor.h"
#include "network/fault_study.h"
#include "network/readers.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// A meshed network of about `buses` buses on a jittered square grid: a
// random spanning tree of grid neighbours and further neighbour links up to
// 1.5 branches per bus (the density of large transmission models), one in
// ten branches a transformer with an off-nominal tap (one in a hundred also
// shifting the phase), a generator at every fourth bus, base voltages of
// three levels. Written in the case format the command line reads.
std::string synthetic_case(int buses, unsigned seed) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(buses))));
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const std::vector<std::pair<int, int>> tree =
      bench::grid_links(buses, side, static_cast<std::size_t>(buses) * 3 / 2, rng);
  std::string t;
  t.reserve(static_cast<std::size_t>(buses) * 200);
  char line[256];
  t += "function mpc = sintetica\nmpc.version = '2';\nmpc.baseMVA = 100;\nmpc.bus = [\n";
  const double kv[] = {400, 220, 110};
  for (int b = 0; b < buses; ++b) {
    std::snprintf(line, sizeof line, "\t%d\t1\t10\t5\t0\t0\t1\t1\t0\t%g\t1\t1.1\t0.9;\n", b + 1,
                  kv[(b / side) % 3]);
    t += line;
  }
  t += "];\nmpc.gen = [\n";
  for (int b = 0; b < buses; b += 4) {
    std::snprintf(line, sizeof line, "\t%d\t100\t0\t300\t-300\t1\t%g\t1\t500\t0;\n", b + 1,
                  100.0 + 400.0 * u(rng));
    t += line;
  }
  t += "];\nmpc.branch = [\n";
  for (const auto& [a, b] : tree) {
    const bool transformer = u(rng) < 0.1;
    const double ratio = transformer ? 0.95 + 0.1 * u(rng) : 0.0;
    const double shift = transformer && u(rng) < 0.1 ? -10 + 20 * u(rng) : 0.0;
    std::snprintf(line, sizeof line,
                  "\t%d\t%d\t%.5f\t%.5f\t%.5f\t0\t0\t0\t%.4f\t%.3f\t1\t-360\t360;\n", a + 1, b + 1,
                  0.002 + 0.01 * u(rng), 0.02 + 0.1 * u(rng), 0.05 * u(rng), ratio, shift);
    t += line;
  }
  t += "];\n";
  return t;
}

long peak_memory_mb() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_maxrss / 1024;
}

// One size: the best of `repeats` runs of each step.
void run_size(int buses, int repeats, double goal_seconds) {
  const std::string path = "/tmp/kz_network_bench_" + std::to_string(getpid()) + ".m";
  {
    const std::string text = synthetic_case(buses, 12345u + static_cast<unsigned>(buses));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
      std::perror(path.c_str());
      std::exit(1);
    }
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  double best[7] = {1e30, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30};
  long nonzeros = 0;
  std::size_t elements = 0;
  double checksum = 0;
  for (int rep = 0; rep < repeats; ++rep) {
    const Clock::time_point start = Clock::now();
    Clock::time_point t = start;
    const network::Network net = network::read_network(path, network::InputKind::kCase);
    best[0] = std::min(best[0], seconds_since(t));
    elements = net.elements.size();

    t = Clock::now();
    auto built = network::Factor::build(net, network::Sequence::kPositive);
    best[1] = std::min(best[1], seconds_since(t));
    if (auto* err = std::get_if<network::StudyError>(&built)) {
      std::printf("error: %s\n", err->message.c_str());
      std::exit(1);
    }
    const auto& factor = *std::get<std::unique_ptr<network::Factor>>(built);
    nonzeros = factor.nonzeros();
    t = Clock::now();
    auto diag = factor.inverse_diagonal();
    best[2] = std::min(best[2], seconds_since(t));

    // The whole all-bus run as the command line does it: prepare (factor
    // and diagonal again) and the per-bus table of every bus.
    t = Clock::now();
    auto prepared = network::ThreePhaseStudy::prepare(net, {});
    const auto& study = std::get<network::ThreePhaseStudy>(prepared);
    for (int k = 0; k < study.bus_count(); ++k) checksum += study.bus(k).fault_current_pu;
    best[3] = std::min(best[3], seconds_since(t) + best[0]);

    t = Clock::now();
    const network::ThreePhaseFault fault = study.fault_at(study.bus_count() / 2);
    best[4] = std::min(best[4], seconds_since(t));
    checksum += std::abs(fault.current) + static_cast<double>(fault.elements.size());
    best[5] = std::min(best[5], seconds_since(start));

    // A study of three named buses: prepared with their entries of Z only
    // (a solve each), then each one's values and its fault.
    t = Clock::now();
    const int n = study.bus_count();
    const std::vector<int> few = {0, n / 2, n - 1};
    auto few_prepared = network::ThreePhaseStudy::prepare(net, {}, few);
    const auto& few_study = std::get<network::ThreePhaseStudy>(few_prepared);
    for (int k : few) {
      checksum += few_study.bus(k).fault_current_pu;
      checksum += std::abs(few_study.fault_at(k).current);
    }
    best[6] = std::min(best[6], seconds_since(t) + best[0]);
  }
  std::remove(path.c_str());
  std::printf("%7d buses, %7zu branches; factor nonzeros (L+U) %9ld\n", buses, elements, nonzeros);
  std::printf("    reading the case file       %8.1f ms\n", best[0] * 1e3);
  std::printf("    assembling, ordering, LU    %8.1f ms\n", best[1] * 1e3);
  std::printf("    diagonal of the inverse     %8.1f ms\n", best[2] * 1e3);
  std::printf("    one faulted bus (V and I)   %8.1f ms\n", best[4] * 1e3);
  std::printf("    all-bus table incl. reading %8.1f ms", best[3] * 1e3);
  if (goal_seconds > 0) {
    std::printf("   (goal < %.0f ms: %s)", goal_seconds * 1e3,
                best[3] < goal_seconds ? "met" : "NOT MET");
  }
  std::printf("\n    three named buses incl. reading %5.1f ms   (%.3f of the all-bus table)",
              best[6] * 1e3, best[6] / best[3]);
  std::printf("\n    peak memory                 %8ld MB   (checksum %.3g)\n", peak_memory_mb(),
              checksum);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // `network_bench --caso N FILE`: only writes the synthetic case of N
  // buses to FILE (the command-line benchmark runs kz on it).
  if (argc == 4 && std::string(argv[1]) == "--caso") {
    const int buses = std::atoi(argv[2]);
    const std::string text = synthetic_case(buses, 12345u + static_cast<unsigned>(buses));
    FILE* f = std::fopen(argv[3], "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) return 1;
    return std::fclose(f) == 0 ? 0 : 1;
  }
  std::printf("Network-scale fault study, complex method (best of the runs shown per size)\n");
  struct Size {
    int buses, repeats;
    double goal;
  };
  const Size sizes[] = {{10'000, 5, 0}, {13'659, 5, 0.2}, {100'000, 3, 2.0}};
  for (const Size& s : sizes) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
      run_size(s.buses, s.repeats, s.goal);
      std::_Exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  }
  return 0;
}
