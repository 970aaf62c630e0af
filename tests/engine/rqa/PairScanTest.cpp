#include <gtest/gtest.h>

#include "Series.h"
#include <omp.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/plot/VectorDistance.h"
#include "engine/rqa/PairScan.h"

namespace tesmar::rqa {
namespace {

using tesmar::testing::Noise;
using tesmar::testing::Series;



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
        const auto fast = ScanPairs(s, r.first, r.last, norm, r.m, r.delay);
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

TEST(PairScan, NoPairsAndCancelling) {
  const Signal s = Noise(2000, 3);
  const auto none = ScanPairs(s, 9, 9, 0, 3, 1);
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none->pairs, 0);
  EXPECT_EQ(none->sum, 0);

  int calls = 0, lastRows = -1;
  const auto done = ScanPairs(s, 1, 1500, 0, 3, 1, [&](int rows) {
    EXPECT_GE(rows, lastRows);
    lastRows = rows;
    ++calls;
    return true;
  });
  ASSERT_TRUE(done.has_value());
  EXPECT_GE(calls, 1);
  EXPECT_EQ(lastRows, 1499);  // the last call reports every row finished

  EXPECT_FALSE(ScanPairs(s, 1, 1500, 0, 3, 1, [](int) { return false; }).has_value());
}

}  // namespace
}  // namespace tesmar::rqa
