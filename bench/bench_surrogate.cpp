// Surrogates of N = 100 000 Hénon values: one surrogate of each method (iaaft to convergence or
// its 1000 rounds), and a surrogate test's scaling over threads: `significance --measure
// stats:kurtosis` (the measure costs nothing beside the IAAFT surrogates) with 16 surrogates of
// 20 000 values on two threads ("fast") against one ("reference"); the ratio is the speed-up.
// The same over MPI processes is in tools/bench_mpi.sh.

#include <benchmark/benchmark.h>
#include <omp.h>

#include <memory>

#include "BenchData.h"
#include "RatioReporter.h"
#include "cli/FieldMeasure.h"
#include "engine/complexity/SurrogateTest.h"

namespace tesmar {
namespace {

std::vector<float> Henon(int n) {
  std::vector<float> v(static_cast<std::size_t>(n));
  double x = 0.1, y = 0.1;
  for (int k = 0; k < 100 + n; ++k) {
    const double nx = 1 - 1.4 * x * x + y;
    y = 0.3 * x;
    x = nx;
    if (k >= 100) v[static_cast<std::size_t>(k - 100)] = static_cast<float>(x);
  }
  return v;
}

void OneSurrogate(benchmark::State& state, complexity::SurrogateMethod method) {
  static const std::vector<float> data = Henon(100000);
  int rounds = 0;
  long k = 1;
  for (auto _ : state) {
    const auto s = complexity::MakeSurrogate(data, {method, 1, 1000}, k++);
    rounds = s->iterations;
  }
  state.counters["rounds"] = rounds;
}
BENCHMARK_CAPTURE(OneSurrogate, shuffle, complexity::SurrogateMethod::Shuffle)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OneSurrogate, ft, complexity::SurrogateMethod::Ft)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OneSurrogate, aaft, complexity::SurrogateMethod::Aaft)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OneSurrogate, iaaft, complexity::SurrogateMethod::Iaaft)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void Significance(benchmark::State& state, int threads) {
  static const Signal signal = SignalOf(Henon(20000));
  const int team = omp_get_max_threads();
  omp_set_num_threads(threads);
  complexity::SurrogateTestAnalysis::Settings s;
  s.count = 16;
  const auto measure = std::make_shared<cli::FieldMeasure>(*cli::FindCommand("stats"), "kurtosis",
                                                           std::vector<std::string>{});
  s.measure = [measure](std::span<const float> x) { return (*measure)(x); };
  NullFeedback quiet;
  for (auto _ : state) {
    const auto outcome = complexity::SurrogateTestAnalysis::Run(signal, s, quiet);
    if (!outcome.result) state.SkipWithError("the test failed");
  }
  omp_set_num_threads(team);
}
// Two threads as "fast" beside one as "reference": the closing table's ratio is the speed-up.
const bool registered = [] {
  for (const int threads : {2, 1})
    benchmark::RegisterBenchmark(
        threads == 2 ? "Significance/iaaft_16x20000/fast" : "Significance/iaaft_16x20000/reference",
        Significance, threads)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2)
        ->UseRealTime();
  return true;
}();

}  // namespace
}  // namespace tesmar

RATIO_BENCHMARK_MAIN();
