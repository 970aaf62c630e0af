#pragma once
// A text file of 1 000 000 normally distributed numbers in the temporary folder, made once.

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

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
