/*
 * Checks the space-time separation analysis, which gives one row per time separation dt with ten
 * distance levels, p10 to p100, taken from the sorted distances between embedded points that lie
 * dt apart. The first test compares the fast computation with a reference computation on noise, a
 * sine and a six-point series. The second works out levels by hand and asks for a single row. The
 * last checks the CSV text written for a result.
 */
#include <gtest/gtest.h>

#include "Series.h"
#include "engine/field/SpaceTimeSeparation.h"
#include "reference/field/SpaceTimeReference.h"

namespace tesmar::field {
namespace {

// Fills only the four fields the tests vary; every other setting keeps its default.
SpaceTimeSettings Settings(int dimension, int delay, Metric norm, int maxSeparation) {
  SpaceTimeSettings s;
  s.dimension = dimension;
  s.delay = delay;
  s.norm = norm;
  s.maxSeparation = maxSeparation;
  return s;
}

// In the third case, six points embedded in one dimension leave exactly one pair at dt 5, points 1
// and 6.
TEST(SpaceTimeSeparation, LevelsAreThoseOfSortedDistances) {
  struct Case {
    Signal signal;
    SpaceTimeSettings s;
  } cases[] = {
      {testing::Noise(503, 4), Settings(3, 2, Metric::Max, 40)},
      {testing::Sine(400, 37), Settings(2, 5, Metric::Euclidean, 60)},
      {testing::Series({1, 2, 3, 4, 5, 6}), Settings(1, 1, Metric::Max, 5)},  // one pair at dt 5
  };
  for (const Case& c : cases) {
    NullFeedback quiet;
    const auto fast = SpaceTimeSeparation(c.signal, c.s, quiet);
    EXPECT_EQ(*fast, SpaceTimeReference(c.signal, c.s));
  }
}

TEST(SpaceTimeSeparation, HandWorkedLevelsAndShares) {
  // Distances at dt = 1: |1|, |2|, |4|, |8|, |16| of 0 1 3 7 15 31; at dt = 2: 3 6 12 24.
  const Signal s = testing::Series({0, 1, 3, 7, 15, 31});
  NullFeedback quiet;
  // Level k of a row is the value at (k + 1) x 10 % of that row's sorted distances: with five
  // pairs, 10 % is the first distance and 50 % the third.
  const auto r = SpaceTimeSeparation(s, Settings(1, 1, Metric::Max, 2), quiet);
  EXPECT_EQ(r->rows[0].level[0], 1);  // 10 % of 5 pairs: the first
  EXPECT_EQ(r->rows[0].level[4], 4);  // 50 %: the third
  EXPECT_EQ(r->rows[0].level[9], 16);
  EXPECT_EQ(r->rows[1].level[4], 6);  // 50 % of 4 pairs: the second
  // With the extra {1, 2} argument one row comes back, and it must equal the dt 2 row of the full
  // run.
  const auto second = SpaceTimeSeparation(s, Settings(1, 1, Metric::Max, 2), quiet, {1, 2});
  ASSERT_EQ(second->rows.size(), 1u);
  EXPECT_EQ(second->rows[0], r->rows[1]);
  // Six points embedded in dimension 2 give five vectors, so no pair lies 5 apart; Validate is
  // expected to return a value for these settings.
  EXPECT_TRUE(SpaceTimeAnalysis::Validate(s, Settings(2, 1, Metric::Max, 5)).has_value());
}

TEST(SpaceTimeSeparation, ResultFile) {
  SpaceTimeResult r;
  r.rows.push_back({1, {0.5, 1, 1, 1, 1, 1, 1, 1, 1, 2.25}});
  // The header is dt followed by the ten percent levels, each line ends in CRLF, and numbers are
  // written without trailing zeros, so 0.5 and 2.25 stay as given.
  EXPECT_EQ(SpaceTimeAnalysis::ResultFile({}, r),
            "dt,p10,p20,p30,p40,p50,p60,p70,p80,p90,p100\r\n1,0.5,1,1,1,1,1,1,1,1,2.25\r\n");
}

}  // namespace
}  // namespace tesmar::field
