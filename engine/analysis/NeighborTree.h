#pragma once
// A k-d tree over the delay vectors starting at 1..n of a series: the nearest-neighbour search of
// the false-neighbour test and of the Lyapunov divergence. A query gives exactly what the plain
// scan over all candidates gives: the smallest squared distance among the starts j with
// |i - j| >= W (W = 1 leaves out i alone), and among equal distances the lowest start.
//
// Real is the precision of the distance: each component's difference is taken in Real and its
// square added in double, the sum rounded to Real after every component (float: the
// false-neighbour test's single-precision distance; double: a distance in double precision).
// A node's box bound is never above the distance of a point in it (each difference is rounded
// from a smaller exact value, and squares and sums keep the order), and it is lowered by more
// than the rounding of m + 1 operations can take away, so pruning never loses the neighbour.

#include <algorithm>
#include <limits>
#include <vector>

namespace tesmar {

template <class Real>
class NeighborTree {
 public:
  static constexpr Real kInfinity = std::numeric_limits<Real>::infinity();

  NeighborTree(const float* x, int n, int dimension, int delay)
      : x_(x), m_(dimension), tau_(delay), leafSize_(std::max(8, dimension)) {
    starts_.resize(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) starts_[j] = j + 1;
    nodes_.reserve(static_cast<std::size_t>(2 * (n / leafSize_ + 1)));
    Build(0, n);
  }

  // The nearest candidate to the vector starting at i at least theiler starts away: its
  // squared distance (infinity when there is none) and its start (INT_MAX when there is none).
  void Nearest(int i, int theiler, Real& nearest, int& nearestJ) const {
    Query q{i, theiler, {}, kInfinity, std::numeric_limits<int>::max()};
    q.point.resize(static_cast<std::size_t>(m_));
    for (int c = 0; c < m_; ++c) q.point[c] = x_[i + c * tau_];
    Visit(0, q);
    nearest = q.best;
    nearestJ = q.bestJ;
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
    std::vector<float> point;
    Real best;
    int bestJ;
  };

  float Coord(int j, int c) const { return x_[j + c * tau_]; }

  int Build(int begin, int end) {
    const int id = static_cast<int>(nodes_.size());
    nodes_.push_back(Node{begin, end, -1, -1, 0, 0, boxes_.size()});
    boxes_.resize(boxes_.size() + 2 * static_cast<std::size_t>(m_));
    float* lo = &boxes_[nodes_[id].box];
    float* hi = lo + m_;
    int minJ = std::numeric_limits<int>::max(), maxJ = 0;
    for (int c = 0; c < m_; ++c) {
      lo[c] = std::numeric_limits<float>::infinity();
      hi[c] = -std::numeric_limits<float>::infinity();
    }
    for (int k = begin; k < end; ++k) {
      const int j = starts_[k];
      minJ = std::min(minJ, j);
      maxJ = std::max(maxJ, j);
      for (int c = 0; c < m_; ++c) {
        const float v = Coord(j, c);
        lo[c] = std::min(lo[c], v);
        hi[c] = std::max(hi[c], v);
      }
    }
    nodes_[id].minJ = minJ;
    nodes_[id].maxJ = maxJ;
    if (end - begin <= leafSize_) return id;
    int axis = 0;
    float widest = -1;
    for (int c = 0; c < m_; ++c)
      if (hi[c] - lo[c] > widest) widest = hi[c] - lo[c], axis = c;
    if (!(widest > 0)) return id;  // all points equal: a leaf (ties resolved by the scan in it)
    const int mid = begin + (end - begin) / 2;
    std::nth_element(starts_.begin() + begin, starts_.begin() + mid, starts_.begin() + end,
                     [&](int a, int b) { return Coord(a, axis) < Coord(b, axis); });
    const int left = Build(begin, mid);
    const int right = Build(mid, end);
    nodes_[id].left = left;
    nodes_[id].right = right;
    return id;
  }

  // A lower bound of the distance of any point of the node: the exact box distance, lowered by
  // more than the rounding of m + 1 operations can take away.
  double LowerBound(const Node& node, const Query& q) const {
    const float* lo = &boxes_[node.box];
    const float* hi = lo + m_;
    double sum = 0;
    for (int c = 0; c < m_; ++c) {
      const double v = q.point[c];
      const double d = v < lo[c] ? lo[c] - v : v > hi[c] ? v - hi[c] : 0.0;
      sum += d * d;
    }
    return std::max(0.0, sum * (1 - 1e-4) - 1e-40);
  }

  // True when no admissible point of the node can beat the best so far: all too close in time,
  // all farther, or none nearer and all with a higher start.
  static bool Beaten(double bound, const Node& node, const Query& q) {
    if (node.minJ > q.i - q.theiler && node.maxJ < q.i + q.theiler) return true;
    return bound > q.best || (bound >= q.best && node.minJ > q.bestJ);
  }

  void Visit(int id, Query& q) const {
    const Node& node = nodes_[id];
    if (node.left < 0) {
      for (int k = node.begin; k < node.end; ++k) {
        const int j = starts_[k];
        if (j > q.i - q.theiler && j < q.i + q.theiler) continue;
        Real sum = 0;
        bool out = false;
        for (int c = 0; c < m_; ++c) {
          const Real d = static_cast<Real>(Coord(j, c)) - static_cast<Real>(q.point[c]);
          sum = static_cast<Real>(static_cast<double>(sum) + static_cast<double>(d) * d);
          if (sum > q.best) {  // partial sums never decrease
            out = true;
            break;
          }
        }
        if (out) continue;
        if (sum < q.best || (sum == q.best && j < q.bestJ)) {
          q.best = sum;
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
  std::vector<float> boxes_;
};

}  // namespace tesmar
