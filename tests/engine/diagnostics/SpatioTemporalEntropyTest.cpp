/*
 * Tests the spatio-temporal entropy map against a hand-worked answer, the cell order, input
 * validation, progress and cancel reporting, overflow handling and the grey-level mapping.
 * ReferenceEntropy restates the formula literally and is the yardstick:
 * MatchesTheDefinitionBitForBit demands exact double equality with it, so the engine must match
 * its summation order and its float rounding of s. RunMap wraps ComputeSte and turns a failed run
 * into an empty cell list after recording a failure. Series positions are 1-based, as the known
 * answer and the validation messages show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "RecordingFeedback.h"
#include "Series.h"
#include "engine/diagnostics/SpatioTemporalEntropy.h"

namespace tesmar::diagnostics {
namespace {

using testing::Logistic;
using testing::Noise;
using testing::RecordingFeedback;
using testing::Series;

// The definition word for word: s recomputed for every k, sums in the stated order.
double ReferenceEntropy(const Signal& x, int first, int last, int m, int tau) {
  // D is the stretch length and K = D - 1; for first = 1, last = 5 this gives D = 4 and K = 3, so
  // k takes the values 1 and 2 and the sum of the two variances is divided by 3.
  const int D = last - first, K = last - first - 1;
  double acc = 0;
  for (int k = 1; k <= K - 1; ++k) {
    // n = D + 1 - k makes a run from first + k up to last inclusive; with D = 4 and k = 2 that is
    // three terms.
    const int n = D + 1 - k;
    double sum = 0, sum2 = 0;
    for (int a = first + k; a <= first + k + n - 1; ++a) {
      float s = 0;
      for (int c = 0; c < m; ++c) {
        // A squared first difference at each of the m delay-embedded coordinates; the highest
        // point read is last + 1 + (m - 1) * tau, the bound ValidateSte checks.
        const float d = x[a + 1 + c * tau] - x[a + c * tau];
        // Each addition is done in long double and rounded back to float, so the bit-for-bit test
        // requires the engine to round s to float after every addition in the same way.
        s = static_cast<float>(static_cast<long double>(s) + static_cast<long double>(d) * d);
      }
      sum += s;
      sum2 += static_cast<double>(s) * s;
    }
    // Unbiased sample variance from the running sum and sum of squares: the values 1, 0, 4, 0 give
    // (4 * 17 - 25) / (4 * 3) = 43/12.
    double v = (n * sum2 - sum * sum) / (static_cast<double>(n) * (n - 1));
    acc += v / m;
  }
  // K <= 1 means no k step at all, and the entropy is then 0 instead of a division by K.
  return K > 1 ? acc / K : 0;
}

std::vector<SteCell> RunMap(const Signal& signal, const SteSettings& s) {
  const auto outcome = ComputeSte(signal, s);
  EXPECT_TRUE(outcome.result);
  // A failed run has already recorded a failure, and the empty vector makes the size assertions
  // that follow fail instead of reading a missing result.
  return outcome.result ? outcome.result->cells : std::vector<SteCell>{};
}

TEST(SpatioTemporalEntropy, KnownAnswerDividesKMinusOneTermsByK) {
  // s(2..5) = 1, 0, 4, 0: variances 43/12 (k = 1) and 16/3 (k = 2), summed and divided by K = 3.
  const Signal x = Series({0, 0, 1, 1, 3, 3});
  const auto cells = RunMap(x, {1, 5, 1, 1});
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_NEAR(cells[0].entropy, 107.0 / 36.0, 1e-12);
  // SteLine prints the entropy with 15 significant digits.
  EXPECT_EQ(SteLine(cells[0]), "dim: 1 delay: 1 entropy: 2.97222222222222");
}

TEST(SpatioTemporalEntropy, MatchesTheDefinitionBitForBit) {
  const Signal noise = Noise(400, 7);
  const Signal logistic = Logistic(400);
  const struct {
    const Signal* x;
    SteSettings s;
  } cases[] = {
      {&noise, {1, 120, 4, 9}},     // K - 1 not a multiple of the lanes
      {&noise, {0, 60, 3, 5}},      // first 0 reads from point 1
      {&logistic, {37, 41, 2, 3}},  // K = 3: a single k step
      {&logistic, {5, 300, 6, 10}},
  };
  for (const auto& c : cases) {
    const auto cells = RunMap(*c.x, c.s);
    // One cell for each pair of dimension and delay.
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(c.s.maxDim * c.s.maxDelay));
    // Exact equality, not a tolerance: any change in the order of the sums or in where values are
    // rounded shows up here.
    for (const SteCell& cell : cells)
      ASSERT_EQ(cell.entropy,
                ReferenceEntropy(*c.x, c.s.first, c.s.last, cell.dimension, cell.delay))
          << c.s.first << ".." << c.s.last << " m " << cell.dimension << " tau " << cell.delay;
  }
}

TEST(SpatioTemporalEntropy, DefaultsGiveTheMapDelayFastest) {
  const auto cells = RunMap(Noise(1000, 3), SteSettings{});
  // The defaults give 6 dimensions by 20 delays with the delay varying fastest, so cell index =
  // (dimension - 1) * 20 + (delay - 1); index 20 is dimension 2, delay 1.
  ASSERT_EQ(cells.size(), 120u);
  EXPECT_EQ(cells.front().dimension, 1);
  EXPECT_EQ(cells.front().delay, 1);
  EXPECT_EQ(cells[1].dimension, 1);
  EXPECT_EQ(cells[1].delay, 2);
  EXPECT_EQ(cells[20].dimension, 2);
  EXPECT_EQ(cells[20].delay, 1);
  EXPECT_EQ(cells.back().dimension, 6);
  EXPECT_EQ(cells.back().delay, 20);
  for (const SteCell& c : cells) EXPECT_GT(c.entropy, 0);
}

TEST(SpatioTemporalEntropy, ShortStretchesGiveZeroWithoutReading) {
  // last - first <= 2: no k step, E = 0; nothing is read, so the series may be short.
  const Signal x = Series({1, 5, 2});
  // {1, 3} has D = 2 and K = 1; {50, 52} also has K = 1, far past the three points; {10, 4} has
  // last below first and a negative K. None has a k step, so no point is read.
  for (const SteSettings s :
       {SteSettings{1, 3, 3, 4}, SteSettings{50, 52, 2, 2}, SteSettings{10, 4, 2, 1}}) {
    const auto cells = RunMap(x, s);
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(s.maxDim * s.maxDelay));
    for (const SteCell& c : cells) {
      EXPECT_EQ(c.entropy, 0.0);
      // A zero entropy prints as a bare 0.
      EXPECT_TRUE(SteLine(c).ends_with(" entropy: 0")) << SteLine(c);
    }
  }
}

TEST(SpatioTemporalEntropy, RefusesOptionsThatReadOutsideTheSeries) {
  // Each case pairs settings {first, last, maxDim, maxDelay} and a series length with the expected
  // message, empty when accepted. The lowest point read is first + 1 and the highest last + 1 +
  // (maxDim - 1) * maxDelay, so {-1, 10, 2, 2} needs 0 to 13, and the huge case needs 2e9 + 1 + 19
  // * 2e9 = 40000000001, past the int range but still reported exactly.
  const struct {
    SteSettings s;
    int count;
    std::string error;
  } cases[] = {
      {{1, 899, 6, 20}, 1000, ""},  // reads up to 899 + 1 + 5 * 20 = 1000
      {{1, 899, 6, 20},
       999,
       "The options need data points 2 to 1000, but the series has 999 points. Choose a smaller "
       "last point, max dimension or max delay."},
      {{-1, 10, 2, 2},
       100,
       "The options need data points 0 to 13, but the series starts at point 1. Choose a first "
       "point of at least 1."},
      {{0, 10, 2, 2}, 100, ""},
      {{1, 3, 6, 20}, 0, ""},  // no k step
      {{1, 2000000000, 20, 2000000000},
       100,
       "The options need data points 2 to 40000000001, but the series has 100 points. Choose a "
       "smaller last point, max dimension or max delay."},
      {{1, 100, 0, 5}, 1000, "Max dimension and max delay must be 1 or greater."},
      {{1, 100, 3, -2}, 1000, "Max dimension and max delay must be 1 or greater."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ValidateSte(c.s, c.count), c.error) << c.s.first << " " << c.s.last << " " << c.count;
  const Signal x = Noise(50, 1);
  // 49 + 1 + 1 = 51 is beyond the 50 points, and ComputeSte throws instead of returning an
  // outcome.
  EXPECT_THROW(ComputeSte(x, {1, 49, 2, 1}), std::invalid_argument);
}

// Progress counts the cells; each cell is a step as soon as it is known.
TEST(SpatioTemporalEntropy, ReportsEveryCellAndCancelKeepsThoseReported) {
  const Signal x = Noise(600, 5);
  std::vector<SteCell> cells;
  const auto record = [&](const SteCell& c) { cells.push_back(c); };
  RecordingFeedback all;
  // {1, 500, 3, 5} makes 15 cells, and the record callback receives each cell as soon as it is
  // known.
  const auto done = ComputeSte(x, {1, 500, 3, 5}, all, record);
  ASSERT_TRUE(done.result);
  // One total of 15 is announced; 16 positions follow, one for each cell plus one more, the last
  // being 15.
  EXPECT_EQ(all.totals, std::vector<double>{15});
  EXPECT_EQ(all.positions.size(), 16u);
  EXPECT_EQ(all.positions.back(), 15);
  ASSERT_EQ(cells.size(), 15u);
  // Streamed cells arrive in the same order as the cells of the final result.
  for (std::size_t k = 0; k < cells.size(); ++k)
    EXPECT_EQ(cells[k].entropy, done.result->cells[k].entropy);

  cells.clear();
  RecordingFeedback fourth(4);
  // With a RecordingFeedback built with 4, the run ends canceled and the callback has seen exactly
  // four cells.
  const auto stopped = ComputeSte(x, {1, 500, 3, 5}, fourth, record);
  EXPECT_TRUE(stopped.canceled());
  EXPECT_EQ(cells.size(), 4u);
}

TEST(SpatioTemporalEntropy, HugeValuesAreReportedNotCharted) {
  // Differences near 1e30 square past the 32-bit range: E would be NaN.
  std::vector<float> v(40);
  // Alternating -1e30 and 1e30 makes every first difference 2e30, whose square 4e60 exceeds the
  // largest float.
  for (std::size_t k = 0; k < v.size(); ++k) v[k] = k % 2 ? 1e30f : -1e30f;
  int reported = 0;
  NullFeedback quiet;
  // Through SteAnalysis::Run the overflow ends as an error outcome carrying the overflow text and
  // caption, and no cell reaches the callback.
  const auto outcome =
      SteAnalysis::Run(Series(v), {1, 30, 2, 2}, quiet, [&](const SteCell&) { ++reported; });
  EXPECT_FALSE(outcome.result);
  EXPECT_EQ(outcome.error, (Message{MessageKind::Error, kSteOverflowText, kSteOverflowCaption}));
  EXPECT_EQ(reported, 0);
}

TEST(SpatioTemporalEntropy, GreyLevelIsTheLowEightBits) {
  // The table puts 100 at 255 and 50 at 127; values beyond that range wrap, so 100.4 gives 0, 200
  // and -1 give 254, and 1e300 gives 0.
  const struct {
    double e;
    int grey;
  } cases[] = {{0, 0},     {50, 127},   {100, 255}, {100.39, 255}, {100.4, 0},
               {200, 254}, {-1e-13, 0}, {-1, 254},  {1e300, 0}};
  for (const auto& c : cases) EXPECT_EQ(SteGreyLevel(c.e), c.grey) << c.e;
}

}  // namespace
}  // namespace tesmar::diagnostics
