/*
 * Checks ColorIndex, which maps a distance above a base to a colour-table entry, or to -1 outside
 * the corridor. Also checks that DrawRecurrencePlot paints every pixel as that mapping gives,
 * using grey for -1. The cases cover the three mapping modes, a two-colour table and an inverted
 * corridor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/plot/RecurrencePlot.h"

namespace tesmar {
namespace {

TEST(ColorIndex, MapsTheCorridorLinearly) {
  DistanceRanges r;
  r.lowerBound = 0.5f;
  r.upperBound = 3.0f;
  r.colorScale = 102;  // 255 / (3.0 - 0.5)
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float v;
    int entry;
  } cases[] = {{0.5f, 0},     {1.0f, 51}, {3.0f, 254}, {std::nextafter(3.0f, 4.0f), -1},
               {0.4999f, -1}, {nan, -1}};
  // The entry is (v - 0.5) * 102. So 1.0 gives 51, and 3.0 gives 255, which equals the colour
  // count and goes to the last entry, 254. A value just above the upper bound, one below the lower
  // bound, or NaN gives -1.
  for (const auto& c : cases) EXPECT_EQ(ColorIndex(c.v, 0.5f, r, 255), c.entry) << c.v;

  // Two colours: the lower half of the range gives entry 0, the upper half entry 1.
  r.lowerBound = 0;
  r.upperBound = 1;
  r.colorScale = 2;
  // With a scale of 2, 0.49 gives 0.98, which is entry 0. 0.5 gives exactly 1. 1.0 gives 2, the
  // count, which is held at entry 1.
  EXPECT_EQ(ColorIndex(0.49f, 0, r, 2), 0);
  EXPECT_EQ(ColorIndex(0.5f, 0, r, 2), 1);
  EXPECT_EQ(ColorIndex(1.0f, 0, r, 2), 1);
}

Signal Noise(int n) {
  // The fixed seed 11 makes the signal, and with it every expected pixel, the same on each run.
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> dist(-2.0f, 2.0f);
  std::vector<float> v(static_cast<std::size_t>(n));
  for (auto& x : v) x = dist(gen);
  Signal s;
  s.Assign(v.data(), n, SignalSource::DataFile);
  return s;
}

ColorTable DistinctTable() {
  ColorTable t{};
  // Red holds the low byte of k and green the high byte, so entries differ and a wrong index shows
  // as a wrong pixel.
  for (int k = 0; k < kColorTableSize; ++k)
    t[static_cast<std::size_t>(k)] = {static_cast<std::uint8_t>(k),
                                      static_cast<std::uint8_t>(k >> 8), 7};
  return t;
}

// Every pixel of the fast renderer is the colour the definition gives its matrix element, at
// row j and byte offset 3i of the bottom-up raster.
TEST(DrawRecurrencePlot, EveryPixelFollowsTheDefinition) {
  const Signal s = Noise(3000);
  const ColorTable table = DistinctTable();
  struct Setup {
    int mapping, colors, lower, upper, bounds, xStart, size;
  };
  const Setup setups[] = {
      {MapLocal, 255, 0, 20, BoundsLocal, 1, 3000},
      {MapGlobal, 255, 0, 20, BoundsLocal, 500, 300},
      {MapBetweenBounds, 37, 4, 15, BoundsGlobal, 1, 3000},
      {MapLocal, 2, 0, 20, BoundsLocal, 1, 3000},
      {MapLocal, 255, 12, 8, BoundsLocal, 1, 3000},
  };
  for (const auto& u : setups) {
    PlotParameters p;
    p.dimension = 3;
    p.delay = 4;
    p.mappingMode = u.mapping;
    p.colorCount = u.colors;
    p.lowerStep = u.lower;
    p.upperStep = u.upper;
    p.boundsMode = u.bounds;
    RecurrencePlot plot;
    ASSERT_EQ(plot.CalculateDistances(s, p, {u.xStart, 1, u.size}), DistanceOutcome::Done);
    Raster raster(kPlotSide, kPlotSide);
    plot.DrawRecurrencePlot(p, table, raster);
    const auto& r = plot.ranges();
    // Each mapping mode measures from its own base: the global minimum, the local minimum, or the
    // corridor's lower bound.
    const float base = u.mapping == MapGlobal  ? r.globalMin
                       : u.mapping == MapLocal ? r.localMin
                                               : r.lowerBound;
    int grey = 0;
    for (int i = 0; i < kPlotSide; ++i) {
      for (int j = 0; j < kPlotSide; ++j) {
        const int k = ColorIndex(plot.matrix().at(i, j), base, r, p.colorCount);
        const Rgb want = k < 0 ? kOutsideGrey : table[static_cast<std::size_t>(k)];
        grey += k < 0;
        ASSERT_EQ(raster.Get(i, j), want) << "pixel " << i << "," << j << " mapping " << u.mapping;
      }
    }
    // A lower step of 12 above an upper step of 8 leaves no distance inside the corridor, so every
    // pixel must be grey.
    if (u.lower > u.upper) {
      EXPECT_EQ(grey, kPlotSide * kPlotSide);  // inverted corridor
    }
  }
}

TEST(DrawRecurrencePlot, DiagonalHasEntryZeroAndGlobalMappingClamps) {
  const Signal s = Noise(2000);
  ColorTable table = DistinctTable();
  PlotParameters p;
  RecurrencePlot plot;
  ASSERT_EQ(plot.CalculateDistances(s, p, {1, 1, 2000}), DistanceOutcome::Done);
  Raster raster(kPlotSide, kPlotSide);
  plot.DrawRecurrencePlot(p, table, raster);
  // Each vector compared with itself has distance zero, which maps to entry 0 along the diagonal.
  for (int k = 0; k < kPlotSide; ++k) EXPECT_EQ(raster.Get(k, k), table[0]);
  // Rows of 3-byte pixels are padded to a multiple of 4, so the 423-pixel plot's 1269 bytes become
  // 1272.
  EXPECT_EQ(raster.stride(), 1272);
  // The raw bytes are blue, green, red.
  EXPECT_EQ(raster.data()[0], table[0].b);
  EXPECT_EQ(raster.data()[2], table[0].r);
}

}  // namespace
}  // namespace tesmar
