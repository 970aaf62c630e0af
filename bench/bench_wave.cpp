// Loading a 10-minute 44.1 kHz 16-bit stereo WAV file (26.46 million frames, 106 MB) through the
// open-signal command, beside plain reads of the same file.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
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

// The plain read of the same file into new memory of its size, as any loader must fill that much
// fresh memory: on a virtual machine first touching new pages costs more than the read itself.
void PlainReadIntoNewMemory(benchmark::State& state) {
  const std::string& path = TenMinuteWave();
  const std::size_t size = std::filesystem::file_size(path);
  for (auto _ : state) {
    std::unique_ptr<char[]> memory(new char[size]);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::size_t total = 0, got = 0;
    while ((got = std::fread(memory.get() + total, 1, std::min<std::size_t>(1 << 20, size - total),
                             f)) > 0)
      total += got;
    std::fclose(f);
    benchmark::DoNotOptimize(memory.get());
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(kFrames) * 4);
}

// The read alone: the file through one reused 1 MiB block, decoded into nothing.
void PlainReadIntoOneBlock(benchmark::State& state) {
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
BENCHMARK(PlainReadIntoNewMemory)
    ->Name("load 10 min stereo wav/reference")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PlainReadIntoOneBlock)
    ->Name("read 10 min stereo wav, one block")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tesmar

RATIO_BENCHMARK_MAIN();
