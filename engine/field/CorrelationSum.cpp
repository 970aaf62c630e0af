#include "engine/field/CorrelationSum.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/field/FieldTable.h"
#include "engine/platform/ThreadPolicy.h"

namespace tesmar::field {

namespace {

// The number of radii at or below d: a pair at distance d is closer than radius k exactly when
// k >= Bin(d).
int Bin(const std::vector<double>& radius, double d) {
  return static_cast<int>(std::upper_bound(radius.begin(), radius.end(), d) - radius.begin());
}

// Pair counts per bin over a dual walk of one tree: a pair of nodes whose smallest and largest
// possible distances share a bin is counted whole, and the pairs left between two leaves are
// measured a block at a time from a column-wise copy of the vectors in tree order, so that the
// differences of one component for a whole block sit side by side (the compiler turns them into
// vector instructions). Each distance is formed exactly as DelayDistance forms it.
class PairCounter {
 public:
  PairCounter(const DelayTree& tree, const float* x, int tau, Metric norm,
              const std::vector<double>& radius)
      : tree_(tree), radius_(radius), n_(tree.size()), m_(tree.dimension()), norm_(norm) {
    column_.resize(static_cast<std::size_t>(n_) * m_);
    const auto& order = tree.order();
    for (int c = 0; c < m_; ++c)
      for (int k = 0; k < n_; ++k)
        column_[static_cast<std::size_t>(c) * n_ + k] = x[order[k] + c * tau];
  }

  // One step on the node pair (a, b), a <= b: counted into hist when settled, else its child
  // pairs are handed to more().
  template <class More>
  void Step(int a, int b, std::vector<long long>& hist, More&& more) const {
    const auto& nodes = tree_.nodes();
    const DelayTree::Node& A = nodes[a];
    const DelayTree::Node& B = nodes[b];
    const long long na = A.end - A.begin, nb = B.end - B.begin;
    if (a == b) {
      const int lo = Bin(radius_, 0.0), hi = Bin(radius_, tree_.MaxDistance(a, a));
      if (lo == hi) {
        hist[lo] += na * (na - 1) / 2;
      } else if (A.left < 0) {
        for (int p = A.begin; p + 1 < A.end; ++p) Block(p, p + 1, A.end, lo, hi, hist);
      } else {
        more(A.left, A.left);
        more(A.left, A.right);
        more(A.right, A.right);
      }
      return;
    }
    double near = 0, far = 0;
    tree_.NodeBounds(a, b, near, far);
    const int lo = Bin(radius_, near), hi = Bin(radius_, far);
    if (lo == hi) {
      hist[lo] += na * nb;
    } else if (A.left < 0 && B.left < 0) {
      // Each vector of A against B's box first: half the spread of a box against a box.
      const auto& order = tree_.order();
      for (int p = A.begin; p < A.end; ++p) {
        tree_.PointBounds(order[p], b, near, far);
        const int plo = Between(lo, hi, near), phi = Between(plo, hi, far);
        if (plo == phi)
          hist[plo] += nb;
        else
          Block(p, B.begin, B.end, plo, phi, hist);
      }
    } else if (B.left < 0 || (A.left >= 0 && tree_.Extent(a) >= tree_.Extent(b))) {
      more(A.left, b);
      more(A.right, b);
    } else {
      more(a, B.left);
      more(a, B.right);
    }
  }

  void Walk(int a, int b, std::vector<long long>& hist) const {
    Step(a, b, hist, [&](int c, int d) { Walk(c, d, hist); });
  }

 private:
  static constexpr int kBlock = 16;

  // The bin of a distance known to lie in bins lo..hi.
  int Between(int lo, int hi, double d) const {
    while (lo < hi && radius_[static_cast<std::size_t>(lo)] <= d) ++lo;
    return lo;
  }

  // The pairs of the vector at tree position p with those at positions begin..end - 1, whose
  // distances lie in bins lo..hi.
  void Block(int p, int begin, int end, int lo, int hi, std::vector<long long>& hist) const {
    double d[kBlock];
    int bin[kBlock];
    for (int q0 = begin; q0 < end; q0 += kBlock) {
      const int count = std::min(kBlock, end - q0);
      for (int q = 0; q < count; ++q) d[q] = 0;
      for (int c = 0; c < m_; ++c) {
        const float* col = &column_[static_cast<std::size_t>(c) * n_];
        const double v = col[p];
        const float* w = col + q0;
        if (norm_ == Metric::Max) {
          for (int q = 0; q < count; ++q) {
            const double g = static_cast<double>(w[q]) - v;
            const double a = g < 0 ? -g : g;
            d[q] = a > d[q] ? a : d[q];
          }
        } else {
          for (int q = 0; q < count; ++q) {
            const double g = static_cast<double>(w[q]) - v;
            d[q] += g * g;
          }
        }
      }
      if (norm_ == Metric::Euclidean)
        for (int q = 0; q < count; ++q) d[q] = __builtin_sqrt(d[q]);
      for (int q = 0; q < count; ++q) bin[q] = lo;
      for (int k = lo; k < hi; ++k) {
        const double r = radius_[static_cast<std::size_t>(k)];
        for (int q = 0; q < count; ++q) bin[q] += r <= d[q];
      }
      for (int q = 0; q < count; ++q) ++hist[static_cast<std::size_t>(bin[q])];
    }
  }

  const DelayTree& tree_;
  const std::vector<double>& radius_;
  int n_, m_;
  Metric norm_;
  std::vector<float> column_;  // component c of the vector at tree position k at c * n + k
};

// The smallest positive and the largest distance among the admissible pairs.
void ExtremeDistances(const DelayTree& tree, int theiler, double& smallest, double& largest) {
  const int n = tree.size();
  double lo = std::numeric_limits<double>::infinity(), hi = 0;
#pragma omp parallel for schedule(dynamic, 256) reduction(min   \
                                                          : lo) \
    reduction(max                                               \
              : hi) if (WorthThreads(200.0 * n))
  for (int i = 0; i < n; ++i) {
    lo = std::min(lo, tree.Nearest(i, theiler, true).distance);
    hi = std::max(hi, tree.Farthest(i, theiler));
  }
  smallest = lo;
  largest = hi;
}

std::vector<double> Radii(double smallest, double largest, int k) {
  std::vector<double> r(static_cast<std::size_t>(k), largest);
  if (!(largest > 0) || !std::isfinite(smallest)) return r;  // every pair at distance 0
  const double a = std::log(smallest), step = (std::log(largest) - a) / (k - 1);
  for (int j = 0; j < k; ++j) r[j] = std::exp(a + j * step);
  r.front() = smallest;
  r.back() = largest;
  return r;
}

int Vectors(const CorrelationSumSettings& s, int count, int m) {
  return count - (m - 1) * s.delay;
}

// The counts of one dimension; std::nullopt when cancelled.
std::optional<CorrelationCurve> Curve(const Signal& signal, const CorrelationSumSettings& s, int m,
                                      Feedback& feedback) {
  const float* x = signal.values() + 1;  // slot 0 is not a sample
  const int n = Vectors(s, signal.count(), m);
  const DelayTree tree(x, n, m, s.delay, s.norm);
  CorrelationCurve curve;
  curve.dimension = m;
  double smallest = 0, largest = 0;
  ExtremeDistances(tree, s.theiler, smallest, largest);
  curve.radius = Radii(smallest, largest, s.radii);
  const long long far = static_cast<long long>(n) - s.theiler;
  curve.pairs = far * (far + 1) / 2;

  // Split the walk into enough pieces to share among threads; each piece is walked whole.
  const PairCounter counter(tree, x, s.delay, s.norm, curve.radius);
  std::vector<long long> hist(static_cast<std::size_t>(s.radii) + 1, 0);
  std::vector<std::pair<int, int>> pieces{{0, 0}}, next;
  while (!pieces.empty() && pieces.size() < 512) {
    next.clear();
    for (const auto& [a, b] : pieces)
      counter.Step(a, b, hist, [&](int c, int d) { next.emplace_back(c, d); });
    pieces.swap(next);
  }
  std::atomic<bool> stop{false};
  const int count = static_cast<int>(pieces.size());
#pragma omp parallel if (WorthThreads(static_cast <double>(n) * n / 16))
  {
    std::vector<long long> mine(hist.size(), 0);
#pragma omp for schedule(dynamic, 1) nowait
    for (int p = 0; p < count; ++p) {
      if (stop.load(std::memory_order_relaxed)) continue;
      if (omp_get_thread_num() == 0 && feedback.Canceled()) stop = true;
      counter.Walk(pieces[p].first, pieces[p].second, mine);
    }
#pragma omp critical
    for (std::size_t k = 0; k < hist.size(); ++k) hist[k] += mine[k];
  }
  if (stop) return std::nullopt;
  // The walk counted every pair i < j; take back those inside the Theiler window.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < std::min(n, i + s.theiler); ++j)
      --hist[Bin(curve.radius, tree.Distance(i, j))];
  curve.closer.assign(static_cast<std::size_t>(s.radii), 0);
  long long sum = 0;
  for (int k = 0; k < s.radii; ++k) curve.closer[k] = sum += hist[k];
  return curve;
}

}  // namespace

std::vector<double> LocalSlopes(const CorrelationCurve& c) {
  const std::size_t k = c.radius.size();
  std::vector<double> slope(k, std::numeric_limits<double>::quiet_NaN());
  for (std::size_t j = 1; j + 1 < k; ++j) {
    if (c.closer[j - 1] == 0 || c.closer[j + 1] == 0 || !(c.radius[j + 1] > c.radius[j - 1]))
      continue;
    slope[j] = (std::log(c.C(j + 1)) - std::log(c.C(j - 1))) /
               (std::log(c.radius[j + 1]) - std::log(c.radius[j - 1]));
  }
  return slope;
}

double ScalingEstimate(const CorrelationCurve& c, double from, double to) {
  const std::vector<double> slope = LocalSlopes(c);
  std::vector<double> in;
  for (std::size_t j = 0; j < slope.size(); ++j)
    if (std::isfinite(slope[j]) && c.C(j) >= from && c.C(j) <= to) in.push_back(slope[j]);
  if (in.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::sort(in.begin(), in.end());
  const std::size_t h = in.size() / 2;
  return in.size() % 2 ? in[h] : (in[h - 1] + in[h]) / 2;
}

std::string ValidateCorrelationSums(const CorrelationSumSettings& s, const Signal& signal) {
  if (s.maxDimension < s.minDimension)
    return "Maximum embedding dimension should be greater or equal to minimum embedding "
           "dimension.";
  if (s.minDimension < 1 || s.delay < 1 || s.theiler < 1 || s.radii < 3 ||
      s.maxDimension > kMaxComponents)
    return "The dimensions, the delay and the Theiler window must be at least 1, and at least 3 "
           "radii are needed.";
  if (static_cast<long long>(signal.count()) -
          (static_cast<long long>(s.maxDimension) - 1) * s.delay <=
      s.theiler)
    return "There is not enough data for analysis: no two delay vectors of the maximum "
           "embedding dimension lie a Theiler window apart.";
  if (!(s.fitFrom > 0) || !(s.fitTo <= 1) || !(s.fitFrom < s.fitTo))
    return "The scaling region needs 0 < fit-from < fit-to <= 1 (fractions of the pairs).";
  const float* x = signal.values() + 1;
  if (std::all_of(x, x + signal.count(), [&](float v) { return v == x[0]; }))
    return "The series is constant: every pair of delay vectors is at distance 0, so there is "
           "no correlation sum to scale.";
  return {};
}

std::optional<CorrelationSumResult> CorrelationSums(const Signal& signal,
                                                    const CorrelationSumSettings& s,
                                                    Feedback& feedback, WorkShare share,
                                                    const OnStep<CorrelationCurve>& onStep) {
  if (const std::string error = ValidateCorrelationSums(s, signal); !error.empty())
    throw std::invalid_argument(error);
  feedback.Start(static_cast<double>(share.Count(s.maxDimension - s.minDimension + 1)));
  CorrelationSumResult result;
  double done = 0;
  for (int m = s.minDimension; m <= s.maxDimension; ++m) {
    if (!share.Has(m - s.minDimension)) continue;
    if (feedback.Canceled()) return std::nullopt;
    auto curve = Curve(signal, s, m, feedback);
    if (!curve) return std::nullopt;
    if (onStep) onStep(*curve);
    result.curves.push_back(std::move(*curve));
    feedback.SetProgress(++done);
  }
  return result;
}

CorrelationCurve CountCorrelationCurve(const Signal& signal, const CorrelationSumSettings& s,
                                       int dimension) {
  NullFeedback quiet;
  return *Curve(signal, s, dimension, quiet);
}

CorrelationSumSettings CorrelationSumAnalysis::Clamp(Settings s, const Signal&) {
  const CorrelationSumRanges& r = kCorrelationSumRanges;
  s.minDimension = r.minDimension.Clamp(s.minDimension);
  s.maxDimension = r.maxDimension.Clamp(s.maxDimension);
  s.delay = r.delay.Clamp(s.delay);
  s.theiler = r.theiler.Clamp(s.theiler);
  s.radii = r.radii.Clamp(s.radii);
  return s;
}

std::optional<Message> CorrelationSumAnalysis::Validate(const Signal& signal, const Settings& s) {
  if (std::string text = ValidateCorrelationSums(s, signal); !text.empty())
    return messages::InvalidOptions(std::move(text));
  return std::nullopt;
}

Outcome<CorrelationSumResult> CorrelationSumAnalysis::Run(const Signal& signal, const Settings& s,
                                                          Feedback& feedback,
                                                          const OnStep<Step>& onStep) {
  return GuardedRun<CorrelationSumAnalysis>(
      signal, s, [&] { return CorrelationSums(signal, s, feedback, {}, onStep); });
}

std::string CorrelationSumAnalysis::ResultFile(const Settings&, const Result& r) {
  std::vector<std::string> rows;
  for (const CorrelationCurve& c : r.curves) {
    const std::vector<double> slope = LocalSlopes(c);
    for (std::size_t k = 0; k < c.radius.size(); ++k)
      rows.push_back(std::to_string(c.dimension) + "," + FieldNumber(c.radius[k]) + "," +
                     FieldNumber(c.C(k)) + "," + FieldNumber(slope[k]));
  }
  return FieldTable("m,r,C,local_slope", rows);
}

}  // namespace tesmar::field
