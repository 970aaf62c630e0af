#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "Series.h"
#include "engine/plot/DistanceMatrix.h"
#include "engine/plot/RecurrencePlot.h"
#include "engine/plot/VectorDistance.h"

namespace tesmar {
namespace {

using tesmar::testing::Noise;
using tesmar::testing::Series;

Signal Ramp(int n) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) v[static_cast<std::size_t>(k)] = static_cast<float>(k + 1);
  return Series(v);
}

TEST(VectorDistance, Norms) {
  // Vectors (1, 10) and (4, 14) differ by (3, 4).
  const Signal s = Series({1, 10, 4, 14});
  const struct {
    int norm;
    double expected;
  } cases[] = {{Euclidean, 5}, {Minimum, 3}, {Maximum, 4}, {3, 0}, {-1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(VectorDistance(s, 1, 3, c.norm, 2, 1), c.expected) << c.norm;
    EXPECT_EQ(VectorDistance(s, 3, 1, c.norm, 2, 1), c.expected) << c.norm;  // order-free
  }
  // m = 1: every norm is the absolute difference.
  for (int norm : {Euclidean, Minimum, Maximum}) EXPECT_EQ(VectorDistance(s, 4, 1, norm, 1, 1), 13);
}

TEST(VectorDistance, SumsInSinglePrecision) {
  // 1 + 1e-8^2... : squares of 1 and 1e-4 summed in float lose the small one.
  const Signal s = Series({0, 0, 1, 1e-4f});
  const float sum = 1.0f + 1e-4f * 1e-4f;
  EXPECT_EQ(VectorDistance(s, 1, 3, Euclidean, 2, 1), std::sqrt(static_cast<double>(sum)));
  EXPECT_EQ(VectorDistance(s, 1, 3, Euclidean, 2, 1), 1.0);
}

// The vectorised, threaded matrix must equal the plain definition bit for bit.
TEST(FillDistances, MatchesTheDefinition) {
  const Signal s = Noise(20000, 7);
  std::mt19937 gen(3);
  for (int m : {1, 2, 3, 10, 37, 100}) {
    const int delay = m == 1 ? 1 : 1 + static_cast<int>(gen() % 50);
    const int last = s.count() - (m - 1) * delay;
    std::uniform_int_distribution<int> pick(1, last);
    std::vector<int> xs(kPlotSide), ys(kPlotSide);
    for (auto& x : xs) x = pick(gen);
    for (auto& y : ys) y = pick(gen);
    for (int norm : {0, 1, 2, 5}) {
      std::vector<float> fast(kPlotSide * kPlotSide), plain(kPlotSide * kPlotSide);
      FillDistances(s.values(), xs.data(), ys.data(), norm, m, delay, fast.data());
      FillDistancesReference(s.values(), xs.data(), ys.data(), norm, m, delay, plain.data());
      EXPECT_EQ(0, std::memcmp(fast.data(), plain.data(), fast.size() * sizeof(float)))
          << "m " << m << " norm " << norm;
    }
  }
}

TEST(UpdateRange, MaximumSkipsValuesThatLoweredTheMinimum) {
  float lo = 1000000.0f, hi = -1000000.0f;
  const float v[] = {5, 3, 4};
  UpdateRange(v, 3, lo, hi);
  EXPECT_EQ(lo, 3);
  EXPECT_EQ(hi, 4);  // 5 lowered the minimum when it came, so it never reached the maximum
}

class CalculateDistancesTest : public ::testing::Test {
 protected:
  DistanceOutcome Run(const Signal& s, ViewRequest view) {
    return plot.CalculateDistances(s, p, view);
  }
  RecurrencePlot plot;
  PlotParameters p;
};

TEST_F(CalculateDistancesTest, DefaultViewOf500Values) {
  const Signal s = Ramp(500);
  p = DefaultPlotParameters(500, 0);
  ASSERT_EQ(Run(s, {1, 1, p.size}), DistanceOutcome::Done);
  EXPECT_EQ(p.size, 499);
  EXPECT_FALSE(plot.viewControls().zoomOutEnabled);  // the view spans the whole series
  EXPECT_TRUE(plot.viewControls().zoomInEnabled);
  EXPECT_EQ(static_cast<float>(498 / 422.0L), 1.1800948f);
  // On a ramp the distance of X and Y is |X - Y|: column 0 holds the sampled Y indices minus 1.
  EXPECT_EQ(plot.matrix().at(0, 0), 0);
  EXPECT_EQ(plot.matrix().at(422, 0), 498);  // X_422 = 499
  EXPECT_EQ(plot.ranges().localMin, 0);
  EXPECT_EQ(plot.ranges().localMax, 498);
  EXPECT_EQ(plot.ranges().globalMin, 0);
  EXPECT_EQ(plot.ranges().globalMax, 499);  // samples 1..V = 500
  EXPECT_EQ(plot.labels().min, "0.00");
  EXPECT_EQ(plot.labels().mean, "249.00");
  EXPECT_EQ(plot.labels().max, "498.00");
  EXPECT_EQ(plot.ranges().colorScale, static_cast<float>(255 / 498.0L));
}

TEST_F(CalculateDistancesTest, ViewSizeRules) {
  const Signal s = Ramp(1000);
  ASSERT_EQ(Run(s, {1, 1, 424}), DistanceOutcome::Done);
  EXPECT_EQ(plot.matrix().at(422, 0), 422);  // X_422 = 423: index 424 is not sampled
  ASSERT_EQ(Run(s, {1, 1, 10}), DistanceOutcome::Done);
  EXPECT_EQ(plot.matrix().at(46, 0), 0);  // s = 9/422: index 1 covers samples 0..46
  EXPECT_EQ(plot.matrix().at(47, 0), 1);
  EXPECT_EQ(plot.matrix().at(422, 0), 9);
  EXPECT_EQ(Run(s, {1, 1, 5}), DistanceOutcome::Done);
  EXPECT_FALSE(plot.viewControls().zoomInEnabled);
  EXPECT_EQ(Run(s, {1, 1, 6}), DistanceOutcome::Done);
  EXPECT_TRUE(plot.viewControls().zoomInEnabled);
  EXPECT_EQ(Run(s, {1, 1, 2}), DistanceOutcome::InvalidView);
  EXPECT_EQ(Run(s, {999, 1, 100}), DistanceOutcome::InvalidView);
  // Starts below 1 become 1; the view never reaches index N - f.
  EXPECT_EQ(Run(s, {-5, 990, 50}), DistanceOutcome::Done);
  EXPECT_EQ(p.xStart, 1);
  EXPECT_EQ(p.size, 10);
}

TEST_F(CalculateDistancesTest, LongVectorsShrinkTheView) {
  const Signal s = Ramp(5000);
  p.dimension = 50;
  p.delay = 100;
  ASSERT_EQ(Run(s, {1, 1, 5000 - 4900}), DistanceOutcome::Done);
  EXPECT_EQ(p.size, 99);
  EXPECT_FALSE(plot.viewControls().zoomOutEnabled);
  p.dimension = 51;
  EXPECT_EQ(Run(s, {1, 1, 99}), DistanceOutcome::InvalidView);  // f = 5000 leaves nothing
  EXPECT_FALSE(CanShowSeries(3));
  EXPECT_TRUE(CanShowSeries(4));
}

TEST_F(CalculateDistancesTest, CorridorSteps) {
  const Signal s = Ramp(500);  // local and global range both from 0; local max 498, global 499
  const struct {
    int lower, upper, bounds;
    float lowerBound, upperBound;
  } cases[] = {
      {0, 20, BoundsLocal, 0, 498},
      {10, 10, BoundsLocal, 249, 249},
      {12, 8, BoundsLocal, static_cast<float>(12 * 0.05L * 498),
       static_cast<float>(8 * 0.05L * 498)},
      {1, 20, BoundsGlobal, static_cast<float>(0.05L * 499), 499},
  };
  for (const auto& c : cases) {
    p.lowerStep = c.lower;
    p.upperStep = c.upper;
    p.boundsMode = c.bounds;
    ASSERT_EQ(Run(s, {1, 1, 500}), DistanceOutcome::Done);
    EXPECT_EQ(plot.ranges().lowerBound, c.lowerBound) << c.lower << " " << c.upper;
    EXPECT_EQ(plot.ranges().upperBound, c.upperBound) << c.lower << " " << c.upper;
  }
}

TEST_F(CalculateDistancesTest, FlatRangeGivesScaleOne) {
  const Signal s = Series(std::vector<float>(600, 2.5f));
  for (int mode : {MapGlobal, MapLocal, MapBetweenBounds}) {
    p.mappingMode = mode;
    ASSERT_EQ(Run(s, {1, 1, 600}), DistanceOutcome::Done);
    EXPECT_EQ(plot.ranges().colorScale, 1.0f) << mode;
  }
  // Between bounds keeps the previous label texts when the corridor is empty.
  const Signal r = Ramp(600);
  p.mappingMode = MapLocal;
  Run(r, {1, 1, 600});
  const RangeLabels before = plot.labels();
  p.mappingMode = MapBetweenBounds;
  p.lowerStep = p.upperStep = 10;
  Run(r, {1, 1, 600});
  EXPECT_EQ(plot.labels().max, before.max);
  EXPECT_EQ(plot.ranges().colorScale, 1.0f);
}

TEST_F(CalculateDistancesTest, MovieModeSkipsTheViewCheckButNeverReadsPastTheSeries) {
  const Signal s = Ramp(500);
  p.size = 0;
  EXPECT_EQ(plot.CalculateDistances(s, p, {1, 1, 501}, true), DistanceOutcome::InvalidView);
  EXPECT_EQ(plot.CalculateDistances(s, p, {1, 1, 500}, true), DistanceOutcome::Done);
}

}  // namespace
}  // namespace tesmar
