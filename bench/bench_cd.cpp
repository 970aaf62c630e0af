// Correlation dimension bin counts (m = 1..10, delay 17, window defaults): the one-pass engine on
// all cores beside the plain per-dimension scan. "pairs/s" counts the pair distances the plain
// scan forms over all dimensions.

#include <random>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "engine/diagnostics/CorrelationDimension.h"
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

const bool kRegistered = [] {
  const auto pair = [](const std::string& name, int n, int speed) {
    for (bool fast : {true, false})
      benchmark::RegisterBenchmark((name + (fast ? "/fast" : "/reference")).c_str(),
                                   fast ? Counts<true> : Counts<false>)
          ->Args({n, speed})
          ->Unit(benchmark::kSecond)
          ->UseRealTime()
          ->Iterations(1);
  };
  pair("N=10000 speed 1", 10000, 1);
  pair("N=50000 speed 5", 50000, 5);
  pair("N=50000 speed 1", 50000, 1);
  return true;
}();

}  // namespace
}  // namespace tesmar::diagnostics

RATIO_BENCHMARK_MAIN();
