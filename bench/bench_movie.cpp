// Movie frames on a 1 000 000-value series: the cost of one frame of each movie type (the
// palette frame beside a plain per-pixel version), the frame rate the movie screen reaches while
// playing, and the processor time a paused movie takes over 10 seconds.

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "BenchData.h"
#include "RatioReporter.h"
#include "engine/plot/Movie.h"
#include "ui/app/TFormMovie.h"
#include "ui/app/TFormRecurrencePlot.h"

namespace tesmar {
namespace {

const Signal& Series() {
  return MillionLogistic();
}

// The plot a movie starts from: dimension 10, delay 10, a view that leaves most of the series
// after it, so that every movie type can be chosen.
struct Start {
  PlotParameters params;
  RecurrencePlot plot;
  ColorTable table{};
  MovieOrigin origin;
  Start() {
    params.dimension = 10;
    params.delay = 10;
    plot.CalculateDistances(Series(), params, {100000, 300000, 200000});
    for (int k = 0; k < kColorTableSize; ++k)
      table[static_cast<std::size_t>(k)] = {static_cast<std::uint8_t>(k), 0, 0};
    origin = MakeMovieOrigin(Series().count(), params, plot.ranges());
  }
};

void PaletteFast(benchmark::State& state) {
  Start s;
  const auto image = ColorIndexImage(s.plot, s.params);
  Raster raster(kPlotSide, kPlotSide);
  int offset = 0;
  for (auto _ : state) {
    DrawPaletteFrame(image, offset = (offset + 3) % 256, s.table, raster);
    benchmark::DoNotOptimize(raster.data());
  }
}

// The definition pixel by pixel: the index, the offset, modulo 256, the table, the pixel.
void PaletteReference(benchmark::State& state) {
  Start s;
  const auto image = ColorIndexImage(s.plot, s.params);
  Raster raster(kPlotSide, kPlotSide);
  int offset = 0;
  for (auto _ : state) {
    offset = (offset + 3) % 256;
    for (int i = 0; i < kPlotSide; ++i)
      for (int j = 0; j < kPlotSide; ++j)
        raster.Set(i, j,
                   s.table[static_cast<std::size_t>(
                       (image[static_cast<std::size_t>(i) * kPlotSide + j] + offset) % 256)]);
    benchmark::DoNotOptimize(raster.data());
  }
}

// Frames of a playing movie: each step changes the cycled parameter, so a dimension or delay
// frame also recomputes the global range of its new embedding.
void Frames(benchmark::State& state, MovieType type, float from, float to, int speed) {
  Start s;
  MovieSequence m;
  m.Choose(type, s.origin);
  m.SetValues(from, to);
  m.Play();
  Raster raster(kPlotSide, kPlotSide);
  for (auto _ : state) {
    m.Advance(speed, true);
    DrawMovieFrame(type, Series(), m.frame(), s.plot, s.table, raster);
    benchmark::DoNotOptimize(raster.data());
  }
}

void Dimension(benchmark::State& state) {
  Frames(state, MovieType::Dimension, 9, 11, 1);
}
void Delay(benchmark::State& state) {
  Frames(state, MovieType::Delay, 9, 11, 1);
}
void TimeIndex(benchmark::State& state) {
  Frames(state, MovieType::TimeIndex, 100000, 200000, 3);
}
void MatrixSize(benchmark::State& state) {
  Frames(state, MovieType::MatrixSize, 150000, 250000, 20);
}
// The corridor frame greys what lies above its bound in the opening plot's colours.
void Corridor(benchmark::State& state) {
  Start s;
  MovieSequence m;
  m.Choose(MovieType::Corridor, s.origin);
  m.Play();
  const auto colours = CorridorColours(s.plot, s.params, s.table);
  Raster raster(kPlotSide, kPlotSide);
  for (auto _ : state) {
    m.Advance(3, true);
    DrawCorridorFrame(colours, s.plot.matrix(), m.frame().upperBound, raster);
    benchmark::DoNotOptimize(raster.data());
  }
}

// The same frame as a full redraw of the plot with the frame's corridor.
void CorridorRedraw(benchmark::State& state) {
  Start s;
  MovieSequence m;
  m.Choose(MovieType::Corridor, s.origin);
  m.Play();
  Raster raster(kPlotSide, kPlotSide);
  for (auto _ : state) {
    m.Advance(3, true);
    DrawMovieFrame(MovieType::Corridor, Series(), m.frame(), s.plot, s.table, raster);
    benchmark::DoNotOptimize(raster.data());
  }
}

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

void Wait(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// The movie screen on the 1 000 000-value file: the palette movie played for 3 seconds, then
// paused for 10. Counters: frames per second while playing, percent of one core while paused.
void Screen(benchmark::State& state) {
  SilentPlatform platform;
  ui::TFormRecurrencePlot window(platform, TESMAR_DATA_DIR "/maps", TESMAR_DATA_DIR "/help");
  window.OpenSignalFile(QString::fromStdString(MillionNumbersFile()));
  window.show();
  for (auto _ : state) {
    window.PlayMovieClick();
    auto* screen = window.movieScreen();
    screen->play->click();
    const long long before = window.movieFrames();
    Wait(3000);
    state.counters["playing fps"] = (window.movieFrames() - before) / 3.0;
    screen->pause->click();
    const double cpu = ProcessSeconds();
    Wait(10000);
    state.counters["paused cpu %"] = (ProcessSeconds() - cpu) / 10.0 * 100;
    screen->stop->click();
  }
}

BENCHMARK(PaletteFast)->Name("frame palette/fast")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PaletteReference)
    ->Name("frame palette/reference")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(Dimension)
    ->Name("frame dimension m:10/fast")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Delay)->Name("frame delay m:10/fast")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TimeIndex)
    ->Name("frame time index m:10/fast")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(MatrixSize)
    ->Name("frame matrix size m:10/fast")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Corridor)->Name("frame corridor/fast")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(CorridorRedraw)
    ->Name("frame corridor/reference")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(Screen)
    ->Name("movie screen play 3 s, pause 10 s")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace tesmar

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
