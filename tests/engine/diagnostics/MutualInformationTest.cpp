#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

#include "RecordingFeedback.h"
#include "engine/diagnostics/MutualInformation.h"
#include "reference/diagnostics/MutualInformationReference.h"

namespace tesmar::diagnostics {
namespace {

using testing::RecordingFeedback;

Signal Make(const std::vector<float>& v) {
  Signal s;
  s.Assign(v.data(), static_cast<int>(v.size()), SignalSource::DataFile);
  return s;
}

// x of the Lorenz system (10, 28, 8/3) by fourth-order Runge-Kutta with step dt, after a
// transient of 20 time units.
Signal LorenzX(int count, double dt) {
  double x = 1, y = 1, z = 1;
  const auto step = [&] {
    const auto f = [](double x, double y, double z, double d[3]) {
      d[0] = 10 * (y - x);
      d[1] = x * (28 - z) - y;
      d[2] = x * y - 8.0 / 3.0 * z;
    };
    double k1[3], k2[3], k3[3], k4[3];
    f(x, y, z, k1);
    f(x + dt / 2 * k1[0], y + dt / 2 * k1[1], z + dt / 2 * k1[2], k2);
    f(x + dt / 2 * k2[0], y + dt / 2 * k2[1], z + dt / 2 * k2[2], k3);
    f(x + dt * k3[0], y + dt * k3[1], z + dt * k3[2], k4);
    x += dt / 6 * (k1[0] + 2 * k2[0] + 2 * k3[0] + k4[0]);
    y += dt / 6 * (k1[1] + 2 * k2[1] + 2 * k3[1] + k4[1]);
    z += dt / 6 * (k1[2] + 2 * k2[2] + 2 * k3[2] + k4[2]);
  };
  for (int k = 0; k < static_cast<int>(20 / dt); ++k) step();
  std::vector<float> v(static_cast<std::size_t>(count));
  for (auto& s : v) {
    s = static_cast<float>(x);
    step();
  }
  return Make(v);
}

Signal Noise(int count, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(-1, 1);
  std::vector<float> v(static_cast<std::size_t>(count));
  for (auto& x : v) x = dist(gen);
  return Make(v);
}

AmiSettings Settings(int first, int last, int maxLag, int detail) {
  return AmiSettings{first, last, maxLag, detail};
}

TEST(MutualInformation, HandWorkedCurveWithALaggedValueBelowTheFirstBin) {
  // Reference points 0,1,0,1 (n = 4, B = 2, width 0.5): one bit at lag 0 and at lag 1. The last
  // lagged value, -7, lies 14 bin widths below the minimum and counts in the first bin.
  const Signal s = Make({0, 1, 0, 1, -7, 1});
  using Compute = std::optional<AmiResult> (*)(const Signal&, const AmiSettings&);
  for (const Compute compute : {Compute(&ComputeAmi), Compute(&ComputeAmiReference)}) {
    const auto r = compute(s, Settings(1, 6, 1, 15));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bins, 2);
    EXPECT_EQ(r->ami, (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(r->firstMinimum, 0);  // equal values end the falling run
  }
}

TEST(MutualInformation, TwoReferencePointsGiveOneBinAndZeroInformation) {
  // l - f = M + 2: n = 2 reference points, one bin, every AMI 0, first minimum 0.
  const Signal s = Make({3, 5, 4, 9, 1, 2, 8});
  const auto r = ComputeAmi(s, Settings(1, 7, 4, 15));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->bins, 1);
  EXPECT_EQ(r->ami, std::vector<double>(5, 0.0));
  EXPECT_EQ(r->firstMinimum, 0);
}

TEST(MutualInformation, RefusesWhatCannotBeRun) {
  const Signal s = Make({3, 5, 4, 9, 1, 2, 8, 6});
  const Signal flat = Make({2, 2, 2, 2, 2, 7, 1, 9});
  const struct {
    const Signal* signal;
    AmiSettings settings;
    const char* error;
  } cases[] = {
      {&s, Settings(5, 4, 1, 15), kAmiLastBeforeFirstText},
      {&s, Settings(1, 6, 4, 15), kAmiNotEnoughDataText},  // l - f = M + 1
      {&s, Settings(0, 8, 1, 15), kAmiNotEnoughDataText},  // typed values past the series
      {&s, Settings(1, 9, 1, 15), kAmiNotEnoughDataText},
      {&flat, Settings(1, 8, 2, 15), kAmiConstantText},  // reference points 1..5 all equal
      {&s, Settings(1, 7, 4, 15), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValidateAmi(*c.signal, c.settings), c.error)
        << c.settings.first << ".." << c.settings.last;
    if (*c.error) {
      EXPECT_THROW(ComputeAmi(*c.signal, c.settings), std::invalid_argument);
    }
  }
}

TEST(MutualInformation, BinCount) {
  const struct {
    int n, detail, bins;
  } cases[] = {
      {1000000, 15, 503}, {1000000, 30, 1000}, {1000000, 0, 3}, {100, 0, 3},
      {9, 30, 3},         {8, 15, 2},          {3, 0, 1},       {2, 30, 1},
      {400, 30, 20},      {401, 30, 20},       {4000, 10, 24},  // 63.2 * 10 / 30 + 3 = 24.08
  };
  for (const auto& c : cases)
    EXPECT_EQ(AmiBinCount(c.n, c.detail), c.bins) << c.n << " " << c.detail;
}

TEST(MutualInformation, FirstMinimumIsTheEndOfTheInitialFall) {
  const struct {
    std::vector<double> ami;
    int lag;
  } cases[] = {
      {{1.0, 1.2, 0.5}, 0},            // rises at once
      {{3.0, 2.0, 1.0, 0.5}, 3},       // falls all the way: the maximum lag
      {{3.0, 2.0, 2.0, 1.0}, 1},       // equal values end the run
      {{3.0, 2.0, 1.0, 1.5, 0.1}, 2},  // only the first minimum counts
      // 1 + 1e-12 rounds to the float 1, which 1 + 1e-13 is not below: the run ends at lag 0.
      {{1.0 + 1e-12, 1.0 + 1e-13, 0.5}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstAmiMinimum(c.ami), c.lag);
}

TEST(MutualInformation, FastEngineEqualsThePlainAlgorithm) {
  std::vector<float> tail;  // falls below the reference range: negative bin quotients
  for (int k = 0; k < 3000; ++k) tail.push_back(static_cast<float>(std::sin(k * 0.05) - k * 1e-3));
  const Signal lorenz = LorenzX(6000, 0.01), noise = Noise(5000, 7), falling = Make(tail);
  const struct {
    const Signal* signal;
    AmiSettings settings;
  } cases[] = {
      {&lorenz, Settings(1, 6000, 100, 15)},   {&lorenz, Settings(37, 3000, 200, 30)},
      {&lorenz, Settings(1, 2000, 50, 0)},     {&noise, Settings(1, 5000, 100, 15)},
      {&noise, Settings(10, 40, 20, 7)},       {&falling, Settings(1, 3000, 200, 15)},
      {&falling, Settings(100, 400, 150, 30)},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<int, double>> fastLags, plainLags;
    RecordingFeedback fastFeedback, plainFeedback;
    const auto fast = ComputeAmi(*c.signal, c.settings, fastFeedback,
                                 [&](const AmiStep& st) { fastLags.emplace_back(st.lag, st.ami); });
    const auto plain =
        ComputeAmiReference(*c.signal, c.settings, plainFeedback,
                            [&](const AmiStep& st) { plainLags.emplace_back(st.lag, st.ami); });
    ASSERT_TRUE(fast && plain);
    EXPECT_EQ(fast->bins, plain->bins);
    EXPECT_EQ(fast->ami, plain->ami) << c.settings.first << ".." << c.settings.last;
    EXPECT_EQ(fast->firstMinimum, plain->firstMinimum);
    EXPECT_EQ(fastLags, plainLags);  // every lag reported once, in order
    EXPECT_EQ(fastFeedback.positions.back(), c.settings.maxLag + 1);
  }
}

TEST(MutualInformation, CancelStopsTheRunAfterItsBlockOfLags) {
  const Signal noise = Noise(3000, 3);
  RecordingFeedback feedback(11);
  int seen = 0;
  const auto r =
      ComputeAmi(noise, Settings(1, 3000, 100, 15), feedback, [&](const AmiStep&) { ++seen; });
  EXPECT_FALSE(r);
  EXPECT_LT(seen, 101);
  EXPECT_EQ(AmiAnalysis::Run(noise, Settings(1, 3000, 100, 15), feedback).canceled(), true);
}

TEST(MutualInformation, LorenzFirstMinimumLiesBetweenLags8And20AtStep001) {
  const Signal s = LorenzX(20000, 0.01);
  const auto r = ComputeAmi(s, DefaultAmiSettings(s.count()));
  ASSERT_TRUE(r);
  EXPECT_GE(r->firstMinimum, 8);
  EXPECT_LE(r->firstMinimum, 20);
}

TEST(MutualInformation, WhiteNoiseShowsNoStructure) {
  // n = 9899 reference points, 52 bins: for independent values the histogram estimate carries a
  // bias of about (B - 1)^2 / (2 n ln 2) = 0.19 bits with a spread of about 0.005 bits.
  const Signal s = Noise(10000, 11);
  const auto r = ComputeAmi(s, DefaultAmiSettings(s.count()));
  ASSERT_TRUE(r);
  EXPECT_GT(r->ami[0], 5.0);  // log2 of 52 bins, nearly
  double lo = r->ami[1], hi = r->ami[1];
  for (std::size_t lag = 1; lag < r->ami.size(); ++lag) {
    lo = std::min(lo, r->ami[lag]);
    hi = std::max(hi, r->ami[lag]);
  }
  EXPECT_LT(hi, 0.3);
  EXPECT_LT(hi - lo, 0.05);  // flat: no marked minimum
}

TEST(MutualInformation, ResultFile) {
  const std::string text = AmiResultFile("1", "500", "3", "15", {2.5, 0.375, 0.125, 0.004}, ',');
  EXPECT_EQ(text,
            "Parameters\r\n---------------------------\r\n\r\n"
            "First Point:, 1\r\nLast Point:, 500\r\nMax Time Lag:, 3\r\nDetail:, 15\r\n"
            "\r\n\r\nResults\r\n---------------------\r\n\r\nTime Lag,AMI\r\n"
            "0,2,50\r\n1,0,38\r\n2,0,13\r\n3,0,00\r\n");
}

}  // namespace
}  // namespace tesmar::diagnostics
