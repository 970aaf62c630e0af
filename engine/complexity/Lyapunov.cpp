#include "engine/complexity/Lyapunov.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "engine/complexity/Complexity.h"
#include "engine/platform/ThreadPolicy.h"

namespace tesmar::complexity {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The squared Euclidean distance of the delay vectors starting at a and b, formed in double
// precision and summed in the order of the components: the one definition both the search and
// its plain reference use.
double SquaredDistance(const float* x, int a, int b, int m, int tau) {
  double sum = 0;
  for (int c = 0; c < m; ++c) {
    const double d = static_cast<double>(x[a + c * tau]) - static_cast<double>(x[b + c * tau]);
    sum += d * d;
  }
  return sum;
}

// A k-d tree over the reference vectors 1..n. A query gives what the plain scan gives: the
// smallest squared distance among the starts j with |i - j| >= W, and among equal distances the
// lowest j. A node's box bound is never above the distance of a point in it (each component's
// difference is rounded from a smaller exact value, and squares and sums keep the order), and
// it is lowered a little more so that no contraction of operations can change that.
class KdTree {
 public:
  KdTree(const float* x, int n, int dimension, int delay)
      : x_(x), m_(dimension), tau_(delay), leafSize_(std::max(8, dimension)) {
    starts_.resize(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) starts_[j] = j + 1;
    nodes_.reserve(static_cast<std::size_t>(2 * (n / leafSize_ + 1)));
    Build(0, n);
  }

  int Nearest(int i, int theiler) const {
    Query q{i, theiler, {}, kInfinity, 0};
    q.point.resize(static_cast<std::size_t>(m_));
    for (int c = 0; c < m_; ++c) q.point[c] = x_[i + c * tau_];
    Visit(0, q);
    return q.bestJ;
  }

 private:
  struct Node {
    int begin, end;  // range of starts_
    int left = -1, right = -1;
    int minJ, maxJ;   // lowest and highest start inside
    std::size_t box;  // lo at box, hi at box + m in boxes_
  };
  struct Query {
    int i, theiler;
    std::vector<double> point;
    double best;
    int bestJ;
  };

  double Coord(int j, int c) const { return x_[j + c * tau_]; }

  int Build(int begin, int end) {
    const int id = static_cast<int>(nodes_.size());
    nodes_.push_back(Node{begin, end, -1, -1, 0, 0, boxes_.size()});
    boxes_.resize(boxes_.size() + 2 * static_cast<std::size_t>(m_));
    double* lo = &boxes_[nodes_[id].box];
    double* hi = lo + m_;
    int minJ = std::numeric_limits<int>::max(), maxJ = 0;
    for (int c = 0; c < m_; ++c) lo[c] = kInfinity, hi[c] = -kInfinity;
    for (int k = begin; k < end; ++k) {
      const int j = starts_[k];
      minJ = std::min(minJ, j);
      maxJ = std::max(maxJ, j);
      for (int c = 0; c < m_; ++c) {
        lo[c] = std::min(lo[c], Coord(j, c));
        hi[c] = std::max(hi[c], Coord(j, c));
      }
    }
    nodes_[id].minJ = minJ;
    nodes_[id].maxJ = maxJ;
    if (end - begin <= leafSize_) return id;
    int axis = 0;
    double widest = -1;
    for (int c = 0; c < m_; ++c)
      if (hi[c] - lo[c] > widest) widest = hi[c] - lo[c], axis = c;
    if (!(widest > 0)) return id;  // all points equal: a leaf, scanned in full
    const int mid = begin + (end - begin) / 2;
    std::nth_element(starts_.begin() + begin, starts_.begin() + mid, starts_.begin() + end,
                     [&](int a, int b) { return Coord(a, axis) < Coord(b, axis); });
    const int left = Build(begin, mid);
    const int right = Build(mid, end);
    nodes_[id].left = left;
    nodes_[id].right = right;
    return id;
  }

  double LowerBound(const Node& node, const Query& q) const {
    const double* lo = &boxes_[node.box];
    const double* hi = lo + m_;
    double sum = 0;
    for (int c = 0; c < m_; ++c) {
      const double v = q.point[c];
      const double d = v < lo[c] ? lo[c] - v : v > hi[c] ? v - hi[c] : 0.0;
      sum += d * d;
    }
    return sum * (1 - 1e-12);
  }

  // True when no admissible point of the node can beat the best so far.
  static bool Beaten(double bound, const Node& node, const Query& q) {
    if (node.minJ > q.i - q.theiler && node.maxJ < q.i + q.theiler) return true;  // all too close
    return bound > q.best || (bound >= q.best && node.minJ > q.bestJ);
  }

  void Visit(int id, Query& q) const {
    const Node& node = nodes_[id];
    if (node.left < 0) {
      for (int k = node.begin; k < node.end; ++k) {
        const int j = starts_[k];
        if (j > q.i - q.theiler && j < q.i + q.theiler) continue;
        const double d = SquaredDistance(x_, q.i, j, m_, tau_);
        if (d < q.best || (d == q.best && j < q.bestJ)) {
          q.best = d;
          q.bestJ = j;
        }
      }
      return;
    }
    const Node& a = nodes_[node.left];
    const Node& b = nodes_[node.right];
    double boundA = LowerBound(a, q), boundB = LowerBound(b, q);
    int first = node.left, second = node.right;
    if (boundB < boundA || (boundB == boundA && b.minJ < a.minJ)) {
      std::swap(first, second);
      std::swap(boundA, boundB);
    }
    if (!Beaten(boundA, nodes_[first], q)) Visit(first, q);
    if (!Beaten(boundB, nodes_[second], q)) Visit(second, q);
  }

  const float* x_;
  int m_, tau_, leafSize_;
  std::vector<int> starts_;
  std::vector<Node> nodes_;
  std::vector<double> boxes_;
};

// The error of a fit range that is not within the curve 0..last with two points at least.
std::optional<Message> OutsideCurve(int from, int to, int last) {
  if (from >= 0 && from < to && to <= last) return std::nullopt;
  return Refusal("The fit range " + std::to_string(from) + " to " + std::to_string(to) +
                 " does not lie within the divergence curve (k = 0 to " + std::to_string(last) +
                 ") with at least two points.");
}

}  // namespace

int LyapunovReferences(const Signal& signal, const LyapunovSettings& s) {
  const long long n = signal.count() - static_cast<long long>(s.dimension - 1) * s.delay;
  return static_cast<int>(std::max(0LL, n - s.steps));
}

std::optional<std::vector<int>> LyapunovNeighbors(const Signal& signal, const LyapunovSettings& s,
                                                  Feedback& feedback, WorkShare share) {
  const int references = LyapunovReferences(signal, s);
  const KdTree tree(signal.values(), references, s.dimension, s.delay);
  const int mine = static_cast<int>(share.Count(references));
  std::vector<int> neighbor(static_cast<std::size_t>(mine), 0);
  feedback.Start(mine);
  std::atomic<bool> stop{false};
  std::atomic<int> done{0};
  // A search visits some tens of the tree's nodes.
#pragma omp parallel for schedule(dynamic, 64) if (WorthThreads(64.0 * mine * s.dimension))
  for (int k = 0; k < mine; ++k) {
    if (stop.load(std::memory_order_relaxed)) continue;
    neighbor[k] = tree.Nearest(1 + share.part + k * share.parts, s.theiler);
    const int now = ++done;
    if (omp_get_thread_num() == 0 && now % 64 == 0) {
      if (feedback.Canceled()) stop = true;
      feedback.SetProgress(std::max(feedback.done(), static_cast<double>(now)));
    }
  }
  if (stop) return std::nullopt;
  feedback.SetProgress(mine);
  return neighbor;
}

std::optional<Message> FitLyapunov(LyapunovResult& r, int from, int to) {
  if (auto outside = OutsideCurve(from, to, static_cast<int>(r.divergence.size()) - 1))
    return outside;
  std::vector<double> k, y;
  for (int step = from; step <= to; ++step) {
    if (r.pairs[step] == 0)
      return Refusal("No pair of neighbours is apart at k = " + std::to_string(step) +
                     ", so the divergence curve is undefined there. Choose another fit range.");
    k.push_back(step);
    y.push_back(r.divergence[step]);
  }
  r.lyapunov = Slope(k, y);
  double mk = 0, my = 0;
  for (std::size_t p = 0; p < k.size(); ++p) mk += k[p], my += y[p];
  r.intercept = (my - r.lyapunov * mk) / static_cast<double>(k.size());
  return std::nullopt;
}

Outcome<LyapunovResult> LyapunovFromNeighbors(const Signal& signal, const LyapunovSettings& s,
                                              const std::vector<int>& neighbor) {
  const float* x = signal.values();
  LyapunovResult r;
  r.divergence.assign(static_cast<std::size_t>(s.steps) + 1, 0.0);
  r.pairs.assign(r.divergence.size(), 0);
  for (int k = 0; k <= s.steps; ++k) {
    double sum = 0;
    for (std::size_t at = 0; at < neighbor.size(); ++at) {
      const int i = static_cast<int>(at) + 1, j = neighbor[at];
      if (j == 0) continue;
      const double d = SquaredDistance(x, i + k, j + k, s.dimension, s.delay);
      if (!(d > 0)) continue;
      sum += std::log(std::sqrt(d));
      ++r.pairs[k];
    }
    r.divergence[k] = r.pairs[k] > 0 ? sum / static_cast<double>(r.pairs[k]) : -1;
  }
  for (int j : neighbor) r.neighbors += j != 0;
  RequireFinite(r.divergence[0], "The divergence of the neighbours");
  if (auto refused = FitLyapunov(r, s.fitFrom, s.fitTo))
    return Outcome<LyapunovResult>::Failed(*refused);
  return Outcome<LyapunovResult>::Done(std::move(r));
}

LyapunovSettings LyapunovAnalysis::Clamp(Settings s, const Signal& signal) {
  const int n = std::max(1, signal.count());
  s.dimension = IntRange{1, 100}.Clamp(s.dimension);
  s.delay = IntRange{1, n}.Clamp(s.delay);
  s.theiler = IntRange{1, n}.Clamp(s.theiler);
  s.steps = IntRange{1, n}.Clamp(s.steps);
  s.fitFrom = IntRange{0, n}.Clamp(s.fitFrom);
  s.fitTo = IntRange{0, n}.Clamp(s.fitTo);
  return s;
}

std::optional<Message> LyapunovAnalysis::Validate(const Signal& signal, const Settings& s) {
  if (auto outside = OutsideCurve(s.fitFrom, s.fitTo, s.steps)) return outside;
  if (LyapunovReferences(signal, s) <= s.theiler)
    return Refusal("The series is too short: no reference vector has a neighbour at least " +
                   std::to_string(s.theiler) + " samples away that can be followed for " +
                   std::to_string(s.steps) + " steps.");
  return RefuseConstant(signal, "Lyapunov exponent");
}

Outcome<LyapunovResult> LyapunovAnalysis::Run(const Signal& signal, const Settings& s,
                                              Feedback& feedback, const OnStep<Step>&) {
  return GuardedRun<LyapunovAnalysis>(signal, s, [&]() -> Outcome<Result> {
    const auto neighbor = LyapunovNeighbors(signal, s, feedback);
    if (!neighbor) return Outcome<Result>::Canceled();
    return LyapunovFromNeighbors(signal, s, *neighbor);
  });
}

std::string LyapunovAnalysis::ResultFile(const Settings&, const Result& r) {
  std::vector<std::string> rows;
  for (std::size_t k = 0; k < r.divergence.size(); ++k)
    rows.push_back(std::to_string(k) + "," + Number(r.pairs[k] > 0 ? r.divergence[k] : -1.0) + "," +
                   std::to_string(r.pairs[k]));
  return CsvText("k,mean_log_divergence,pairs", rows);
}

}  // namespace tesmar::complexity
