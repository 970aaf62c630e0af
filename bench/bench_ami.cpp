// Average mutual information: the engine beside the plain algorithm (every value binned again for
// every pair of every lag, one thread). The goal: 1 000 000 values with 200 lags in under 2 s.

#include <cmath>
#include <random>
#include <vector>

#include "RatioReporter.h"
#include "engine/diagnostics/MutualInformation.h"
#include "reference/diagnostics/MutualInformationReference.h"

namespace tesmar::diagnostics {
namespace {

// Both variants call this for their input, so the fast and reference cases analyse the same
// million values: normal, mean 0, standard deviation 10, seed 1, built once on the first call.
const Signal& Noise() {
  static const Signal s = [] {
    std::vector<float> v(1000000);
    std::mt19937 gen(1);
    std::normal_distribution<float> dist(0, 10);
    for (auto& x : v) x = dist(gen);
    Signal r;
    r.Assign(v.data(), static_cast<int>(v.size()), SignalSource::DataFile);
    return r;
  }();
  return s;
}

template <bool Fast>
void Run(benchmark::State& state) {
  // The range values arrive in the order the registration passes them to Args: the last value, the
  // highest lag, then the detail.
  const AmiSettings s{1, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                      static_cast<int>(state.range(2))};
  double sink = 0;
  for (auto _ : state) {
    const auto r = Fast ? ComputeAmi(Noise(), s) : ComputeAmiReference(Noise(), s);
    // Adding up one result keeps the call from being optimised away; "bins" records the bin count
    // the run used.
    sink += r->ami[1];
    state.counters["bins"] = r->bins;
  }
  benchmark::DoNotOptimize(sink);
  // Pairs formed per run: (last − maxLag − 1) · (maxLag + 1), e.g. 999 799 · 201 ≈ 2.0·10^8 for
  // the first case. The counter flag multiplies this by the iterations and divides by the time.
  state.counters["pairs/s"] =
      benchmark::Counter(static_cast<double>(s.last - s.maxLag - 1) * (s.maxLag + 1),
                         benchmark::Counter::kIsIterationInvariantRate);
}

const bool kRegistered = [] {
  const auto pair = [](const std::string& name, int last, int maxLag, int detail) {
    // Each case is registered as a "/fast" and "/reference" pair in wall seconds, so RatioReporter
    // can put the two side by side.
    for (const bool fast : {true, false})
      benchmark::RegisterBenchmark((name + (fast ? "/fast" : "/reference")).c_str(),
                                   fast ? Run<true> : Run<false>)
          ->Args({last, maxLag, detail})
          ->Unit(benchmark::kSecond)
          ->UseRealTime()
          ->Iterations(fast ? 3 : 1);
  };
  pair("N=1000000 lags=200 detail=15", 1000000, 200, 15);
  pair("N=1000000 lags=200 detail=30", 1000000, 200, 30);
  pair("N=100000 lags=100 detail=15", 100000, 100, 15);
  return true;
}();

}  // namespace
}  // namespace tesmar::diagnostics

RATIO_BENCHMARK_MAIN();
