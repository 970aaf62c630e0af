/*
 * Tests the views: the statistics figures and their window texts, the phase-space colour scale and
 * point building, and the time-series range checks and readout. Texts runs the statistics analysis
 * with default settings and a quiet Feedback and keeps only the value strings, in the window's
 * order. The expected vectors list count, minimum, maximum, mean, variance, standard deviation,
 * skewness and kurtosis.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Series.h"
#include "engine/views/PhaseSpace.h"
#include "engine/views/Statistics.h"
#include "engine/views/TimeSeriesView.h"

namespace tesmar {
namespace {

using testing::Series;

// The result is expected to be present before its texts are read.
std::vector<std::string> Texts(const Signal& s) {
  Feedback quiet;
  const auto out = StatisticsAnalysis::Run(s, {}, quiet);
  EXPECT_TRUE(out.result);
  std::vector<std::string> texts;
  for (const auto& [name, value] : StatisticsTexts(*out.result)) texts.push_back(value);
  return texts;
}

TEST(StatisticsTest, FiguresAsTheWindowShowsThem) {
  using V = std::vector<std::string>;
  const std::string u = kUndefinedStatistic;
  // For 1..5: mean 3, sample variance 10/4 = 2.5, standard deviation sqrt(2.5) = 1.5811, skewness
  // 0 and kurtosis -1.2.
  EXPECT_EQ(Texts(Series({1, 2, 3, 4, 5})),
            (V{"5", "1.0000", "5.0000", "3.0000", "2.5000", "1.5811", "0.0000", "-1.2000"}));
  // Six significant digits first, then four decimals.
  EXPECT_EQ(Texts(Series({12345.678f, 12345.678f, 12345.679f, 12345.677f}))[3], "12345.7000");
  // No spread or too few points: the figures whose formulas divide by zero are undefined.
  EXPECT_EQ(Texts(Series({2, 2, 2, 2})),
            (V{"4", "2.0000", "2.0000", "2.0000", "0.0000", "0.0000", u, u}));
  // A single value leaves n - 1 = 0, so the variance and every figure after it are undefined.
  EXPECT_EQ(Texts(Series({7})), (V{"1", "7.0000", "7.0000", "7.0000", u, u, u, u}));
  // With three points n - 2 is 1, so skewness is defined, but kurtosis divides by n - 3 = 0.
  const V three = Texts(Series({1, 2, 4}));
  EXPECT_NE(three[6], u);
  EXPECT_EQ(three[7], u);
}

// A large mean with a small spread, and a long series: the figures are those of the formulas
// evaluated exactly, not of single-precision one-pass sums.
TEST(StatisticsTest, AgreesWithExactArithmetic) {
  // The first series cycles 12345.677, 12345.678 and 12345.679 (offsets -1, 0, +1 times 0.001);
  // the second is a million noise values shifted up by 100.
  std::vector<float> cases[2];
  for (int k = 0; k < 1000; ++k)
    cases[0].push_back(12345.678f + 0.001f * static_cast<float>(k % 3 - 1));
  const Signal noise = testing::Noise(1000000, 7, 3.0f);
  cases[1].assign(noise.values() + 1, noise.values() + 1 + noise.count());
  for (auto& v : cases[1]) v += 100.0f;
  for (const auto& v : cases) {
    // The reference uses two passes in long double: the mean first, then the central moments m2,
    // m3 and m4 around it.
    long double sum = 0;
    for (float x : v) sum += x;
    const long double n = v.size(), mean = sum / n;
    long double m2 = 0, m3 = 0, m4 = 0;
    for (float x : v) {
      const long double d = x - mean;
      m2 += d * d;
      m3 += d * d * d;
      m4 += d * d * d * d;
    }
    const long double var = m2 / (n - 1), sd = std::sqrt(var);
    // Sample skewness and excess kurtosis, with the same small-sample factors in n that give -1.2
    // for 1..5.
    const long double skew = n / ((n - 1) * (n - 2)) * m3 / (sd * sd * sd);
    const long double kurt = n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * m4 / (var * var) -
                             3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3));
    Feedback quiet;
    const auto r = *StatisticsAnalysis::Run(Series(v), {}, quiet).result;
    // The mean and variance are checked to a relative tolerance; skewness and kurtosis to an
    // absolute 1e-6.
    EXPECT_NEAR(r.mean, static_cast<double>(mean), 1e-9 * std::abs(static_cast<double>(mean)));
    EXPECT_NEAR(*r.variance, static_cast<double>(var), 1e-8 * static_cast<double>(var));
    EXPECT_NEAR(*r.skewness, static_cast<double>(skew), 1e-6);
    EXPECT_NEAR(*r.kurtosis, static_cast<double>(kurt), 1e-6);
  }
}

TEST(PhaseSpaceTest, ColourScale) {
  struct Case {
    int k;
    std::uint32_t rgb;
  };
  // The scale runs white to yellow to red to black, one unit per step: 128 lowers blue to 255 -
  // 128 = 0x7F, and 600 lowers red to 255 - (600 - 510) = 165 = 0xA5; values past either end are
  // clamped.
  for (const Case& c : std::vector<Case>{{0, 0xFFFFFF},
                                         {255, 0xFFFF00},
                                         {510, 0xFF0000},
                                         {765, 0x000000},
                                         {2000, 0x000000},
                                         {-7, 0xFFFFFF},
                                         {128, 0xFFFF7F},
                                         {600, 0xA50000}})
    EXPECT_EQ(PhaseSpaceColor(c.k), c.rgb) << c.k;
  // Clamped outside min..max; a flat stretch is red rather than a division by zero.
  EXPECT_EQ(PhaseSpaceColorOf(-3.0f, 0.0f, 1.0f), 0xFFFFFFu);
  EXPECT_EQ(PhaseSpaceColorOf(5.0f, 0.0f, 1.0f), 0x000000u);
  // The minimum equals the maximum here.
  EXPECT_EQ(PhaseSpaceColorOf(1.0f, 1.0f, 0.0f), 0xFF0000u);
}

TEST(PhaseSpaceTest, RangeAndPoints) {
  std::vector<float> v;
  for (int k = 1; k <= 40; ++k) v.push_back(static_cast<float>(k));
  const Signal s = Series(v);
  PhaseSpaceSettings o = PhaseSpaceAnalysis::Defaults(s);
  o.first = 5;
  o.delay = 3;
  o.last = o.first + 2 * o.delay;  // e = first - 1
  // With last exactly 2·delay past first, validation returns a message; one more point is enough
  // for a single point, as below.
  ASSERT_TRUE(PhaseSpaceAnalysis::Validate(s, o));
  EXPECT_EQ(PhaseSpaceAnalysis::Validate(s, o)->caption, "Invalid Options");
  o.last += 1;  // one point: (x_5, x_8), coloured by x_11, the whole range of one value
  Feedback quiet;
  auto r = PhaseSpaceAnalysis::Run(s, o, quiet);
  ASSERT_TRUE(r.result);
  ASSERT_EQ(r.result->points.size(), 1u);
  EXPECT_EQ(r.result->points[0].x, 5.0f);
  EXPECT_EQ(r.result->points[0].y, 8.0f);
  EXPECT_EQ(r.result->points[0].rgb, 0xFF0000u);  // a stretch of one value has no range: red
  // Turning both displays off is refused, whatever the range.
  o.visiblePoints = o.visibleLines = false;
  EXPECT_EQ(PhaseSpaceAnalysis::Validate(s, o)->text,
            "Check either <Visible Points> or <Visible lines> options, or both.");
  o = PhaseSpaceAnalysis::Defaults(s);
  // Without the colour dimension every point gets the same blue.
  o.colorAsDimension = false;
  r = PhaseSpaceAnalysis::Run(s, o, quiet);
  ASSERT_EQ(r.result->points.size(), 39u - 2u);  // i = 1..last - 2 delay - 1
  for (const PhasePoint& p : r.result->points) EXPECT_EQ(p.rgb, kPhaseSpaceBlue);
  // For 40000 points the default last is 30000, not the end of the series.
  EXPECT_EQ(PhaseSpaceAnalysis::Defaults(testing::Noise(40000, 1)).last, 30000);
}

TEST(TimeSeriesViewTest, RangeChecksInTheirOrder) {
  const Signal s = Series(std::vector<float>(100, 1.0f));
  struct Case {
    int first, last;
    const char* text;  // nullptr: accepted
  };
  // The checks run in a fixed order and report the first failure: {101, 0} is reported for its
  // first point, even though its last point is out of range too.
  for (const Case& c : std::vector<Case>{
           {0, 50, "The first data point should be greater or equal to 1."},
           {101, 0, "The first data point should be less than 100"},
           {1, 0, "The last data point should be greater or equal to 1."},
           {1, 101, "The last data point should be less than 100"},
           {60, 50,
            "The last data point value should be greater or equal to the first data point "
            "value."},
           {100, 100, nullptr},
           {7, 7, nullptr}}) {
    const auto m = TimeSeriesView::Validate(s, {c.first, c.last});
    if (!c.text) {
      EXPECT_FALSE(m) << c.first << ".." << c.last;
      continue;
    }
    ASSERT_TRUE(m) << c.first << ".." << c.last;
    EXPECT_EQ(m->text, c.text);
    EXPECT_EQ(m->caption, "Invalid Options");
  }
  // The time index is cut toward zero (12.97 gives 12, -0.5 gives 0), and the value is shown with
  // five decimals.
  EXPECT_EQ(TimeSeriesReadout(12.97, 0.123456789), "Time Index = 12  Value = 0.12346");
  EXPECT_EQ(TimeSeriesReadout(-0.5, -2.5), "Time Index = 0  Value = -2.50000");
}

}  // namespace
}  // namespace tesmar
