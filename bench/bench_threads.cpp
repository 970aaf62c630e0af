// Two threads must never be slower than one, even while another process keeps a core busy. The
// batch rqa's many tiny epochs (dimension 1, epochs of 5 points shifted by 1 over 30 000 values),
// epochs of 1 000 points, and noise reduction of 3 000 Hénon values with the window's defaults,
// each with the default team and with one thread, while a child process spins on one core (for
// two minutes at most). The closing table gives the default team's time over one thread's.
//
// The program waits passively as tesmar and tesmar-batch do; --default-wait leaves OpenMP's own
// wait policy (spinning for a while), to see what the policy is worth.

#include <benchmark/benchmark.h>
#include <omp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchData.h"
#include "engine/platform/ThreadPolicy.h"
#include "engine/prediction/NoiseReduction.h"
#include "engine/rqa/Rqa.h"

namespace tesmar {
namespace {

const Signal& Noisy30k() {
  static const Signal s = [] {
    std::vector<float> v(30000);
    double x = 0.4;
    for (std::size_t k = 0; k < v.size(); ++k) {
      x = 3.9 * x * (1 - x);
      v[k] = static_cast<float>(std::sin(0.01 * static_cast<double>(k)) + 0.3 * x);
    }
    return SignalOf(v);
  }();
  return s;
}

const Signal& Henon3k() {
  static const Signal s = [] {
    std::vector<float> v(3000);
    double x = 0.1, y = 0.1;
    for (int k = 0; k < 100 + static_cast<int>(v.size()); ++k) {
      const double nx = 1 - 1.4 * x * x + y;
      y = 0.3 * x;
      x = nx;
      if (k >= 100) v[static_cast<std::size_t>(k - 100)] = static_cast<float>(x);
    }
    return SignalOf(v);
  }();
  return s;
}

// As tesmar-batch rqa sets them: the given values clamped, then every epoch that fits.
rqa::RqaSettings Rqa(int dimension, int firstEnd, int shift) {
  const Signal& signal = Noisy30k();
  rqa::RqaSettings s = rqa::RqaAnalysis::Defaults(signal);
  s.embedding.dimension = dimension;
  s.firstEnd = firstEnd;
  s.shift = shift;
  s = rqa::RqaAnalysis::Clamp(s, signal);
  s.epochs = rqa::RqaRangesFor(s, signal.count()).epochs.max;
  return s;
}

template <class Module>
void Run(benchmark::State& state, const Signal* signal, typename Module::Settings s, int threads) {
  const int team = omp_get_max_threads();
  omp_set_num_threads(threads > 0 ? threads : team);
  NullFeedback quiet;
  for (auto _ : state) {
    const auto outcome = Module::Run(*signal, s, quiet);
    if (!outcome.result) state.SkipWithError("the run failed");
  }
  omp_set_num_threads(team);
}

template <class Module>
void Add(const std::string& name, const Signal& signal, typename Module::Settings s) {
  for (const int threads : {0, 1})
    benchmark::RegisterBenchmark((name + (threads ? "/one thread" : "/default threads")).c_str(),
                                 Run<Module>, &signal, s, threads)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
}

// The console's lines, then for every case its two times and their ratio.
class ThreadRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        seconds_[r.benchmark_name().substr(0, r.benchmark_name().find("/min_time"))] =
            r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-40s %14s %14s %14s\n", "case (a core busy elsewhere)", "default /ms",
                "one thread /ms", "default/one");
    for (const auto& [name, many] : seconds_) {
      const auto cut = name.find("/default threads");
      if (cut == std::string::npos) continue;
      const auto one = seconds_.find(name.substr(0, cut) + "/one thread");
      if (one == seconds_.end()) continue;
      std::printf("%-40s %14.2f %14.2f %14.2f\n", name.substr(0, cut).c_str(), many * 1e3,
                  one->second * 1e3, many / one->second);
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

// A child that spins on one core until killed, or for two minutes at most.
pid_t StartBusyNeighbour() {
  const pid_t child = fork();
  if (child != 0) return child;
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  volatile unsigned long spin = 0;
  while (std::chrono::steady_clock::now() < end)
    for (int k = 0; k < 1000000; ++k) spin = spin + 1;
  _exit(0);
}

}  // namespace
}  // namespace tesmar

int main(int argc, char** argv) {
  bool defaultWait = false;
  for (int k = 1; k < argc; ++k)
    if (std::strcmp(argv[k], "--default-wait") == 0) defaultWait = true;
  if (!defaultWait) tesmar::ApplyThreadWaitPolicy(argv);
  std::vector<char*> rest;
  for (int k = 0; k < argc; ++k)
    if (std::strcmp(argv[k], "--default-wait") != 0) rest.push_back(argv[k]);
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());

  using namespace tesmar;
  Add<rqa::RqaAnalysis>("rqa m=1 epochs of 5 points", Noisy30k(), Rqa(1, 5, 1));
  Add<rqa::RqaAnalysis>("rqa m=3 epochs of 1000 points", Noisy30k(), Rqa(3, 1000, 1000));
  Add<prediction::NoiseReductionAnalysis>("denoise N=3000 defaults", Henon3k(), {});

  const pid_t neighbour = StartBusyNeighbour();
  ThreadRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  kill(neighbour, SIGKILL);
  waitpid(neighbour, nullptr, 0);
  benchmark::Shutdown();
  return 0;
}
