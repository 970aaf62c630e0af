#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/plot/AxisLabels.h"

namespace tesmar::plot {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;

template <typename T, typename F>
auto Collect(const std::array<T, 10>& items, F field) {
  std::vector<std::decay_t<decltype(field(items[0]))>> out;
  for (const T& item : items) out.push_back(field(item));
  return out;
}
template <typename T>
std::vector<int> Lefts(const std::array<T, 10>& a) {
  return Collect(a, [](const T& x) { return x.left; });
}
template <typename T>
std::vector<int> Tops(const std::array<T, 10>& a) {
  return Collect(a, [](const T& x) { return x.top; });
}
template <typename T>
std::vector<bool> Shown(const std::array<T, 10>& a) {
  return Collect(a, [](const T& x) { return x.visible; });
}
std::vector<std::string> Texts(const std::array<AxisLabel, 10>& a) {
  return Collect(a, [](const AxisLabel& x) { return x.text; });
}

constexpr bool Y = true;
constexpr bool N = false;

// Defaults for a 500-value series: indices 1..499, step 50, ticks every 42.46988 pixels.
// The fifth tick lands exactly on 260.5 / 241.5 and must round up.
TEST(AxisScaleTest, DefaultViewOf500Values) {
  const AxisScale s = ComputeAxisScale(1, 1, 499);
  EXPECT_TRUE(s.bold);
  EXPECT_EQ(s.step, 50);

  EXPECT_THAT(Lefts(s.hTicks), ElementsAre(91, 133, 176, 218, 261, 303, 345, 388, 430, 473));
  EXPECT_THAT(Tops(s.hTicks), Each(456));
  EXPECT_THAT(Lefts(s.hLabels), ElementsAre(75, 117, 160, 202, 245, 287, 329, 372, 414, 457));
  EXPECT_THAT(Tops(s.hLabels), Each(466));
  EXPECT_THAT(Texts(s.hLabels),
              ElementsAre("50", "100", "150", "200", "250", "300", "350", "400", "450", "500"));
  EXPECT_THAT(Shown(s.hTicks), ElementsAre(Y, Y, Y, Y, Y, Y, Y, Y, Y, N));
  EXPECT_THAT(Shown(s.hLabels), ElementsAre(Y, Y, Y, Y, Y, Y, Y, Y, Y, N));

  EXPECT_THAT(Lefts(s.vTicks), Each(38));
  EXPECT_THAT(Tops(s.vTicks), ElementsAre(411, 369, 326, 284, 242, 199, 157, 114, 72, 29));
  EXPECT_THAT(Tops(s.vLabels), ElementsAre(405, 362, 320, 277, 235, 193, 150, 108, 65, 23));
  EXPECT_EQ(Texts(s.vLabels), Texts(s.hLabels));
  EXPECT_THAT(Shown(s.vTicks), ElementsAre(Y, Y, Y, Y, Y, Y, Y, Y, Y, N));
  EXPECT_THAT(Shown(s.vLabels), ElementsAre(Y, Y, Y, Y, Y, Y, Y, Y, Y, N));
}

TEST(AxisScaleTest, LabelHeightCentresOnlyVerticalLabels) {
  const AxisScale s = ComputeAxisScale(1, 1, 499, 20);
  EXPECT_THAT(Tops(s.vLabels), ElementsAre(403, 360, 318, 275, 233, 191, 148, 106, 63, 21));
  EXPECT_EQ(s.hLabels[0].left, 75);
  EXPECT_EQ(s.vTicks[0].top, 411);
}

// Three indices: one tick per 211.5 pixels, on both image edges and the exact middle.
// Ticks at 472 and 30 are the last ones shown; hidden slots still get positions, and
// negative x.5 ties round up too (-181.5 -> -181).
TEST(AxisScaleTest, ThreeIndexViewHitsTheVisibilityLimits) {
  const AxisScale s = ComputeAxisScale(1, 1, 3);
  EXPECT_EQ(s.step, 1);
  EXPECT_THAT(Lefts(s.hTicks), ElementsAre(49, 261, 472, 684, 895, 1107, 1318, 1530, 1741, 1953));
  EXPECT_THAT(Lefts(s.hLabels), ElementsAre(33, 245, 456, 668, 879, 1091, 1302, 1514, 1725, 1937));
  EXPECT_THAT(Tops(s.vTicks),
              ElementsAre(453, 242, 30, -181, -393, -604, -816, -1027, -1239, -1450));
  EXPECT_THAT(Tops(s.vLabels),
              ElementsAre(447, 235, 24, -188, -399, -611, -822, -1034, -1245, -1457));
  for (const auto& shown : {Shown(s.hTicks), Shown(s.hLabels), Shown(s.vTicks), Shown(s.vLabels)})
    EXPECT_THAT(shown, ElementsAre(Y, Y, Y, N, N, N, N, N, N, N));
  EXPECT_THAT(Texts(s.hLabels), ElementsAre("1", "2", "3", "4", "5", "6", "7", "8", "9", "10"));
}

// Views whose ticks fall within a hair of x.5: the float-stored ratio, tick distance and first
// offset decide the side (size 11: 260.49999 and 241.50002; size 99: exactly 260.5).
TEST(AxisScaleTest, NearTiesFollowFloatStoredIntermediates) {
  struct Case {
    int size;
    std::vector<int> hTicks, vTicks;
  };
  const Case cases[] = {
      {11,
       {91, 176, 260, 345, 430, 514, 599, 683, 768, 853},
       {411, 326, 242, 157, 72, -12, -97, -181, -266, -351}},
      {99,
       {88, 131, 174, 217, 261, 304, 347, 390, 433, 476},
       {414, 371, 328, 285, 242, 198, 155, 112, 69, 26}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const AxisScale s = ComputeAxisScale(1, 1, c.size);
    EXPECT_EQ(Lefts(s.hTicks), c.hTicks);
    EXPECT_EQ(Tops(s.vTicks), c.vTicks);
  }
}

// Horizontal and vertical axes follow their own start index.
TEST(AxisScaleTest, AxesFollowTheirOwnStart) {
  const AxisScale s = ComputeAxisScale(1, 60, 499);
  EXPECT_EQ(s.hTicks[0].left, 91);
  EXPECT_EQ(s.hLabels[0].text, "50");
  EXPECT_THAT(Tops(s.vTicks), ElementsAre(419, 377, 334, 292, 249, 207, 164, 122, 79, 37));
  EXPECT_THAT(Tops(s.vLabels), ElementsAre(413, 370, 328, 285, 243, 200, 158, 115, 73, 30));
  EXPECT_THAT(Shown(s.vTicks), Each(true));
  EXPECT_THAT(Texts(s.vLabels),
              ElementsAre("100", "150", "200", "250", "300", "350", "400", "450", "500", "550"));
}

// The step is the first table entry strictly greater than size / 10 (as a float).
TEST(AxisScaleTest, StepIsFirstTableEntryAboveATenthOfTheView) {
  struct Case {
    int size;
    int step;
  };
  const Case cases[] = {
      {3, 1},
      {10, 2},
      {60, 8},
      {79, 8},  // 8 sits between 5 and 10
      {80, 10},
      {499, 50},
      {500, 100},
      {9999999, 1000000},   // 999999.9 is 999999.875 as a float
      {10000000, 2000000},  // past the table: 1-2-5 continues
      {19999999, 2000000},
      {20000000, 5000000},
      {50000000, 10000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(ComputeAxisScale(1, 1, c.size).step, c.step);
  }
}

TEST(AxisScaleTest, ViewCrossing100000UsesShortFormOnEveryLabel) {
  const AxisScale s = ComputeAxisScale(99990, 99990, 20);
  EXPECT_EQ(s.step, 5);
  EXPECT_FALSE(s.bold);
  EXPECT_THAT(Lefts(s.hTicks), ElementsAre(49, 160, 272, 383, 494, 606, 717, 828, 940, 1051));
  EXPECT_THAT(Tops(s.vTicks), ElementsAre(453, 342, 230, 119, 8, -104, -215, -326, -438, -549));
  const auto texts = Texts(s.hLabels);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 4),
            (std::vector<std::string>{"9.9E4", "9.9E4", "1.0E5", "1.0E5"}));
  EXPECT_EQ(Texts(s.vLabels), texts);
  EXPECT_THAT(Shown(s.hLabels), ElementsAre(Y, Y, Y, Y, N, N, N, N, N, N));
  EXPECT_THAT(Shown(s.vLabels), ElementsAre(Y, Y, Y, Y, N, N, N, N, N, N));
}

// Either axis reaching 100000 switches both axes to the short form (size 500: step 100).
TEST(AxisScaleTest, ShortFormThreshold) {
  struct Case {
    int xStart, yStart;
    const char* firstH;
    const char* firstV;
  };
  const Case cases[] = {
      {1, 99499, "100", "99500"},    // ends at 99999
      {1, 99500, "1.0E2", "9.9E4"},  // ends at 100000
      {99500, 1, "9.9E4", "1.0E2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xStart << "," << c.yStart);
    const AxisScale s = ComputeAxisScale(c.xStart, c.yStart, 500);
    EXPECT_EQ(s.hLabels[0].text, c.firstH);
    EXPECT_EQ(s.vLabels[0].text, c.firstV);
  }
}

// Bold only while both axes end below 9999.
TEST(AxisScaleTest, BoldThreshold) {
  struct Case {
    int xStart, yStart;
    bool bold;
  };
  const Case cases[] = {
      {9498, 1, true},
      {9499, 1, false},
      {1, 9498, true},
      {1, 9499, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xStart << "," << c.yStart);
    EXPECT_EQ(ComputeAxisScale(c.xStart, c.yStart, 500).bold, c.bold);
  }
}

TEST(AxisScaleTest, ViewsBelowThreeIndicesShowNothing) {
  const AxisScale s = ComputeAxisScale(1, 1, 1);
  EXPECT_THAT(Shown(s.hTicks), Each(false));
  EXPECT_THAT(Shown(s.vLabels), Each(false));
}

// The second digit is truncated, never rounded.
TEST(ShortScientificTest, LeadingDigitTruncatedSecondDigitAndExponent) {
  struct Case {
    long long v;
    const char* text;
  };
  const Case cases[] = {
      {123456, "1.2E5"}, {99999, "9.9E4"}, {7, "7.0E0"}, {0, "0.0E0"}, {10, "1.0E1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortScientific(c.v), c.text) << c.v;
}

}  // namespace
}  // namespace tesmar::plot
