// Loading a 10-minute 44.1 kHz 16-bit stereo WAV file (26.46 million frames, 106 MB) through the
// open-signal command, beside a plain read of the same file into memory: the load should come
// close to the rate at which the machine reads the file at all.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "engine/input/OpenSignal.h"

namespace tesmar {
namespace {

constexpr std::uint32_t kFrames = 44100 * 600;

void Put32(std::FILE* f, std::uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

const std::string& TenMinuteWave() {
  static const std::string path = [] {
    const auto p = std::filesystem::temp_directory_path() / "tesmar-bench-10min.wav";
    const std::uint32_t bytes = kFrames * 4;
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite("RIFF", 1, 4, f);
    Put32(f, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    const unsigned char fmt[20] = {16, 0, 0,    0,    1, 0, 2, 0, 0x44, 0xAC,
                                   0,  0, 0x10, 0xB1, 2, 0, 4, 0, 16,   0};
    std::fwrite(fmt, 1, sizeof fmt, f);
    std::fwrite("data", 1, 4, f);
    Put32(f, bytes);
    std::vector<std::int16_t> block(2 * 44100);
    std::uint32_t seed = 1;
    for (int second = 0; second < 600; ++second) {
      for (auto& s : block) {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<std::int16_t>(seed >> 16);
      }
      std::fwrite(block.data(), 2, block.size(), f);
    }
    std::fclose(f);
    return p.string();
  }();
  return path;
}

void Load(benchmark::State& state) {
  const std::string& path = TenMinuteWave();
  SilentPlatform platform;
  for (auto _ : state) {
    Signal signal;
    if (OpenSignalFile(path, signal, platform, {}) != OpenOutcome::Loaded ||
        signal.count() != static_cast<int>(kFrames))
      state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(kFrames) * 4);
}

// The same bytes read into memory in 1 MiB blocks, decoded into nothing.
void PlainRead(benchmark::State& state) {
  const std::string& path = TenMinuteWave();
  std::vector<char> block(1 << 20);
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::size_t total = 0, got = 0;
    while ((got = std::fread(block.data(), 1, block.size(), f)) > 0) total += got;
    std::fclose(f);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(kFrames) * 4);
}

BENCHMARK(Load)->Name("load 10 min stereo wav/fast")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainRead)
    ->Name("load 10 min stereo wav/reference")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tesmar

RATIO_BENCHMARK_MAIN();
