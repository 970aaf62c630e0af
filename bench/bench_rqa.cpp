// RQA of epochs (m = 3, delay 10, Euclidean, line 10): the engine beside the literal algorithm,
// which walks each line once per point on it, at the sizes where the literal one finishes in
// seconds to a minute. "cells/s" counts L^2 per epoch; "peak growth MB" is how far the resident
// set rose above its size before the epochs ran. The L = 100 000 epoch runs first, while no
// freed memory of other cases can be reused, so its growth is its own working memory.

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchData.h"
#include "RatioReporter.h"
#include "engine/plot/VectorDistance.h"
#include "engine/rqa/PairScan.h"
#include "engine/rqa/Rqa.h"
#include "reference/rqa/RqaReference.h"

namespace tesmar::rqa {
namespace {

const Signal& Sine() {
  static const Signal s = [] {
    std::vector<float> v(200000);
    for (std::size_t k = 0; k < v.size(); ++k)
      v[k] = static_cast<float>(std::sin(static_cast<double>(k) * 6.283185307179586 / 100.0));
    return SignalOf(v);
  }();
  return s;
}

const Signal& Noise() {
  static const Signal s = [] {
    std::vector<float> v(1000000);
    std::mt19937 gen(1);
    std::normal_distribution<float> dist(0, 10);
    for (auto& x : v) x = dist(gen);
    return SignalOf(v);
  }();
  return s;
}

RqaSettings Epoch(int length, Rescaling rescaling, float radius) {
  RqaSettings s;
  s.firstStart = 1;
  s.firstEnd = length;
  s.shift = 0;
  s.epochs = 1;
  s.rescaling = rescaling;
  s.radius = radius;
  return s;
}

// A field of /proc/self/status ("VmRSS:", "VmHWM:"), in MB.
double StatusMegabytes(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field))) / 1024.0;
  return 0;
}

// Lowers the resident set's high-water mark to its current size (Linux).
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

template <bool Fast>
void RunEpoch(benchmark::State& state, const Signal& signal, RqaSettings settings) {
  ResetPeak();
  const double before = StatusMegabytes("VmRSS:");
  float sink = 0;
  for (auto _ : state) {
    const auto r =
        Fast ? ComputeRqaEpoch(signal, settings, 0) : ComputeRqaEpochReference(signal, settings, 0);
    sink += r->recurrence;
    state.counters["recurrence %"] = r->recurrence;
    state.counters["determinism %"] = r->determinism;
  }
  benchmark::DoNotOptimize(sink);
  const double cells = static_cast<double>(settings.firstEnd) * settings.firstEnd;
  state.counters["cells/s"] =
      benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak growth MB"] = StatusMegabytes("VmHWM:") - before;
}

void Huge(benchmark::State& state) {
  RunEpoch<true>(state, Noise(), Epoch(100000, Rescaling::Mean, 1.5f));
}

template <bool Fast>
void SineMean(benchmark::State& state) {
  RunEpoch<Fast>(state, Sine(), Epoch(static_cast<int>(state.range(0)), Rescaling::Mean, 1.5f));
}

template <bool Fast>
void SineAbsolute(benchmark::State& state) {
  RunEpoch<Fast>(state, Sine(),
                 Epoch(static_cast<int>(state.range(0)), Rescaling::Absolute, 0.05f));
}

template <bool Fast>
void NoiseAbsolute(benchmark::State& state) {
  RunEpoch<Fast>(state, Noise(),
                 Epoch(static_cast<int>(state.range(0)), Rescaling::Absolute, 5.0f));
}

template <bool Fast>
void NoiseMean(benchmark::State& state) {
  RunEpoch<Fast>(state, Noise(), Epoch(static_cast<int>(state.range(0)), Rescaling::Mean, 1.5f));
}

// 1000 epochs of 1000 points along the million-value series, the window's other defaults.
void ThousandEpochs(benchmark::State& state) {
  RqaSettings s;
  s.firstStart = 1;
  s.firstEnd = 1000;
  s.shift = 999;
  s.epochs = 1000;
  float sink = 0;
  for (auto _ : state)
    for (int e = 0; e < s.epochs; ++e) sink += ComputeRqaEpoch(Noise(), s, e)->recurrence;
  benchmark::DoNotOptimize(sink);
  state.counters["cells/s"] =
      benchmark::Counter(1e9, benchmark::Counter::kIsIterationInvariantRate);
}

template <bool Fast>
void Pairs(benchmark::State& state) {
  const int last = static_cast<int>(state.range(0));
  double sink = 0;
  for (auto _ : state) {
    if constexpr (Fast) {
      sink += ScanPairs(Noise(), 1, last, Embedding{3, 10, Norm::Euclidean})->sum;
    } else {
      // The rescaling pass as written: one VectorDistance per pair.
      PairScanResult r;
      for (int i = 1; i < last; ++i) {
        double row = 0;
        for (int j = i + 1; j <= last; ++j)
          row += static_cast<float>(VectorDistance(Noise(), i, j, 0, 3, 10));
        r.sum += row;
      }
      sink += r.sum;
    }
  }
  benchmark::DoNotOptimize(sink);
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(last) * last,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

// Each case as "<case>/fast" and, where the literal algorithm finishes in seconds, beside it as
// "<case>/reference"; the reporter prints their ratio.
const bool kRegistered = [] {
  const auto add = [](const std::string& name, void (*run)(benchmark::State&)) {
    return benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kSecond)->UseRealTime();
  };
  const auto pair = [&](const std::string& name, void (*fast)(benchmark::State&),
                        void (*reference)(benchmark::State&), int length) {
    add(name + "/fast", fast)->Arg(length);
    if (reference) add(name + "/reference", reference)->Arg(length);
  };
  add("noise mean L=100000/fast", Huge)->Iterations(1);
  pair("sine mean L=2000", SineMean<true>, SineMean<false>, 2000);
  pair("sine mean L=10000", SineMean<true>, SineMean<false>, 10000);
  pair("sine absolute L=10000", SineAbsolute<true>, nullptr, 10000);
  pair("noise absolute L=2000", NoiseAbsolute<true>, NoiseAbsolute<false>, 2000);
  pair("noise absolute L=10000", NoiseAbsolute<true>, nullptr, 10000);
  pair("noise absolute L=30000", NoiseAbsolute<true>, nullptr, 30000);
  pair("noise mean L=10000", NoiseMean<true>, NoiseMean<false>, 10000);
  pair("pair scan L=10000", Pairs<true>, Pairs<false>, 10000);
  add("1000 epochs L=1000 mean/fast", ThousandEpochs)->Iterations(1);
  return true;
}();

}  // namespace
}  // namespace tesmar::rqa

RATIO_BENCHMARK_MAIN();
