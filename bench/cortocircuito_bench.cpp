// Cost figures of the IEC 60909 study (`make bench`; the tests do not run
// it): a synthetic network of equipment (lines, two-winding transformers
// between three voltage levels, feeders and generators on a jittered square
// grid), every bus, all four fault kinds, maximum and minimum; beside it,
// in the same run, the complex method's all-bus three-phase and
// single-line tables on the same network as per-unit impedances. Each
// figure is measured in a child process of its own, so that its peak
// memory is its own; figures are best of the runs.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "grid_links.h"
#include "iec60909/study.h"
#include "network/equipment.h"
#include "network/fault_study.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

long peak_memory_mb() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_maxrss / 1024;
}

struct Synthetic {
  network::RedEquipos red;
  network::Network net;  // the same network as per-unit impedances
};

// `buses` buses on a square grid in bands of rows at 110, 20 and 10 kV: a
// random spanning tree of grid neighbours and further links up to 1.4
// branches per bus; a link within a band is a line (overhead at 110 kV,
// cable below), across bands a transformer (YNyn0 down from 110 kV, YNyn6
// from 20 to 10 kV, neutrals solid); a feeder at every 200th bus of the
// 110 kV band, a generator (solidly earthed) at every 60th bus of the
// others.
Synthetic synthetic(int buses, unsigned seed) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(buses))));
  const int band = std::max(1, side / 6);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const double kv[] = {110.0, 20.0, 10.0};
  auto level = [&](int b) { return (b / side / band) % 3; };

  const std::vector<std::pair<int, int>> tree =
      bench::grid_links(buses, side, static_cast<std::size_t>(buses) * 7 / 5, rng);

  Synthetic s;
  network::RedEquipos& r = s.red;
  network::Network& n = s.net;
  r.nombre = "sintetica";
  r.f_Hz = 50;
  n.base_mva = 100;
  n.has_zero_sequence = true;
  for (int b = 0; b < buses; ++b) {
    network::Barra bar;
    bar.id = "B" + std::to_string(b + 1);
    bar.Un_kV = kv[level(b)];
    r.barras.push_back(bar);
    n.add_bus(b + 1, bar.Un_kV);
  }
  auto zbase = [&](int b) { return kv[level(b)] * kv[level(b)] / n.base_mva; };
  int t_count = 0, l_count = 0;
  for (auto [a, b] : tree) {
    if (level(a) == level(b)) {
      network::Linea l;
      l.id = "L" + std::to_string(++l_count);
      l.desde = a;
      l.hasta = b;
      l.l_km = 1.0 + 9.0 * u(rng);
      const bool overhead = level(a) == 0;
      l.R1_ohm_km = overhead ? 0.12 : 0.16;
      l.X1_ohm_km = overhead ? 0.39 : 0.11;
      l.R0_ohm_km = 3 * l.R1_ohm_km;
      l.X0_ohm_km = 3 * l.X1_ohm_km;
      r.lineas.push_back(l);
      network::Element e;
      e.from = a;
      e.to = b;
      e.z1 = network::Complex(l.R1_ohm_km, l.X1_ohm_km) * l.l_km / zbase(a);
      e.has_zero = true;
      e.z0 = 3.0 * e.z1;
      n.elements.push_back(e);
      continue;
    }
    if (level(a) > level(b)) std::swap(a, b);  // a on the higher voltage
    network::Transformador t;
    t.id = "T" + std::to_string(++t_count);
    t.AT = a;
    t.BT = b;
    t.SrT_MVA = level(a) == 0 ? 40 : 10;
    t.UrAT_kV = kv[level(a)];
    t.UrBT_kV = kv[level(b)] * 1.05;
    t.uk_pct = level(a) == 0 ? 12 : 8;
    t.ukr_pct = 0.5;
    t.uk0_pct = t.uk_pct;
    t.ukr0_pct = t.ukr_pct;
    t.grupo = level(a) == 0 ? "YNyn0" : "YNyn6";
    t.grupo_conexion = *network::parse_vector_group(t.grupo, 2);
    t.neutro_AT.tipo = network::Neutro::Tipo::kSolido;
    t.neutro_BT.tipo = network::Neutro::Tipo::kSolido;
    r.transformadores.push_back(t);
    network::Element e;
    e.from = a;
    e.to = b;
    const double zt = t.uk_pct / 100 * n.base_mva / t.SrT_MVA;
    const double rt = t.ukr_pct / 100 * n.base_mva / t.SrT_MVA;
    e.z1 = {rt, std::sqrt(zt * zt - rt * rt)};
    e.has_zero = true;  // earthed stars on both sides: through in the zero sequence
    e.z0 = e.z1;
    n.elements.push_back(e);
  }
  int g_count = 0;
  for (int b = 0; b < buses; ++b) {
    if (level(b) == 0 && b % 200 == 0) {
      network::Red q;
      q.id = "Q" + std::to_string(r.redes.size() + 1);
      q.barra = b;
      q.Skss_max_MVA = 5000;
      q.Skss_min_MVA = 3000;
      q.R_X_max = q.R_X_min = 0.1;
      q.X0_X1_max = q.X0_X1_min = 1.0;
      q.R0_X0_max = q.R0_X0_min = 0.1;
      r.redes.push_back(q);
      const double zq = 1.1 * kv[0] * kv[0] / q.Skss_max_MVA / zbase(b);
      n.sources.push_back({b, zq * network::Complex(0.1, 1.0) / std::sqrt(1.01)});
      network::Element e0;
      e0.from = b;
      e0.has_positive = false;
      e0.has_zero = true;
      e0.z0 = zq * network::Complex(0.1, 1.0);
      n.elements.push_back(e0);
    } else if (level(b) != 0 && b % 60 == 0) {
      network::Generador g;
      g.id = "G" + std::to_string(++g_count);
      g.barra = b;
      g.SrG_MVA = 10;
      g.UrG_kV = kv[level(b)] * 1.05;
      g.xdss_pu = 0.15;
      g.RG_ohm = 0.07 * 0.15 * g.UrG_kV * g.UrG_kV / g.SrG_MVA;
      g.cos_phi = 0.85;
      g.x0_pu = 0.05;
      g.neutro.tipo = network::Neutro::Tipo::kSolido;
      r.generadores.push_back(g);
      n.sources.push_back({b, network::Complex(0.07, 1.0) * g.xdss_pu * n.base_mva / g.SrG_MVA});
      network::Element e0;
      e0.from = b;
      e0.has_positive = false;
      e0.has_zero = true;
      e0.z0 = network::Complex(0.07, 1.0) * *g.x0_pu * n.base_mva / g.SrG_MVA;
      n.elements.push_back(e0);
    }
  }
  return s;
}

// Runs `work` in a child process `repeats` times and prints its best time
// and the child's peak memory; returns the best time.
template <class Work>
double measured(const char* label, int repeats, Work work) {
  int fd[2];
  if (pipe(fd) != 0) std::exit(1);
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    double best = 1e30;
    for (int k = 0; k < repeats; ++k) best = std::min(best, work());
    const double out[2] = {best, static_cast<double>(peak_memory_mb())};
    if (write(fd[1], out, sizeof out) != static_cast<ssize_t>(sizeof out)) std::_Exit(1);
    std::_Exit(0);
  }
  close(fd[1]);
  double in[2] = {0, 0};
  const bool read_ok = read(fd[0], in, sizeof in) == static_cast<ssize_t>(sizeof in);
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!read_ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::printf("    %-44s failed\n", label);
    std::exit(1);
  }
  std::printf("    %-44s %8.1f ms   peak memory %5.0f MB\n", label, in[0] * 1e3, in[1]);
  return in[0];
}

void run_size(int buses, int repeats, double goal_seconds) {
  const Synthetic s = synthetic(buses, 27u + static_cast<unsigned>(buses));
  std::printf("%6d buses: %zu lines, %zu transformers, %zu feeders, %zu generators\n", buses,
              s.red.lineas.size(), s.red.transformadores.size(), s.red.redes.size(),
              s.red.generadores.size());
  double checksum = 0;
  const double iec = measured("IEC 60909: every bus, 3f 2f 2fT 1f, max and min", repeats, [&] {
    const Clock::time_point t = Clock::now();
    auto prepared = iec60909::Study::prepare(s.red, iec60909::Query{});
    if (auto* err = std::get_if<iec60909::Error>(&prepared)) {
      std::printf("error: %s\n", err->message.c_str());
      std::fflush(stdout);
      std::_Exit(1);
    }
    const auto& study = *std::get<std::unique_ptr<iec60909::Study>>(prepared);
    for (int k = 0; k < buses; ++k) {
      const iec60909::ResultadoBarra b = study.bus(k);
      const auto& v = b.at(iec60909::Caso::kMax, iec60909::Falla::k3f);
      if (v && v->Ikss_kA.v) checksum += *v->Ikss_kA.v;
    }
    return seconds_since(t);
  });
  const double three = measured("complex method: every bus, three-phase", repeats, [&] {
    const Clock::time_point t = Clock::now();
    auto prepared = network::ThreePhaseStudy::prepare(s.net, {});
    if (auto* err = std::get_if<network::StudyError>(&prepared)) {
      std::printf("error: %s\n", err->message.c_str());
      std::fflush(stdout);
      std::_Exit(1);
    }
    const auto& study = std::get<network::ThreePhaseStudy>(prepared);
    for (int k = 0; k < study.bus_count(); ++k) checksum += study.bus(k).fault_current_pu;
    return seconds_since(t);
  });
  const double ground = measured("complex method: every bus, single line to ground", repeats, [&] {
    const Clock::time_point t = Clock::now();
    auto prepared = network::GroundFaultStudy::prepare(s.net, {});
    if (auto* err = std::get_if<network::StudyError>(&prepared)) {
      std::printf("error: %s\n", err->message.c_str());
      std::fflush(stdout);
      std::_Exit(1);
    }
    const auto& study = std::get<network::GroundFaultStudy>(prepared);
    for (int k = 0; k < study.bus_count(); ++k) checksum += study.bus(k).fault_current_pu;
    return seconds_since(t);
  });
  std::printf("    IEC 60909 / complex three-phase %.2f, / complex both %.2f", iec / three,
              iec / (three + ground));
  if (goal_seconds > 0) {
    std::printf("   (goal < %.0f ms: %s)", goal_seconds * 1e3,
                iec < goal_seconds ? "met" : "NOT MET");
  }
  std::printf("\n");
  if (checksum < 0) std::printf("%g\n", checksum);
}

}  // namespace

int main() {
  std::printf("IEC 60909 short-circuit study against the complex method (best of the runs)\n");
  run_size(10'000, 5, 1.0);
  // A network four times larger: time and memory should grow about as the
  // factors do (four times, a little more for the fill).
  run_size(40'000, 3, 0);
  return 0;
}
