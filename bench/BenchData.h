#pragma once
// The long series of the benchmarks: a text file of 1 000 000 normally distributed numbers in the
// temporary folder, made once, and 1 000 000 values of the logistic map in memory.

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/input/Signal.h"

inline const std::string& MillionNumbersFile() {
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

// A series holding v, as a file read into the program would.
inline tesmar::Signal SignalOf(const std::vector<float>& v) {
  tesmar::Signal s;
  s.Assign(v.data(), static_cast<int>(v.size()), tesmar::SignalSource::DataFile);
  return s;
}

inline const tesmar::Signal& MillionLogistic() {
  static const tesmar::Signal s = [] {
    std::vector<float> v(1000000);
    double x = 0.4;
    for (auto& y : v) y = static_cast<float>(x = 3.9 * x * (1 - x));
    return SignalOf(v);
  }();
  return s;
}
