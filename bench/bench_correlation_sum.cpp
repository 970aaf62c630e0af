// Correlation sums of Hénon x (N = 50 000, dimensions 1..10, delay 1, max norm, 40 radii): the
// dual tree walk over all ten dimensions on both cores, beside one plain count of every pair at
// dimension 10 alone (its distance and its radius bin), single-threaded. The ratio says how many
// such all-pairs passes the whole run costs.

#include <algorithm>

#include "RatioReporter.h"
#include "engine/field/CorrelationSum.h"
#include "tests/support/Series.h"

namespace tesmar::field {
namespace {

const Signal& Henon() {
  static const Signal s = testing::Henon(50000, 0.1, 0.1, 1000);
  return s;
}

CorrelationSumSettings Settings() {
  CorrelationSumSettings s;
  s.minDimension = 1;
  s.maxDimension = 10;
  s.delay = 1;
  return s;
}

void Fast(benchmark::State& state) {
  long long sink = 0;
  for (auto _ : state) {
    NullFeedback quiet;
    const auto r = CorrelationSums(Henon(), Settings(), quiet);
    sink += r->curves.back().closer[20];
  }
  benchmark::DoNotOptimize(sink);
}

void AllPairsAtTen(benchmark::State& state) {
  const CorrelationSumSettings s = Settings();
  // The radii of the real run, so both bin the same distances.
  NullFeedback quiet;
  CorrelationSumSettings ten = s;
  ten.minDimension = 10;
  const std::vector<double> radius = CorrelationSums(Henon(), ten, quiet)->curves[0].radius;
  const float* x = Henon().values() + 1;
  const int n = Henon().count() - 9 * s.delay;
  long long sink = 0;
  for (auto _ : state) {
    std::vector<long long> hist(radius.size() + 1, 0);
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        ++hist[std::upper_bound(radius.begin(), radius.end(),
                                DelayDistance(x, i, j, 10, s.delay, Metric::Max)) -
               radius.begin()];
    sink += hist[20];
  }
  benchmark::DoNotOptimize(sink);
}

BENCHMARK(Fast)
    ->Name("henon N=50000 m=1..10/fast")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(AllPairsAtTen)
    ->Name("henon N=50000 m=1..10/reference")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace tesmar::field

RATIO_BENCHMARK_MAIN();
