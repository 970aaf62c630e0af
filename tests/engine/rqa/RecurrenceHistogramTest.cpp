/*
 * Tests of the recurrence histogram: defaults derived from the series length, the run-time
 * estimate, percent recurrence per lag on hand-built series, validation, thread independence,
 * progress and cancel, and the CSV result file. ComputeRecurrenceHistogram returns an empty
 * optional when cancelled and throws std::invalid_argument for settings that ValidateHistogram
 * rejects with a message. One run makes two passes sharing one progress total: a scale pass over
 * every pair of starts, then every pair of each lag. The expected radii are 2 × radiusStep percent
 * of the largest distance after rescaling, e.g. step 5 gives 10 percent and step 51 gives 102
 * percent.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <thread>

#include "RecordingFeedback.h"
#include "Series.h"
#include "engine/rqa/PairScan.h"
#include "engine/rqa/RecurrenceHistogram.h"

namespace tesmar::rqa {
namespace {

using tesmar::testing::RecordingFeedback;
using tesmar::testing::Series;

// Unit-variance noise.
Signal Noise(int n, unsigned seed) {
  return tesmar::testing::Noise(n, seed, 1.0f);
}

// Records a failed expectation but still returns an empty result instead of calling value() on
// nothing, so later checks report rather than crash.
HistogramResult Histogram(const Signal& s, const HistogramSettings& settings) {
  auto r = ComputeRecurrenceHistogram(s, settings);
  EXPECT_TRUE(r.has_value());
  return r.value_or(HistogramResult{});
}

TEST(RecurrenceHistogram, Defaults) {
  const HistogramSettings d = DefaultHistogramSettings(1000);
  EXPECT_EQ(d.first, 1);
  EXPECT_EQ(d.last, 1000);
  EXPECT_EQ(d.embedding, (Embedding{3, 10, Norm::Euclidean}));
  EXPECT_EQ(d.rescaling, Rescaling::Absolute);
  EXPECT_EQ(d.radiusStep, 5);
  EXPECT_EQ(d.maxLag, 500);
  EXPECT_EQ(DefaultHistogramSettings(1200000).maxLag, 500);  // the cap, not 600000
  // maxLag is half the length rounded down, capped at 500: 301 / 2 gives 150.
  EXPECT_EQ(DefaultHistogramSettings(301).maxLag, 150);
}

TEST(RecurrenceHistogram, TimeEstimateOfLongRuns) {
  // 10^6 values: the scale pass's 5 * 10^11 pairs at 2.5 * 10^9 components per core-second.
  const HistogramSettings million = DefaultHistogramSettings(1000000);
  // 10^6 values give about 5 * 10^11 pairs of 3 components; 1.5 * 10^12 / (2.5 * 10^9 * 2 cores) =
  // 300 s, the 5 min below. Likewise 8 * 10^12 * 3 / 2.5 * 10^9 = 9600 s = 2 h 40 min.
  EXPECT_NEAR(HistogramSeconds(million, 2), 5e11 * 3 / 5e9, 1.0);
  EXPECT_EQ(HistogramEstimateText(million, 2),
            "About 5.0e+11 pairs of vectors (the time grows with the square of the points): "
            "about 5 min on 2 cores.");
  EXPECT_EQ(HistogramEstimateText(DefaultHistogramSettings(4000000), 1),
            "About 8.0e+12 pairs of vectors (the time grows with the square of the points): "
            "about 2 h 40 min on 1 core.");
  EXPECT_EQ(HistogramEstimateText(DefaultHistogramSettings(20000), 2), "");  // under 2 s
}

// N = 1000, all samples 0 but the last. With m = 3, tau = 10 only the last start, e = 980, has a
// vector that reaches sample 1000, so of the 980 - k pairs of lag k exactly one, (980 - k, 980),
// is not recurrent.
TEST(RecurrenceHistogram, PairsOfEachLagAtDefaults) {
  std::vector<float> v(1000, 0.0f);
  v.back() = 1;
  const Signal s = Series(v);
  const struct {
    Rescaling rescaling;
    // Each radius is 10 percent of the largest rescaled distance: 0.1 of 1 (Absolute), 4900 of
    // 49000 (Mean, factor 100 / (1/490)), and 10 of 100 (Maximum).
    float radius;  // largest distance 1; mean 979 / (980 * 979 / 2)
  } cases[] = {{Rescaling::Absolute, 0.1f}, {Rescaling::Mean, 4900}, {Rescaling::Maximum, 10}};
  for (const auto& c : cases) {
    HistogramSettings settings = DefaultHistogramSettings(1000);
    settings.rescaling = c.rescaling;
    const HistogramResult r = Histogram(s, settings);
    EXPECT_FLOAT_EQ(r.radius, c.radius) << RescalingCode(c.rescaling);
    EXPECT_FALSE(r.unscaled);
    ASSERT_EQ(r.percent.size(), 500u);
    for (int k = 1; k <= 500; ++k) {
      const int pairs = 980 - k;
      // Index k - 1 holds lag k; at lag 1, 978 of 979 pairs are recurrent. Only (980 - k, 980)
      // involves the vector ending on the 1, at distance 1, beyond every radius.
      EXPECT_EQ(r.percent[k - 1], static_cast<float>(100.0 * (pairs - 1) / pairs)) << k;
    }
    EXPECT_FLOAT_EQ(r.percent[499], 100.0f * 479 / 480);
  }
}

// Spikes at samples 1 and N lie outside first..last: no pair may reach them.
TEST(RecurrenceHistogram, PairsStayInsideFirstAndLast) {
  std::vector<float> v(400, 2.0f);
  v.front() = v.back() = 50;
  HistogramSettings settings = DefaultHistogramSettings(400);
  settings.first = 2;
  settings.last = 399;
  const HistogramResult r = Histogram(Series(v), settings);
  // Every vector from starts 2..379 sees only 2s, so the largest distance and the radius are 0.
  // Distance 0 at radius 0 still counts as recurrent; touching a spike would break the 100
  // percent.
  EXPECT_EQ(r.radius, 0);
  for (float p : r.percent) EXPECT_EQ(p, 100);
}

TEST(RecurrenceHistogram, Validation) {
  const std::string notEnough =
      "There is not enough data for analysis. Either your signal is too short, or you selected a "
      "too narrow range between the first and the last data point, or the time delay and "
      "embedding dimension are too high.";
  const std::string order = "Last data point must be greater or equal to first data point.";
  const auto with = [](auto change) {
    HistogramSettings s = DefaultHistogramSettings(1000);
    change(s);
    return s;
  };
  const struct {
    HistogramSettings settings;
    std::string error;
  } cases[] = {
      {DefaultHistogramSettings(1000), ""},
      {with([](auto& s) { s.last = 120; }), notEnough},  // e - f = 99
      {with([](auto& s) { s.last = 121; }), ""},         // e - f = 100
      {with([](auto& s) { s.first = 880; }), ""},
      {with([](auto& s) { s.first = 881; }), notEnough},
      {with([](auto& s) { s.first = 500, s.last = 499; }), order},
      {with([](auto& s) {
         // At dimension 1 the delay adds no span, so the last start is 1000, exactly 100 past 900.
         s.embedding = {1, 100000}, s.first = 900;
       }),
       ""},
      {with([](auto& s) {
         // A span of (m - 1) * delay far beyond int range must still come out as notEnough.
         s.embedding = {2000000000, 2000000000};
       }),
       notEnough},
      {with([](auto& s) { s.first = 0; }), "First data point must be at least 1."},
      {with([](auto& s) { s.last = 1001; }),
       "Last data point must not be greater than the number of data points (1000)."},
      {with([](auto& s) { s.embedding.dimension = 0; }), "Dimension must be at least 1."},
      {with([](auto& s) { s.embedding.delay = -1; }), "Delay must be at least 1."},
      {with([](auto& s) { s.maxLag = 0; }), "Max lag must be at least 1."},
      {with([](auto& s) { s.radiusStep = 52; }), "Radius must be between 1 and 51."},
      {with([](auto& s) { s.embedding.norm = static_cast<Norm>(3); }), "Unknown distance method."},
      {with([](auto& s) { s.rescaling = static_cast<Rescaling>(-1); }), "Unknown rescaling."},
  };
  const Signal s = Noise(1000, 1);
  for (const auto& c : cases) {
    // Each message from ValidateHistogram must match a throw from the run itself, so the two
    // checks cannot drift apart.
    EXPECT_EQ(ValidateHistogram(c.settings, 1000), c.error)
        << c.settings.first << ".." << c.settings.last << " m " << c.settings.embedding.dimension;
    if (!c.error.empty()) {
      EXPECT_THROW(ComputeRecurrenceHistogram(s, c.settings), std::invalid_argument);
    }
  }
}

TEST(RecurrenceHistogram, LargestRadiusUnderMaxRescalingIsAllRecurrent) {
  const Signal s = Noise(1000, 7);
  for (Norm norm : {Norm::Euclidean, Norm::Minimum, Norm::Maximum}) {
    HistogramSettings settings = DefaultHistogramSettings(1000);
    settings.embedding.norm = norm;
    settings.rescaling = Rescaling::Maximum;
    settings.radiusStep = 51;
    const HistogramResult r = Histogram(s, settings);
    // radiusStep 51 means 102 percent of the largest distance under Maximum rescaling, which every
    // pair falls within, whatever the norm.
    EXPECT_FLOAT_EQ(r.radius, 102);
    for (float p : r.percent) ASSERT_EQ(p, 100) << NormCode(norm);
  }
}

TEST(RecurrenceHistogram, PeriodicSeriesPeaksAtThePeriod) {
  const int period = 25;
  std::vector<float> v(1000);
  for (int t = 0; t < 1000; ++t) v[t] = static_cast<float>(std::sin(2 * M_PI * t / period));
  const HistogramResult r = Histogram(Series(v), DefaultHistogramSettings(1000));
  for (int k : {period, 2 * period, 10 * period}) {
    // Index k - 1 is lag k: full recurrence exactly at multiples of the period, less one lag
    // either side.
    EXPECT_EQ(r.percent[k - 1], 100) << k;
    EXPECT_LT(r.percent[k - 2], 100) << k;
    EXPECT_LT(r.percent[k], 100) << k;
  }
  EXPECT_EQ(r.percent[period / 2 - 1], 0);  // half a period: the far side of the cycle
}

// Lags from the number of starts on have no pair at all.
TEST(RecurrenceHistogram, LagsWithoutPairsAreZero) {
  HistogramSettings settings = DefaultHistogramSettings(1000);
  // With m = 3 and delay 10 the starts run 1..101, so lag k has 101 - k pairs. At 102 percent all
  // existing pairs recur, while lags 101..150 have none and report 0.
  settings.last = 121;  // starts 1..101
  settings.maxLag = 150;
  settings.rescaling = Rescaling::Maximum;
  settings.radiusStep = 51;
  const HistogramResult r = Histogram(Noise(1000, 3), settings);
  ASSERT_EQ(r.percent.size(), 150u);
  for (int k = 1; k <= 150; ++k) EXPECT_EQ(r.percent[k - 1], k <= 100 ? 100 : 0) << k;
}

// Every distance 0: Mean and Max rescaling cannot divide by it and leave the distances alone.
TEST(RecurrenceHistogram, ConstantSeriesIsNotRescaled) {
  const Signal s = Series(std::vector<float>(500, 3.5f));
  for (Rescaling rescaling : {Rescaling::Absolute, Rescaling::Mean, Rescaling::Maximum}) {
    HistogramSettings settings = DefaultHistogramSettings(500);
    settings.rescaling = rescaling;
    const HistogramResult r = Histogram(s, settings);
    // Only Mean and Maximum divide by a distance statistic, so only they can report unscaled when
    // it is 0.
    EXPECT_EQ(r.unscaled, rescaling != Rescaling::Absolute);
    EXPECT_EQ(r.radius, 0);
    for (float p : r.percent) ASSERT_EQ(p, 100);
  }
}

TEST(RecurrenceHistogram, SameResultOnAnyNumberOfThreads) {
  const Signal s = Noise(1500, 11);
  HistogramSettings settings = DefaultHistogramSettings(1500);
  settings.rescaling = Rescaling::Mean;
  settings.radiusStep = 20;
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  const HistogramResult one = Histogram(s, settings);
  omp_set_num_threads(5);
  const HistogramResult five = Histogram(s, settings);
  // Restores the default so later tests run with the usual thread count.
  omp_set_num_threads(threads);
  EXPECT_EQ(one.percent, five.percent);
  EXPECT_EQ(one.radius, five.radius);
}

// Records whether every report came from the thread that started the run.
class CallerFeedback : public RecordingFeedback {
 public:
  // Once false it stays false, so a single report from another thread fails the test.
  bool onCaller = true;

 protected:
  void OnProgress(double done, double total) override {
    onCaller = onCaller && std::this_thread::get_id() == caller_;
    RecordingFeedback::OnProgress(done, total);
  }

 private:
  // Captured at construction, on the test thread that then starts the run.
  std::thread::id caller_ = std::this_thread::get_id();
};

// One total for both passes: every pair of the scale pass, then every pair of every lag. The scale
// pass moves the progress too, and a cancel stops the run in either pass.
TEST(RecurrenceHistogram, ProgressThroughBothPassesAndCancel) {
  const Signal s = Noise(600, 5);
  const HistogramSettings settings = DefaultHistogramSettings(600);  // starts 1..580, 300 lags
  const double scan = PairCount(1, 580);
  // Lag k pairs 580 - k starts, so lags 1..300 give 300 * 580 - 300 * 301 / 2 = 128850; the scan
  // adds 580 * 579 / 2 = 167910.
  const double lags = 300.0 * 580 - 300.0 * 301 / 2;
  EXPECT_EQ(HistogramWork(settings), scan + lags);
  CallerFeedback feedback;
  ASSERT_TRUE(ComputeRecurrenceHistogram(s, settings, feedback).has_value());
  EXPECT_TRUE(feedback.onCaller);
  EXPECT_EQ(feedback.totals, std::vector<double>{scan + lags});
  EXPECT_EQ(feedback.positions.back(), scan + lags);
  const auto& p = feedback.positions;
  // At least one report must fall inside the scale pass, not only after it.
  EXPECT_GT(std::count_if(p.begin(), p.end(), [&](double at) { return at > 0 && at <= scan; }), 0);

  // The threshold 1 falls in the scale pass and scan + 1 in the lag pass; neither run may reach
  // the total.
  for (const double at : {1.0, scan + 1}) {
    RecordingFeedback cancel(at);
    EXPECT_FALSE(ComputeRecurrenceHistogram(s, settings, cancel).has_value()) << at;
    EXPECT_LT(cancel.positions.back(), scan + lags) << at;
  }
}

TEST(RecurrenceHistogram, ResultFile) {
  std::vector<float> percent(12, 0.0f);
  percent[0] = 0.125f;
  percent[11] = 37.5f;
  const std::string text = HistogramResultFile("3", "10", "1", "1000", percent);
  // Compares everything up to the second result row: CRLF line ends, blank separator lines and the
  // first row, where 0.125 rounds to 0.13.
  EXPECT_EQ(text.substr(0, text.find("2,0.00")),
            "Parameters\r\n---------------------------\r\n\r\n"
            "Dimension:, 3\r\nDelay:, 10\r\nFirst Point:, 1\r\nLast Point:, 1000\r\n\r\n\r\n"
            "Results\r\n---------------------\r\n\r\n"
            "Time Lag,Percent Recurrence\r\n"
            "1,0.13\r\n");  // half away from zero
  EXPECT_TRUE(text.ends_with("\r\n11,0.00\r\n12,37.50\r\n")) << text;
  // The last argument is the decimal separator: with ',' the value prints as 100,00 even though
  // ',' also separates the fields.
  const std::string comma = HistogramResultFile("3", "10", "1", "1000", {100.0f}, ',');
  EXPECT_TRUE(comma.ends_with("Recurrence\r\n1,100,00\r\n")) << comma;
}

}  // namespace
}  // namespace tesmar::rqa
