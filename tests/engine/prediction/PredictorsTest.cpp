#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RecordingFeedback.h"
#include "Series.h"
#include "engine/prediction/PredictionOptions.h"
#include "engine/prediction/Predictors.h"
#include "reference/prediction/PredictionReference.h"

namespace tesmar::prediction {
namespace {

using tesmar::testing::Henon;
using tesmar::testing::RecordingFeedback;
using tesmar::testing::Series;

// A run with its steps recorded.
struct Recorded {
  Outcome<PredictionResult> outcome;
  std::vector<PredictionStep> steps;
  std::vector<Message> messages;
};

Recorded Record(const Signal& signal, const PredictionSettings& s, RunOptions options = {}) {
  Recorded r;
  RecordingFeedback feedback;
  r.outcome = PredictionRun(
      signal, s, feedback, [&](const PredictionStep& st) { r.steps.push_back(st); }, options);
  r.messages = feedback.messages;
  return r;
}

PredictionSettings Static(int trainTo, int predictFrom, int predictTo) {
  PredictionSettings s;
  s.trainFrom = 1;
  s.trainTo = trainTo;
  s.predictFrom = predictFrom;
  s.predictTo = predictTo;
  return s;
}

TEST(PredictorsTest, ErrorMeasuresHandWorked) {
  ErrorMeasures e;
  e.Add(3, 7, 3, 3);  // actual equal to mean and persistence: no denominator yet
  EXPECT_EQ(e.normalizedError, 0);
  EXPECT_EQ(e.Rmse(), 4);
  e.Add(5, 5, 3, 4);  // SSE 16, SSM 4, SSP 1
  EXPECT_EQ(e.normalizedError, 16);
  e.Add(0, 1, 3, 4);  // SSE 17, SSM 13, SSP 17: the mean is the better trivial forecast
  EXPECT_DOUBLE_EQ(e.normalizedError, 17.0 / 13.0);
  EXPECT_DOUBLE_EQ(e.Rmse(), std::sqrt(17.0 / 3.0));
}

// m = 1, nearest neighbour on 1 2 3 1 2 3 1 2 4: forecasts 1, 2, 3 for t = 7..9 against
// actuals 1, 2, 4; mean of x_1..x_6 is 2; after t = 9 SSE 1, SSM 5, SSP 9.
TEST(PredictorsTest, OneStepRunHandWorked) {
  const Signal s = Series({1, 2, 3, 1, 2, 3, 1, 2, 4});
  PredictionSettings set = Static(6, 7, 9);
  set.m = 1;
  set.K = 1;
  set.predictor = PredictorType::NearestNeighbor;
  const Recorded r = Record(s, set);
  const std::vector<PredictionStep> expected = {{7, 1, false, 1, true, 0, 0},
                                                {8, 2, false, 2, true, 0, 0},
                                                {9, 4, false, 3, true, 0.2, std::sqrt(1.0 / 3)}};
  EXPECT_EQ(r.steps, expected);
  ASSERT_TRUE(r.outcome.result);
  const PredictionResult& result = *r.outcome.result;
  EXPECT_EQ(result.actual, (std::vector<double>{1, 2, 4}));
  EXPECT_EQ(result.predicted, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(result.error, (std::vector<double>{0, 0, 0.2}));
  EXPECT_EQ(result.rmse, std::sqrt(1.0 / 3));
  EXPECT_EQ(result.normalizedError, 0.2);
  EXPECT_EQ(result.seriesLength, 9);
  EXPECT_TRUE(r.outcome.notes.empty());
}

// Real dynamics: the Hénon map is locally almost linear in a 2-dimensional embedding, so a
// local linear fit predicts it far better than the mean or persistence.
TEST(PredictorsTest, LocallyLinearPredictsHenonOneStep) {
  const Signal s = Henon(3000);
  PredictionSettings set = Static(2000, 2001, 2400);
  set.m = 2;
  set.K = 8;
  set.predictor = PredictorType::LocallyLinear;
  const Recorded linear = Record(s, set);
  ASSERT_TRUE(linear.outcome.result);
  ASSERT_EQ(linear.outcome.result->error.size(), 400u);
  EXPECT_LT(linear.outcome.result->normalizedError, 1e-3);
  // The nearest neighbour alone is much worse, yet still better than the trivial forecasts.
  set.predictor = PredictorType::NearestNeighbor;
  set.K = 1;
  const Recorded nearest = Record(s, set);
  EXPECT_GT(nearest.outcome.result->normalizedError, 100 * linear.outcome.result->normalizedError);
  EXPECT_LT(nearest.outcome.result->normalizedError, 0.5);
}

// A period-4 pattern continued four points past the end: the queries beyond N are built from
// earlier forecasts, the actual series receives them as placeholders and no error is added.
TEST(PredictorsTest, MultiStepPastTheEndUsesPlaceholders) {
  std::vector<float> v;
  for (int k = 0; k < 40; ++k) v.push_back(static_cast<float>(1 + k % 4));
  const Signal s = Series(v);
  PredictionSettings set = Static(30, 37, 44);
  set.m = 2;
  set.K = 1;
  set.oneStep = false;
  set.predictor = PredictorType::NearestNeighbor;
  const Recorded r = Record(s, set);
  ASSERT_EQ(r.steps.size(), 8u);
  for (int k = 0; k < 8; ++k) {
    const int t = 37 + k;
    EXPECT_EQ(r.steps[k].t, t);
    EXPECT_EQ(r.steps[k].predicted, 1 + (t - 1) % 4) << t;
    EXPECT_EQ(r.steps[k].placeholder, t > 40) << t;
    EXPECT_EQ(r.steps[k].hasErrors, t <= 40) << t;
    EXPECT_EQ(r.steps[k].actual, 1 + (t - 1) % 4) << t;
  }
  ASSERT_TRUE(r.outcome.result);
  EXPECT_EQ(r.outcome.result->actual.size(), 8u);
  EXPECT_EQ(r.outcome.result->error.size(), 4u);
  EXPECT_EQ(r.outcome.result->rmse, 0);
}

TEST(PredictorsTest, WarningsAndRefusalsEndTheRun) {
  const Signal s = Henon(200);
  {
    // With the orbit rule, 60 candidates at delay 10 hold at most two orbits' worth of
    // neighbours within 30 of each other: twenty separate orbits cannot be found. The run
    // keeps what it made (nothing) and says why it stopped.
    PredictionSettings set = Static(100, 150, 160);
    set.K = 40;
    set.tau = 10;
    set.m = 2;
    set.singleOrbit = true;
    const Recorded r = Record(s, set);
    EXPECT_TRUE(r.steps.empty());
    ASSERT_TRUE(r.outcome.result);
    EXPECT_TRUE(r.outcome.result->predicted.empty());
    EXPECT_EQ(
        r.outcome.notes,
        (std::vector<Message>{{MessageKind::Warning, kTooFewNeighborsText, "Prediction stopped"}}));
  }
  {
    // m = 3, delay 5: the first query needs ten earlier values, so 11 is the earliest start.
    PredictionSettings set = Static(100, 11, 20);
    set.tau = 5;
    const Recorded refused = Record(s, set);
    EXPECT_TRUE(refused.steps.empty());
    EXPECT_FALSE(refused.outcome.result);
    EXPECT_EQ(refused.outcome.error,
              (Message{MessageKind::Error, kPredictFromTooEarlyText, "Invalid options"}));
    set.predictFrom = 12;
    EXPECT_EQ(Record(s, set).steps.size(), 9u);
  }
}

// Progress counts the points, never moves back nor past them, and cancel stops the run
// before its next point with no result.
TEST(PredictorsTest, ProgressCountsThePointsAndCancelStopsTheRun) {
  const Signal s = Henon(400);
  const PredictionSettings set = Static(200, 250, 300);
  RecordingFeedback all;
  ASSERT_TRUE(PredictionRun(s, set, all).result);
  EXPECT_EQ(all.totals, (std::vector<double>{51}));
  EXPECT_EQ(all.positions.back(), 51);

  RecordingFeedback feedback(3);
  int seen = 0;
  const auto canceled = PredictionRun(s, set, feedback, [&](const PredictionStep&) { ++seen; });
  EXPECT_TRUE(canceled.canceled());
  EXPECT_EQ(seen, 3);
}

struct ScanCase {
  const char* name;
  PredictionSettings settings;
};

std::vector<ScanCase> ScanCases() {
  std::vector<ScanCase> cases;
  const auto add = [&](const char* name, auto change) {
    PredictionSettings s = Static(11000, 11001, 11012);
    s.m = 3;
    s.tau = 2;
    s.K = 6;
    change(s);
    cases.push_back({name, s});
  };
  add("euclidean locally constant", [](auto&) {});
  add("manhattan kernel orbit", [](auto& s) {
    s.distance = DistanceType::Manhattan;
    s.predictor = PredictorType::KernelRegression;
    s.singleOrbit = true;
  });
  add("max norm weighted linear", [](auto& s) {
    s.distance = DistanceType::MaxNorm;
    s.predictor = PredictorType::LocallyWeightedLinear;
    s.kernel = KernelType::Tricube;
  });
  add("correlation radial basis", [](auto& s) {
    s.distance = DistanceType::Correlation;
    s.predictor = PredictorType::RadialBasis;
    s.rbf = RbfType::ThinPlateSpline;
  });
  add("percent mode", [](auto& s) {
    s.percentMode = true;
    s.fixedSize = 3;
  });
  add("percent mode orbit", [](auto& s) {
    s.percentMode = true;
    s.fixedSize = 3;
    s.singleOrbit = true;
    s.distance = DistanceType::Cosine;
  });
  add("dynamic", [](auto& s) {
    s.dynamic = true;
    s.trail = 9000;
  });
  add("multi-step past the end", [](auto& s) {
    s.oneStep = false;
    s.predictFrom = 11990;
    s.predictTo = 12010;
    s.predictor = PredictorType::LocallyLinear;
  });
  return cases;
}

// The fast scan leaves the same neighbours as the plain one, on one thread or two.
TEST(PredictorsTest, FastScanEqualsPlainScan) {
  const Signal s = Henon(12000);
  for (const auto& c : ScanCases()) {
    Recorded plain;
    RecordingFeedback feedback;
    plain.outcome = PredictionRunReference(
        s, c.settings, feedback, [&](const PredictionStep& st) { plain.steps.push_back(st); });
    EXPECT_GT(plain.steps.size(), 10u) << c.name;
    for (int threads : {1, 2}) {
      const Recorded fast = Record(s, c.settings, {threads, {}});
      EXPECT_EQ(fast.steps, plain.steps) << c.name << " " << threads;
      EXPECT_EQ(fast.outcome.result, plain.outcome.result) << c.name << " " << threads;
      EXPECT_EQ(fast.outcome.notes, plain.outcome.notes) << c.name << " " << threads;
    }
  }
}

}  // namespace
}  // namespace tesmar::prediction
