/*
 * Tests the correlation-sum engine: its pair counts must equal those of a reference count for each
 * embedding dimension, its local slopes and scaling estimate are checked on a hand-built curve,
 * and work shares, validation and the result file are covered. Settings fills in the fields the
 * tests vary and leaves the other fields of CorrelationSumSettings at their defaults. Each run
 * uses a NullFeedback, so no progress or cancel is involved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Series.h"
#include "engine/field/CorrelationSum.h"
#include "reference/field/CorrelationSumReference.h"

namespace tesmar::field {
namespace {

CorrelationSumSettings Settings(int minDim, int maxDim, int delay, Metric norm, int theiler,
                                int radii = 40) {
  CorrelationSumSettings s;
  s.minDimension = minDim;
  s.maxDimension = maxDim;
  s.delay = delay;
  s.norm = norm;
  s.theiler = theiler;
  s.radii = radii;
  return s;
}

TEST(CorrelationSum, CountsAreThoseOfAPlainCount) {
  // Repeated values put pairs at distance 0 and exactly on radii.
  std::vector<float> steps;
  // (k * 7) % 5 cycles through the integers 0 to 4, so distances are whole numbers that repeat and
  // can fall exactly on a radius.
  for (int k = 0; k < 400; ++k) steps.push_back(static_cast<float>((k * 7) % 5));
  struct Case {
    Signal signal;
    CorrelationSumSettings s;
  } cases[] = {
      {testing::Noise(900, 5), Settings(1, 4, 2, Metric::Max, 1)},
      {testing::Henon(1200), Settings(1, 3, 1, Metric::Euclidean, 10, 25)},
      {testing::Logistic(700), Settings(2, 3, 3, Metric::Max, 40, 7)},
      {testing::Series(steps), Settings(1, 3, 1, Metric::Euclidean, 3, 5)},
      // A deeper tree: many leaf pairs straddle a radius.
      {testing::Henon(2500), Settings(3, 3, 2, Metric::Max, 1)},
  };
  for (const Case& c : cases) {
    NullFeedback quiet;
    const auto fast = CorrelationSums(c.signal, c.s, quiet);
    ASSERT_TRUE(fast.has_value());
    // One curve for each dimension from minDimension to maxDimension inclusive.
    ASSERT_EQ(fast->curves.size(),
              static_cast<std::size_t>(c.s.maxDimension - c.s.minDimension + 1));
    // Each curve is compared whole against the reference count for its own dimension.
    for (const CorrelationCurve& curve : fast->curves)
      EXPECT_EQ(curve, CorrelationCurveReference(c.signal, c.s, curve.dimension))
          << "dimension " << curve.dimension;
  }
}

TEST(CorrelationSum, SlopesAndEstimateFollowTheCurve) {
  // C = r^2 on exact radii: every defined slope is 2.
  CorrelationCurve c;
  c.pairs = 1 << 20;  // r^2 times it is a whole number
  for (int k = 0; k < 6; ++k) {
    // Radii 1/32, 1/16, ..., 1; r^2 * 2^20 = 2^(2k + 10) closer pairs, so C = r^2 exactly.
    const double r = std::pow(2.0, k - 5);
    c.radius.push_back(r);
    c.closer.push_back(static_cast<long long>(std::llround(r * r * c.pairs)));
  }
  c.closer[0] = 0;  // no pair closer than the smallest distance
  const std::vector<double> slope = LocalSlopes(c);
  EXPECT_TRUE(std::isnan(slope[0]));
  EXPECT_TRUE(std::isnan(slope[1]));  // needs C at the radius below
  for (int k = 2; k < 5; ++k) EXPECT_NEAR(slope[k], 2, 1e-9);
  // The last radius has no defined slope either.
  EXPECT_TRUE(std::isnan(slope[5]));
  // The region 0.01 to 0.3 holds radii 1/32 to 1/4; the undefined slopes among them do not spoil
  // the estimate, which comes out as 2.
  EXPECT_NEAR(ScalingEstimate(c, 0.01, 0.3), 2, 1e-9);
  EXPECT_TRUE(std::isnan(ScalingEstimate(c, 0.5, 0.9)));  // no defined slope in the region
}

TEST(CorrelationSum, HenonScalesNearItsDimension) {
  const Signal henon = testing::Henon(5000);
  NullFeedback quiet;
  const auto r = CorrelationSums(henon, Settings(2, 2, 1, Metric::Max, 1), quiet);
  // Max norm, dimension 2 of a 5000-point Henon series: the fit over radii 1e-4 to 1e-2 must lie
  // within 0.1 of 1.22.
  EXPECT_NEAR(ScalingEstimate(r->curves[0], 1e-4, 1e-2), 1.22, 0.1);
}

TEST(CorrelationSum, SharesSplitTheDimensions) {
  const Signal signal = testing::Noise(300, 2);
  const CorrelationSumSettings s = Settings(1, 5, 1, Metric::Max, 1);
  NullFeedback quiet;
  const auto whole = CorrelationSums(signal, s, quiet);
  // Share {1, 2} of dimensions 1 to 5 keeps every second dimension from index 1, that is
  // dimensions 2 and 4, equal to curves 1 and 3 of the whole run.
  const auto second = CorrelationSums(signal, s, quiet, {1, 2});
  ASSERT_EQ(second->curves.size(), 2u);
  EXPECT_EQ(second->curves[0], whole->curves[1]);
  EXPECT_EQ(second->curves[1], whole->curves[3]);
}

TEST(CorrelationSum, RefusesWhatHasNoPairsOrNoScale) {
  const Signal shortSeries = testing::Noise(20, 1);
  // Validate returns a message only for a refused option set.
  CorrelationSumSettings fit = Settings(1, 2, 1, Metric::Max, 1);
  // fitFrom above fitTo leaves an empty fit region.
  fit.fitFrom = 0.1;
  fit.fitTo = 0.01;
  // A constant series puts every pair at distance 0.
  const Signal constant = testing::Series(std::vector<float>(50, 2.0f));
  EXPECT_TRUE(  // 17 vectors of dimension 5: none 17 apart
      CorrelationSumAnalysis::Validate(shortSeries, Settings(1, 5, 4, Metric::Max, 4)).has_value());
  EXPECT_TRUE(CorrelationSumAnalysis::Validate(shortSeries, fit).has_value());
  EXPECT_TRUE(
      CorrelationSumAnalysis::Validate(constant, Settings(1, 2, 1, Metric::Max, 1)).has_value());
  // The same short series with a Theiler window of 3 instead of 4 is accepted.
  EXPECT_FALSE(
      CorrelationSumAnalysis::Validate(shortSeries, Settings(1, 5, 4, Metric::Max, 3)).has_value());
}

TEST(CorrelationSum, ResultFileWritesUndefinedSlopesAsMinusOne) {
  CorrelationSumResult r;
  r.curves.push_back({2, {0.5, 1, 2}, {0, 1, 4}, 4});
  // Closer counts 0, 1, 4 over 4 pairs give C = 0, 0.25, 1; no slope of this curve is defined, so
  // each is written as -1, and lines end in CRLF.
  EXPECT_EQ(CorrelationSumAnalysis::ResultFile({}, r),
            "m,r,C,local_slope\r\n2,0.5,0,-1\r\n2,1,0.25,-1\r\n2,2,1,-1\r\n");
}

}  // namespace
}  // namespace tesmar::field
