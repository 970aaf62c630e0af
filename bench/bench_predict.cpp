// One-step prediction of 1 000 points of the Hénon map from a static training set of 100 000
// points (m = 3, delay 1, Euclidean): the fast candidate scan (vectorised, both cores, and on
// one core) beside the plain scan that forms every distance with NeighborDistance and offers
// every candidate to InsertNeighbor.

#include <vector>

#include "RatioReporter.h"
#include "reference/prediction/PredictionReference.h"
#include "tests/support/Series.h"

namespace tesmar::prediction {
namespace {

const Signal& Henon() {
  static const Signal s = testing::Henon(101000);
  return s;
}

void OneStep(benchmark::State& state, PredictorType predictor, int K, bool reference, int threads) {
  PredictionSettings s;
  s.m = 3;
  s.tau = 1;
  s.K = K;
  s.predictor = predictor;
  s.trainFrom = 1;
  s.trainTo = 100000;
  s.predictFrom = 100001;
  s.predictTo = 101000;
  NullFeedback quiet;
  for (auto _ : state) {
    const auto r = reference ? PredictionRunReference(Henon(), s, quiet)
                             : PredictionRun(Henon(), s, quiet, {}, {threads, {}});
    state.counters["normalized error"] = r.result ? r.result->normalizedError : 0;
  }
  state.counters["points/s"] =
      benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate);
}

const bool registered = [] {
  const auto add = [](const std::string& name, PredictorType predictor, int K) {
    benchmark::RegisterBenchmark((name + "/fast").c_str(), OneStep, predictor, K, false, 0)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((name + " one thread/fast").c_str(), OneStep, predictor, K, false,
                                 1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((name + "/reference").c_str(), OneStep, predictor, K, true, 1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
  };
  add("one-step 1000 of 100000 constant K=5", PredictorType::LocallyConstant, 5);
  add("one-step 1000 of 100000 linear K=10", PredictorType::LocallyLinear, 10);
  return true;
}();

}  // namespace
}  // namespace tesmar::prediction

RATIO_BENCHMARK_MAIN();
