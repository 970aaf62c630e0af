#pragma once
// Console output of Google Benchmark plus a closing table: for every benchmark named
// "<case>/fast" beside "<case>/reference", the wall time of each in seconds and their ratio both
// ways (goals are written as engine / floor, speed-ups as reference / engine).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
      seconds_[Normalised(r.benchmark_name())] =
          r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-40s %12s %12s %10s %10s\n", "case", "fast s", "reference s", "fast/ref",
                "ref/fast");
    for (const auto& [name, fast] : seconds_) {
      const auto cut = name.find("/fast");
      if (cut == std::string::npos) continue;
      std::string ref = name;
      ref.replace(cut, 5, "/reference");
      const auto it = seconds_.find(ref);
      if (it == seconds_.end()) {
        std::printf("%-40s %12.4g\n", name.substr(0, cut).c_str(), fast);
        continue;
      }
      std::printf("%-40s %12.4g %12.4g %10.3g %10.3g\n", name.substr(0, cut).c_str(), fast,
                  it->second, fast / it->second, it->second / fast);
    }
  }

 private:
  // Fixed iteration counts differ between a fast case and its slow reference: leave them out.
  static std::string Normalised(std::string name) {
    const auto at = name.find("/iterations:");
    if (at != std::string::npos) name.erase(at, name.find('/', at + 1) - at);
    return name;
  }
  std::map<std::string, double> seconds_;
};

#define RATIO_BENCHMARK_MAIN()                    \
  int main(int argc, char** argv) {               \
    benchmark::Initialize(&argc, argv);           \
    RatioReporter reporter;                       \
    benchmark::RunSpecifiedBenchmarks(&reporter); \
    benchmark::Shutdown();                        \
    return 0;                                     \
  }
