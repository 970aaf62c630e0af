#include "engine/diagnostics/FalseNearestNeighbors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

#include "reference/diagnostics/FalseNearestNeighborsReference.h"

namespace tesmar::diagnostics {
namespace {

Signal Make(const std::vector<float>& v) {
  Signal s;
  s.Assign(v.data(), static_cast<int>(v.size()), SignalSource::DataFile);
  return s;
}

std::vector<float> HenonX(int n) {
  double x = 0.1, y = 0.1;
  for (int k = 0; k < 1000; ++k) {  // settle onto the attractor
    const double nx = 1 - 1.4 * x * x + y;
    y = 0.3 * x;
    x = nx;
  }
  std::vector<float> v;
  for (int k = 0; k < n; ++k) {
    v.push_back(static_cast<float>(x));
    const double nx = 1 - 1.4 * x * x + y;
    y = 0.3 * x;
    x = nx;
  }
  return v;
}

FnnSettings Settings(int minDim, int maxDim, int delay, int speed) {
  FnnSettings s;
  s.minDimension = minDim;
  s.maxDimension = maxDim;
  s.delay = delay;
  s.speed = speed;
  return s;
}

TEST(FalseNearestNeighbors, HenonNeedsTwoDimensions) {
  const Signal henon = Make(HenonX(5000));
  const auto r = ComputeFalseNearestNeighbors(henon, Settings(1, 6, 1, 1));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->percent.size(), 6u);
  EXPECT_GT(r->percent[0], 4 * r->percent[1]);
  for (int m = 2; m <= 6; ++m) EXPECT_LE(r->percent[m - 1], 1.2f) << "m = " << m;
  EXPECT_GE(r->bestDimension, 2);
}

// The indexed search against the plain scan: every percentage bit for bit, on series with
// many equal distances (ties), distances beyond 1 000 000 (carried neighbours), and a chaotic one.
TEST(FalseNearestNeighbors, IndexedSearchEqualsThePlainScan) {
  std::mt19937 gen(7);
  std::normal_distribution<float> normal(0, 1);
  std::vector<float> noise(1500), coarse(1500), huge(600), mixed(800);
  for (auto& v : noise) v = normal(gen);
  for (auto& v : coarse) v = std::round(normal(gen) * 2);  // few values: ties everywhere
  for (auto& v : huge) v = normal(gen) * 3000;               // many nearest distances >= 1e6
  for (std::size_t k = 0; k < mixed.size(); ++k)            // a jump the neighbour carries over
    mixed[k] = (k % 97 == 0 ? 50000.0f : 0.0f) + std::sin(0.3f * static_cast<float>(k));
  const std::vector<float> henon = HenonX(2000);
  const struct {
    const char* name;
    const std::vector<float>* values;
    FnnSettings settings;
  } cases[] = {
      {"noise", &noise, Settings(1, 8, 1, 1)},
      {"noise delay 3 speed 7", &noise, Settings(2, 6, 3, 7)},
      {"coarse", &coarse, Settings(1, 5, 1, 1)},
      {"coarse delay 10", &coarse, Settings(1, 4, 10, 3)},
      {"huge", &huge, Settings(1, 6, 2, 1)},
      {"mixed", &mixed, Settings(1, 5, 1, 2)},
      {"henon", &henon, Settings(1, 10, 1, 1)},
      {"henon one dimension", &henon, Settings(4, 4, 5, 30)},
  };
  for (const auto& c : cases) {
    const Signal s = Make(*c.values);
    const auto fast = ComputeFalseNearestNeighbors(s, c.settings);
    const auto plain = ComputeFalseNearestNeighborsReference(s, c.settings);
    ASSERT_TRUE(fast && plain) << c.name;
    EXPECT_EQ(fast->percent, plain->percent) << c.name;
    EXPECT_EQ(fast->bestDimension, plain->bestDimension) << c.name;
    EXPECT_EQ(fast->bestPercent, plain->bestPercent) << c.name;
  }
}

// One reference point (speed beyond the series), dimension 1: the neighbour decides 0 or 100 %.
TEST(FalseNearestNeighbors, NeighbourRulesOnASingleReference) {
  const struct {
    const char* why;
    std::vector<float> x;
    float percent;
  } cases[] = {
      // x2 and x3 are equally near x1: the lower start wins, and its successor 6 is 2 from 4.
      {"ties keep the lower start", {5, 4, 6, 3.5f, 9}, 100},
      // x3 alone is nearest; its successor 3.5 is within the reference's own step of 1.
      {"true neighbour", {5, 4, 5.5f, 3.5f, 9}, 0},
      // x5 equals x1 but has no successor inside the series: it is no candidate.
      {"the last vector is no candidate", {5, 4, 6, 3.5f, 5}, 100},
  };
  for (const auto& c : cases) {
    const auto r = ComputeFalseNearestNeighbors(Make(c.x), Settings(1, 1, 1, 100));
    const auto plain = ComputeFalseNearestNeighborsReference(Make(c.x), Settings(1, 1, 1, 100));
    ASSERT_TRUE(r && plain) << c.why;
    EXPECT_EQ(r->percent, std::vector<float>{c.percent}) << c.why;
    EXPECT_EQ(plain->percent, std::vector<float>{c.percent}) << c.why;
  }
}

// Reference 3 (3500) has no candidate nearer than 1 000 000 (squared): it is judged with the
// neighbour of reference 2 (x1, successor 1, far from 1999: false), not with its own nearest x5
// (successor 1000, within its step of 1501: not false).
TEST(FalseNearestNeighbors, NeighbourCarriesOverBeyondAMillion) {
  const Signal s = Make({0, 1, 3500, 1999, 2001, 1000, 5});
  for (auto* run : {&ComputeFalseNearestNeighbors, &ComputeFalseNearestNeighborsReference}) {
    const auto r = run(s, Settings(1, 1, 1, 1), {});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->percent.size(), 1u);
    // References 1..6 with neighbours 2, 1, (carried) 1, 5, 4, 2: false, -, false, false, -,
    // false (reference 6 ties x2 and x4 at 999^2 and keeps x2).
    EXPECT_FLOAT_EQ(r->percent[0], 400.0f / 6);
  }
}

TEST(FalseNearestNeighbors, EqualPercentagesKeepTheLowerDimension) {
  std::vector<float> ramp(300);
  for (std::size_t k = 0; k < ramp.size(); ++k) ramp[k] = static_cast<float>(k);
  const auto r = ComputeFalseNearestNeighbors(Make(ramp), Settings(3, 7, 2, 1));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->percent, std::vector<float>(5, 0.0f));
  EXPECT_EQ(r->bestDimension, 3);
  EXPECT_EQ(r->bestPercent, 0.0f);
}

TEST(FalseNearestNeighbors, RefusesSettingsThatLeaveTooFewVectors) {
  const struct {
    int count;
    FnnSettings s;
    std::string error;
  } cases[] = {
      {100, Settings(5, 4, 1, 1), kFnnOrderText},
      {22, Settings(1, 10, 2, 1), ""},  // N - mMax * delay = 2 is enough
      {21, Settings(1, 10, 2, 1), kFnnTooShortText},
      {0, Settings(1, 1, 1, 1), kFnnTooShortText},
      {100, Settings(1, 3, 0, 1), kFnnTooShortText},
      {100, Settings(1, 3, 1, 0), kFnnTooShortText},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValidateFnn(c.s, c.count), c.error) << c.count;
    std::vector<float> v(static_cast<std::size_t>(c.count));
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = std::sin(static_cast<float>(k));
    if (c.error.empty()) {
      const auto r = ComputeFalseNearestNeighbors(Make(v), c.s);
      ASSERT_TRUE(r);
      EXPECT_EQ(*r, ComputeFalseNearestNeighborsReference(Make(v), c.s).value());
    } else {
      EXPECT_THROW(ComputeFalseNearestNeighbors(Make(v), c.s), std::invalid_argument);
    }
  }
}

TEST(FalseNearestNeighbors, ReportsEachDimensionAndCancels) {
  const Signal s = Make(HenonX(1000));
  std::vector<FnnStep> steps;
  FnnObserver observer;
  observer.dimensionDone = [&](const FnnStep& step) {
    steps.push_back(step);
    return step.dimension < 3;  // cancel after the third dimension
  };
  EXPECT_FALSE(ComputeFalseNearestNeighbors(s, Settings(1, 5, 2, 1), observer));
  ASSERT_EQ(steps.size(), 3u);
  // Work N - m * delay: 998, 996, 994 of 4970.
  EXPECT_EQ(steps[0].progress, 20);
  EXPECT_EQ(steps[1].progress, 40);
  EXPECT_EQ(steps[2].progress, 60);

  steps.clear();
  observer.dimensionDone = [&](const FnnStep& step) { return steps.push_back(step), true; };
  ASSERT_TRUE(ComputeFalseNearestNeighbors(s, Settings(1, 5, 2, 1), observer));
  EXPECT_EQ(steps.back().progress, 100);

  observer.cancelled = [] { return true; };
  EXPECT_FALSE(ComputeFalseNearestNeighbors(s, Settings(1, 5, 2, 1), observer));
  EXPECT_FALSE(ComputeFalseNearestNeighborsReference(s, Settings(1, 5, 2, 1), observer));
}

TEST(FalseNearestNeighbors, ResultFile) {
  const std::string text = FnnResultFile("2", "4", "10", "5", 3, {12.345f, 0.125f, 100});
  EXPECT_EQ(text,
            "Parameters\r\n---------------------------\r\n\r\n"
            "Min Dimension:, 2\r\nMax Dimension:, 4\r\nTime Delay:, 10\r\n"
            "Speed vs. Accuracy:, 5\r\n\r\n\r\nResults\r\n---------------------\r\n\r\n"
            "Embedding Dimension,Percent False Neighbors\r\n3,12.35\r\n4,0.13\r\n5,100.00\r\n");
}

}  // namespace
}  // namespace tesmar::diagnostics
