#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

#include "RecordingFeedback.h"
#include "Series.h"
#include "engine/diagnostics/FalseNearestNeighbors.h"
#include "reference/diagnostics/FalseNearestNeighborsReference.h"

namespace tesmar::diagnostics {
namespace {

using testing::RecordingFeedback;

Signal Make(const std::vector<float>& v) {
  return testing::Series(v);
}

std::vector<float> HenonX(int n) {
  const Signal s = testing::Henon(n, 0.1, 0.1, 1000);
  return std::vector<float>(s.values() + 1, s.values() + 1 + n);
}

// The indexed search and the plain scan: every rule below holds for both.
using Search = std::optional<FnnResult> (*)(const Signal&, const FnnSettings&, Feedback&,
                                            const OnStep<FnnStep>&);
const Search kSearches[] = {&ComputeFalseNearestNeighbors, &ComputeFalseNearestNeighborsReference};

std::optional<FnnResult> RunQuiet(Search search, const Signal& s, const FnnSettings& settings) {
  NullFeedback quiet;
  return search(s, settings, quiet, {});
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
  const Signal henon = testing::Henon(5000, 0.1, 0.1, 1000);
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
  for (auto& v : huge) v = normal(gen) * 3000;             // many nearest distances >= 1e6
  for (std::size_t k = 0; k < mixed.size(); ++k)           // a jump the neighbour carries over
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
  for (Search search : kSearches) {
    const auto r = RunQuiet(search, s, Settings(1, 1, 1, 1));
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

// The carried neighbour may be the last candidate, whose successor is the last sample. x1..x6 =
// 0 100 10 5000 11 6000, dimension 1: the candidates are x1..x5. References and neighbours:
// 1 -> 3 (successors 100 and 5000, step 100: false), 2 -> 5 (10 and 6000, step 90: false),
// 3 -> 5 (5000 and 6000, step 4990: not false), 4 has none nearer than 4900 (squared beyond
// 1 000 000) and carries 5 (11 and 6000, step 4989: false; its own nearest x2 would give 11 and
// 10: not false), 5 -> 3 (6000 and 5000, step 5989: not false). 3 of 5: 60 %.
TEST(FalseNearestNeighbors, CarriedNeighbourMayEndAtTheLastSample) {
  const Signal s = Make({0, 100, 10, 5000, 11, 6000});
  for (Search search : kSearches) {
    const auto r = RunQuiet(search, s, Settings(1, 1, 1, 1));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->percent, std::vector<float>{60});
  }
}

// The search index prunes a box only when no point in it can be nearer in single precision,
// which can round a squared distance below the exact one. One reference (x1), dimension 1;
// the tree splits its nine candidates into x1 with the negative values and the box from x2 up.
// x2 and x4 tie in single precision, so the lower start x2 is the neighbour, its successor
// within the reference's step (not false, 0 %); x4's successor 8 would make it false (100 %).
TEST(FalseNearestNeighbors, PruningKeepsNeighboursThatTieOnlyAfterRounding) {
  const struct {
    const char* why;
    float x1, x2, x3, x4;
  } cases[] = {
      // x2 - x1 = 1 + 1e-8 rounds to 1 (exact square about 1 + 2e-8); x4 - x1 rounds to -1.
      {"rounded difference", -1e-8f, 1, 1.5f, -1},
      // The squares 2.025e-45 (x2) and 9e-46 (x4) both round to the smallest subnormal float.
      {"subnormal square", 0, 4.5e-23f, 5e-23f, -3e-23f},
  };
  for (const auto& c : cases) {
    const Signal s = Make({c.x1, c.x2, c.x3, c.x4, 8, -7, 6, -6, 7, 0});
    for (Search search : kSearches) {
      const auto r = RunQuiet(search, s, Settings(1, 1, 1, 30));
      ASSERT_TRUE(r) << c.why;
      EXPECT_EQ(r->percent, std::vector<float>{0}) << c.why;
    }
  }
}

TEST(FalseNearestNeighbors, ReportsEachDimensionAndCancels) {
  const Signal s = testing::Henon(1000, 0.1, 0.1, 1000);
  for (Search search : kSearches) {
    RecordingFeedback feedback;
    std::vector<FnnStep> steps;
    const auto record = [&](const FnnStep& step) { steps.push_back(step); };
    const auto r = search(s, Settings(1, 5, 2, 1), feedback, record);
    ASSERT_TRUE(r);
    // Work N - m * delay: 998, 996, 994, 992, 990 of 4970.
    EXPECT_EQ(feedback.totals, std::vector<double>{4970});
    EXPECT_EQ(feedback.positions, (std::vector<double>{0, 998, 1994, 2988, 3980, 4970}));
    ASSERT_EQ(steps.size(), 5u);
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(steps[k].dimension, k + 1);
      EXPECT_EQ(steps[k].percent, r->percent[k]);
    }

    steps.clear();
    RecordingFeedback third(2988);  // cancels once the third dimension is done
    EXPECT_FALSE(search(s, Settings(1, 5, 2, 1), third, record));
    EXPECT_EQ(steps.size(), 3u);
  }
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
