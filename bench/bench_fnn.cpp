// False nearest neighbours of Hénon x (N = 50 000, dimensions 1..10, delay 1, speed 1): the
// k-d tree search on both cores beside the plain single-threaded scan of all candidates. The
// plain scan takes minutes, so each case runs once.

#include "RatioReporter.h"
#include "engine/diagnostics/FalseNearestNeighbors.h"
#include "reference/diagnostics/FalseNearestNeighborsReference.h"
#include "tests/support/Series.h"

namespace tesmar::diagnostics {
namespace {

const Signal& Henon() {
  static const Signal s = testing::Henon(50000, 0.1, 0.1, 1000);
  return s;
}

template <bool Fast>
void Run(benchmark::State& state) {
  FnnSettings s;
  s.minDimension = 1;
  s.maxDimension = 10;
  s.delay = 1;
  s.speed = 1;
  float sink = 0;
  for (auto _ : state) {
    const auto r = Fast ? ComputeFalseNearestNeighbors(Henon(), s)
                        : ComputeFalseNearestNeighborsReference(Henon(), s);
    sink += r->bestPercent;
  }
  benchmark::DoNotOptimize(sink);
}

BENCHMARK(Run<true>)
    ->Name("henon N=50000 m=1..10/fast")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(Run<false>)
    ->Name("henon N=50000 m=1..10/reference")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace tesmar::diagnostics

RATIO_BENCHMARK_MAIN();
