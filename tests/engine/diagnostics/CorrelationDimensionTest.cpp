#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <random>
#include <stdexcept>

#include "RecordingFeedback.h"
#include "Series.h"
#include "engine/diagnostics/CorrelationDimension.h"
#include "reference/diagnostics/CorrelationDimensionReference.h"

namespace tesmar::diagnostics {
namespace {

using testing::RecordingFeedback;

Signal Make(const std::vector<float>& v) {
  return testing::Series(v);
}

Signal HenonX(int n) {
  return testing::Henon(n, 0.1, 0.1, 1000);
}

Signal Noise(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(-1, 1);
  std::vector<float> v(static_cast<std::size_t>(n));
  for (auto& x : v) x = dist(gen);
  return Make(v);
}

void ExpectSameCounts(const std::vector<CdCounts>& fast, const std::vector<CdCounts>& plain) {
  ASSERT_EQ(fast.size(), plain.size());
  for (std::size_t d = 0; d < fast.size(); ++d) {
    EXPECT_EQ(fast[d].bins, plain[d].bins) << "dimension index " << d;
    EXPECT_EQ(fast[d].pairs, plain[d].pairs);
    EXPECT_EQ(fast[d].width, plain[d].width);
  }
}

TEST(CorrelationDimension, FastPassCountsExactlyAsThePlainScan) {
  // A spike as the last start value: its distances lie beyond the span and go to bin 49.
  std::vector<float> spiked(1500);
  for (std::size_t k = 0; k < spiked.size(); ++k) spiked[k] = std::sin(0.05f * k);
  spiked[1500 - 1 - 3 * 5] = 40;  // x_C of dimension 4, delay 5
  const struct {
    Signal signal;
    CdSettings settings;
  } cases[] = {
      {HenonX(1200), {1, 10, 1, 1, 1}},
      {Noise(1100, 3), {3, 7, 17, 1, 4}},
      {Noise(1700, 4), {1, 20, 9, 7, 30}},  // speed 7: strided later starts
      {Make(spiked), {4, 4, 5, 2, 1}},
      {Make(std::vector<float>(600, 2.5f)), {1, 3, 2, 1, 1}},  // flat: width 0, nothing binned
  };
  for (const auto& c : cases) {
    const auto plain = CorrelationBinCountsReference(c.signal, c.settings);
    for (int threads : {1, 2, 3}) {
      omp_set_num_threads(threads);
      const auto fast = CorrelationBinCounts(c.signal, c.settings);
      ASSERT_TRUE(fast);
      ExpectSameCounts(*fast, plain);
    }
  }
  omp_set_num_threads(omp_get_num_procs());
}

TEST(CorrelationDimension, BoxGridAndAllPairsGiveTheSameResultFile) {
  // Integers spanning 0..50 (width 1): every distance lies on a bin edge.
  std::vector<float> edges(1500);
  for (std::size_t k = 0; k < edges.size(); ++k) edges[k] = static_cast<float>(k * 7 % 51);
  // Few values far apart: the closest pairs lie several bins out, so the grid counts again.
  std::vector<float> ramp(24);
  for (std::size_t k = 0; k < ramp.size(); ++k) ramp[k] = static_cast<float>(k * k % 37);
  std::vector<float> flatLater(400, 0.0f);
  for (std::size_t k = 300; k < flatLater.size(); ++k) flatLater[k] = static_cast<float>(k % 7);
  const auto withOutlier = [] {
    Signal s = HenonX(1500);
    s.mutableValues()[700] = 9.96921e36f;
    return s;
  };
  const struct {
    Signal signal;
    CdSettings settings;
  } cases[] = {
      {HenonX(3000), {1, 10, 1, 1, 1}},
      {Noise(2500, 8), {1, 10, 17, 1, 1}},
      {Noise(2000, 9), {2, 8, 5, 4, 3}},     // speed 4
      {HenonX(2000), {1, 6, 1, 7, 30}},      // the fit reaches most of the range
      {Make(edges), {1, 5, 3, 3, 2}},        // ties on bin edges
      {Make(ramp), {1, 3, 1, 1, 2}},         // first occupied bin far from 0
      {Noise(400, 10), {1, 12, 2, 1, 1}},    // sparse high dimensions: first bin not 0
      {Make(flatLater), {1, 3, 100, 1, 1}},  // a flat dimension stops the run
      {withOutlier(), {1, 10, 17, 1, 1}},    // crowded first bin
      {Make({0, 1, 2, 3, 100}), {1, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    NullFeedback quiet;
    const auto box = CorrelationFitCounts(c.signal, c.settings, quiet, CdPath::Box);
    const auto auto_ = CorrelationFitCounts(c.signal, c.settings, quiet);
    const auto all = CorrelationFitCounts(c.signal, c.settings, quiet, CdPath::AllPairs);
    ASSERT_TRUE(box && auto_ && all);
    const auto plain = CorrelationBinCountsReference(c.signal, c.settings);
    for (std::size_t d = 0; d < box->size(); ++d)
      for (int b = 0; b < (*box)[d].counted; ++b)
        ASSERT_EQ((*box)[d].bins[b], plain[d].bins[b]) << "dimension index " << d << " bin " << b;
    const auto file = [&](const std::vector<CdCounts>& counts) {
      const CdResult r = CorrelationSlopes(counts, c.settings);
      return CdAnalysis::ResultFile(c.settings, r) + std::to_string(static_cast<int>(r.stop));
    };
    EXPECT_EQ(file(*box), file(*all)) << c.settings.minDimension << ".." << c.settings.maxDimension;
    EXPECT_EQ(file(*auto_), file(*all));
    EXPECT_EQ(file(*all), file(plain));
  }
}

TEST(CorrelationDimension, BinsOfASmallSeriesByHand) {
  // x = 0 1 2 3 100, m = 1: the span is that of 0..3 (width 0.06); distance 3 gives 50 and
  // every pair with 100 lies past the span: both count in bin 49.
  const Signal s = Make({0, 1, 2, 3, 100});
  const CdSettings settings{1, 1, 1, 1, 1};
  const auto fast = CorrelationBinCounts(s, settings);
  ASSERT_TRUE(fast);
  ExpectSameCounts(*fast, CorrelationBinCountsReference(s, settings));
  std::array<long long, kCdBins> expected{};
  expected[16] = 3;
  expected[33] = 2;
  expected[49] = 5;
  EXPECT_EQ((*fast)[0].bins, expected);
  EXPECT_EQ((*fast)[0].pairs, 10);
  // Speed 3 pairs each first member with i + 1 and i + 4 only.
  const auto thin = CorrelationBinCounts(s, {1, 1, 1, 3, 1});
  EXPECT_EQ((*thin)[0].pairs, 5);
}

TEST(CorrelationDimension, SlopeAndItsFailures) {
  CdCounts c;
  c.width = 0.5;
  c.pairs = 100;
  c.bins[3] = 10;
  c.bins[4] = 30;
  c.bins[5] = 20;
  c.bins[49] = 40;
  // R = 1: the slope between the first occupied bin and the next.
  const CdEstimate two = CorrelationSlope(c, 1);
  ASSERT_EQ(two.fit, CdFit::Slope);
  EXPECT_NEAR(two.slope, std::log(0.4 / 0.1) / std::log(2.5 / 2.0), 1e-12);
  // R = 2: least squares through three points.
  const double x[] = {std::log(2.0), std::log(2.5), std::log(3.0)};
  const double y[] = {std::log(0.1), std::log(0.4), std::log(0.6)};
  const double mx = (x[0] + x[1] + x[2]) / 3, my = (y[0] + y[1] + y[2]) / 3;
  double num = 0, den = 0;
  for (int k = 0; k < 3; ++k) num += (x[k] - mx) * (y[k] - my), den += (x[k] - mx) * (x[k] - mx);
  EXPECT_NEAR(CorrelationSlope(c, 2).slope, num / den, 1e-9);
  // The fit may reach bin 48 but not 49.
  EXPECT_EQ(CorrelationSlope(c, 45).fit, CdFit::Slope);
  EXPECT_EQ(CorrelationSlope(c, 46).fit, CdFit::TooShort);
  CdCounts far;
  far.width = 1;
  far.pairs = 1;
  far.bins[19] = 1;
  EXPECT_EQ(CorrelationSlope(far, 30).fit, CdFit::TooShort);
  far.bins[18] = 1;
  EXPECT_EQ(CorrelationSlope(far, 30).fit, CdFit::Slope);
  c.width = 0;
  EXPECT_EQ(CorrelationSlope(c, 1).fit, CdFit::Flat);
  // Nine pairs in ten in the first bin and none up to the last fitted radius: ln S is flat, a
  // slope of 0 no estimate. With fewer there the flat stretch is the data's own.
  CdCounts crowded;
  crowded.width = 1;
  crowded.pairs = 10;
  crowded.bins[0] = 9;
  crowded.bins[40] = 1;
  EXPECT_EQ(CorrelationSlope(crowded, 1).fit, CdFit::Crowded);
  EXPECT_EQ(CorrelationSlope(crowded, 39).fit, CdFit::Crowded);
  EXPECT_EQ(CorrelationSlope(crowded, 40).fit, CdFit::Slope);
  crowded.bins[0] = 8;
  crowded.bins[41] = 1;
  const CdEstimate sparse = CorrelationSlope(crowded, 1);
  EXPECT_EQ(sparse.fit, CdFit::Slope);
  EXPECT_EQ(sparse.slope, 0.0);
}

TEST(CorrelationDimension, ValidationAndStops) {
  EXPECT_EQ(ValidateCd({5, 4, 1, 1, 1}, 1000), kCdOrderText);
  EXPECT_EQ(ValidateCd({1, 10, 2, 1, 1}, 22), "");
  EXPECT_EQ(ValidateCd({1, 10, 2, 1, 1}, 21), kCdNotEnoughDataText);
  EXPECT_EQ(ValidateCd({0, 10, 2, 1, 1}, 1000), kCdNotEnoughDataText);
  EXPECT_THROW(CorrelationBinCounts(Noise(21, 1), {1, 10, 2, 1, 1}), std::invalid_argument);

  // Dimensions before a flat one keep their estimates: x_1..x_{C-1} of m = 2 (delay 50) are
  // all 0, those of m = 1 are not.
  std::vector<float> v(200, 0.0f);
  for (int k = 150; k < 200; ++k) v[k] = static_cast<float>(k % 7);
  const auto flat = ComputeCorrelationDimension(Make(v), {1, 3, 50, 1, 1});
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->slopes.size(), 1u);
  EXPECT_EQ(flat->stop, CdFit::Flat);
  // As a module the stop is the run's error; the estimate before it was a step.
  std::vector<CdStep> steps;
  NullFeedback quiet;
  const auto run = CdAnalysis::Run(Make(v), {1, 3, 50, 1, 1}, quiet,
                                   [&](const CdStep& step) { steps.push_back(step); });
  EXPECT_FALSE(run.result);
  EXPECT_EQ(run.error, (Message{MessageKind::Error, kCdFlatText, kCdFlatCaption}));
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].dimension, 1);
  EXPECT_EQ(steps[0].slope, flat->slopes[0]);
  EXPECT_EQ(CdAnalysis::Run(Noise(21, 1), {1, 10, 2, 1, 1}, quiet).error,
            messages::InvalidOptions(kCdNotEnoughDataText));
  // One netCDF fill value among the Henon values puts every other distance in the first bin.
  Signal outlier = HenonX(1000);
  outlier.mutableValues()[500] = 9.96921e36f;
  EXPECT_EQ(CdAnalysis::Run(outlier, {1, 10, 17, 1, 1}, quiet).error,
            (Message{MessageKind::Error, kCdCrowdedText, kCdCrowdedCaption}));
}

TEST(CorrelationDimension, ProgressCountsFirstMembersAndCancels) {
  const Signal s = Noise(3000, 5);
  RecordingFeedback feedback;
  std::vector<CdStep> steps;
  const auto record = [&](const CdStep& step) { steps.push_back(step); };
  const auto r = ComputeCorrelationDimension(s, {2, 4, 10, 1, 1}, feedback, record);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->slopes.size(), 3u);
  EXPECT_EQ(feedback.totals, std::vector<double>{3.0 * 3000});
  ASSERT_GT(feedback.positions.size(), 3u);
  EXPECT_EQ(feedback.positions.back(), (3000 - 10 - 1) + (3000 - 20 - 1) + (3000 - 30 - 1));
  ASSERT_EQ(steps.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(steps[k].dimension, 2 + k);
    EXPECT_EQ(steps[k].slope, r->slopes[k]);
  }

  // Cancelled at the third report: the run stops there, with no estimate.
  steps.clear();
  RecordingFeedback third(feedback.positions[3]);
  EXPECT_FALSE(ComputeCorrelationDimension(s, {2, 4, 10, 1, 1}, third, record));
  EXPECT_EQ(third.positions.size(), 4u);
  EXPECT_TRUE(steps.empty());
}

TEST(CorrelationDimension, HenonLevelsOffAndNoiseDoesNot) {
  const auto henon = ComputeCorrelationDimension(HenonX(5000), {1, 10, 1, 1, 1});
  ASSERT_TRUE(henon);
  ASSERT_EQ(henon->slopes.size(), 10u);
  for (int m = 2; m <= 10; ++m) {
    EXPECT_GE(henon->slopes[m - 1], 1.0) << "m = " << m;
    EXPECT_LE(henon->slopes[m - 1], 1.4) << "m = " << m;
  }
  // Noise fills every dimension it is given: the estimate grows with m (about m) as long as the
  // smallest bins hold pairs enough, and past that it scatters at high values, never levelling
  // off at a low one.
  const auto noise = ComputeCorrelationDimension(Noise(5000, 7), {1, 10, 1, 1, 1});
  ASSERT_TRUE(noise);
  ASSERT_EQ(noise->slopes.size(), 10u);
  for (std::size_t m = 1; m < 5; ++m)
    EXPECT_GT(noise->slopes[m], noise->slopes[m - 1] + 0.5) << "m = " << m + 1;
  for (std::size_t m = 4; m < 10; ++m) EXPECT_GT(noise->slopes[m], 3.0) << "m = " << m + 1;
}

TEST(CorrelationDimension, ResultFileText) {
  EXPECT_EQ(CdResultFile("3", "5", "17", "2", "4", 3, {1.125, -0.125, 12.5}),
            "Parameters\r\n---------------------------\r\n\r\nMin Dimension:, 3\r\nMax "
            "Dimension:, 5\r\nTime Delay:, 17\r\nMax Radius:, 2\r\nSpeed vs. Accuracy:, 4\r\n\r\n"
            "\r\nResults\r\n---------------------\r\n\r\nEmbedding Dimension,Correlation "
            "Dimension\r\n3,1.13\r\n4,-0.13\r\n5,12.50\r\n");
}

}  // namespace
}  // namespace tesmar::diagnostics
