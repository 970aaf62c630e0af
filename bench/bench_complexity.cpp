// The complexity measures' searches beside a plain pass over all pairs of the same size:
// sample entropy of N = 100 000 normally distributed numbers (m = 2, r = 0.2 sd), the box search
// on both cores beside counting every pair of templates; and the Lyapunov neighbours of Hénon x
// (N = 50 000, m = 5, delay 1, Theiler window 10), the k-d tree on both cores beside scanning
// every reference vector. The plain passes take seconds to minutes, so each case runs once.

#include <random>

#include "BenchData.h"
#include "RatioReporter.h"
#include "engine/complexity/Lyapunov.h"
#include "engine/complexity/SampleEntropy.h"
#include "reference/complexity/ComplexityReference.h"
#include "tests/support/Series.h"

namespace tesmar::complexity {
namespace {

const Signal& Noise() {
  static const Signal s = [] {
    std::mt19937 gen(1);
    std::normal_distribution<float> dist(0, 1);
    std::vector<float> v(100000);
    for (auto& x : v) x = dist(gen);
    return SignalOf(v);
  }();
  return s;
}

const Signal& Henon() {
  static const Signal s = testing::Henon(50000, 0.1, 0.1, 1000);
  return s;
}

template <bool Fast>
void SampEn(benchmark::State& state) {
  const double r = SampEnAnalysis::Radius(Noise(), {});
  long long sink = 0;
  for (auto _ : state) {
    NullFeedback quiet;
    sink += Fast ? CountSampEnMatches(Noise(), 2, r, quiet)->m1
                 : reference::SampEnReference(Noise(), 2, r).m1;
  }
  benchmark::DoNotOptimize(sink);
}

template <bool Fast>
void Lyapunov(benchmark::State& state) {
  LyapunovSettings s;
  s.dimension = 5;
  long long sink = 0;
  for (auto _ : state) {
    NullFeedback quiet;
    const auto n = Fast ? *LyapunovNeighbors(Henon(), s, quiet)
                        : reference::LyapunovNeighborsReference(Henon(), 5, 1, 10, s.steps);
    sink += n[n.size() / 2];
  }
  benchmark::DoNotOptimize(sink);
}

BENCHMARK(SampEn<true>)
    ->Name("sampen noise N=100000 m=2/fast")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(SampEn<false>)
    ->Name("sampen noise N=100000 m=2/reference")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(Lyapunov<true>)
    ->Name("lyapunov henon N=50000 m=5/fast")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(Lyapunov<false>)
    ->Name("lyapunov henon N=50000 m=5/reference")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace tesmar::complexity

RATIO_BENCHMARK_MAIN();
