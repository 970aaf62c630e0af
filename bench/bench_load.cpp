// Loading a text file of 1 000 000 numbers: both passes of the open-signal command.

#include <cstdio>
#include <filesystem>
#include <random>

#include "BenchData.h"
#include "RatioReporter.h"
#include "engine/input/OpenSignal.h"

namespace tesmar {
namespace {

void Load(benchmark::State& state) {
  const std::string& path = MillionNumbersFile();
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
