// The complexity measures: hand-worked cases, the literature's values on the Hénon map and on
// white noise, the fast engines against their plain references, and the undefined cases.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "RecordingFeedback.h"
#include "Series.h"
#include "engine/complexity/Dfa.h"
#include "engine/complexity/Lyapunov.h"
#include "engine/complexity/PermutationEntropy.h"
#include "engine/complexity/SampleEntropy.h"
#include "reference/complexity/ComplexityReference.h"

namespace tesmar::complexity {
namespace {

using testing::Henon;
using testing::Noise;
using testing::RecordingFeedback;
using testing::Series;

// Runs a module with a RecordingFeedback and returns its result, failing the test if an error
// comes back; value() throws when there is no result, which ends the test.
template <class Module>
typename Module::Result RunOk(const Signal& signal, const typename Module::Settings& s) {
  RecordingFeedback feedback;
  auto outcome = Module::Run(signal, s, feedback);
  // gtest builds the streamed message only on failure, so error is dereferenced only when it holds
  // a value.
  EXPECT_FALSE(outcome.error) << outcome.error->text;
  return outcome.result.value();
}

// Rounded noise: many equal values, so ties in every comparison.
Signal Quantized(int n, unsigned seed, int levels) {
  // The fixed seed gives the same series on every run; the values are whole numbers from 0 to
  // levels - 1.
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> level(0, levels - 1);
  std::vector<float> v(static_cast<std::size_t>(n));
  for (auto& x : v) x = static_cast<float>(level(gen));
  return Series(v);
}

TEST(PermutationEntropy, CountsPatternsWithTiesInOrderOfTime) {
  // (1,3,2) 0-2-1; (3,2,2) and (5,1,1) 1-2-0, the earlier of two equal values first;
  // (2,2,5) 0-1-2; (2,5,1) 2-0-1.
  const Signal x = Series({1, 3, 2, 2, 5, 1, 1});
  // {3, 1} is order 3 and delay 1, the same pair the result file is written with below.
  const auto r = RunOk<PermEnAnalysis>(x, {3, 1});
  const std::map<std::string, long long> expected = {
      {"0-1-2", 1}, {"0-2-1", 1}, {"1-2-0", 2}, {"2-0-1", 1}};
  EXPECT_EQ(r.counts, expected);
  // Five windows with pattern counts 1, 1, 2, 1 give probabilities 0.2, 0.2, 0.4 and 0.2 in the
  // natural-log entropy.
  EXPECT_NEAR(r.entropy, -3 * 0.2 * std::log(0.2) - 0.4 * std::log(0.4), 1e-15);
  // Normalised by ln(3!) = ln 6, the entropy of all six order-3 patterns equally likely.
  EXPECT_NEAR(r.normalized, r.entropy / std::log(6.0), 1e-15);
  // Only patterns that occur are written, in the map's sorted order.
  EXPECT_EQ(PermEnAnalysis::ResultFile({3, 1}, r),
            "pattern,count\r\n0-1-2,1\r\n0-2-1,1\r\n1-2-0,2\r\n2-0-1,1\r\n");
}

TEST(PermutationEntropy, HenonMissesOnePatternAndNoiseShowsAllEvenly) {
  const auto henon = RunOk<PermEnAnalysis>(Henon(20000), {3, 1});
  // Only five of the 3! = 6 order-3 patterns appear in Hénon.
  EXPECT_EQ(henon.counts.size(), 5u);
  const auto noise = RunOk<PermEnAnalysis>(Noise(100000, 3), {4, 1});
  // All 4! = 24 order-4 patterns appear in the noise.
  EXPECT_EQ(noise.counts.size(), 24u);
  EXPECT_GT(noise.normalized, 0.999);
  EXPECT_LE(noise.normalized, 1.0);
}

TEST(PermutationEntropy, AgreesWithCountingRanks) {
  for (int order = 2; order <= 8; ++order) {
    for (int delay : {1, 3}) {
      // Four levels give many ties; the seed changes with the order, so each order sees a
      // different series.
      const Signal x = Quantized(3000, 10u + static_cast<unsigned>(order), 4);
      const auto r = RunOk<PermEnAnalysis>(x, {order, delay});
      // The counts must match the reference exactly, pattern by pattern.
      EXPECT_EQ(r.counts, reference::PermEnReference(x, order, delay))
          << "order " << order << " delay " << delay;
    }
  }
}

TEST(SampleEntropy, PeriodTwoSeriesMatchesOnlyInPhase) {
  // Templates 1..8 alternate (0,1) and (1,0): 4 + 4 of each phase, so B = A = 2 * C(4, 2).
  const Signal x = Series({0, 1, 0, 1, 0, 1, 0, 1, 0, 1});
  SampEnSettings s;
  // Radius 0.5 separates 0 from 1, so only templates with equal values match.
  s.radius = 0.5;
  const auto r = RunOk<SampEnAnalysis>(x, s);
  // 12 = 2 * C(4, 2): each phase has four templates, and any two of the same phase match.
  EXPECT_EQ(r.matchesM, 12);
  EXPECT_EQ(r.matchesM1, 12);
  // With equal counts the entropy -ln(A / B) is -ln 1 = 0.
  EXPECT_EQ(r.sampleEntropy, 0.0);
  EXPECT_EQ(SampEnAnalysis::ResultFile(s, r),
            "dimension,radius,matches_m,matches_m1,sample_entropy\r\n2,0.5,12,12,0\r\n");
}

TEST(SampleEntropy, BoxSearchCountsThePairsOfTheDefinition) {
  struct Case {
    Signal x;
    int m;
    double r;
  };
  // Radii on the noise's scale (sd 3), an exact multiple of the level step (ties at r), and
  // dimension 1 (boxes on one axis).
  const Case cases[] = {{Noise(1500, 1), 2, 0.6},       {Noise(1500, 2), 1, 0.3},
                        {Noise(1200, 3), 3, 2.0},       {Quantized(1500, 4, 7), 2, 1.0},
                        {Quantized(900, 5, 3), 4, 0.0}, {Henon(1500), 2, 0.05}};
  for (const auto& c : cases) {
    NullFeedback quiet;
    // The fast search and the reference must agree on both counts, for length m and for m + 1.
    const auto fast = CountSampEnMatches(c.x, c.m, c.r, quiet).value();
    const auto plain = reference::SampEnReference(c.x, c.m, c.r);
    EXPECT_EQ(fast.m, plain.m) << "m " << c.m << " r " << c.r;
    EXPECT_EQ(fast.m1, plain.m1) << "m " << c.m << " r " << c.r;
  }
}

TEST(Dfa, StraightLineHasTheFluctuationOfItsQuadraticProfile) {
  // The profile of x_i = 3 i is 1.5 k^2 plus a line; a line taken from k^2 over s points leaves
  // a sum of squares s (s^2 - 1)(s^2 - 4) / 180 in every box.
  std::vector<float> v(1000);
  // x_i = 3 i for i = 1..1000.
  for (int i = 0; i < 1000; ++i) v[i] = 3.0f * static_cast<float>(i + 1);
  DfaSettings s;
  s.minBox = 4;
  s.maxBox = 250;
  s.boxes = 8;
  const auto r = RunOk<DfaAnalysis>(Series(v), s);
  // These equal 4 * 62.5^(k / 7) rounded, for k = 0..7: k = 3 gives 23.5, written as 24.
  ASSERT_EQ(r.sizes, (std::vector<int>{4, 7, 13, 24, 42, 77, 138, 250}));
  for (std::size_t k = 0; k < r.sizes.size(); ++k) {
    const double sz = r.sizes[k];
    // The tolerance is relative, so each box size's fluctuation is checked to about nine digits.
    EXPECT_NEAR(r.fluctuation[k], 1.5 * std::sqrt((sz * sz - 1) * (sz * sz - 4) / 180),
                1e-9 * r.fluctuation[k]);
  }
}

TEST(Dfa, WhiteNoiseHasAlphaOneHalfAndTheFitsMatchTheNormalEquations) {
  const Signal noise = Noise(20000, 7);
  DfaSettings s = DfaAnalysis::Defaults(noise);
  s.maxBox = 2000;
  const auto r = RunOk<DfaAnalysis>(noise, s);
  // Alpha near 0.5 for 20000 noise values, with the max box raised to 2000.
  EXPECT_NEAR(r.alpha, 0.5, 0.05);
  const Signal shorter = Noise(3000, 8);
  for (int order = 1; order <= 3; ++order) {
    s.order = order;
    s.minBox = order + 2;
    s.maxBox = 700;
    s.boxes = 5;
    // Each order from 1 to 3 is checked, box size by box size, against the reference fluctuation.
    const auto q = RunOk<DfaAnalysis>(shorter, s);
    for (std::size_t k = 0; k < q.sizes.size(); ++k)
      EXPECT_NEAR(q.fluctuation[k], reference::DfaFluctuationReference(shorter, order, q.sizes[k]),
                  1e-9 * q.fluctuation[k])
          << "order " << order << " s " << q.sizes[k];
  }
}

TEST(Lyapunov, HenonDivergesAtItsLargestExponent) {
  LyapunovSettings s;
  s.dimension = 2;
  s.steps = 12;
  s.fitFrom = 0;
  s.fitTo = 8;
  const auto r = RunOk<LyapunovAnalysis>(Henon(10000), s);
  // Hénon's largest exponent lies within 0.04 of 0.42.
  EXPECT_NEAR(r.lyapunov, 0.42, 0.04);
  // The expected count, 9987, is the series length less 1 and less the 12 steps.
  EXPECT_EQ(r.neighbors, 10000 - 1 - 12);
}

TEST(Lyapunov, TreeFindsTheNeighbourOfThePlainScan) {
  struct Case {
    Signal x;
    LyapunovSettings s;
  };
  // Quantized series tie often, so the rule "the smaller j" decides many neighbours.
  const Case cases[] = {{Noise(1500, 1), {3, 1, 10, 30, 0, 10}},
                        {Henon(1500), {2, 1, 1, 5, 0, 3}},
                        {Quantized(1200, 2, 3), {2, 2, 5, 10, 0, 3}},
                        {Quantized(1200, 3, 5), {5, 3, 50, 20, 0, 3}},
                        {Quantized(600, 4, 2), {1, 1, 500, 1, 0, 1}}};
  for (const auto& c : cases) {
    NullFeedback quiet;
    const auto fast = LyapunovNeighbors(c.x, c.s, quiet).value();
    // The tree must pick the same neighbour as the plain scan for every reference point.
    EXPECT_EQ(fast, reference::LyapunovNeighborsReference(c.x, c.s.dimension, c.s.delay,
                                                          c.s.theiler, c.s.steps))
        << "m " << c.s.dimension << " w " << c.s.theiler;
  }
}

TEST(Lyapunov, SharesPutTogetherAreTheWholeRun) {
  const Signal x = Henon(2000);
  const LyapunovSettings s;
  NullFeedback quiet;
  const auto whole = LyapunovNeighbors(x, s, quiet).value();
  for (int part = 0; part < 3; ++part) {
    // Share {part, 3} takes items part, part + 3, part + 6 and so on, so its k-th item is the
    // whole run's item part + 3 k.
    const auto mine = LyapunovNeighbors(x, s, quiet, {part, 3}).value();
    for (std::size_t k = 0; k < mine.size(); ++k) EXPECT_EQ(mine[k], whole[part + 3 * k]);
  }
}

TEST(Complexity, UndefinedResultsAreErrorsNeverNumbers) {
  const Signal constant = Series(std::vector<float>(500, 2.5f));
  const Signal noise = Noise(500, 9);
  SampEnSettings tiny;
  tiny.radius = 1e-6;
  DfaSettings narrow = DfaAnalysis::Defaults(noise);
  narrow.minBox = 10;
  narrow.maxBox = 10;
  LyapunovSettings outside;
  outside.fitTo = 31;
  LyapunovSettings reversed;
  reversed.fitFrom = 5;
  reversed.fitTo = 5;
  NullFeedback quiet;
  // Each case pairs the error of a run that has no defined result with words its text must hold.
  const std::pair<std::optional<Message>, const char*> cases[] = {
      {SampEnAnalysis::Run(noise, tiny, quiet).error, "lie within the radius"},
      {SampEnAnalysis::Run(constant, {}, quiet).error, "are equal"},
      {PermEnAnalysis::Run(constant, {}, quiet).error, "are equal"},
      {DfaAnalysis::Run(noise, narrow, quiet).error, "fewer than two box sizes"},
      {DfaAnalysis::Run(constant, DfaAnalysis::Defaults(constant), quiet).error, "are equal"},
      {LyapunovAnalysis::Run(noise, outside, quiet).error, "does not lie within"},
      {LyapunovAnalysis::Run(noise, reversed, quiet).error, "does not lie within"},
      {LyapunovAnalysis::Run(constant, {}, quiet).error, "are equal"},
  };
  for (const auto& [error, words] : cases) {
    ASSERT_TRUE(error) << words;
    // It must be reported as an error, not as a warning.
    EXPECT_EQ(error->kind, MessageKind::Error);
    EXPECT_NE(error->text.find(words), std::string::npos) << error->text;
  }
}

}  // namespace
}  // namespace tesmar::complexity
