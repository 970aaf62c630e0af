/*
 * Tests the recurrence engine: measures of small hand-counted plots, agreement of every measure
 * with a full matrix built by the reference code, the radius chosen for a recurrence rate, the
 * squared-sum limit for a radius, network measures and the pair search. The pair-search tests run
 * ForEachRowBand with a PairMethod and compare the concatenated per-row column lists with
 * PlainPairs, a double-precision definition. The last tests fill RecurrenceBits through RateRadius
 * and check that pairs and line histograms read from the bits match those found row by row. Window
 * runs one window with a NullFeedback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "engine/field/Recurrence.h"
#include "engine/field/RecurrenceLines.h"
#include "engine/field/RecurrencePairs.h"
#include "reference/field/RecurrenceReference.h"

namespace tesmar::field {
namespace {

Signal SignalOf(const std::vector<float>& v) {
  Signal s;
  // The samples enter as a data-file signal.
  s.Assign(v.data(), static_cast<int>(v.size()), SignalSource::DataFile);
  return s;
}

RecurrenceMeasures Window(const std::vector<float>& x, const RecurrenceSettings& s,
                          long long w = 0) {
  NullFeedback quiet;
  // Dereferences the optional result, so the window must succeed.
  return *ComputeRecurrenceWindow(SignalOf(x), s, w, quiet);
}

TEST(Recurrence, FiveEqualSamplesAreAllRecurrent) {
  RecurrenceSettings s;
  s.byRate = false;
  // A radius of 0 keeps only equal vectors, and all five samples are equal.
  s.radius = 0;
  const RecurrenceMeasures m = Window({2, 2, 2, 2, 2}, s);
  // The default Theiler window drops the main diagonal, leaving the 20 points counted below.
  EXPECT_EQ(m.rr, 1);
  // Diagonals of lengths 4, 3, 2, 1 on each side: 18 of the 20 points lie on lines of two or more.
  EXPECT_DOUBLE_EQ(m.det, 0.9);
  // The mean diagonal length counts lines of two or more: (4 + 3 + 2) / 3 = 3.
  EXPECT_EQ(m.l, 3);
  EXPECT_EQ(m.lmax, 4);
  EXPECT_EQ(m.rtMean, -1);  // no column has a gap
}

TEST(Recurrence, TheilerWindowOfTwoRemovesTheFirstOffDiagonals) {
  RecurrenceSettings s;
  s.byRate = false;
  s.radius = 0;
  s.theiler = 2;
  const RecurrenceMeasures m = Window({2, 2, 2, 2, 2}, s);
  // Left: diagonals +-2..+-4 with 3, 2, 1 points, 12 cells, all recurrent.
  EXPECT_EQ(m.rr, 1);
  // Lines of two or more hold 3 + 2 points on each side, 10 of the 12.
  EXPECT_DOUBLE_EQ(m.det, 10.0 / 12.0);
  EXPECT_EQ(m.lmax, 3);
  // Column 2 keeps rows 0 and 4: the band between them is no white line.
  EXPECT_EQ(m.rtMean, -1);
}

TEST(Recurrence, UndefinedMeasuresAreMinusOne) {
  RecurrenceSettings s;
  s.byRate = false;
  s.radius = 0.5;
  const RecurrenceMeasures m = Window({0, 1, 2, 3, 4, 5}, s);
  // Samples 1 apart with a radius of 0.5: no pair recurs, and every measure that needs recurrences
  // reports -1.
  EXPECT_EQ(m.rr, 0);
  for (double v : {m.det, m.l, m.lmax, m.div, m.entr, m.lam, m.tt, m.vmax, m.rtMean, m.rte})
    EXPECT_EQ(v, -1);
}

std::vector<float> Random(int n, unsigned seed, int levels = 0) {
  std::mt19937 gen(seed);
  std::normal_distribution<float> normal;
  std::vector<float> v(static_cast<std::size_t>(n));
  float a = 0;
  for (auto& x : v) {
    a = 0.7f * a + normal(gen);  // correlated, so lines of several points occur
    // levels rounds to steps of 1 / levels, which makes distances tie; 0 leaves the values as they
    // are.
    x = levels ? std::round(a * levels) / levels : a;
  }
  return v;
}

void ExpectSame(const RecurrenceMeasures& a, const RecurrenceMeasures& b) {
  // The radius must match exactly; the measures get a tolerance of 1e-12, relative above magnitude
  // 1 and absolute below it.
  EXPECT_EQ(a.radius, b.radius);
  const double got[] = {a.rr,           a.det,        a.l,         a.lmax,   a.div, a.entr,
                        a.lam,          a.tt,         a.vmax,      a.rtMean, a.rte, a.density,
                        a.transitivity, a.clustering, a.pathLength};
  const double want[] = {b.rr,           b.det,        b.l,         b.lmax,   b.div, b.entr,
                         b.lam,          b.tt,         b.vmax,      b.rtMean, b.rte, b.density,
                         b.transitivity, b.clustering, b.pathLength};
  for (std::size_t k = 0; k < std::size(got); ++k)
    EXPECT_NEAR(got[k], want[k], 1e-12 * std::max(1.0, std::fabs(want[k]))) << "measure " << k;
}

struct Case {
  const char* name;
  RecurrenceKind kind;
  Norm norm;
  int dimension, delay, theiler, window, step;
  bool byRate;
  double value;  // rate or radius
  int minLine = 2;
  bool network = false;
};

TEST(Recurrence, AgreesWithTheFullMatrix) {
  using enum RecurrenceKind;
  const Case cases[] = {
      {"auto, rate", Auto, Norm::Euclidean, 3, 2, -1, 0, 0, true, 0.1},
      {"auto, max norm, theiler 3", Auto, Norm::Maximum, 2, 1, 3, 0, 0, true, 0.2, 3},
      {"auto, min norm, radius", Auto, Norm::Minimum, 3, 1, 0, 0, 0, false, 0.3},
      {"auto, windows", Auto, Norm::Euclidean, 2, 1, 1, 40, 25, true, 0.15},
      {"auto, network", Auto, Norm::Euclidean, 2, 1, 1, 50, 0, true, 0.2, 2, true},
      {"cross", Cross, Norm::Euclidean, 2, 1, -1, 0, 0, true, 0.1},
      {"cross, theiler, windows", Cross, Norm::Maximum, 3, 2, 2, 30, 20, true, 0.1},
      {"joint", Joint, Norm::Euclidean, 2, 1, -1, 0, 0, true, 0.2},
      {"joint, radius, network", Joint, Norm::Maximum, 1, 1, 2, 45, 30, false, 0.8, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // x is rounded to quarters so that distances tie; for cross plots y is shorter, which gives a
    // rectangular matrix.
    const std::vector<float> x = Random(90, 1, 4), y = Random(c.kind == Cross ? 75 : 90, 2);
    RecurrenceSettings s;
    s.kind = c.kind;
    s.embedding = {c.dimension, c.delay, c.norm};
    s.theiler = c.theiler;
    s.window = c.window;
    s.step = c.step;
    s.byRate = c.byRate;
    (c.byRate ? s.rate : s.radius) = c.value;
    s.minLine = c.minLine;
    s.network = c.network;
    // Cross and joint plots take the second series as a shared vector.
    if (c.kind != Auto) s.other = std::make_shared<std::vector<float>>(y);
    const Signal signal = SignalOf(x);
    const RecurrenceWindows ws = WindowsOf(signal, s);
    ASSERT_GE(ws.count, 1);
    for (long long w = 0; w < ws.count; ++w) {
      // Without windows a cross plot takes all of ws.cols as columns; otherwise each window is
      // square with ws.length columns.
      const long long cols = c.kind == Cross && c.window == 0 ? ws.cols : ws.length;
      // Window w starts at w * ws.step; an auto plot uses x as its own second series.
      const FullMatrix f =
          FullRecurrenceMatrix(x, c.kind == Auto ? x : y, s, w * ws.step, ws.length, cols);
      RecurrenceMeasures want = RecurrenceReference(f, s);
      ExpectSame(Window(x, s, w), want);
    }
  }
}

TEST(Recurrence, RateRadiusCountsTiedDistancesInOrder) {
  // Samples 0 0 1 1: ordered distances (Theiler 1) are 0 x4, 1 x8; 5 % of 12 rounds to 1,
  // 0.34 of 12 to 4 and 0.375 to 5.
  const std::vector<float> x = {0, 0, 1, 1};
  const VectorSet v{x.data(), 4};
  const Embedding e{1, 1, Norm::Euclidean};
  // Theiler 1 leaves 12 ordered pairs, and k = round(rate * 12) picks the k-th smallest distance:
  // 0.6 gives the 1st and 4.08 the 4th, both 0; 4.5 gives the 5th and 12 the 12th, both 1.
  EXPECT_EQ(RateRadius(v, v, true, e, 1, 0.05), 0);
  EXPECT_EQ(RateRadius(v, v, true, e, 1, 0.34), 0);
  EXPECT_EQ(RateRadius(v, v, true, e, 1, 0.375), 1);
  EXPECT_EQ(RateRadius(v, v, true, e, 1, 1.0), 1);
  // Theiler 0 adds the four distances of a vector to itself: 8 zeros of 16.
  EXPECT_EQ(RateRadius(v, v, true, e, 0, 0.5), 0);
  // 0.57 * 16 = 9.12 rounds to 9, one past the eight zeros.
  EXPECT_EQ(RateRadius(v, v, true, e, 0, 0.57), 1);
}

TEST(Recurrence, RateRadiusOfASparsePlotIsTheKthOfAllPairs) {
  // Long enough for the bracket found by the box grid; the k-th by selection over every pair.
  const std::vector<float> x = Random(3004, 3, 20), y = Random(3004, 4);
  const struct {
    bool symmetric;
    Norm norm;
    double rate;
  } cases[] = {{true, Norm::Euclidean, 0.01},
               {false, Norm::Maximum, 0.05},
               {true, Norm::Euclidean, 0.5},
               {false, Norm::Minimum, 0.2},
               {true, Norm::Euclidean, 1.0}};
  for (const auto [symmetric, norm, rate] : cases) {
    const Embedding e{3, 2, norm};
    // Dimension 3 with delay 2 reads 3000 + 4 = 3004 points for 3000 vectors.
    const VectorSet a{x.data(), 3000}, b{symmetric ? x.data() : y.data(), 3000};
    std::vector<double> all;
    all.reserve(3000 * 3000);
    for (long long i = 0; i < 3000; ++i)
      for (long long j = 0; j < 3000; ++j)
        if (std::llabs(i - j) >= 1) {
          double d = 0, sum = 0;
          for (int c = 0; c < 3; ++c) {
            const double diff = static_cast<double>(b.x[j + 2 * c]) - a.x[i + 2 * c];
            sum = sum + diff * diff;
            // For the minimum norm the first coordinate sets d through the max with 0, and later
            // coordinates take the minimum.
            d = norm == Norm::Minimum && c > 0 ? std::min(d, std::fabs(diff))
                                               : std::max(d, std::fabs(diff));
          }
          all.push_back(norm == Norm::Euclidean ? std::sqrt(sum) : d);
        }
    // k is 1-based: nth_element at k - 1 places the k-th smallest distance, which RateRadius must
    // return exactly.
    const auto k = std::llround(rate * static_cast<double>(all.size()));
    std::nth_element(all.begin(), all.begin() + (k - 1), all.end());
    EXPECT_EQ(RateRadius(a, b, symmetric, e, 1, rate), all[static_cast<std::size_t>(k - 1)])
        << symmetric << " " << static_cast<int>(norm) << " " << rate;
  }
}

TEST(Recurrence, KeyLimitKeepsExactlyTheSumsWhoseRootIsWithinTheRadius) {
  std::mt19937_64 gen(3);
  std::uniform_real_distribution<double> mantissa(1, 2);
  // Edge radii: 0, the smallest subnormal, 1e-160 whose square is subnormal, and 1e200 whose
  // square overflows; the loop adds mantissas 1 to 2 with exponents -30 to 29.
  std::vector<double> radii = {0, 4.9e-324, 1e-160, 1, 0.1, 3, 1e150, 1e200};
  for (int k = 0; k < 2000; ++k) radii.push_back(std::ldexp(mantissa(gen), k % 60 - 30));
  for (double r : radii) {
    // For the Euclidean norm KeyLimit gives the largest squared sum whose root is at most r:
    // sqrt(t) <= r, while the next double up has a root above r unless it is infinite.
    const double t = KeyLimit(r, Norm::Euclidean);
    const double above = std::nextafter(t, std::numeric_limits<double>::infinity());
    EXPECT_LE(std::sqrt(t), r) << r;
    EXPECT_TRUE(std::isinf(above) || std::sqrt(above) > r) << r;
  }
  // A negative radius gives a negative limit, which no sum of squares meets.
  EXPECT_LT(KeyLimit(-1, Norm::Euclidean), 0);
  EXPECT_TRUE(std::isinf(KeyLimit(std::numeric_limits<double>::infinity(), Norm::Euclidean)));
  // The maximum norm compares distances directly, so the limit is the radius itself.
  EXPECT_EQ(KeyLimit(0.3, Norm::Maximum), 0.3);
}

TEST(Recurrence, NetworkOfHandCountedTriangles) {
  // Samples 0 0.1 0.2 5, radius 0.15: edges 0-1, 1-2 (0-2 is 0.2 apart) and node 3 alone.
  RecurrenceSettings s;
  s.byRate = false;
  s.radius = 0.15;
  s.network = true;
  RecurrenceMeasures m = Window({0, 0.1f, 0.2f, 5}, s);
  // 4 of the 12 ordered pairs of nodes are edges.
  EXPECT_DOUBLE_EQ(m.density, 4.0 / 12.0);
  EXPECT_EQ(m.transitivity, 0);  // one open wedge at node 1, no triangle
  EXPECT_EQ(m.clustering, 0);
  EXPECT_DOUBLE_EQ(m.pathLength, (2 + 2 + 2 * 2) / 6.0);  // 0-1, 1-2 once, 0-2 twice, each way
  // A radius of 0.25 closes the triangle 0-1-2.
  s.radius = 0.25;
  m = Window({0, 0.1f, 0.2f, 5}, s);
  EXPECT_EQ(m.transitivity, 1);
  // Nodes 0, 1 and 2 each have local clustering 1 and node 3 has 0, a mean of 3/4.
  EXPECT_DOUBLE_EQ(m.clustering, 3.0 / 4.0);
  // Every connected pair is now adjacent.
  EXPECT_EQ(m.pathLength, 1);
}

TEST(Recurrence, GridFindsThePairsOfEveryPair) {
  const std::vector<float> x = Random(1200, 5), y = Random(1200, 6);
  for (RecurrenceKind kind : {RecurrenceKind::Auto, RecurrenceKind::Cross, RecurrenceKind::Joint})
    for (Norm norm : {Norm::Euclidean, Norm::Maximum})
      for (int dimension : {1, 2, 3, 5}) {
        PairRule rule;
        rule.kind = kind;
        rule.embedding = {dimension, 2, norm};
        // 1190 vectors leave room for dimension 5 with delay 2: 1190 + 8 = 1198 of the 1200
        // points.
        rule.rows = {x.data(), 1190};
        rule.cols = kind == RecurrenceKind::Auto ? rule.rows : VectorSet{y.data(), 1190};
        rule.theiler = 2;
        // otherRadius is set as well for the joint kind.
        rule.radius = rule.otherRadius = 0.4;
        std::vector<std::vector<int>> a, b;
        // keep returns a band callback that appends each band's row lists to the given vector, so
        // a and b hold per-row column lists in row order.
        const auto keep = [](std::vector<std::vector<int>>& to) {
          return [&to](long long, const std::vector<std::vector<int>>& band) {
            to.insert(to.end(), band.begin(), band.end());
          };
        };
        // The row predicate returns true for every index.
        const auto on = [](long long) { return true; };
        ForEachRowBand(rule, PairMethod::AllPairs, keep(a), on);
        ForEachRowBand(rule, PairMethod::Grid, keep(b), on);
        EXPECT_EQ(a, b) << dimension;
      }
}

// The recurrent columns of every row, each pair's distance formed in double precision and
// compared with the radius: the definition the engine's float pre-filter must keep to the bit.
std::vector<std::vector<int>> PlainPairs(const PairRule& rule) {
  std::vector<std::vector<int>> rows(static_cast<std::size_t>(rule.Rows()));
  const Embedding& e = rule.embedding;
  const auto distance = [&](const float* a, long long i, const float* b, long long j) {
    // The minimum norm starts from infinity so that the first coordinate's difference becomes d.
    double sum = 0, d = e.norm == Norm::Minimum ? std::numeric_limits<double>::infinity() : 0;
    for (int c = 0; c < e.dimension; ++c) {
      const double diff =
          static_cast<double>(b[j + c * e.delay]) - static_cast<double>(a[i + c * e.delay]);
      sum = sum + diff * diff;
      d = e.norm == Norm::Minimum ? std::min(d, std::fabs(diff)) : std::max(d, std::fabs(diff));
    }
    return e.norm == Norm::Euclidean ? std::sqrt(sum) : d;
  };
  // Only the cross kind reads columns from the second series; auto and joint compare rows with
  // rows here.
  const float* b = rule.kind == RecurrenceKind::Cross ? rule.cols.x : rule.rows.x;
  // A symmetric rule scans only j >= i, the upper triangle including the diagonal; otherwise every
  // column is scanned. Pairs closer in index than theiler are dropped, and the double distance is
  // compared with the radius.
  for (long long i = 0; i < rule.Rows(); ++i)
    for (long long j = rule.Symmetric() ? i : 0; j < rule.Cols(); ++j)
      if (std::llabs(i - j) >= rule.theiler && distance(rule.rows.x, i, b, j) <= rule.radius)
        rows[static_cast<std::size_t>(i)].push_back(static_cast<int>(j));
  return rows;
}

std::vector<std::vector<int>> BandPairs(const PairRule& rule, PairMethod method,
                                        const RecurrenceBits* bits = nullptr) {
  std::vector<std::vector<int>> rows;
  // Collects the rows of every band in order, accepts every row, and passes bits on when they are
  // given.
  ForEachRowBand(
      rule, method,
      [&rows](long long, const std::vector<std::vector<int>>& band) {
        rows.insert(rows.end(), band.begin(), band.end());
      },
      [](long long) { return true; }, bits);
  return rows;
}

TEST(Recurrence, FloatPreFilterKeepsThePairsOfTheDoubleComparison) {
  // Radii equal to a pair's distance (ties at the limit, where float keys cannot decide), on
  // scales whose float squares fall below the smallest normal float or overflow it.
  std::vector<float> base = Random(400, 8, 3);
  for (float scale : {1.0f, 1e-21f, 3e18f})
    for (Norm norm : {Norm::Euclidean, Norm::Maximum, Norm::Minimum})
      for (int dimension : {1, 3, 6}) {
        std::vector<float> x(base.size());
        // Scaling keeps the pair structure but moves the float squares into subnormal or
        // overflowing ranges.
        for (std::size_t k = 0; k < x.size(); ++k) x[k] = base[k] * scale;
        // The radius is some pair's distance exactly: the one 5 % of the pairs are within.
        RecurrenceSettings s;
        s.embedding = {dimension, 2, norm};
        s.theiler = 0;
        const Signal signal = SignalOf(x);
        PairRule rule;
        rule.embedding = s.embedding;
        rule.rows = rule.cols = {x.data(), RecurrenceVectors(signal.count(), s.embedding)};
        // Theiler 0 keeps each vector's pair with itself.
        rule.theiler = 0;
        rule.radius = RecurrenceRadius(signal, s, 0);
        for (RecurrenceKind kind : {RecurrenceKind::Auto, RecurrenceKind::Cross}) {
          rule.kind = kind;
          SCOPED_TRACE(::testing::Message() << scale << " norm " << static_cast<int>(norm) << " m "
                                            << dimension << " kind " << static_cast<int>(kind));
          const auto want = PlainPairs(rule);
          EXPECT_EQ(BandPairs(rule, PairMethod::AllPairs), want);
          // The grid method is not checked for the minimum norm.
          if (norm != Norm::Minimum) {
            EXPECT_EQ(BandPairs(rule, PairMethod::Grid), want);
          }
        }
      }
}

TEST(Recurrence, BitsOfTheRateSelectionHoldThePairsAndLinesOfEveryPair) {
  // Long enough for the one-pass selection that forms the bits, and a curve that a box grid
  // would visit too much of; rounded, so that distances tie.
  std::vector<float> x(3010), y = Random(3010, 10);
  // A sine rounded to hundredths plus a small multiple of y: a smooth curve whose distances tie.
  for (std::size_t k = 0; k < x.size(); ++k)
    x[k] = std::round(100 * std::sin(0.07 * static_cast<double>(k))) / 100 + 0.01f * y[k];
  const struct {
    RecurrenceKind kind;
    Norm norm;
    int theiler;
    double rate;
  } cases[] = {{RecurrenceKind::Auto, Norm::Euclidean, 1, 0.05},
               {RecurrenceKind::Auto, Norm::Maximum, 2, 0.08},
               {RecurrenceKind::Auto, Norm::Euclidean, 70, 0.1},
               {RecurrenceKind::Cross, Norm::Euclidean, 0, 0.05},
               {RecurrenceKind::Cross, Norm::Maximum, 3, 0.2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.kind) << " " << c.rate);
    PairRule rule;
    rule.kind = c.kind;
    rule.embedding = {3, 3, c.norm};
    rule.rows = {x.data(), 3000};
    // Cross plots take 2950 columns from y, so the bit matrix is not square.
    rule.cols = c.kind == RecurrenceKind::Cross ? VectorSet{y.data(), 2950} : rule.rows;
    rule.theiler = c.theiler;
    RecurrenceBits bits;
    // RateRadius fills the bits while it selects the radius, and BitsServe must then accept them
    // for this rule.
    rule.radius = RateRadius(rule.rows, rule.cols, rule.Symmetric(), rule.embedding, rule.theiler,
                             c.rate, &bits);
    ASSERT_TRUE(BitsServe(rule, &bits));
    const auto want = PlainPairs(rule);
    // PairMethod::Auto with the bits must give exactly the plain pairs.
    EXPECT_EQ(BandPairs(rule, PairMethod::Auto, &bits), want);
    // The lines counted from the bits, against those counted row by row (which the full matrix
    // checks above).
    LineCounter fromBits(rule.Rows(), rule.Cols(), c.theiler, rule.Symmetric()),
        byRows(rule.Rows(), rule.Cols(), c.theiler, rule.Symmetric());
    // CountBits with a predicate that accepts every index.
    ASSERT_TRUE(fromBits.CountBits(bits, [](long long) { return true; }));
    for (long long i = 0; i < rule.Rows(); ++i) {
      const auto& row = want[static_cast<std::size_t>(i)];
      // Feeding the plain rows one at a time gives the row-by-row histograms.
      byRows.Row(i, row.data(), static_cast<long long>(row.size()));
    }
    const LineHistograms got = fromBits.Finish(), expected = byRows.Finish();
    EXPECT_EQ(got.recurrent, expected.recurrent);
    EXPECT_EQ(got.diagonal, expected.diagonal);
    EXPECT_EQ(got.vertical, expected.vertical);
    EXPECT_EQ(got.white, expected.white);
  }
}

TEST(Recurrence, NoBitsForASymmetricPlotWithoutATheilerWindow) {
  const std::vector<float> x = Random(3010, 11);
  RecurrenceBits bits;
  RateRadius({x.data(), 3000}, {x.data(), 3000}, true, {3, 3, Norm::Euclidean}, 0, 0.05, &bits);
  // A symmetric plot with Theiler 0 leaves the bits unformed.
  EXPECT_FALSE(bits.Formed());
}

}  // namespace
}  // namespace tesmar::field
