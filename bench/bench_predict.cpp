// One-step prediction of 1 000 points of the Hénon map from a static training set of 100 000
// points (m = 3, delay 1, Euclidean): the fast candidate scan (vectorised, both cores, and on
// one core) beside the plain scan that forms every distance with NeighborDistance and offers
// every candidate to InsertNeighbor.

#include <vector>

#include "RatioReporter.h"
#include "engine/prediction/Predictors.h"

namespace tesmar::prediction {
namespace {

const Signal& Henon() {
  static const Signal s = [] {
    std::vector<float> v(101000);
    double x = 0.1, y = 0.1;
    for (int k = 0; k < 100 + static_cast<int>(v.size()); ++k) {
      const double nx = 1 - 1.4 * x * x + y;
      y = 0.3 * x;
      x = nx;
      if (k >= 100) v[static_cast<std::size_t>(k - 100)] = static_cast<float>(x);
    }
    Signal signal;
    signal.Assign(v.data(), static_cast<int>(v.size()), SignalSource::DataFile);
    return signal;
  }();
  return s;
}

class LastErrorSink : public PredictionSink {
 public:
  void OnActual(int, double, bool) override {}
  void OnPredicted(int, double) override {}
  void OnErrors(int, double e, double) override { error = e; }
  double error = 0;
};

void OneStep(benchmark::State& state, PredictorType predictor, int K, ScanKind scan,
             int threads) {
  PredictionSettings s;
  s.m = 3;
  s.tau = 1;
  s.K = K;
  s.predictor = predictor;
  s.trainFrom = 1;
  s.trainTo = 100000;
  s.predictFrom = 100001;
  s.predictTo = 101000;
  SilentPlatform platform;
  for (auto _ : state) {
    LastErrorSink sink;
    PredictionRun(Henon(), s, sink, platform, {scan, threads});
    state.counters["normalized error"] = sink.error;
  }
  state.counters["points/s"] = benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate);
}

const bool registered = [] {
  const auto add = [](const std::string& name, PredictorType predictor, int K) {
    benchmark::RegisterBenchmark((name + "/fast").c_str(), OneStep, predictor, K, ScanKind::Fast, 0)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark((name + " one thread/fast").c_str(), OneStep, predictor, K,
                                 ScanKind::Fast, 1)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark((name + "/reference").c_str(), OneStep, predictor, K,
                                 ScanKind::Plain, 1)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
  };
  add("one-step 1000 of 100000 constant K=5", PredictorType::LocallyConstant, 5);
  add("one-step 1000 of 100000 linear K=10", PredictorType::LocallyLinear, 10);
  return true;
}();

}  // namespace
}  // namespace tesmar::prediction

RATIO_BENCHMARK_MAIN();
