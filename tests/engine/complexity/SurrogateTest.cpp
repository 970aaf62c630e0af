// Surrogates: what each method keeps of the data, and that surrogate k is one series whoever
// makes it.

#include "engine/complexity/SurrogateTest.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "RecordingFeedback.h"
#include "Series.h"
#include "engine/complexity/Surrogate.h"
#include "reference/complexity/SpectrumReference.h"

namespace tesmar::complexity {
namespace {

using testing::Henon;
using testing::RecordingFeedback;

std::vector<float> Values(const Signal& s) {
  return {s.values() + 1, s.values() + 1 + s.count()};
}

std::vector<float> Make(const std::vector<float>& x, SurrogateMethod method, long k,
                        std::int64_t seed = 1) {
  return MakeSurrogate(x, {method, seed, 1000}, k)->values;
}

// Relative distance of two amplitude spectra, bins 1 .. n / 2 (the mean is kept by all).
double SpectrumError(const std::vector<double>& a, const std::vector<double>& b) {
  double diff = 0, norm = 0;
  for (std::size_t j = 1; j < a.size(); ++j) {
    diff += (a[j] - b[j]) * (a[j] - b[j]);
    norm += a[j] * a[j];
  }
  return std::sqrt(diff / norm);
}

TEST(Surrogate, ShuffleAaftAndIaaftArePermutationsOfTheData) {
  // Ties, and an odd and an even length: the sorted values must come back exactly.
  for (const int n : {257, 300}) {
    std::vector<float> x = Values(Henon(n));
    for (int i = 0; i < n; i += 7) x[i] = 0.25f;
    std::vector<float> sorted = x;
    std::sort(sorted.begin(), sorted.end());
    for (const auto method :
         {SurrogateMethod::Shuffle, SurrogateMethod::Aaft, SurrogateMethod::Iaaft}) {
      for (const std::int64_t seed : {1, 2, -7}) {
        std::vector<float> s = Make(x, method, 3, seed);
        EXPECT_NE(s, x) << "n " << n << " method " << static_cast<int>(method);
        std::sort(s.begin(), s.end());
        EXPECT_EQ(s, sorted) << "n " << n << " method " << static_cast<int>(method) << " seed "
                             << seed;
      }
    }
  }
}

TEST(Surrogate, FtKeepsTheAmplitudeSpectrumToFloatPrecision) {
  for (const int n : {255, 256, 97}) {  // odd, even (a Nyquist bin), prime
    const std::vector<float> x = Values(Henon(n));
    const std::vector<float> s = Make(x, SurrogateMethod::Ft, 1);
    const auto want = reference::AmplitudeSpectrum(x);
    const auto got = reference::AmplitudeSpectrum(s);
    const double top = *std::max_element(want.begin(), want.end());
    for (std::size_t j = 0; j < want.size(); ++j)
      EXPECT_NEAR(got[j], want[j], 1e-6 * top * std::sqrt(n)) << "n " << n << " bin " << j;
    EXPECT_GT(std::inner_product(x.begin(), x.end(), x.begin(), 0.0) -
                  std::inner_product(x.begin(), x.end(), s.begin(), 0.0),
              1.0)
        << "the phases were not randomised";
  }
}

TEST(Surrogate, IaaftConvergesToTheDataSpectrum) {
  const std::vector<float> x = Values(Henon(1000));
  const auto want = reference::AmplitudeSpectrum(x);
  for (const long k : {1, 2, 3}) {
    const auto s = MakeSurrogate(x, {SurrogateMethod::Iaaft, 5, 1000}, k);
    EXPECT_TRUE(s->converged);
    EXPECT_LT(s->iterations, 1000);
    // Far closer to the data's spectrum than a shuffle of the same values.
    const double iaaft = SpectrumError(want, reference::AmplitudeSpectrum(s->values));
    const double shuffle =
        SpectrumError(want, reference::AmplitudeSpectrum(Make(x, SurrogateMethod::Shuffle, k)));
    EXPECT_LT(iaaft, 0.1 * shuffle) << "k " << k;
  }
  // With one round the limit stops it, unconverged.
  const auto one = MakeSurrogate(x, {SurrogateMethod::Iaaft, 5, 1}, 1);
  EXPECT_EQ(one->iterations, 1);
  EXPECT_FALSE(one->converged);
}

// A measure that tells every series apart: its values weighted by their position.
std::optional<double> Fingerprint(std::span<const float> s) {
  double sum = 0;
  for (std::size_t i = 0; i < s.size(); ++i) sum += s[i] * static_cast<double>(i + 1);
  return sum;
}

TEST(Surrogate, SurrogateKIsTheSameForAnyCountThreadsAndShare) {
  const std::vector<float> x = Values(Henon(2000));
  const int threadsBefore = omp_get_max_threads();
  for (const auto method : {SurrogateMethod::Ft, SurrogateMethod::Iaaft}) {
    const SurrogateOptions options{method, 9, 50};
    RecordingFeedback feedback;
    omp_set_num_threads(1);
    const auto one = MeasureSurrogates(x, options, 1, {}, Fingerprint, feedback);
    const auto all = MeasureSurrogates(x, options, 20, {}, Fingerprint, feedback);
    omp_set_num_threads(2);
    const auto two = MeasureSurrogates(x, options, 20, {}, Fingerprint, feedback);
    const auto even = MeasureSurrogates(x, options, 20, {0, 2}, Fingerprint, feedback);
    const auto odd = MeasureSurrogates(x, options, 20, {1, 2}, Fingerprint, feedback);
    ASSERT_EQ(all->size(), 20u);
    EXPECT_EQ((*one)[0], (*all)[0]);
    EXPECT_EQ(*two, *all);
    for (std::size_t i = 0; i < 20; ++i)
      EXPECT_EQ((*all)[i], i % 2 == 0 ? (*even)[i / 2] : (*odd)[i / 2]) << "item " << i;
    EXPECT_EQ((*all)[6], Fingerprint(MakeSurrogate(x, options, 7)->values));
    EXPECT_NE((*all)[0], (*all)[1]);
  }
  omp_set_num_threads(threadsBefore);
}

TEST(Surrogate, CancelStopsTheTest) {
  const std::vector<float> x = Values(Henon(500));
  RecordingFeedback feedback;
  feedback.Cancel();
  EXPECT_FALSE(MeasureSurrogates(x, {}, 10, {}, Fingerprint, feedback));
}

TEST(SurrogateTestSummary, RankAndTwoSidedPValue) {
  // The data's 5 above three of four measured values; one surrogate failed.
  const auto s = Summarize(5, {1.0, 2.0, std::nullopt, 3.0, 7.0});
  EXPECT_EQ(s->rank, 4);
  EXPECT_EQ(s->measured, 4);
  EXPECT_EQ(s->failed, 1);
  EXPECT_DOUBLE_EQ(s->pValue, 2.0 * 2 / 5);
  EXPECT_DOUBLE_EQ(s->mean, 13.0 / 4);
  EXPECT_DOUBLE_EQ(s->sd, std::sqrt((2.25 * 2.25 + 1.25 * 1.25 + 0.25 * 0.25 + 3.75 * 3.75) / 3));
  EXPECT_EQ(s->min, 1.0);
  EXPECT_EQ(s->max, 7.0);
  // Above all 19: the smallest p of 19 surrogates, 2 / 20; in the middle, capped at 1.
  std::vector<std::optional<double>> low(19, 0.0);
  EXPECT_DOUBLE_EQ(Summarize(1, low)->pValue, 0.1);
  EXPECT_EQ(Summarize(1, low)->rank, 20);
  EXPECT_EQ(Summarize(0, low)->rank, 1);  // ties do not count as below
  EXPECT_DOUBLE_EQ(Summarize(0, {-1.0, 1.0})->pValue, 1.0);
  // Equal to every surrogate (a shuffle's mean): rank 1, but nothing tells the data apart.
  const auto alike = Summarize(0.5, std::vector<std::optional<double>>(99, 0.5));
  EXPECT_EQ(alike->rank, 1);
  EXPECT_DOUBLE_EQ(alike->pValue, 1.0);
  EXPECT_EQ(alike->sd, 0.0);
  // Ties at the top: the least extreme of the ranks they allow, 2 min(17, 3) / 20.
  std::vector<std::optional<double>> top(16, 0.0);
  top.insert(top.end(), 3, 1.0);
  EXPECT_DOUBLE_EQ(Summarize(1, top)->pValue, 2.0 * 4 / 20);
  EXPECT_FALSE(Summarize(0, {std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace tesmar::complexity
