// The field's recurrence measures of one window beside the floor each is held against:
// (a) 10 000 vectors, m = 3, recurrence rate 5 %, against one pass over all pairs that sums their
//     distances (the RQA pair scan, the least any all-pairs analysis can do);
// (b) 100 000 vectors, m = 3, recurrence rate 1 %, against one all-pairs count of the pairs
//     within a radius (vectorised, on every core), which the box grid must beat by half.
// Each case runs as "<case>/fast" (the engine) beside "<case>/reference" (the floor); the
// closing table prints their rates (1 / wall time) and the engine's speed-up over the floor
// (the goals: at least 0.5 for (a), at least 2 for (b)).

#include <cmath>
#include <random>
#include <vector>

#include "BenchData.h"
#include "RatioReporter.h"
#include "engine/field/Recurrence.h"
#include "engine/field/RecurrencePairs.h"
#include "engine/platform/ThreadPolicy.h"
#include "engine/rqa/PairScan.h"

namespace tesmar::field {
namespace {

// A noisy sine: a plot with lines, and distances of every size.
const Signal& Series() {
  static const Signal s = [] {
    std::vector<float> v(100010);
    std::mt19937 gen(7);
    std::normal_distribution<float> noise(0, 0.05f);
    for (std::size_t k = 0; k < v.size(); ++k)
      v[k] = static_cast<float>(std::sin(static_cast<double>(k) * 0.0731) +
                                0.5 * std::sin(static_cast<double>(k) * 0.01237)) +
             noise(gen);
    return SignalOf(v);
  }();
  return s;
}

RecurrenceSettings Window(long long vectors, double rate) {
  RecurrenceSettings s;
  s.embedding = {3, 5, Norm::Euclidean};
  s.rate = rate;
  s.window = static_cast<int>(vectors);
  return s;
}

void Measures(benchmark::State& state, long long vectors, double rate) {
  const RecurrenceSettings s = Window(vectors, rate);
  for (auto _ : state) {
    NullFeedback quiet;
    const auto m = ComputeRecurrenceWindow(Series(), s, 0, quiet);
    state.counters["RR"] = m->rr;
    state.counters["DET"] = m->det;
  }
}

// (a)'s floor: the sum of every pair's distance, as RQA's rescaling pass takes it.
void PairSum(benchmark::State& state, long long vectors) {
  double sink = 0;
  for (auto _ : state)
    sink += rqa::ScanPairs(Series(), 1, static_cast<int>(vectors), Embedding{3, 5, Norm::Euclidean})
                ->sum;
  benchmark::DoNotOptimize(sink);
}

// (b)'s floor: the pairs i < j within a radius, counted over all pairs on every core.
void PairCount(benchmark::State& state, long long vectors) {
  const float* x = Series().values() + 1;
  const double radius = 0.1;
  long long sink = 0;
  for (auto _ : state) {
    long long count = 0;
#pragma omp parallel for schedule(dynamic, 64) reduction(+ : count)
    for (long long i = 0; i < vectors; ++i) {
      const double a0 = x[i], a1 = x[i + 5], a2 = x[i + 10];
      long long row = 0;
#pragma omp simd reduction(+ : row)
      for (long long j = i + 1; j < vectors; ++j) {
        const double d0 = x[j] - a0, d1 = x[j + 5] - a1, d2 = x[j + 10] - a2;
        row += std::sqrt(d0 * d0 + d1 * d1 + d2 * d2) <= radius;
      }
      count += row;
    }
    sink += count;
  }
  benchmark::DoNotOptimize(sink);
}

const bool kRegistered = [] {
  const auto add = [](const char* name, auto run) {
    // The processor time of every thread, beside the wall time: on a shared machine the steadier
    // figure of the work each side does.
    return benchmark::RegisterBenchmark(name, run)
        ->Unit(benchmark::kSecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
  };
  add("(a) n=10000 m=3 RR 5%/fast", [](benchmark::State& s) { Measures(s, 10000, 0.05); });
  add("(a) n=10000 m=3 RR 5%/reference", [](benchmark::State& s) { PairSum(s, 10000); });
  add("(b) n=100000 m=3 RR 1%/fast", [](benchmark::State& s) {
    Measures(s, 100000, 0.01);
  })->Iterations(1);
  add("(b) n=100000 m=3 RR 1%/reference", [](benchmark::State& s) {
    PairCount(s, 100000);
  })->Iterations(1);
  return true;
}();

}  // namespace
}  // namespace tesmar::field

RATIO_BENCHMARK_MAIN();
