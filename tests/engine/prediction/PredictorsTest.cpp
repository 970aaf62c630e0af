#include "engine/prediction/Predictors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RecordingPlatform.h"
#include "Series.h"

namespace tesmar::prediction {
namespace {

using tesmar::testing::RecordingPlatform;
using tesmar::testing::Series;

struct Event {
  char kind;  // 'A' actual, 'P' predicted, 'E' errors, 'B' begins, 'Z' ends
  int t = 0;
  double a = 0, b = 0;
  bool placeholder = false;
  bool operator==(const Event&) const = default;
};

class RecordingSink : public PredictionSink {
 public:
  void OnRunBegins() override { events.push_back({'B'}); }
  void OnActual(int t, double v, bool placeholder) override {
    events.push_back({'A', t, v, 0, placeholder});
  }
  void OnPredicted(int t, double v) override {
    events.push_back({'P', t, v});
    if (cancelAfterFirst) cancelRequested = true;
  }
  void OnErrors(int t, double e, double rmse) override { events.push_back({'E', t, e, rmse}); }
  void OnRunEnds() override { events.push_back({'Z'}); }

  std::vector<Event> Of(char kind) const {
    std::vector<Event> r;
    for (const auto& e : events)
      if (e.kind == kind) r.push_back(e);
    return r;
  }

  std::vector<Event> events;
  bool cancelAfterFirst = false;
};

Signal Henon(int n) {
  std::vector<float> v(static_cast<std::size_t>(n));
  double x = 0.1, y = 0.1;
  for (int k = 0; k < 100 + n; ++k) {
    const double nx = 1 - 1.4 * x * x + y;
    y = 0.3 * x;
    x = nx;
    if (k >= 100) v[static_cast<std::size_t>(k - 100)] = static_cast<float>(x);
  }
  return Series(v);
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
  RecordingSink sink;
  RecordingPlatform platform;
  PredictionRun(s, set, sink, platform);
  const std::vector<Event> expected = {
      {'B'},
      {'A', 7, 1}, {'E', 7, 0, 0}, {'P', 7, 1},
      {'A', 8, 2}, {'E', 8, 0, 0}, {'P', 8, 2},
      {'A', 9, 4}, {'E', 9, 0.2, std::sqrt(1.0 / 3)}, {'P', 9, 3},
      {'Z'}};
  EXPECT_EQ(sink.events, expected);
}

// Real dynamics: the Hénon map is locally almost linear in a 2-dimensional embedding, so a
// local linear fit predicts it far better than the mean or persistence.
TEST(PredictorsTest, LocallyLinearPredictsHenonOneStep) {
  const Signal s = Henon(3000);
  PredictionSettings set = Static(2000, 2001, 2400);
  set.m = 2;
  set.K = 8;
  set.predictor = PredictorType::LocallyLinear;
  RecordingSink sink;
  RecordingPlatform platform;
  PredictionRun(s, set, sink, platform);
  const auto errors = sink.Of('E');
  ASSERT_EQ(errors.size(), 400u);
  EXPECT_LT(errors.back().a, 1e-3);
  // The nearest neighbour alone is much worse, yet still better than the trivial forecasts.
  set.predictor = PredictorType::NearestNeighbor;
  set.K = 1;
  RecordingSink nearest;
  PredictionRun(s, set, nearest, platform);
  EXPECT_GT(nearest.Of('E').back().a, 100 * errors.back().a);
  EXPECT_LT(nearest.Of('E').back().a, 0.5);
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
  RecordingSink sink;
  RecordingPlatform platform;
  PredictionRun(s, set, sink, platform);
  const auto predicted = sink.Of('P');
  const auto actual = sink.Of('A');
  ASSERT_EQ(predicted.size(), 8u);
  ASSERT_EQ(actual.size(), 8u);
  for (int k = 0; k < 8; ++k) {
    const int t = 37 + k;
    EXPECT_EQ(predicted[k].a, 1 + (t - 1) % 4) << t;
    EXPECT_EQ(actual[k].placeholder, t > 40) << t;
    EXPECT_EQ(actual[k].a, 1 + (t - 1) % 4) << t;
  }
  const auto errors = sink.Of('E');
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors.back().t, 40);
  EXPECT_EQ(errors.back().b, 0);
}

TEST(PredictorsTest, WarningsAndRefusalsEndTheRun) {
  const Signal s = Henon(200);
  {
    // With the orbit rule, 60 candidates at delay 10 hold at most two orbits' worth of
    // neighbours within 30 of each other: twenty separate orbits cannot be found.
    PredictionSettings set = Static(100, 150, 160);
    set.K = 40;
    set.tau = 10;
    set.m = 2;
    set.singleOrbit = true;
    RecordingSink sink;
    RecordingPlatform platform;
    platform.Expect(MessageKind::Warning, kTooFewNeighborsText, kPredictionStoppedCaption);
    PredictionRun(s, set, sink, platform);
    EXPECT_EQ(sink.events, (std::vector<Event>{{'B'}, {'Z'}}));
  }
  {
    // m = 3, delay 5: the first query needs ten earlier values, so 11 is the earliest start.
    PredictionSettings set = Static(100, 11, 20);
    set.tau = 5;
    RecordingSink sink;
    RecordingPlatform platform;
    platform.Expect(MessageKind::Error, kPredictFromTooEarlyText, kInvalidOptionsCaption);
    PredictionRun(s, set, sink, platform);
    EXPECT_TRUE(sink.events.empty());
    set.predictFrom = 12;
    PredictionRun(s, set, sink, platform);
    EXPECT_EQ(sink.Of('P').size(), 9u);
  }
  {
    // The flag is cleared at the start and tested before every point.
    RecordingSink sink;
    sink.cancelRequested = true;
    sink.cancelAfterFirst = true;
    RecordingPlatform platform;
    PredictionRun(s, Static(100, 150, 160), sink, platform);
    EXPECT_EQ(sink.Of('P').size(), 1u);
    EXPECT_EQ(sink.events.back().kind, 'Z');
  }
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
    RecordingPlatform platform;
    RecordingSink plain, one, two;
    PredictionRun(s, c.settings, plain, platform, {ScanKind::Plain, 1});
    PredictionRun(s, c.settings, one, platform, {ScanKind::Fast, 1});
    PredictionRun(s, c.settings, two, platform, {ScanKind::Fast, 2});
    EXPECT_GT(plain.Of('P').size(), 10u) << c.name;
    EXPECT_EQ(one.events, plain.events) << c.name;
    EXPECT_EQ(two.events, plain.events) << c.name;
  }
}

}  // namespace
}  // namespace tesmar::prediction
