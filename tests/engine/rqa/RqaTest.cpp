#include <gtest/gtest.h>
#include <omp.h>

#include <bit>
#include <cmath>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "RecordingFeedback.h"
#include "Series.h"
#include "engine/plot/VectorDistance.h"
#include "engine/rqa/Rqa.h"
#include "engine/rqa/RqaShared.h"
#include "reference/rqa/RqaReference.h"

namespace tesmar::rqa {
namespace {

using tesmar::testing::Noise;
using tesmar::testing::RecordingFeedback;
using tesmar::testing::Series;

// Long diagonal lines, and many exactly equal distances from the repeating float pattern.
Signal Sine(int n, double period) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k)
    v[static_cast<std::size_t>(k)] = static_cast<float>(std::sin(k * 6.283185307179586 / period));
  return Series(v);
}

// Few distinct values: many distances tie, many sit exactly on integer radii.
Signal Levels(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<float> v(static_cast<std::size_t>(n));
  for (auto& x : v) x = static_cast<float>(gen() % 4);
  return Series(v);
}

Signal Logistic(int n) {
  std::vector<float> v(static_cast<std::size_t>(n));
  double x = 0.3;
  for (auto& y : v) y = static_cast<float>(x = 3.99 * x * (1 - x));
  return Series(v);
}

// norm is a DistanceNorm code, as VectorDistance takes it.
RqaSettings Settings(int m, int delay, int norm, Rescaling rescaling, float radius, int minLine,
                     int first, int last) {
  RqaSettings s;
  s.embedding = {m, delay, static_cast<Norm>(norm)};
  s.rescaling = rescaling;
  s.radius = radius;
  s.minLine = minLine;
  s.firstStart = first;
  s.firstEnd = last;
  s.shift = 0;
  s.epochs = 1;
  return s;
}

std::vector<float> Measures(const RqaEpochResult& r) {
  return {r.mean,         r.stdev, r.meanDist, r.recurrence, r.determinism, r.laminarity,
          r.trappingTime, r.ratio, r.entropy,  r.maxLine,    r.trend};
}

std::string Describe(const RqaEpochResult& r) {
  std::ostringstream o;
  o.precision(9);
  for (float v : Measures(r)) o << v << ' ';
  o << (r.unscaled ? "unscaled" : "");
  return o.str();
}

bool SameBits(const RqaEpochResult& a, const RqaEpochResult& b) {
  const auto x = Measures(a), y = Measures(b);
  for (std::size_t k = 0; k < x.size(); ++k)
    if (std::bit_cast<std::uint32_t>(x[k]) != std::bit_cast<std::uint32_t>(y[k])) return false;
  return a.unscaled == b.unscaled;
}

RqaEpochResult Fast(const Signal& s, const RqaSettings& settings, int epoch = 0) {
  auto r = ComputeRqaEpoch(s, settings, epoch);
  EXPECT_TRUE(r.has_value());
  return r.value_or(RqaEpochResult{});
}

RqaEpochResult Literal(const Signal& s, const RqaSettings& settings, int epoch = 0) {
  auto r = ComputeRqaEpochReference(s, settings, epoch);
  EXPECT_TRUE(r.has_value());
  return r.value_or(RqaEpochResult{});
}

// The factor c the engine uses for an epoch.
float Factor(const Signal& s, const RqaSettings& st, int epoch) {
  if (st.rescaling == Rescaling::Absolute) return 1;
  const int first = st.firstStart + epoch * st.shift, last = st.firstEnd + epoch * st.shift;
  const auto scan = ScanPairs(s, first, last, st.embedding);
  const double pairs = (last - first + 1.0) * (last - first) * 0.5;
  return detail::MakeRescaleFactor(st.rescaling, scan->sum, scan->maximum, pairs).c;
}

constexpr float kUndefined = -1;
const float kLog2Of3 = static_cast<float>(std::log2(3.0));

// Series whose recurrence pattern is known by hand (m = 1: distances are |x_i - x_j|).
TEST(Rqa, WorkedCases) {
  const struct {
    const char* name;
    std::vector<float> series;
    Rescaling rescaling;
    float radius;
    // recurrence, determinism, laminarity, trapping time, ratio, entropy, max line, trend
    float expected[8];
    float meanDist;  // not checked when negative
  } cases[] = {
      {"five samples, every pair recurrent",
       {1, 2, 3, 4, 5},
       Rescaling::Absolute,
       10,
       {100, 90, 90, 3, 0.9f, kLog2Of3, 4, 0},
       2},
      {"eight samples, even offsets recurrent",
       {0, 1, 0, 1, 0, 1, 0, 1},
       Rescaling::Absolute,
       0.5f,
       {300.0f / 7, 100, 0, kUndefined, 7.0f / 3, kLog2Of3, 6, 0},
       16.0f / 28},
      {"nothing recurrent",
       {0, 10, 20, 30, 40},
       Rescaling::Absolute,
       0.5f,
       {0, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, 0},
       20},
      // Only (1, 5): a one-point line on the farthest diagonal, whose slope is
      // (4 * 400000 - 10 * 100000) / (4 * 30 - 100) = 30000.
      {"recurrent points but no line",
       {0, 10, 20, 30, 0.25f},
       Rescaling::Absolute,
       0.5f,
       {10, 0, 0, kUndefined, 0, kUndefined, kUndefined, 30000},
       15.95f},
      // Diagonals of 5, 4, 3, 2 and 1 points; columns likewise.
      {"constant series, Absolute",
       {3, 3, 3, 3, 3, 3},
       Rescaling::Absolute,
       0,
       {100, 1400.0f / 15, 1400.0f / 15, 3.5f, 14.0f / 15, 2, 5, 0},
       0},
      {"constant series, Mean: unscaled",
       {3, 3, 3, 3, 3, 3},
       Rescaling::Mean,
       0,
       {100, 1400.0f / 15, 1400.0f / 15, 3.5f, 14.0f / 15, 2, 5, 0},
       0},
      {"constant series, Maximum: unscaled",
       {3, 3, 3, 3, 3, 3},
       Rescaling::Maximum,
       1.5f,
       {100, 1400.0f / 15, 1400.0f / 15, 3.5f, 14.0f / 15, 2, 5, 0},
       0},
      // (1, 2) only: a quarter of the nearest diagonal, so the slope is negative.
      {"a distance equal to the radius is recurrent",
       {0, 1.5f, 10, 20, 30},
       Rescaling::Absolute,
       1.5f,
       {10, 0, 0, kUndefined, 0, kUndefined, kUndefined, -7500},
       -1},
      {"just below it is not",
       {0, 1.5f, 10, 20, 30},
       Rescaling::Absolute,
       1.4999999f,
       {0, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, 0},
       -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Signal s = Series(c.series);
    const RqaSettings st =
        Settings(1, 1, Euclidean, c.rescaling, c.radius, 2, 1, static_cast<int>(c.series.size()));
    const RqaEpochResult r = Fast(s, st);
    EXPECT_TRUE(SameBits(r, Literal(s, st))) << Describe(r);
    const float got[8] = {r.recurrence, r.determinism, r.laminarity, r.trappingTime,
                          r.ratio,      r.entropy,     r.maxLine,    r.trend};
    const char* names[8] = {"recurrence", "determinism", "laminarity", "trapping time",
                            "ratio",      "entropy",     "max line",   "trend"};
    for (int k = 0; k < 8; ++k)
      EXPECT_NEAR(got[k], c.expected[k], 2e-5 * std::max(1.0f, std::fabs(c.expected[k])))
          << names[k];
    if (c.meanDist >= 0) {
      EXPECT_NEAR(r.meanDist, c.meanDist, 1e-5) << "mean dist";
    }
    EXPECT_EQ(r.unscaled, c.rescaling != Rescaling::Absolute);
    for (float v : Measures(r)) EXPECT_TRUE(std::isfinite(v));
  }
}

// 100 / mean overflows a float: the distances stay unscaled instead of turning infinite.
TEST(Rqa, MeanTooSmallToRescale) {
  const Signal s = Series({0, 0, 0, 0, 1e-44f});
  for (Rescaling rescaling : {Rescaling::Mean, Rescaling::Maximum}) {
    const RqaSettings st = Settings(1, 1, Maximum, rescaling, 0, 2, 1, 5);
    const RqaEpochResult r = Fast(s, st);
    EXPECT_TRUE(r.unscaled) << RescalingCode(rescaling);
    for (float v : Measures(r)) EXPECT_TRUE(std::isfinite(v));
    EXPECT_FLOAT_EQ(r.recurrence, 60);  // the pairs among the four zeros
    EXPECT_TRUE(SameBits(r, Literal(s, st)));
  }
}

TEST(Rqa, SampleStatisticsOfTheEpochOnly) {
  // Epoch 2 covers samples 4..8 = 2, 4, 4, 4, 6; the vector components reach further.
  const Signal s = Series({9, 9, 9, 2, 4, 4, 4, 6, 100, 100, 100, 100});
  RqaSettings st = Settings(2, 3, Euclidean, Rescaling::Absolute, 1, 2, 1, 5);
  st.shift = 3;
  st.epochs = 2;
  const RqaEpochResult r = Fast(s, st, 1);
  EXPECT_FLOAT_EQ(r.mean, 4);
  EXPECT_FLOAT_EQ(r.stdev, std::sqrt(2.0f));  // sum of squared deviations 8, over L - 1 = 4
  EXPECT_TRUE(SameBits(r, Literal(s, st, 1)));
}

TEST(Rqa, MeanRescalingGivesAMeanDistanceOf100) {
  const Signal series[] = {Noise(900, 5), Sine(900, 61.7), Logistic(900)};
  for (const Signal& s : series)
    for (int norm : {Euclidean, Minimum, Maximum}) {
      const RqaEpochResult r = Fast(s, Settings(3, 7, norm, Rescaling::Mean, 10, 2, 50, 850));
      EXPECT_NEAR(r.meanDist, 100, 1e-3) << norm;
      EXPECT_FALSE(r.unscaled);
    }
}

// The sweeps must give every point the n the literal walks give it, and the same sums, on
// series with short and long lines, ties and radii that sit on actual distances.
TEST(Rqa, FastEqualsLiteralBitForBit) {
  const Signal series[] = {Noise(1300, 1), Sine(1300, 43.3), Levels(1300, 2), Logistic(1300)};
  const char* seriesNames[] = {"noise", "sine", "levels", "logistic"};
  std::mt19937 gen(2024);
  int configs = 0, edgeRadii = 0;
  for (int which = 0; which < 4; ++which) {
    const Signal& s = series[which];
    for (int norm : {Euclidean, Minimum, Maximum}) {
      for (Rescaling rescaling : {Rescaling::Absolute, Rescaling::Mean, Rescaling::Maximum}) {
        const int m = std::vector<int>{1, 2, 3, 5}[gen() % 4];
        const int delay = m == 1 ? 1 : 1 + static_cast<int>(gen() % 12);
        const int first = 1 + static_cast<int>(gen() % 40);
        const int last = first + 70 + static_cast<int>(gen() % 160);
        const int minLine = 2 + static_cast<int>(gen() % 6);
        RqaSettings st = Settings(m, delay, norm, rescaling, 0, minLine, first, last);
        st.shift = 37;
        st.epochs = 3;
        const int epoch = static_cast<int>(gen() % 3);
        const float c = Factor(s, st, epoch);
        const int e0 = first + epoch * st.shift, e1 = last + epoch * st.shift;
        // Radii: typical ones, and ones equal to the rescaled distance of a pair, which the
        // main pass counts while the walks may not (the unrounded product is a bit larger).
        std::vector<float> radii;
        const float typical = rescaling == Rescaling::Absolute ? (which == 1 ? 0.3f : 2.5f) : 25.0f;
        radii.push_back(typical);
        radii.push_back(typical * 0.2f);
        if (which == 2) radii.push_back(rescaling == Rescaling::Absolute ? 1.0f : 50.0f);
        for (int tries = 0, found = 0; tries < 400 && found < 2; ++tries) {
          const int i = e0 + static_cast<int>(gen() % (e1 - e0));
          const int j = i + 1 + static_cast<int>(gen() % (e1 - i));
          const double d = VectorDistance(s, i, j, norm, m, delay);
          const float r = detail::RescaledDistance(d, c);
          if (!detail::WalkRecurrent(d, c, r)) {
            radii.push_back(r);
            ++found;
            ++edgeRadii;
          }
        }
        for (const float radius : radii) {
          st.radius = radius;
          const RqaEpochResult fast = Fast(s, st, epoch);
          const RqaEpochResult literal = Literal(s, st, epoch);
          EXPECT_TRUE(SameBits(fast, literal))
              << seriesNames[which] << " norm " << norm << " rescaling " << RescalingCode(rescaling)
              << " m " << m << " delay " << delay << " epoch " << e0 << ".." << e1 << " line "
              << minLine << " radius " << radius << "\n fast    " << Describe(fast) << "\n literal "
              << Describe(literal);
          ++configs;
        }
      }
    }
  }
  // Epochs longer than the sweeps' chunks, so that lines cross chunk and word borders.
  const struct {
    int which, norm;
    Rescaling rescaling;
    int m, first, last;
    float radius;
  } longer[] = {{0, Euclidean, Rescaling::Absolute, 2, 3, 1290, 1.2f},
                {2, Maximum, Rescaling::Mean, 3, 1, 1100, 50},
                {1, Euclidean, Rescaling::Maximum, 3, 20, 1070, 4}};
  for (const auto& l : longer) {
    const RqaSettings st = Settings(l.m, 2, l.norm, l.rescaling, l.radius, 3, l.first, l.last);
    const RqaEpochResult fast = Fast(series[l.which], st);
    EXPECT_TRUE(SameBits(fast, Literal(series[l.which], st))) << l.last << ": " << Describe(fast);
    EXPECT_GT(fast.recurrence, 0);
    ++configs;
  }
  EXPECT_GT(edgeRadii, 20);  // the rounded and the unrounded comparison did disagree
  EXPECT_GT(configs, 100);
}

// sqrt(a * a) * (100 / b) in double lies exactly halfway between two floats, and the
// extended-precision product rounds the other way: the rescaled distance of every (0, a) pair
// must still be the literal one, or the distance sum drifts.
TEST(Rqa, RescaledDistanceRoundsLikeTheExtendedProduct) {
  const float a = 1.49999714f, b = 3.00000286f;
  const float c = 100.0f / b;
  const double root = std::sqrt(static_cast<double>(a * a));
  ASSERT_NE(static_cast<float>(root * c), detail::RescaledDistance(root, c));
  for (int length : {5, 8, 40, 41}) {
    std::vector<float> v = {b};
    for (int k = 1; k < length; ++k) v.push_back(k % 2 ? 0.0f : a);
    const Signal s = Series(v);
    const RqaSettings st = Settings(1, 1, Euclidean, Rescaling::Maximum, 60, 2, 1, length);
    const RqaEpochResult fast = Fast(s, st);
    EXPECT_TRUE(SameBits(fast, Literal(s, st))) << length << ": " << Describe(fast);
  }
}

TEST(Rqa, ResultsDoNotDependOnTheNumberOfThreads) {
  const Signal series[] = {Noise(3000, 9), Sine(3000, 97.1)};
  const int defaultThreads = omp_get_max_threads();
  for (const Signal& s : series) {
    for (Rescaling rescaling : {Rescaling::Absolute, Rescaling::Mean}) {
      const RqaSettings st = Settings(3, 5, Euclidean, rescaling,
                                      rescaling == Rescaling::Absolute ? 1.0f : 8.0f, 4, 11, 2710);
      std::vector<RqaEpochResult> results;
      for (int threads : {1, 2, 3}) {
        omp_set_num_threads(threads);
        results.push_back(Fast(s, st));
      }
      omp_set_num_threads(defaultThreads);
      EXPECT_TRUE(SameBits(results[0], results[1])) << Describe(results[0]) << "\n"
                                                    << Describe(results[1]);
      EXPECT_TRUE(SameBits(results[0], results[2])) << Describe(results[0]) << "\n"
                                                    << Describe(results[2]);
      EXPECT_GT(results[0].recurrence, 0);
    }
  }
  // And one of these sizes against the literal walks.
  const RqaSettings st = Settings(3, 5, Euclidean, Rescaling::Mean, 8, 4, 1, 600);
  EXPECT_TRUE(SameBits(Fast(series[1], st), Literal(series[1], st)));
}

// Progress counts every pair of every pass exactly, over all epochs at once: it never moves back,
// never passes its total and ends on it. A cancel stops the run in the pass it reaches.
TEST(Rqa, ProgressCountsEveryPassAndCancelStopsTheRun) {
  const Signal s = Noise(2000, 4);
  for (Rescaling rescaling : {Rescaling::Absolute, Rescaling::Mean}) {
    SCOPED_TRACE(RescalingCode(rescaling));
    RqaSettings st = Settings(3, 2, Euclidean, rescaling, 10, 2, 1, 1001);
    st.shift = 300;
    st.epochs = 3;
    const double pairs = 1000.0 * 1001 / 2;
    const double total = 3 * (rescaling == Rescaling::Absolute ? 2 : 3) * pairs;
    RecordingFeedback all;
    std::vector<int> epochs;
    const auto run =
        RqaAnalysis::Run(s, st, all, [&](const RqaStep& step) { epochs.push_back(step.epoch); });
    ASSERT_TRUE(run.result.has_value());
    EXPECT_EQ(all.totals, std::vector<double>{total});
    EXPECT_EQ(all.positions.back(), total);
    EXPECT_EQ(epochs, (std::vector<int>{0, 1, 2}));

    // In the first pass of the first epoch, and half way through the run.
    for (const double at : {1.0, total / 2}) {
      RecordingFeedback cancel(at);
      epochs.clear();
      const auto stopped = RqaAnalysis::Run(
          s, st, cancel, [&](const RqaStep& step) { epochs.push_back(step.epoch); });
      EXPECT_TRUE(stopped.canceled()) << at;
      EXPECT_LT(cancel.positions.back(), total);
      EXPECT_LT(epochs.size(), 3u);
    }
  }
  // The literal walks count the rows of the main pass and stop after the row that cancelled.
  RecordingFeedback literal(3);
  EXPECT_FALSE(
      ComputeRqaEpochReference(s, Settings(1, 1, 0, Rescaling::Absolute, 1, 2, 1, 60), 0, literal)
          .has_value());
  EXPECT_EQ(literal.positions, (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(literal.totals, std::vector<double>{59});
}

// The entropy sums p log2 p with each p = lines / all lines rounded to a 32-bit float first.
// 0 0 0 0 1 1 1 (m = 1, radius 0.5, lines of 2 or more): diagonal 1 holds a line of 3 (the
// zeros) and one of 2 (the ones), diagonal 2 a line of 2 and a lone point, diagonal 3 a lone
// point. Lengths 2 and 3 have p = 2/3 and 1/3; the exact entropy is log2 3 - 2/3 = 0.9182958341.
// With p as floats (0.666666687, 0.333333343) the sum gives the float 0.918295801 (0x3F6B156F);
// with the exact quotients it gives the next float up, 0.91829586 (0x3F6B1570).
TEST(Rqa, EntropyRoundsEachLineShareToFloat) {
  const Signal s = Series({0, 0, 0, 0, 1, 1, 1});
  const RqaSettings st = Settings(1, 1, Euclidean, Rescaling::Absolute, 0.5f, 2, 1, 7);
  for (const RqaEpochResult& r : {Fast(s, st), Literal(s, st)}) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(r.entropy), 0x3F6B156Fu) << Describe(r);
    EXPECT_EQ(r.maxLine, 3);
    EXPECT_FLOAT_EQ(r.determinism, 700.0f / 9);  // 7 of the 9 recurrent points lie on lines
  }
}

TEST(Rqa, RefusesEpochsThatDoNotFit) {
  const Signal s = Noise(100, 1);
  const struct {
    RqaSettings settings;
    int epoch;
  } bad[] = {
      {Settings(1, 1, 0, Rescaling::Absolute, 1, 2, 1, 4), 0},     // four points
      {Settings(3, 10, 0, Rescaling::Absolute, 1, 2, 50, 81), 0},  // 81 + 20 > 100
      {Settings(1, 1, 0, Rescaling::Absolute, 1, 2, 1, 50), 1},    // no second epoch
      {Settings(1, 1, 3, Rescaling::Absolute, 1, 2, 1, 50), 0},    // unknown norm
      {Settings(1, 1, 0, Rescaling::Absolute, 1, 1, 1, 50), 0},    // line of one point
  };
  for (const auto& b : bad) {
    EXPECT_THROW(ComputeRqaEpoch(s, b.settings, b.epoch), std::invalid_argument);
    EXPECT_THROW(ComputeRqaEpochReference(s, b.settings, b.epoch), std::invalid_argument);
  }
  RqaSettings fits = Settings(3, 10, 0, Rescaling::Absolute, 1, 2, 50, 80);
  fits.shift = 5;
  fits.epochs = 1;
  EXPECT_EQ(ValidateRqaSettings(fits, s.count()), "");
  fits.epochs = 2;
  EXPECT_NE(ValidateRqaSettings(fits, s.count()), "");

  // The refusal says what to change, down to a series too short for any epoch.
  const std::string pastEnd = "The vectors of the last epoch reach past the end of the series ";
  EXPECT_EQ(
      ValidateRqaSettings(DefaultRqaSettings(10), 10),
      pastEnd + "(sample 11 of 10). Choose a smaller dimension or delay, or a shorter epoch.");
  EXPECT_EQ(ValidateRqaSettings(fits, 100),
            pastEnd +
                "(sample 105 of 100). Choose a smaller dimension or delay, or a shorter "
                "epoch, a smaller data shift or fewer epochs.");
  EXPECT_EQ(ValidateRqaSettings(Settings(1, 1, 0, Rescaling::Absolute, 1, 2, 1, 5), 4),
            pastEnd + "(sample 5 of 4). The series is too short for an epoch of 5 points.");
}

TEST(RqaWindowRules, Defaults) {
  const RqaSettings d = DefaultRqaSettings(1000);
  EXPECT_EQ(d.embedding, (Embedding{3, 10, Norm::Euclidean}));
  EXPECT_EQ(d.firstStart, 1);
  EXPECT_EQ(d.firstEnd, 100);
  EXPECT_EQ(d.shift, 100);
  EXPECT_EQ(d.epochs, 9);  // the last epoch covers 801..900 and reaches sample 920
  EXPECT_EQ(d.minLine, 10);
  EXPECT_EQ(d.rescaling, Rescaling::Mean);
  EXPECT_EQ(d.radius, 1.5f);
  EXPECT_EQ(ValidateRqaSettings(d, 1000), "");

  EXPECT_EQ(DefaultRqaSettings(1000000).epochs, 1000);  // at most 1000
  const RqaSettings small = DefaultRqaSettings(60);     // no room for a second epoch
  EXPECT_EQ(small.firstEnd, 40);
  EXPECT_EQ(small.shift, 0);
  EXPECT_EQ(small.epochs, 1);
  EXPECT_EQ(ValidateRqaSettings(small, 60), "");
}

TEST(RqaWindowRules, ScrollRules) {
  const int n = 1000;
  struct Case {
    const char* name;
    void (*change)(RqaSettings&);
    RqaControl moved;
    void (*check)(const RqaSettings&, const RqaRanges&);
  };
  const Case cases[] = {
      {"shift 0: one epoch, epochs disabled", [](RqaSettings& s) { s.shift = 0; },
       RqaControl::Shift,
       [](const RqaSettings& s, const RqaRanges& r) {
         EXPECT_EQ(s.epochs, 1);
         EXPECT_FALSE(r.epochsEnabled);
       }},
      {"dimension 1: delay 1", [](RqaSettings& s) { s.embedding.dimension = 1; },
       RqaControl::Dimension,
       [](const RqaSettings& s, const RqaRanges&) {
         EXPECT_EQ(s.embedding.delay, 1);
         EXPECT_EQ(s.epochs, 9);  // room for more, but epochs only ever go down
       }},
      {"first end below start + 4 moves up",
       [](RqaSettings& s) {
         s.firstStart = 300;
         s.firstEnd = 290;
       },
       RqaControl::FirstEnd,
       [](const RqaSettings& s, const RqaRanges&) {
         EXPECT_EQ(s.firstEnd, 304);
         EXPECT_EQ(s.minLine, 4);  // and the line follows the shorter epoch
       }},
      {"lower first end lowers the line", [](RqaSettings& s) { s.firstEnd = 7; },
       RqaControl::FirstEnd,
       [](const RqaSettings& s, const RqaRanges& r) {
         EXPECT_EQ(s.minLine, 6);
         EXPECT_EQ(r.line, (IntRange{2, 6}));
       }},
      {"too large values come down to the bar maxima",
       [](RqaSettings& s) {
         s.embedding.dimension = 400;
         s.embedding.delay = 100;
       },
       RqaControl::Delay,
       [](const RqaSettings& s, const RqaRanges& r) {
         EXPECT_EQ(s.embedding.dimension, 100);
         EXPECT_EQ(s.embedding.delay, 10);  // (1000 - 4) div 99
         EXPECT_EQ(r.delay, (IntRange{1, 10}));
         EXPECT_EQ(r.firstStart, (IntRange{1, 1000 - 990 - 4}));
         EXPECT_EQ(s.firstEnd, 10);
         EXPECT_EQ(s.shift, 0);
         EXPECT_EQ(s.minLine, 9);
       }},
      {"epochs above the maximum",
       [](RqaSettings& s) {
         s.epochs = 50;
         s.shift = 10;
       },
       RqaControl::Shift,
       [](const RqaSettings& s, const RqaRanges& r) {
         EXPECT_EQ(r.epochs, (IntRange{1, 89}));  // (1000 - 100 - 20) div 10 + 1
         EXPECT_EQ(s.epochs, 50);
       }},
      {"epochs clipped",
       [](RqaSettings& s) {
         s.epochs = 500;
         s.shift = 10;
       },
       RqaControl::Shift, [](const RqaSettings& s, const RqaRanges&) { EXPECT_EQ(s.epochs, 89); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RqaSettings s = DefaultRqaSettings(n);
    c.change(s);
    const RqaRanges r = MoveRqaControl(s, n, c.moved);
    c.check(s, r);
    EXPECT_EQ(r, RqaRangesFor(s, n));
    EXPECT_EQ(ValidateRqaSettings(s, n), "");
  }

  // Moving the shift back above 0 enables the epochs again, with epochs still 1.
  RqaSettings s = DefaultRqaSettings(n);
  s.shift = 0;
  MoveRqaControl(s, n, RqaControl::Shift);
  s.shift = 50;
  const RqaRanges r = MoveRqaControl(s, n, RqaControl::Shift);
  EXPECT_TRUE(r.epochsEnabled);
  EXPECT_EQ(s.epochs, 1);
}

// The values the batch command gives: every control whose value differs from its default is
// moved, in the order of the controls, with the rules that follow it; the choices pass through.
TEST(RqaWindowRules, ClampMovesTheChangedControlsInOrder) {
  const Signal s = Noise(2000, 1);  // 19 epochs by default
  const auto with = [](void (*change)(RqaSettings&)) {
    RqaSettings w = DefaultRqaSettings(2000);
    change(w);
    return w;
  };
  const struct {
    const char* name;
    RqaSettings wanted;
    Embedding embedding;
    int shift, epochs, minLine;
  } cases[] = {
      // Dimension 100 at delay 10 leaves room for 10 epochs; the delay then drops to 1, and
      // the epochs, never moved, stay at 10.
      {"dimension first, then delay",
       with([](RqaSettings& w) {
         w.embedding = {500, 0, Norm::Maximum}, w.minLine = 1;
       }),
       {100, 1, Norm::Maximum},
       100,
       10,
       2},
      {"no delay at dimension 1",
       with([](RqaSettings& w) { w.embedding.dimension = 0, w.embedding.delay = 7; }),
       {1, 1},
       100,
       19,
       10},
      {"no epochs at shift 0",
       with([](RqaSettings& w) { w.shift = 0, w.epochs = 5; }),
       {3, 10},
       0,
       1,
       10},
      {"epochs up to the last vector",
       with([](RqaSettings& w) { w.shift = 10, w.epochs = 999; }),
       {3, 10},
       10,
       189,
       10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RqaSettings wanted = c.wanted;
    wanted.rescaling = Rescaling::Maximum;
    wanted.radius = 7.5f;
    const RqaSettings got = RqaAnalysis::Clamp(wanted, s);
    EXPECT_EQ(got.embedding, c.embedding);
    EXPECT_EQ(got.shift, c.shift);
    EXPECT_EQ(got.epochs, c.epochs);
    EXPECT_EQ(got.minLine, c.minLine);
    EXPECT_EQ(got.rescaling, Rescaling::Maximum);
    EXPECT_EQ(got.radius, 7.5f);
    EXPECT_EQ(ValidateRqaSettings(got, 2000), "");
  }
}

TEST(RqaResultFile, LayoutByteForByte) {
  // Two epochs of 0, 1, 0, 1, ...: exactly the even offsets are recurrent.
  std::vector<float> v;
  for (int k = 0; k < 16; ++k) v.push_back(static_cast<float>(k % 2));
  const Signal s = Series(v);
  RqaSettings st = Settings(1, 1, Euclidean, Rescaling::Absolute, 0.5f, 2, 1, 8);
  st.shift = 8;
  st.epochs = 2;
  std::vector<RqaEpochResult> results = {Fast(s, st, 0), Fast(s, st, 1)};
  // Formatting of the other cases: -1 markers, printf's rounding, a long MaxLine.
  RqaEpochResult odd;
  odd.mean = -0.0625f;  // a binary tie: printf rounds it to even
  odd.stdev = 12345.6789f;
  odd.meanDist = 99.9996f;
  odd.recurrence = 0;
  odd.determinism = odd.laminarity = odd.trappingTime = odd.ratio = odd.entropy = -1;
  odd.maxLine = 1234;
  odd.trend = -30000;
  results.push_back(odd);
  st.embedding.norm = Norm::Maximum;
  st.rescaling = Rescaling::Maximum;
  st.radius = 12.25f;
  const std::string expected =
      "Dimension:, 1\r\n"
      "Delay:, 1\r\n"
      "First epoch start:, 1\r\n"
      "First epoch end:, 8\r\n"
      "Data shift:, 8\r\n"
      "Epochs:, 2\r\n"
      "Method:, Max\r\n"
      "Radius:, 12.250000\r\n"
      "Rescaling:, Max\r\n"
      "Line:, 2\r\n"
      "\r\n"
      "Epoch,Start,Mean,StDev,MeanDist,Recurrence,Determinism,Laminarity,Trapping Time,Ratio,"
      "Entropy,MaxLine,Trend\r\n"
      "1,1,0.500,0.535,0.571,42.857,100.000,0.000,-1.000,2.333,1.585,6,0.000\r\n"
      "2,9,0.500,0.535,0.571,42.857,100.000,0.000,-1.000,2.333,1.585,6,0.000\r\n"
      "3,17,-0.062,12345.679,100.000,0.000,-1.000,-1.000,-1.000,-1.000,-1.000,1234,-30000.000\r\n";
  EXPECT_EQ(RqaResultFile(st, results), expected);

  st.embedding.norm = Norm::Minimum;
  st.rescaling = Rescaling::Mean;
  EXPECT_NE(
      RqaResultFile(st, {}).find("Method:, Min\r\nRadius:, 12.250000\r\nRescaling:, Mean\r\n"),
      std::string::npos);
}

}  // namespace
}  // namespace tesmar::rqa
