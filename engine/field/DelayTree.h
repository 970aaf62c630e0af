#pragma once
// The one k-d tree over the delay vectors of a series: the nearest neighbours of the
// false-neighbour tests and of the Lyapunov divergence, and the node bounds the correlation sums
// walk in pairs. Every search gives exactly what a plain scan over all vectors gives: the bounds
// of the double-precision distances are formed with the same operations, in the same order, as
// the distances they stand for; the squared distances of NearestSquared are bounded from below
// with a margin wider than their rounding.

#include <algorithm>
#include <limits>
#include <vector>

namespace tesmar::field {

enum class Metric { Euclidean, Max };

inline constexpr int kMaxComponents = 128;

// The distance of the delay vectors starting at i and j (0-based) of m components, delay tau:
// differences in double precision; Euclidean sums their squares in the order of the components
// and takes the root, max takes the largest magnitude.
inline double DelayDistance(const float* x, int i, int j, int m, int tau, Metric metric) {
  double sum = 0;
  for (int c = 0; c < m; ++c) {
    const double d = static_cast<double>(x[i + c * tau]) - static_cast<double>(x[j + c * tau]);
    if (metric == Metric::Euclidean) {
      sum += d * d;
    } else {
      const double a = d < 0 ? -d : d;
      if (a > sum) sum = a;
    }
  }
  return metric == Metric::Euclidean ? __builtin_sqrt(sum) : sum;
}

class DelayTree {
 public:
  struct Node {
    int begin, end;  // a range of order()
    int left = -1, right = -1;
    int minStart, maxStart;  // the lowest and highest start inside
  };
  struct Neighbor {
    int start = -1;
    double distance = std::numeric_limits<double>::infinity();
  };

  // The vectors starting at 0 .. n - 1 of the series x, of 1..kMaxComponents components.
  DelayTree(const float* x, int n, int m, int tau, Metric metric);

  // The nearest vector j to vector i with |i - j| >= theiler (theiler >= 1), the lowest start
  // among equal distances; start -1 when there is none.
  Neighbor Nearest(int i, int theiler) const;

  // The same by the squared distance of the plain scans of the false-neighbour test (Real =
  // float) and of the Lyapunov divergence (double): each component's difference x_j - x_i taken
  // in Real and its square added in double, the sum rounded to Real after every component.
  // squared is infinity and start -1 when there is none.
  template <class Real>
  struct SquaredNeighbor {
    int start = -1;
    Real squared = std::numeric_limits<Real>::infinity();
  };
  template <class Real>
  SquaredNeighbor<Real> NearestSquared(int i, int theiler) const;

  // The smallest and largest distance any vector of node a can have to any of node b: bounds
  // the plain distances never pass.
  void NodeBounds(int a, int b, double& nearest, double& farthest) const {
    const double* la = &lo_[static_cast<std::size_t>(a) * m_];
    const double* ha = &hi_[static_cast<std::size_t>(a) * m_];
    const double* lb = &lo_[static_cast<std::size_t>(b) * m_];
    const double* hb = &hi_[static_cast<std::size_t>(b) * m_];
    Bounds(
        [&](int c, double& gn, double& gf) {
          gn = std::max({0.0, lb[c] - ha[c], la[c] - hb[c]});
          gf = std::max({0.0, hb[c] - la[c], ha[c] - lb[c]});
        },
        nearest, farthest);
  }
  // The smallest distance vector i can have to a vector of node.
  double PointBound(int i, int node) const;

  // The widest side of a node's box.
  double Extent(int node) const { return extent_[static_cast<std::size_t>(node)]; }
  // A node's box: the smallest and largest value of each component inside.
  const double* Low(int node) const { return &lo_[static_cast<std::size_t>(node) * m_]; }
  const double* High(int node) const { return &hi_[static_cast<std::size_t>(node) * m_]; }
  const std::vector<Node>& nodes() const { return nodes_; }
  const std::vector<int>& order() const { return order_; }
  double Distance(int i, int j) const { return DelayDistance(x_, i, j, m_, tau_, metric_); }
  int size() const { return n_; }
  int dimension() const { return m_; }

 private:
  int Build(int begin, int end);
  void VisitNearest(int node, int i, int theiler, Neighbor& best) const;
  template <class Real>
  void VisitSquared(int node, int i, int theiler, SquaredNeighbor<Real>& best) const;
  // Below the squared distance of vector i to any vector of node, by more than the rounding of
  // the m + 1 operations of a squared distance can take away.
  double SquaredLowerBound(int i, int node) const;
  double Combine(const double* gaps) const;
  // The gaps of each component, gaps(c, nearest, farthest), combined as Combine does, in one pass.
  template <class Gaps>
  void Bounds(Gaps&& gaps, double& nearest, double& farthest) const {
    double sn = 0, sf = 0, gn = 0, gf = 0;
    if (metric_ == Metric::Euclidean) {
      for (int c = 0; c < m_; ++c) {
        gaps(c, gn, gf);
        sn += gn * gn;
        sf += gf * gf;
      }
      nearest = __builtin_sqrt(sn);
      farthest = __builtin_sqrt(sf);
    } else {
      for (int c = 0; c < m_; ++c) {
        gaps(c, gn, gf);
        if (gn > sn) sn = gn;
        if (gf > sf) sf = gf;
      }
      nearest = sn;
      farthest = sf;
    }
  }

  const float* x_;
  int n_, m_, tau_;
  Metric metric_;
  std::vector<int> order_;
  std::vector<Node> nodes_;
  std::vector<double> lo_, hi_;  // m per node
  std::vector<double> extent_;
};

}  // namespace tesmar::field
