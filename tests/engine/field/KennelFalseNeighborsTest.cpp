/*
 * Tests the Kennel false-nearest-neighbour criterion: its counts must equal those of a plain
 * reference scan, the best dimension found for Henon and Lorenz data is checked, the counts of
 * three shares must add up to the whole run, and validation and the result file are covered.
 * Lorenz makes a flow series with a fixed-step fourth-order Runge-Kutta integrator, Kennel fills
 * FnnSettings for the Kennel criterion, and RunKennel runs FnnAnalysis with a NullFeedback.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Series.h"
#include "engine/field/KennelFalseNeighbors.h"
#include "reference/field/KennelReference.h"

namespace tesmar::field {
namespace {

using diagnostics::FnnAnalysis;
using diagnostics::FnnCriterion;
using diagnostics::FnnResult;
using diagnostics::FnnSettings;

// x of the Lorenz system (10, 28, 8/3), RK4 with step 0.01, every second step after a transient.
Signal Lorenz(int n) {
  // A fixed initial state, so each call gives the same series.
  double s[3] = {1, 1, 1};
  const auto f = [](const double* v, double* d) {
    d[0] = 10 * (v[1] - v[0]);
    d[1] = v[0] * (28 - v[2]) - v[1];
    d[2] = v[0] * v[1] - 8.0 / 3 * v[2];
  };
  std::vector<float> out;
  // Steps continue until n samples have been kept.
  for (int step = 0; static_cast<int>(out.size()) < n; ++step) {
    double k[4][3], t[3];
    f(s, k[0]);
    // The second and third stages use half steps of 0.005; the fourth uses the full step 0.01.
    for (int c = 0; c < 3; ++c) t[c] = s[c] + 0.005 * k[0][c];
    f(t, k[1]);
    for (int c = 0; c < 3; ++c) t[c] = s[c] + 0.005 * k[1][c];
    f(t, k[2]);
    for (int c = 0; c < 3; ++c) t[c] = s[c] + 0.01 * k[2][c];
    f(t, k[3]);
    // Weighted update (k1 + 2 k2 + 2 k3 + k4) * h / 6 with h = 0.01.
    for (int c = 0; c < 3; ++c) s[c] += 0.01 / 6 * (k[0][c] + 2 * k[1][c] + 2 * k[2][c] + k[3][c]);
    // The first 1000 steps (10 time units) are discarded, then every second step is kept, a
    // sampling interval of 0.02.
    if (step >= 1000 && step % 2 == 0) out.push_back(static_cast<float>(s[0]));
  }
  return testing::Series(out);
}

FnnSettings Kennel(int minDim, int maxDim, int delay, int speed = 1, int theiler = 1) {
  FnnSettings s;
  s.criterion = FnnCriterion::Kennel;
  s.minDimension = minDim;
  s.maxDimension = maxDim;
  s.delay = delay;
  s.speed = speed;
  s.theiler = theiler;
  return s;
}

FnnResult RunKennel(const Signal& signal, const FnnSettings& s) {
  NullFeedback quiet;
  auto outcome = FnnAnalysis::Run(signal, s, quiet);
  EXPECT_TRUE(outcome.result.has_value());
  // An empty FnnResult after a recorded failure lets the comparisons that follow run without
  // reading a missing value.
  return outcome.result.value_or(FnnResult{});
}

TEST(KennelFalseNeighbors, CountsAreThoseOfThePlainScan) {
  // Repeated values give neighbours at distance 0 and ties among neighbours.
  std::vector<float> steps;
  // Values 0 to 4 repeating, so distances are whole numbers.
  for (int k = 0; k < 600; ++k) steps.push_back(static_cast<float>((k * 7) % 5));
  struct Case {
    Signal signal;
    FnnSettings s;
  } cases[] = {
      {testing::Noise(700, 3), Kennel(1, 5, 2)},
      {testing::Henon(800), Kennel(1, 4, 1, 3, 7)},
      {Lorenz(900), Kennel(2, 6, 4, 2, 25)},
      {testing::Series(steps), Kennel(1, 4, 1, 1, 2)},
  };
  // Tolerances set after construction, so non-default rtol and atol are compared with the
  // reference too.
  cases[3].s.rtol = 0.5;
  cases[2].s.atol = 0.3;
  for (const Case& c : cases) {
    const FnnResult fast = RunKennel(c.signal, c.s);
    const FnnResult plain = KennelCountsReference(c.signal, c.s);
    // Per-dimension counts of false neighbours and of references tested.
    EXPECT_EQ(fast.falseCount, plain.falseCount);
    EXPECT_EQ(fast.tested, plain.tested);
  }
}

TEST(KennelFalseNeighbors, FindsTheDimensionsOfHenonAndLorenz) {
  const FnnResult henon = RunKennel(testing::Henon(3000), Kennel(1, 4, 1));
  // percent[k] belongs to dimension minDimension + k: Henon has most neighbours false at m = 1 and
  // none at m = 2.
  EXPECT_GT(henon.percent[0], 50);
  EXPECT_EQ(henon.percent[1], 0);
  EXPECT_EQ(henon.bestDimension, 2);

  const FnnResult lorenz = RunKennel(Lorenz(5000), Kennel(1, 5, 5, 1, 10));
  EXPECT_GT(lorenz.percent[1], 1);  // two dimensions are not enough for a flow in three
  // At m = 3 almost no false neighbours remain, and 3 is the dimension chosen.
  EXPECT_LT(lorenz.percent[2], 0.2);
  EXPECT_EQ(lorenz.bestDimension, 3);
}

TEST(KennelFalseNeighbors, SharesAddUpToTheWholeRun) {
  const Signal signal = testing::Henon(500);
  const FnnSettings s = Kennel(1, 3, 1, 2, 3);
  const FnnResult whole = RunKennel(signal, s);
  std::vector<long long> falseSum(3), testedSum(3);
  for (int part = 0; part < 3; ++part) {
    NullFeedback quiet;
    // Each share {part, 3} returns counts for all three dimensions, and the three shares' counts
    // sum to those of the whole run.
    const auto r = KennelCounts(signal, s, quiet, {part, 3});
    for (int k = 0; k < 3; ++k) {
      falseSum[k] += r->falseCount[k];
      testedSum[k] += r->tested[k];
    }
  }
  EXPECT_EQ(falseSum, whole.falseCount);
  EXPECT_EQ(testedSum, whole.tested);
}

TEST(KennelFalseNeighbors, RefusesOptionsWithoutNeighboursOrWithNonPositiveRatios) {
  const Signal signal = testing::Henon(100);
  FnnSettings wide = Kennel(1, 2, 1, 1, 98);  // 98 vectors at m = 2: no pair 98 apart
  FnnSettings rtol = Kennel(1, 2, 1);
  // A zero rtol is refused, as is a negative threshold below.
  rtol.rtol = 0;
  FnnSettings threshold = Kennel(1, 2, 1);
  threshold.threshold = -1;
  for (const FnnSettings& s : {wide, rtol, threshold})
    EXPECT_TRUE(FnnAnalysis::Validate(signal, s).has_value());
  // Theiler 97 still leaves the pair of vectors 0 and 97, so it is accepted.
  EXPECT_FALSE(FnnAnalysis::Validate(signal, Kennel(1, 2, 1, 1, 97)).has_value());
  // The next-sample test ignores Kennel's options.
  wide.criterion = FnnCriterion::NextSample;
  EXPECT_FALSE(FnnAnalysis::Validate(signal, wide).has_value());
}

TEST(KennelFalseNeighbors, ResultFileHasOneRowPerDimension) {
  FnnSettings s = Kennel(2, 3, 1);
  FnnResult r;
  r.falseCount = {1, 0};
  r.tested = {3, 0};
  // 1 false of 3 references is 33.3333333 percent; a dimension with no references writes -1.
  EXPECT_EQ(FnnAnalysis::ResultFile(s, r),
            "m,percent_false,false_neighbours,references\r\n2,33.3333333,1,3\r\n3,-1,0,0\r\n");
}

}  // namespace
}  // namespace tesmar::field
