#include "engine/field/CorrelationSum.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/field/FieldTable.h"
#include "engine/platform/TargetClones.h"
#include "engine/platform/ThreadPolicy.h"

namespace tesmar::field {

namespace {

// The number of radii at or below d: a pair at distance d is closer than radius k exactly when
// k >= Bin(d).
int Bin(const std::vector<double>& radius, double d) {
  return static_cast<int>(std::upper_bound(radius.begin(), radius.end(), d) - radius.begin());
}

// Component c of the vector at tree position k at column[c * stride + k].
struct Columns {
  const float* column;
  std::size_t stride;
  int m;
  bool max;
};

constexpr int kBlock = 16;

// The smallest and largest distance each of the count vectors from tree position begin on can
// have to a vector in the box lo..hi, combined as the distances combine their differences.
TESMAR_CLONES void BoxBounds(const Columns& v, const double* lo, const double* hi, int begin,
                             int count, double* nearest, double* farthest) {
  for (int q = 0; q < count; ++q) nearest[q] = farthest[q] = 0;
  for (int c = 0; c < v.m; ++c) {
    const float* w = v.column + static_cast<std::size_t>(c) * v.stride + begin;
    const double l = lo[c], h = hi[c];
    for (int q = 0; q < count; ++q) {
      const double x = w[q];
      const double below = l - x, above = x - h;
      double gn = below > above ? below : above;
      gn = gn > 0 ? gn : 0;
      const double toHigh = h - x, toLow = x - l;
      double gf = toHigh > toLow ? toHigh : toLow;
      gf = gf > 0 ? gf : 0;
      if (v.max) {
        nearest[q] = gn > nearest[q] ? gn : nearest[q];
        farthest[q] = gf > farthest[q] ? gf : farthest[q];
      } else {
        nearest[q] += gn * gn;
        farthest[q] += gf * gf;
      }
    }
  }
  if (!v.max)
    for (int q = 0; q < count; ++q) {
      nearest[q] = __builtin_sqrt(nearest[q]);
      farthest[q] = __builtin_sqrt(farthest[q]);
    }
}

// Counts into hist the pairs of the vector at tree position p with those at positions
// begin..end - 1, whose distances lie in bins lo..hi: sixteen distances at a time, one component
// of all of them after another, each formed exactly as DelayDistance forms it.
TESMAR_CLONES void CountBlock(const Columns& v, const std::vector<double>& radius, int p, int begin,
                              int end, int lo, int hi, long long* hist) {
  double d[kBlock];
  int bin[kBlock];
  for (int q0 = begin; q0 < end; q0 += kBlock) {
    const int count = std::min(kBlock, end - q0);
    for (int q = 0; q < count; ++q) d[q] = 0;
    for (int c = 0; c < v.m; ++c) {
      const float* col = v.column + static_cast<std::size_t>(c) * v.stride;
      const double x = col[p];
      const float* w = col + q0;
      if (v.max) {
        for (int q = 0; q < count; ++q) {
          const double g = static_cast<double>(w[q]) - x;
          const double a = g < 0 ? -g : g;
          d[q] = a > d[q] ? a : d[q];
        }
      } else {
        for (int q = 0; q < count; ++q) {
          const double g = static_cast<double>(w[q]) - x;
          d[q] += g * g;
        }
      }
    }
    if (!v.max)
      for (int q = 0; q < count; ++q) d[q] = __builtin_sqrt(d[q]);
    for (int q = 0; q < count; ++q) bin[q] = lo;
    for (int k = lo; k < hi; ++k) {
      const double r = radius[static_cast<std::size_t>(k)];
      for (int q = 0; q < count; ++q) bin[q] += r <= d[q];
    }
    for (int q = 0; q < count; ++q) ++hist[bin[q]];
  }
}

// Pair counts per bin over a dual walk of one tree: a pair of nodes whose smallest and largest
// possible distances share a bin is counted whole, and the pairs left between two leaves are
// measured by CountBlock from a column-wise copy of the vectors in tree order, where one
// component of a whole block sits side by side for vector instructions.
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
      double near = 0, far = 0;
      tree_.NodeBounds(a, a, near, far);
      const int lo = Bin(radius_, 0.0), hi = Bin(radius_, far);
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
      double pointNear[kBlock], pointFar[kBlock];
      for (int p0 = A.begin; p0 < A.end; p0 += kBlock) {
        const int count = std::min(kBlock, A.end - p0);
        BoxBounds(View(), tree_.Low(b), tree_.High(b), p0, count, pointNear, pointFar);
        for (int k = 0; k < count; ++k) {
          const int plo = Between(lo, hi, pointNear[k]), phi = Between(plo, hi, pointFar[k]);
          if (plo == phi)
            hist[plo] += nb;
          else
            Block(p0 + k, B.begin, B.end, plo, phi, hist);
        }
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
  // The bin of a distance known to lie in bins lo..hi.
  int Between(int lo, int hi, double d) const {
    while (lo < hi && radius_[static_cast<std::size_t>(lo)] <= d) ++lo;
    return lo;
  }

  Columns View() const {
    return {column_.data(), static_cast<std::size_t>(n_), m_, norm_ == Metric::Max};
  }
  void Block(int p, int begin, int end, int lo, int hi, std::vector<long long>& hist) const {
    CountBlock(View(), radius_, p, begin, end, lo, hi, hist.data());
  }

  const DelayTree& tree_;
  const std::vector<double>& radius_;
  int n_, m_;
  Metric norm_;
  std::vector<float> column_;  // component c of the vector at tree position k at c * n + k
};

// The smallest positive and the largest distance among the admissible pairs, by two dual walks
// of the tree that pass over every node pair which cannot improve the extreme they seek.
class ExtremeWalk {
 public:
  ExtremeWalk(const DelayTree& tree, int theiler) : tree_(tree), theiler_(theiler) {}

  double Smallest() {
    best_ = std::numeric_limits<double>::infinity();
    if (tree_.size() > 0) Visit<false>(0, 0);
    return best_;
  }
  double Largest() {
    best_ = 0;
    if (tree_.size() > 0) Visit<true>(0, 0);
    return best_;
  }

 private:
  // The bound of a node pair that decides whether it can still improve the extreme.
  template <bool kLargest>
  double Bound(int a, int b) const {
    double near = 0, far = 0;
    tree_.NodeBounds(a, b, near, far);
    return kLargest ? far : near;
  }
  template <bool kLargest>
  bool Hopeless(double bound) const {
    return kLargest ? !(bound > best_) : !(bound < best_);
  }

  template <bool kLargest>
  void Visit(int a, int b) {
    const auto& nodes = tree_.nodes();
    const DelayTree::Node& A = nodes[a];
    const DelayTree::Node& B = nodes[b];
    // Every pair inside the Theiler window.
    if (std::max(A.maxStart - B.minStart, B.maxStart - A.minStart) < theiler_) return;
    if (A.left < 0 && B.left < 0) {
      const auto& order = tree_.order();
      for (int p = A.begin; p < A.end; ++p)
        for (int q = a == b ? p + 1 : B.begin; q < B.end; ++q) {
          const int i = order[p], j = order[q];
          if (i - j < theiler_ && j - i < theiler_) continue;
          const double d = tree_.Distance(i, j);
          if (kLargest ? d > best_ : d > 0 && d < best_) best_ = d;
        }
      return;
    }
    std::pair<int, int> child[3];
    int count = 0;
    if (a == b) {
      child[count++] = {A.left, A.left};
      child[count++] = {A.left, A.right};
      child[count++] = {A.right, A.right};
    } else if (B.left < 0 || (A.left >= 0 && tree_.Extent(a) >= tree_.Extent(b))) {
      child[count++] = {A.left, b};
      child[count++] = {A.right, b};
    } else {
      child[count++] = {a, B.left};
      child[count++] = {a, B.right};
    }
    double bound[3];
    for (int k = 0; k < count; ++k) bound[k] = Bound<kLargest>(child[k].first, child[k].second);
    // The most promising pair first, so the others meet a tighter extreme.
    int rank[3] = {0, 1, 2};
    std::sort(rank, rank + count,
              [&](int u, int v) { return kLargest ? bound[u] > bound[v] : bound[u] < bound[v]; });
    for (int k = 0; k < count; ++k) {
      const int c = rank[k];
      if (!Hopeless<kLargest>(bound[c])) Visit<kLargest>(child[c].first, child[c].second);
    }
  }

  const DelayTree& tree_;
  int theiler_;
  double best_ = 0;
};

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
  ExtremeWalk extremes(tree, s.theiler);
  curve.radius = Radii(extremes.Smallest(), extremes.Largest(), s.radii);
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
