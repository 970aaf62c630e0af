// The views on the offscreen platform: general statistics of 1 000 000 values beside a plain
// pass over them; the time series chart of 1 000 000 values from Show Chart to the painted
// chart, and a repaint of it zoomed; the phase space plot of 30 000 and 1 000 000 coloured
// points from Show Plot to the painted plot; the pointer read-out over each chart of 1 000 000
// points (in time order, and in the phase space's order).

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <cmath>
#include <cstdlib>

#include "QtBenchMain.h"
#include "engine/platform/Platform.h"
#include "engine/views/Statistics.h"
#include "ui/common/ChartView.h"
#include "ui/views/TFormChart.h"
#include "ui/views/TFormStateSpaceChart.h"

namespace tesmar::ui {
namespace {

// The Lorenz attractor's x, so that the portraits have the shape users look at.
const Signal& Lorenz() {
  static const Signal s = [] {
    std::vector<float> v(1000000);
    double x = 1, y = 1, z = 1;
    const double h = 0.005;
    for (auto& out : v) {
      const double dx = 10 * (y - x), dy = x * (28 - z) - y, dz = x * y - 8.0 / 3 * z;
      x += h * dx;
      y += h * dy;
      z += h * dz;
      out = static_cast<float>(x);
    }
    Signal signal;
    signal.Assign(v.data(), static_cast<int>(v.size()), SignalSource::DataFile);
    return signal;
  }();
  return s;
}

void Statistics(benchmark::State& state) {
  for (auto _ : state) {
    Feedback quiet;
    benchmark::DoNotOptimize(StatisticsAnalysis::Run(Lorenz(), {}, quiet));
  }
}

void PlainPass(benchmark::State& state) {
  for (auto _ : state) {
    double sum = 0;
    const float* x = Lorenz().values() + 1;
    for (int i = 0; i < Lorenz().count(); ++i) sum += x[i];
    benchmark::DoNotOptimize(sum);
  }
}

SilentPlatform& Quiet() {
  static SilentPlatform platform;
  return platform;
}

TFormChart& TimeSeries() {
  // Left for the end of the program: a window must not outlive the application.
  static TFormChart& w = *new TFormChart(Lorenz(), Quiet(), nullptr);
  if (!w.isVisible()) {
    w.resize(1000, 700);
    w.show();
  }
  return w;
}

void ShowTimeSeries(benchmark::State& state) {
  TFormChart& w = TimeSeries();
  for (auto _ : state) w.BitShowClick();
}

void ZoomedRepaint(benchmark::State& state) {
  TFormChart& w = TimeSeries();
  if (w.chart()->pointCount(0) == 0) w.BitShowClick();
  const QRect area = w.chart()->plot()->axisRect()->rect();
  int k = 0;
  for (auto _ : state) {
    // A different window of a few thousand points each time.
    const int left = area.left() + (k++ % 50) * area.width() / 100;
    w.chart()->zoomTo(QRect(left, area.top(), area.width() / 100 + 2, area.height()));
    w.chart()->plot()->replot(QCustomPlot::rpImmediateRefresh);
    state.PauseTiming();
    w.chart()->undoZoom();
    w.chart()->plot()->replot(QCustomPlot::rpImmediateRefresh);
    state.ResumeTiming();
  }
}

void WholeRepaint(benchmark::State& state) {
  TFormChart& w = TimeSeries();
  if (w.chart()->pointCount(0) == 0) w.BitShowClick();
  for (auto _ : state) w.chart()->plot()->replot(QCustomPlot::rpImmediateRefresh);
}

void ShowPhaseSpace(benchmark::State& state) {
  static TFormStateSpaceChart& w = *new TFormStateSpaceChart(Lorenz(), Quiet(), nullptr);
  if (!w.isVisible()) w.show();
  w.resize(1000, 700);
  w.findChild<QScrollBar*>("ScrollDelay")->setValue(8);
  w.findChild<QScrollBar*>("ScrollLast")->setValue(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    w.BitShowClick();
    w.chart()->plot()->replot(QCustomPlot::rpImmediateRefresh);
  }
}

// One pointer move's read-out, at points across the plot area.
void Readout(benchmark::State& state, ChartView* chart) {
  chart->plot()->replot(QCustomPlot::rpImmediateRefresh);
  const QRect area = chart->plot()->axisRect()->rect();
  int k = 0;
  for (auto _ : state) {
    const QPoint at(area.left() + (k * 37) % area.width(), area.top() + (k * 53) % area.height());
    ++k;
    benchmark::DoNotOptimize(chart->readoutAt(at));
  }
}

void TimeSeriesReadout(benchmark::State& state) {
  TFormChart& w = TimeSeries();
  if (w.chart()->pointCount(0) == 0) w.BitShowClick();
  Readout(state, w.chart());
}

void PhaseSpaceReadout(benchmark::State& state) {
  static TFormStateSpaceChart& w = *new TFormStateSpaceChart(Lorenz(), Quiet(), nullptr);
  if (!w.isVisible()) {
    w.show();
    w.resize(1000, 700);
    w.findChild<QScrollBar*>("ScrollDelay")->setValue(8);
    w.findChild<QScrollBar*>("ScrollLast")->setValue(1000000);
    w.BitShowClick();
  }
  Readout(state, w.chart());
}

BENCHMARK(Statistics)->Name("statistics of 1M/fast")->Unit(benchmark::kMillisecond);
BENCHMARK(PlainPass)->Name("statistics of 1M/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(ShowTimeSeries)
    ->Name("time series chart of 1M, show")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ZoomedRepaint)
    ->Name("time series chart of 1M, zoomed repaint")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(WholeRepaint)
    ->Name("time series chart of 1M, whole repaint")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ShowPhaseSpace)
    ->Name("phase space plot, show")
    ->Arg(30000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(TimeSeriesReadout)
    ->Name("time series chart of 1M, pointer read-out")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PhaseSpaceReadout)
    ->Name("phase space plot of 1M, pointer read-out")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesmar::ui

QT_RATIO_BENCHMARK_MAIN()
