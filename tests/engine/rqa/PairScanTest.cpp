#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <random>
#include <vector>

#include "RecordingFeedback.h"
#include "Series.h"
#include "engine/plot/VectorDistance.h"
#include "engine/rqa/PairScan.h"

namespace tesmar::rqa {
namespace {

using tesmar::testing::Noise;
using tesmar::testing::RecordingFeedback;

// The definition: each distance rounded to float, summed per row in ascending j, rows added in
// order; the running maximum starts at the first pair.
PairScanResult Plain(const Signal& s, int first, int last, int norm, int m, int delay) {
  PairScanResult r;
  r.maximum = static_cast<float>(VectorDistance(s, first, first + 1, norm, m, delay));
  for (int i = first; i < last; ++i) {
    double row = 0;
    for (int j = i + 1; j <= last; ++j) {
      const float d = static_cast<float>(VectorDistance(s, i, j, norm, m, delay));
      row += d;
      if (d > r.maximum) r.maximum = d;
      ++r.pairs;
    }
    r.sum += row;
  }
  return r;
}

TEST(PairScan, MatchesThePlainLoopBitForBit) {
  const Signal s = Noise(3000, 11);
  const struct {
    int first, last, m, delay;
  } ranges[] = {{1, 2, 1, 1},     {1, 6, 3, 2},    {17, 700, 3, 10}, {5, 1300, 7, 3},
                {100, 163, 1, 1}, {1, 1024, 2, 1}, {2, 1026, 40, 20}};
  const int defaultThreads = omp_get_max_threads();
  for (int threads : {1, 2}) {
    omp_set_num_threads(threads);
    for (const auto& r : ranges) {
      for (int norm : {0, 1, 2, 7}) {
        const auto fast = ScanPairs(s, r.first, r.last, {r.m, r.delay, static_cast<Norm>(norm)});
        const PairScanResult plain = Plain(s, r.first, r.last, norm, r.m, r.delay);
        ASSERT_TRUE(fast.has_value());
        EXPECT_EQ(fast->sum, plain.sum) << r.first << ".." << r.last << " norm " << norm;
        EXPECT_EQ(fast->maximum, plain.maximum) << r.first << ".." << r.last << " norm " << norm;
        EXPECT_EQ(fast->pairs, plain.pairs);
      }
    }
  }
  omp_set_num_threads(defaultThreads);
}

// Progress moves one unit per pair from where the caller's run stands and ends on the last pair;
// a cancel stops the scan at the next block.
TEST(PairScan, NoPairsProgressAndCancelling) {
  const Signal s = Noise(2000, 3);
  const Embedding e{3, 1, Norm::Euclidean};
  const auto none = ScanPairs(s, 9, 9, e);
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none->pairs, 0);
  EXPECT_EQ(none->sum, 0);
  EXPECT_EQ(PairCount(9, 9), 0);

  const double pairs = 1499.0 * 1500 / 2;
  EXPECT_EQ(PairCount(1, 1500), pairs);
  RecordingFeedback feedback;
  feedback.Start(100 + pairs);
  const auto done = ScanPairs(s, 1, 1500, e, feedback, 100);
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(feedback.positions.back(), 100 + pairs);

  // On one thread the scan stops right after the first block of four rows, 1499 + ... + 1496
  // pairs.
  const int defaultThreads = omp_get_max_threads();
  omp_set_num_threads(1);
  RecordingFeedback cancel(1);
  cancel.Start(pairs);
  EXPECT_FALSE(ScanPairs(s, 1, 1500, e, cancel).has_value());
  omp_set_num_threads(defaultThreads);
  EXPECT_EQ(cancel.positions.back(), 1499 + 1498 + 1497 + 1496);
}

}  // namespace
}  // namespace tesmar::rqa
