// Wall time of 2013 design sweeps (`make bench`); the tests do not run it.
// The large case is 35 x 35 conductor counts by 11 rod counts: 13475 designs.
#include <benchmark/benchmark.h>

#include "grid2013/sweep.h"

namespace {

grid2013::Design base() {
  grid2013::Design g;
  g.Lx = g.Ly = 70;
  g.NT = g.NL = 11;
  g.h = 0.5;
  g.d = 0.01;
  g.Lr = 7.5;
  g.dr = 0.02;
  g.rho = 400;
  g.surface = grid2013::SurfaceLayer{2500, 0.102};
  g.I_3I0 = 3180;
  g.Sf = 0.6;
  g.X_R = 16.2;
  g.tf = g.ts = 0.5;
  return g;
}

void sweep_conductors(benchmark::State& state) {
  const int top = static_cast<int>(state.range(0));
  const std::vector<grid2013::SweepAxis> axes{{"NT", 6, top, 1}, {"NL", 6, top, 1}};
  for (auto _ : state) benchmark::DoNotOptimize(grid2013::sweep(base(), axes));
  state.counters["designs"] = (top - 5) * (top - 5);
}
BENCHMARK(sweep_conductors)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

void sweep_conductors_and_rods(benchmark::State& state) {
  const std::vector<grid2013::SweepAxis> axes{{"NT", 6, 40, 1}, {"NL", 6, 40, 1}, {"Nr", 0, 40, 4}};
  for (auto _ : state) benchmark::DoNotOptimize(grid2013::sweep(base(), axes));
  state.counters["designs"] = 35 * 35 * 11;
}
BENCHMARK(sweep_conductors_and_rods)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
