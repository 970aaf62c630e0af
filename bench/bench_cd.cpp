// Correlation dimension (m = 1..10, delay 17, window defaults) on 50 000 normal values:
// - "estimate N=50000 vs count at m=10": the counts the estimates need (box grid), against the
//   floor of any method that looks at every pair, one count of the pairs within a radius at
//   m = 10 (vectorised, on all cores). The ratio is how many times faster than that floor.
// - "estimate N=50000 vs all bins": the same against the pass that bins every pair of every
//   dimension (the way when the fit reaches most of the range).
// - "bins ...": that pass beside the plain per-dimension scan. "pairs/s" counts the pair
//   distances the plain scan forms over all dimensions.

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "engine/diagnostics/CorrelationDimension.h"
#include "engine/platform/TargetClones.h"
#include "reference/diagnostics/CorrelationDimensionReference.h"

namespace tesmar::diagnostics {
namespace {

const Signal& Noise() {
  static const Signal s = [] {
    std::vector<float> v(50000);
    std::mt19937 gen(1);
    std::normal_distribution<float> dist(0, 10);
    for (auto& x : v) x = dist(gen);
    Signal out;
    out.Assign(v.data(), static_cast<int>(v.size()), SignalSource::DataFile);
    return out;
  }();
  return s;
}

Signal Prefix(int n) {
  Signal s;
  s.Assign(Noise().values() + 1, n, SignalSource::DataFile);
  return s;
}

template <bool Fast>
void Counts(benchmark::State& state) {
  const Signal signal = Prefix(static_cast<int>(state.range(0)));
  const CdSettings s{1, 10, 17, static_cast<int>(state.range(1)), 1};
  long long sink = 0;
  for (auto _ : state) {
    const auto counts =
        Fast ? *CorrelationBinCounts(signal, s) : CorrelationBinCountsReference(signal, s);
    for (const CdCounts& c : counts) sink += c.bins[0];
    state.counters["pairs"] = counts[0].pairs;
  }
  benchmark::DoNotOptimize(sink);
  double pairs = 0;
  for (int m = 1; m <= 10; ++m) {
    const double c = signal.count() - (m - 1) * 17.0;
    pairs += c * (c - 1) / 2 / s.speed;
  }
  state.counters["pairs/s"] =
      benchmark::Counter(pairs, benchmark::Counter::kIsIterationInvariantRate);
}

const CdSettings kDefaults{1, 10, 17, 1, 1};

void Estimate(benchmark::State& state) {
  long long sink = 0;
  for (auto _ : state) {
    NullFeedback quiet;
    const auto counts = *CorrelationFitCounts(Noise(), kDefaults, quiet);
    sink += counts[0].bins[0];
  }
  benchmark::DoNotOptimize(sink);
}

void AllBins(benchmark::State& state) {
  long long sink = 0;
  for (auto _ : state) sink += (*CorrelationBinCounts(Noise(), kDefaults))[0].bins[0];
  benchmark::DoNotOptimize(sink);
}

// The pairs of delay vectors (m = 10) within radius r in the maximum norm: the least any
// method that visits every pair does.
TESMAR_CLONES long long PairsWithin(const float* x, int n, int m, int delay, float r) {
  const int c = n - (m - 1) * delay;
  long long within = 0;
#pragma omp parallel for schedule(dynamic, 64) reduction(+ : within)
  for (int i = 0; i < c - 1; ++i) {
    constexpr int kChunk = 512;
    alignas(64) float dmax[kChunk];
    for (int l0 = i + 1; l0 < c; l0 += kChunk) {
      const int len = std::min(kChunk, c - l0);
      for (int k = 0; k < m; ++k) {
        const float xi = x[i + k * delay];
        const float* row = x + l0 + k * delay;
        if (k == 0) {
#pragma omp simd
          for (int j = 0; j < len; ++j) dmax[j] = std::fabs(row[j] - xi);
        } else {
#pragma omp simd
          for (int j = 0; j < len; ++j) dmax[j] = std::max(dmax[j], std::fabs(row[j] - xi));
        }
      }
      int count = 0;
#pragma omp simd reduction(+ : count)
      for (int j = 0; j < len; ++j) count += dmax[j] <= r;
      within += count;
    }
  }
  return within;
}

void Floor(benchmark::State& state) {
  const Signal& s = Noise();
  const auto counts = *CorrelationBinCounts(Noise(), {10, 10, 17, 1, 1});
  const float r = static_cast<float>(2 * counts[0].width);  // the fit's largest radius
  long long within = 0;
  for (auto _ : state) within = PairsWithin(s.values() + 1, s.count(), 10, 17, r);
  state.counters["within"] = static_cast<double>(within);
}

const bool kRegistered = [] {
  const auto one = [](const std::string& name, void (*f)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name.c_str(), f)
        ->Unit(benchmark::kSecond)
        ->UseRealTime()
        ->Iterations(1);
  };
  one("estimate N=50000 vs count at m=10/fast", Estimate);
  one("estimate N=50000 vs count at m=10/reference", Floor);
  one("estimate N=50000 vs all bins/fast", Estimate);
  one("estimate N=50000 vs all bins/reference", AllBins);
  const auto pair = [](const std::string& name, int n, int speed) {
    for (bool fast : {true, false})
      benchmark::RegisterBenchmark((name + (fast ? "/fast" : "/reference")).c_str(),
                                   fast ? Counts<true> : Counts<false>)
          ->Args({n, speed})
          ->Unit(benchmark::kSecond)
          ->UseRealTime()
          ->Iterations(1);
  };
  pair("bins N=10000 speed 1", 10000, 1);
  pair("bins N=50000 speed 5", 50000, 5);
  pair("bins N=50000 speed 1", 50000, 1);
  return true;
}();

}  // namespace
}  // namespace tesmar::diagnostics

RATIO_BENCHMARK_MAIN();
