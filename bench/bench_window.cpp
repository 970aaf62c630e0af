// The main window as a user meets it, on the offscreen platform: opening a 1 000 000-value file
// up to its first plot, and Apply at dimension 10.

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "BenchData.h"
#include "QtBenchMain.h"
#include "ui/app/TFormRecurrencePlot.h"

namespace tesmar::ui {
namespace {

// The platform is constructed before the window, so as a function-local static it is destroyed
// after it. The window is built on first call and kept for the process, so both benchmarks share
// it, and ApplyDimension10 may find the file already opened by OpenFirstPlot.
TFormRecurrencePlot& Window() {
  static SilentPlatform platform;
  static TFormRecurrencePlot window(platform, TESMAR_DATA_DIR "/maps", TESMAR_DATA_DIR "/help");
  return window;
}

void OpenFirstPlot(benchmark::State& state) {
  const QString path = QString::fromStdString(MillionNumbersFile());
  for (auto _ : state) {
    Window().OpenSignalFile(path);
    // Events posted while the file opens are handled inside the timed iteration, so what they do
    // is counted in the time.
    QCoreApplication::processEvents();
  }
}

void ApplyDimension10(benchmark::State& state) {
  auto& w = Window();
  // Opens the file only when the window does not already hold 1 000 000 values, as when this
  // benchmark runs alone.
  if (w.signal().count() != 1000000) w.OpenSignalFile(QString::fromStdString(MillionNumbersFile()));
  auto* dimension = w.findChild<QScrollBar*>("ScrollBarDimension");
  auto* delay = w.findChild<QScrollBar*>("ScrollBarDelay");
  auto* apply = w.findChild<QPushButton*>("BitApply");
  // Set once, outside the loop: every click applies the same dimension 10 and delay 5.
  dimension->setValue(10);
  delay->setValue(5);
  for (auto _ : state) {
    apply->click();
    QCoreApplication::processEvents();
  }
}

BENCHMARK(OpenFirstPlot)
    ->Name("open 1M file + first plot/fast")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ApplyDimension10)
    ->Name("apply m:10 on 1M values/fast")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tesmar::ui

QT_RATIO_BENCHMARK_MAIN()
