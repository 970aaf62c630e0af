// Noise reduction of 20 000 points of the Hénon x series with 5 % noise, with the window's
// defaults (m = 3, delay 10, 10 neighbours, uniform kernel, Euclidean): the fast search
// (vectorised candidate scan, points spread over both cores, and on one core) beside the plain
// single-threaded scan that forms every distance with NeighborDistance and offers every
// candidate to InsertNeighbor.

#include <random>
#include <vector>

#include "RatioReporter.h"
#include "reference/prediction/PredictionReference.h"

namespace tesmar::prediction {
namespace {

const Signal& NoisyHenon() {
  static const Signal s = [] {
    std::vector<float> v(20000);
    std::mt19937 gen(1);
    std::normal_distribution<double> noise(0.0, 0.036);  // 5 % of the standard deviation
    double x = 0.1, y = 0.1;
    for (int k = 0; k < 100 + static_cast<int>(v.size()); ++k) {
      const double nx = 1 - 1.4 * x * x + y;
      y = 0.3 * x;
      x = nx;
      if (k >= 100) v[static_cast<std::size_t>(k - 100)] = static_cast<float>(x + noise(gen));
    }
    Signal signal;
    signal.Assign(v.data(), static_cast<int>(v.size()), SignalSource::DataFile);
    return signal;
  }();
  return s;
}

void Denoise(benchmark::State& state, NoiseReductionSettings s, bool reference, int threads) {
  NullFeedback quiet;
  for (auto _ : state) {
    const auto r = reference ? NoiseReductionRunReference(NoisyHenon(), s, quiet).result
                             : NoiseReductionRun(NoisyHenon(), s, quiet, {}, {threads, {}}).result;
    state.counters["noise change %"] = r && r->change ? *r->change : 0;
  }
  state.counters["points/s"] =
      benchmark::Counter(20000, benchmark::Counter::kIsIterationInvariantRate);
}

const bool registered = [] {
  const auto add = [](const std::string& name, NoiseReductionSettings s) {
    benchmark::RegisterBenchmark((name + "/fast").c_str(), Denoise, s, false, 0)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((name + " one thread/fast").c_str(), Denoise, s, false, 1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((name + "/reference").c_str(), Denoise, s, true, 1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
  };
  add("denoise N=20000 defaults", {});
  add("denoise N=20000 single orbit",
      {3, 10, 10, KernelType::Uniform, DistanceType::Euclidean, true});
  return true;
}();

}  // namespace
}  // namespace tesmar::prediction

RATIO_BENCHMARK_MAIN();
