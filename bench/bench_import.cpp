// The import path's two passes on long inputs: a float32 .npy of 10^8 values and a CSV file of
// 10^7 rows, column 2. Throughput is the file's bytes per second; peak_rss_mb is the process's
// peak, which should stay near the series (4 bytes a value) plus a bounded buffer.
//   bench_import [--npy-values=N] [--csv-rows=N] [benchmark flags]

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/Import.h"

namespace tesmar {
namespace {

// Defaults; main replaces them from --npy-values= and --csv-rows= before any benchmark runs.
long long gNpyValues = 100000000;
long long gCsvRows = 10000000;

std::filesystem::path Folder() {
  // Made once. The file names carry their size, so an existing file of the requested size is
  // reused instead of written again.
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / "tesmar-bench-import";
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// Written a block at a time: generating the input must not raise the peak it measures.
std::string NpyFile() {
  const auto path = Folder() / ("f4_" + std::to_string(gNpyValues) + ".npy");
  if (std::filesystem::exists(path)) return path.string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::string header =
      "{'descr': '<f4', 'fortran_order': False, 'shape': (" + std::to_string(gNpyValues) + ",), }";
  // Pads the header with spaces so that the 10-byte preamble, the header and its newline total a
  // multiple of 64. For example, an 80-character header becomes 117 characters plus '\n', and 10 +
  // 118 = 128.
  header.resize(((10 + header.size() + 1 + 63) / 64) * 64 - 10 - 1, ' ');
  header += '\n';
  // Preamble of the .npy format 1.0: the magic bytes, then major and minor version, then the
  // header length as a little-endian 16-bit count.
  const unsigned char head[10] = {0x93,
                                  'N',
                                  'U',
                                  'M',
                                  'P',
                                  'Y',
                                  1,
                                  0,
                                  static_cast<unsigned char>(header.size() & 0xff),
                                  static_cast<unsigned char>(header.size() >> 8)};
  std::fwrite(head, 1, 10, f);
  std::fwrite(header.data(), 1, header.size(), f);
  std::vector<float> block(1 << 16);
  for (long long done = 0; done < gNpyValues;) {
    const long long n = std::min<long long>(block.size(), gNpyValues - done);
    // Values repeat every 9973 and run from 0 to 4986 in steps of 0.5, which a float holds
    // exactly.
    for (long long k = 0; k < n; ++k) block[k] = static_cast<float>((done + k) % 9973) * 0.5f;
    std::fwrite(block.data(), sizeof(float), static_cast<std::size_t>(n), f);
    done += n;
  }
  std::fclose(f);
  return path.string();
}

std::string CsvFile() {
  const auto path = Folder() / ("rows_" + std::to_string(gCsvRows) + ".csv");
  if (std::filesystem::exists(path)) return path.string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("time,value\n", f);
  // One header row, then an index and a value in [−4.5, 5.472]. The value is column 2, which Csv
  // selects.
  for (long long k = 0; k < gCsvRows; ++k)
    std::fprintf(f, "%lld,%.6f\n", k, static_cast<double>(k % 9973) * 0.001 - 4.5);
  std::fclose(f);
  return path.string();
}

void Import(benchmark::State& state, const std::string& path, const input::ImportOptions& o) {
  SilentPlatform quiet;
  for (auto _ : state) {
    Signal signal;
    if (ImportSignalFile(path, o, signal, quiet) != OpenOutcome::Loaded)
      state.SkipWithError("import failed");
    benchmark::DoNotOptimize(signal.values());
  }
  // Throughput is measured in the file's bytes, not the series' values.
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is the peak of the whole process so far, in kilobytes on Linux. A case run after
  // another reports at least the earlier peak.
  state.counters["peak_rss_mb"] = usage.ru_maxrss / 1024.0;
}

void Npy(benchmark::State& state) {
  Import(state, NpyFile(), {});
}
void Csv(benchmark::State& state) {
  input::ImportOptions o;
  o.column = "2";
  Import(state, CsvFile(), o);
}

BENCHMARK(Npy)->Name("import float32 npy")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Csv)->Name("import csv column")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tesmar

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int k = 0; k < argc; ++k) {
    // Own flags are taken out, so the benchmark library sees only its own. k starts at 0 so
    // argv[0] stays first. atoll yields 0 for text that is not a number.
    if (std::strncmp(argv[k], "--npy-values=", 13) == 0) {
      tesmar::gNpyValues = std::atoll(argv[k] + 13);
    } else if (std::strncmp(argv[k], "--csv-rows=", 11) == 0) {
      tesmar::gCsvRows = std::atoll(argv[k] + 11);
    } else {
      rest.push_back(argv[k]);
    }
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
