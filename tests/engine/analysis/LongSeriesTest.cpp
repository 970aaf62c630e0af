// Size and index arithmetic at the longest series one Signal holds (2^31 - 1 values), where int
// sums and products of lengths, dimensions and delays wrap unless they are taken in 64 bits.

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/analysis/WorkShare.h"
#include "engine/diagnostics/CorrelationDimension.h"
#include "engine/diagnostics/FalseNearestNeighbors.h"
#include "engine/input/Signal.h"
#include "engine/prediction/PredictionOptions.h"
#include "engine/rqa/PairScan.h"

namespace tesmar {
namespace {

constexpr int kLongest = static_cast<int>(Signal::kMaxCount);

TEST(LongSeries, PairAndItemCountsOfTheLongestSeries) {
  const std::int64_t rows = kLongest - 1;
  EXPECT_EQ(rqa::PairCount(1, kLongest), rows * (rows + 1) / 2);  // 2.3e18: near 2^61
  EXPECT_EQ(rqa::PairBlocks(1, kLongest), (rows + rqa::kPairBlockRows - 1) / rqa::kPairBlockRows);
  EXPECT_EQ(rqa::PairBlocks(kLongest, kLongest), 0);
  const WorkShare share{2, 3};
  EXPECT_EQ(share.Count(kLongest), (std::int64_t{kLongest} - 3) / 3 + 1);
  EXPECT_TRUE(share.Has(std::int64_t{kLongest} - 2));
}

// The carried neighbour's successor would lie past the end: the reference's own nearest is
// taken, not the carried one, whose b + 1 past it wraps below the length in int arithmetic.
TEST(LongSeries, CarriedFalseNeighbourNearTheEndOfTheLongestSeries) {
  const int carried = kLongest - 100, nearest = 17;
  EXPECT_EQ(diagnostics::FnnSettleNeighbor(2e6f, nearest, carried, 3, 100, kLongest), nearest);
  EXPECT_EQ(diagnostics::FnnSettleNeighbor(2e6f, nearest, carried, 2, 49, kLongest), carried);
}

// A first bin holding nine pairs in ten of a series past 1.3e9 values: ten times its count
// passes 2^63.
TEST(LongSeries, CrowdedFirstBinOfMorePairsThanTenTimesFitIn64Bits) {
  diagnostics::CdCounts c;
  c.width = 1;
  c.pairs = static_cast<double>(rqa::PairCount(1, kLongest));
  c.bins[0] = rqa::PairCount(1, kLongest) - 1000;
  c.bins[40] = 1000;
  EXPECT_EQ(diagnostics::CorrelationSlope(c, 2).fit, diagnostics::CdFit::Crowded);
}

TEST(LongSeries, PredictionBarsAndChecksOfTheLongestSeries) {
  const prediction::IntervalBars b = prediction::TrainingDefaults(kLongest);
  EXPECT_EQ(b.trainTo.maximum, kLongest);
  EXPECT_EQ(b.predictFrom.maximum, kLongest);  // the largest int, not N + 1 wrapped
  EXPECT_EQ(b.predictTo.maximum, kLongest);
  for (const prediction::Bar& bar : {b.trainFrom, b.trainTo, b.predictFrom, b.predictTo, b.trail})
    EXPECT_LE(bar.minimum, bar.maximum);
  // A span of embedding that passes the largest int leaves no training vector.
  prediction::PredictionSettings s;
  s.m = 3;
  s.tau = 1 << 30;
  s.trainFrom = 1;
  s.trainTo = kLongest;
  s.predictFrom = kLongest;
  s.predictTo = kLongest;
  s.oneStep = true;
  s.K = 4;
  EXPECT_EQ(prediction::ValidatePrediction(s, kLongest), prediction::kNotEnoughTrainingText);
}

}  // namespace
}  // namespace tesmar
