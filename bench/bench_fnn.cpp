// False nearest neighbours of Hénon x (N = 50 000, dimensions 1..10, delay 1, speed 1): the
// k-d tree search on both cores beside the plain single-threaded scan of all candidates. The
// plain scan takes minutes, so each case runs once.

#include <vector>

#include "RatioReporter.h"
#include "engine/diagnostics/FalseNearestNeighbors.h"
#include "reference/diagnostics/FalseNearestNeighborsReference.h"

namespace tesmar::diagnostics {
namespace {

const Signal& Henon() {
  static const Signal s = [] {
    std::vector<float> v;
    double x = 0.1, y = 0.1;
    for (int k = 0; k < 1000 + 50000; ++k) {
      const double nx = 1 - 1.4 * x * x + y;
      y = 0.3 * x;
      x = nx;
      if (k >= 1000) v.push_back(static_cast<float>(x));
    }
    Signal signal;
    signal.Assign(v.data(), static_cast<int>(v.size()), SignalSource::DataFile);
    return signal;
  }();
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

BENCHMARK(Run<true>)->Name("henon N=50000 m=1..10/fast")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(Run<false>)->Name("henon N=50000 m=1..10/reference")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace tesmar::diagnostics

RATIO_BENCHMARK_MAIN();
