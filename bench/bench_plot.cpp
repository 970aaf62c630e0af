// Redraws of the recurrence plot (distances, ranges, corridor, pixels) on a 1 000 000-value
// series, the engine beside a plain single-threaded version of the same definition.

#include <array>
#include <cmath>
#include <vector>

#include "BenchData.h"
#include "RatioReporter.h"
#include "engine/plot/RecurrencePlot.h"
#include "engine/plot/VectorDistance.h"

namespace tesmar {
namespace {

const Signal& Series() {
  return MillionLogistic();
}

// Dimension 1 keeps delay 1; larger dimensions use delay 10, so at m = 100 each embedded vector
// spans (100 − 1) × 10 = 990 samples. Every other field keeps its default.
PlotParameters Params(int m) {
  PlotParameters p;
  p.dimension = m;
  p.delay = m == 1 ? 1 : 10;
  return p;
}

// The definition as written: one VectorDistance per pixel, both passes every time, the colour
// of each pixel from its own extended-precision product.
void ReferenceRedraw(const Signal& s, const PlotParameters& p, const ColorTable& table,
                     std::vector<float>& d, Raster& raster) {
  const int n = kPlotSide;
  // f is the embedding span in samples: m = 10 with delay 10 gives f = 90.
  const int f = (p.dimension - 1) * p.delay;
  // With f never negative here, this is count − 1 − f, the last start whose vector stays inside
  // the series.
  const int size = std::min(s.count(), s.count() - 1 - f);
  // Pixel index i maps to start 1 + i·step, truncated. For a million values at m = 1, step = 999
  // 998 / 422 ≈ 2369.66, so i = 1 starts at 2370.
  const float step = static_cast<float>((size - 1) / 422.0L);
  DistanceRanges r;
  // These are sentinels that the first distance replaces in UpdateRange, as long as distances stay
  // within ±1 000 000.
  r.localMin = r.globalMin = 1000000;
  r.localMax = r.globalMax = -1000000;
  for (int i = 0; i < n; ++i) {
    const int x = static_cast<int>(1 + static_cast<long double>(i) * step);
    for (int j = 0; j < n; ++j) {
      const int y = static_cast<int>(1 + static_cast<long double>(j) * step);
      const float v = static_cast<float>(VectorDistance(s, x, y, p.norm, p.dimension, p.delay));
      d[static_cast<std::size_t>(i) * n + j] = v;
      // The local range comes from the same pixels that are coloured below.
      UpdateRange(&v, 1, r.localMin, r.localMax);
    }
  }
  // The second pass forms every distance again on its own grid over count − f − 1 values and only
  // feeds the global range. The definition runs it on every redraw.
  const float sg = static_cast<float>((s.count() - f - 1) / 422.0L);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const float v = static_cast<float>(VectorDistance(
          s, static_cast<int>(i * static_cast<long double>(sg) + 1),
          static_cast<int>(j * static_cast<long double>(sg) + 1), p.norm, p.dimension, p.delay));
      UpdateRange(&v, 1, r.globalMin, r.globalMax);
    }
  // The corridor bounds sit lowerStep and upperStep twentieths of the way across the local range:
  // lo = 0, hi = 2 and lowerStep = 3 give 0.3.
  const long double lo = r.localMin, hi = r.localMax;
  r.lowerBound = static_cast<float>(lo + p.lowerStep * 0.05L * (hi - lo));
  r.upperBound = static_cast<float>(lo + p.upperStep * 0.05L * (hi - lo));
  r.colorScale = static_cast<float>(p.colorCount / (hi - lo));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Each pixel's colour comes from its stored distance and the local minimum. A negative index
      // puts it outside the corridor, and it is painted kOutsideGrey.
      const int k = ColorIndex(d[static_cast<std::size_t>(i) * n + j], r.localMin, r, p.colorCount);
      raster.Set(i, j, k < 0 ? kOutsideGrey : table[static_cast<std::size_t>(k)]);
    }
}

void Fast(benchmark::State& state) {
  const Signal& s = Series();
  PlotParameters p = Params(static_cast<int>(state.range(0)));
  // One RecurrencePlot serves every iteration, so later redraws may reuse what earlier ones left,
  // unlike FastColdGlobal.
  RecurrencePlot plot;
  ColorTable table{};
  Raster raster(kPlotSide, kPlotSide);
  for (auto _ : state) {
    plot.CalculateDistances(s, p, {1, 1, s.count()});
    plot.DrawRecurrencePlot(p, table, raster);
    benchmark::DoNotOptimize(raster.data());
  }
}

// A new embedding each time: the global pass cannot come from the last redraw.
void FastColdGlobal(benchmark::State& state) {
  const Signal& s = Series();
  PlotParameters p = Params(static_cast<int>(state.range(0)));
  ColorTable table{};
  Raster raster(kPlotSide, kPlotSide);
  for (auto _ : state) {
    // A fresh plot each iteration keeps nothing from the previous redraw.
    RecurrencePlot plot;
    plot.CalculateDistances(s, p, {1, 1, s.count()});
    plot.DrawRecurrencePlot(p, table, raster);
    benchmark::DoNotOptimize(raster.data());
  }
}

void Reference(benchmark::State& state) {
  const Signal& s = Series();
  const PlotParameters p = Params(static_cast<int>(state.range(0)));
  ColorTable table{};
  Raster raster(kPlotSide, kPlotSide);
  // The distance buffer is allocated once, outside the timed loop, and every redraw overwrites it.
  std::vector<float> d(static_cast<std::size_t>(kPlotSide) * kPlotSide);
  for (auto _ : state) {
    ReferenceRedraw(s, p, table, d, raster);
    benchmark::DoNotOptimize(raster.data());
  }
}

// Each dimension registers a /fast and /reference pair under one name, so the ratio reporter can
// set them side by side.
BENCHMARK(Fast)->Name("redraw/m:1/fast")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Reference)
    ->Name("redraw/m:1/reference")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Fast)->Name("redraw/m:10/fast")->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Reference)
    ->Name("redraw/m:10/reference")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Fast)->Name("redraw/m:100/fast")->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Reference)
    ->Name("redraw/m:100/reference")
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(FastColdGlobal)
    ->Name("redraw new embedding/m:1/fast")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(FastColdGlobal)
    ->Name("redraw new embedding/m:10/fast")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(FastColdGlobal)
    ->Name("redraw new embedding/m:100/fast")
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tesmar

RATIO_BENCHMARK_MAIN();
