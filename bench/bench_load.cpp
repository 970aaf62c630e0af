// Loading a text file of 1 000 000 numbers: both passes of the open-signal command.

#include <cstdio>
#include <filesystem>
#include <random>

#include "RatioReporter.h"
#include "input/OpenSignal.h"

namespace tesmar {
namespace {

const std::string& MillionNumbers() {
  static const std::string path = [] {
    const auto p = std::filesystem::temp_directory_path() / "tesmar-bench-1M.dat";
    std::FILE* f = std::fopen(p.c_str(), "w");
    std::mt19937 gen(1);
    std::normal_distribution<double> dist(0, 10);
    for (int k = 0; k < 1000000; ++k) std::fprintf(f, "%.6f\n", dist(gen));
    std::fclose(f);
    return p.string();
  }();
  return path;
}

void Load(benchmark::State& state) {
  const std::string& path = MillionNumbers();
  SilentPlatform platform;
  for (auto _ : state) {
    Signal signal;
    if (OpenSignalFile(path, signal, platform, {}) != OpenOutcome::Loaded)
      state.SkipWithError("load failed");
  }
}

BENCHMARK(Load)->Name("load 1M numbers/fast")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tesmar

RATIO_BENCHMARK_MAIN();
