#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "RecordingFeedback.h"
#include "Series.h"
#include "engine/prediction/NoiseReduction.h"
#include "reference/prediction/PredictionReference.h"

namespace tesmar::prediction {
namespace {

using tesmar::testing::RecordingFeedback;
using tesmar::testing::Series;

std::vector<double> HenonX(int n) {
  std::vector<double> v(static_cast<std::size_t>(n));
  double x = 0.1, y = 0.0;
  for (int k = 0; k < 1000 + n; ++k) {
    const double nx = 1 - 1.4 * x * x + y;
    y = 0.3 * x;
    x = nx;
    if (k >= 1000) v[static_cast<std::size_t>(k - 1000)] = x;
  }
  return v;
}

Signal WithNoise(const std::vector<double>& clean, double fraction, unsigned seed) {
  const double mean = std::accumulate(clean.begin(), clean.end(), 0.0) / clean.size();
  double var = 0;
  for (double v : clean) var += (v - mean) * (v - mean);
  const double sd = std::sqrt(var / clean.size());
  std::mt19937 gen(seed);
  std::normal_distribution<double> noise(0.0, fraction * sd);
  std::vector<float> v;
  for (double c : clean) v.push_back(static_cast<float>(c + noise(gen)));
  return Series(v);
}

// The points a run reports, in order.
struct Collect {
  void operator()(const NoiseReductionStep& step) {
    for (std::size_t k = 0; k < step.x.size(); ++k) {
      t.push_back(step.firstT + static_cast<int>(k));
      xs.push_back(step.x[k]);
      cs.push_back(step.c[k]);
    }
    ++batches;
  }
  std::vector<int> t;
  std::vector<double> xs, cs;
  int batches = 0;
};

// A run with its points collected.
Outcome<NoiseReductionResult> Record(const Signal& signal, const NoiseReductionSettings& s,
                                     Collect* collect = nullptr, Feedback* feedback = nullptr) {
  RecordingFeedback own;
  OnStep<NoiseReductionStep> onStep;
  if (collect) onStep = [collect](const NoiseReductionStep& step) { (*collect)(step); };
  return NoiseReductionRun(signal, s, feedback ? *feedback : own, onStep);
}

const Message kTooFew{MessageKind::Warning, kTooFewNeighborsText, "Prediction stopped"};

TEST(NoiseReductionTest, NoiseLevelIsTheSampleVarianceOfTheDifferences) {
  // z_1..z_5 = 1, 3, 2, 6, 6: differences from first = 1 are 2, -1, 4, 0.
  const std::vector<double> z = {0, 1, 3, 2, 6, 6};
  EXPECT_DOUBLE_EQ(*NoiseLevel(z, 1, 5), (4 * 21.0 - 25) / 12);
  EXPECT_DOUBLE_EQ(*NoiseLevel(z, 3, 5), 8.0);  // 4, 0
  EXPECT_FALSE(NoiseLevel(z, 4, 5));            // one difference has no variance
}

// The definition written out with a sort: the K closest other vectors (ties to the earlier
// start), their images, the query ending just before t. Slot order differs from the table's,
// so the fit agrees to rounding only.
double Reference(const std::vector<double>& x, const NoiseReductionSettings& s, int t) {
  const int f = (s.m - 1) * s.tau, n = static_cast<int>(x.size()) - 1, qs = t - f - 1;
  std::vector<double> q(s.m);
  for (int l = 0; l < s.m; ++l) q[l] = x[t - 1 - (s.m - 1 - l) * s.tau];
  std::vector<std::pair<double, int>> d;
  for (int j = 1; j <= n - f - 1; ++j) {
    if (j == qs) continue;
    double sum = 0;
    for (int l = 0; l < s.m; ++l) sum += (x[j + l * s.tau] - q[l]) * (x[j + l * s.tau] - q[l]);
    d.push_back({std::sqrt(sum), j});
  }
  std::sort(d.begin(), d.end());
  Matrix X(s.K, Vector(s.m));
  Vector y(s.K);
  for (int k = 0; k < s.K; ++k) {
    for (int l = 0; l < s.m; ++l) X[k][l] = x[d[k].second + l * s.tau];
    y[k] = x[d[k].second + f + 1];
  }
  NullFeedback quiet;
  return *WeightedLinearFit(X, s.m, s.K, y, q, d[s.K - 1].first, s.kernel, s.distance, quiet);
}

TEST(NoiseReductionTest, CorrectsEveryIndexAfterTheFirstFromTheOtherVectors) {
  const Signal signal = WithNoise(HenonX(400), 0.05, 7);
  std::vector<double> x(401);
  for (int i = 1; i <= 400; ++i) x[i] = signal[i];
  const NoiseReductionSettings s;  // m 3, delay 10, 10 neighbours, uniform, Euclidean
  RecordingFeedback feedback;
  Collect sink;
  const auto outcome = Record(signal, s, &sink, &feedback);
  ASSERT_TRUE(outcome.result);
  EXPECT_TRUE(outcome.notes.empty());
  const auto& r = outcome.result;
  EXPECT_EQ(r->first, 21);
  EXPECT_EQ(r->lastCorrected, 400);
  EXPECT_FALSE(r->stopped);
  ASSERT_EQ(r->clean.size(), 401u);
  // Index 21 would need a query from index 0: it keeps the series value, as do 1..20.
  for (int i = 1; i <= 21; ++i) EXPECT_EQ(r->clean[i], x[i]) << i;
  ASSERT_EQ(sink.t.size(), 379u);
  EXPECT_EQ(sink.t.front(), 22);
  for (std::size_t k = 0; k < sink.t.size(); ++k) {
    const int t = sink.t[k];
    EXPECT_EQ(t, 22 + static_cast<int>(k));
    EXPECT_EQ(sink.xs[k], x[t]);
    EXPECT_EQ(sink.cs[k], r->clean[t]);
    EXPECT_NEAR(r->clean[t], Reference(x, s, t), 1e-9) << t;
  }
  EXPECT_EQ(r->before, *NoiseLevel(x, 21, 400));
  EXPECT_EQ(r->after, *NoiseLevel(r->clean, 21, 400));
  EXPECT_DOUBLE_EQ(*r->change, (r->after - r->before) * 100 / r->before);
  EXPECT_EQ(feedback.totals, (std::vector<double>{379}));
  EXPECT_EQ(feedback.positions.back(), 379);
}

TEST(NoiseReductionTest, FastScanEqualsThePlainScanForAnyNumberOfThreads) {
  const Signal signal = WithNoise(HenonX(1500), 0.05, 3);
  const struct {
    NoiseReductionSettings s;
  } cases[] = {
      {{3, 10, 10, KernelType::Uniform, DistanceType::Euclidean, false}},
      {{2, 1, 8, KernelType::Gaussian, DistanceType::Manhattan, true}},
      {{4, 2, 15, KernelType::Tricube, DistanceType::MaxNorm, false}},
      {{3, 3, 12, KernelType::Epanechnikov, DistanceType::Cosine, true}},
      {{3, 5, 6, KernelType::Bisquare, DistanceType::Correlation, false}},
      {{2, 4, 1, KernelType::Uniform, DistanceType::Euclidean, true}},
  };
  for (const auto& c : cases) {
    NullFeedback quiet;
    const auto plain = NoiseReductionRunReference(signal, c.s, quiet).result;
    ASSERT_TRUE(plain);
    for (int threads : {1, 2, 3}) {
      const auto fast = NoiseReductionRun(signal, c.s, quiet, {}, {threads, {}}).result;
      ASSERT_TRUE(fast);
      EXPECT_EQ(fast->clean, plain->clean) << c.s.m << " " << c.s.tau << " " << threads;
      EXPECT_EQ(fast->change, plain->change);
    }
  }
}

TEST(NoiseReductionTest, HenonWithFivePercentNoiseHasALowerNoiseLevel) {
  const std::vector<double> clean = HenonX(4000);  // standard deviation about 0.72
  const Signal noisy = WithNoise(clean, 0.05, 11);
  NoiseReductionSettings s;
  s.m = 3;  // Hénon's own delay is 1; the default delay 10 does not unfold it
  s.tau = 1;
  s.K = 20;
  const auto r = Record(noisy, s).result;
  ASSERT_TRUE(r && r->change);
  EXPECT_LT(*r->change, 0);
  double before = 0, after = 0;
  for (int i = r->first + 1; i <= 4000; ++i) {
    before += std::pow(noisy[i] - clean[i - 1], 2);
    after += std::pow(r->clean[i] - clean[i - 1], 2);
  }
  before = std::sqrt(before / (4000 - r->first));
  after = std::sqrt(after / (4000 - r->first));
  // Each value is forecast from the noisy past, and Hénon stretches that noise along its
  // unstable direction: the corrected series follows the clean one, but not more closely than
  // the noisy series does (measured 0.036 -> 0.060).
  EXPECT_LT(after, 0.1 * 0.72);
  std::printf("noise change %.2f %%, distance to the clean series %.3g -> %.3g\n", *r->change,
              before, after);
}

TEST(NoiseReductionTest, TooFewNeighboursStopsWithTheWarningAndReportsWhatWasDone) {
  const Signal signal = WithNoise(HenonX(100), 0.05, 5);
  const struct {
    NoiseReductionSettings s;
  } cases[] = {
      {{3, 10, 79, KernelType::Uniform, DistanceType::Euclidean, false}},   // 78 candidates
      {{1, 10, 5, KernelType::Uniform, DistanceType::Correlation, false}},  // no distance
  };
  for (const auto& c : cases) {
    Collect sink;
    const auto outcome = Record(signal, c.s, &sink);
    const auto& r = outcome.result;
    ASSERT_TRUE(r);
    EXPECT_EQ(outcome.notes, std::vector<Message>{kTooFew});
    EXPECT_TRUE(r->stopped);
    EXPECT_TRUE(sink.t.empty());
    EXPECT_EQ(r->lastCorrected, r->first);
    EXPECT_EQ(*r->change, 0.0);  // nothing corrected
  }
  // One neighbour fewer than there are candidates: the run ends normally.
  const auto r = Record(signal, {3, 10, 78}).result;
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->stopped);
  EXPECT_EQ(r->lastCorrected, 100);
}

TEST(NoiseReductionTest, SingleOrbitRuleCanLeaveTooFewNeighbours) {
  // Candidates closer than 3 x 30 to a held neighbour share its orbit: 169 candidates cannot
  // give 6 orbits' worth of neighbours.
  std::vector<float> v;
  for (int k = 0; k < 200; ++k) v.push_back(static_cast<float>(std::sin(k * 0.37) + k * 0.01));
  Collect sink;
  const auto outcome =
      Record(Series(v), {2, 30, 6, KernelType::Uniform, DistanceType::Euclidean, true}, &sink);
  EXPECT_EQ(outcome.notes, std::vector<Message>{kTooFew});
  const auto& r = outcome.result;
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->stopped);
  EXPECT_TRUE(sink.t.empty());
  EXPECT_EQ(r->lastCorrected, r->first);
  EXPECT_EQ(*r->change, 0.0);
}

TEST(NoiseReductionTest, CancelStopsTheRunAndShortSeriesHaveNoPercentage) {
  const Signal signal = WithNoise(HenonX(2000), 0.05, 5);
  // Progress counts the corrected points, 32 to a block: cancel at the end of the second block
  // stops the run before the third.
  RecordingFeedback feedback(64);
  Collect sink;
  EXPECT_TRUE(Record(signal, {}, &sink, &feedback).canceled());
  EXPECT_EQ(sink.batches, 2);
  EXPECT_EQ(feedback.totals, (std::vector<double>{2000 - 21}));
  EXPECT_EQ(feedback.positions.back(), 64);

  // N = first + 1: one difference, no noise level; m x delay beyond the series: nothing at all.
  const auto shortRun = Record(Series({1, 2, 4, 3, 5}), {2, 3, 1});
  EXPECT_EQ(shortRun.notes, std::vector<Message>{kTooFew});
  ASSERT_TRUE(shortRun.result);
  EXPECT_FALSE(shortRun.result->change);
  const auto none = Record(Series({1, 2, 4, 3, 5}), {3, 10, 1}).result;
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->change);
  EXPECT_EQ(none->clean, (std::vector<double>{0, 1, 2, 4, 3, 5}));
  // Constant differences: the level before is 0 and no percentage is defined.
  std::vector<float> ramp;
  for (int k = 0; k < 60; ++k) ramp.push_back(static_cast<float>(k));
  const auto r = Record(Series(ramp), {2, 1, 3}).result;
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->change);
}

TEST(NoiseReductionTest, ResultFileRepeatsTheSeriesBeforeTheFirstCorrectedIndex) {
  const std::vector<double> original = {0, 1.5, -2.25, 3.0, 4.125};
  const std::vector<double> clean = {0, 1.5, -2.25, 3.0000004, 1.0 / 3};
  const std::string text = NoiseReductionResultFile(
      {2, 1, 10, KernelType::Uniform, DistanceType::Euclidean, false}, original, clean, 3);
  EXPECT_EQ(text,
            "Model Parameters\r\n---------------------------\r\n\r\n"
            "Dimension:, 2\r\nDelay:, 1\r\nKernel Type:, Uniform\r\nDistance Type:, Euclidean\r\n"
            "Number Of Neighbors:, 10\r\nAdjustments:, none\r\n"
            "\r\n\r\nModel Results\r\n---------------------\r\n\r\n"
            "Time Index,Original Value,Value After Noise Reduction\r\n"
            "1,1.500000,1.500000\r\n2,-2.250000,-2.250000\r\n3,3.000000,3.000000\r\n"
            "4,4.125000,0.333333\r\n");
  const std::string orbit = NoiseReductionResultFile(
      {3, 10, 7, KernelType::Gaussian, DistanceType::Cosine, true}, original, clean, 5);
  EXPECT_NE(orbit.find("Adjustments:, single neighbor from each orbit\r\n"), std::string::npos);
  EXPECT_NE(orbit.find("4,4.125000,4.125000\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tesmar::prediction
