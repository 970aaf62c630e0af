#pragma once
// The main() of the benchmarks that need windows: a QApplication on the offscreen platform
// (unless another is asked for), then the benchmarks with the ratio table.

#include <QApplication>
#include <cstdlib>

#include "RatioReporter.h"

#define QT_RATIO_BENCHMARK_MAIN()                                                    \
  int main(int argc, char** argv) {                                                 \
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1); \
    QApplication app(argc, argv);                                                   \
    benchmark::Initialize(&argc, argv);                                             \
    RatioReporter reporter;                                                         \
    benchmark::RunSpecifiedBenchmarks(&reporter);                                   \
    benchmark::Shutdown();                                                          \
    return 0;                                                                       \
  }
