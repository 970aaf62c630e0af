/*
 * Builds a k-d tree over the delay vectors whose component c at start j is x[j + c * tau], then
 * searches it for the vector nearest to a given start outside its Theiler window. Build permutes
 * order_ so each node covers a contiguous range begin..end of it, and records per node the
 * bounding box in lo_ and hi_ at node * m, the lowest and highest start, and the widest spread in
 * extent_; all are appended in node id order. Nearest and NearestSquared descend from node 0, try
 * the child with the smaller lower bound first and pass over nodes that cannot win, breaking ties
 * toward the lower start.
 */
#include "engine/field/DelayTree.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tesmar::field {

namespace {
constexpr int kLeafSize = 16;
}  // namespace

DelayTree::DelayTree(const float* x, int n, int m, int tau, Metric metric)
    : x_(x), n_(n), m_(m), tau_(tau), metric_(metric) {
  // PointBound keeps its gaps in a fixed array of kMaxComponents, so larger m is rejected here.
  if (m < 1 || m > kMaxComponents)
    throw std::invalid_argument("delay vectors of 1..128 components");
  order_.resize(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) order_[j] = j;
  nodes_.reserve(static_cast<std::size_t>(2 * (n / kLeafSize + 1)));
  // With n = 0 no node exists, and both searches check n_ before reading node 0.
  if (n > 0) Build(0, n);
}

int DelayTree::Build(int begin, int end) {
  const int id = static_cast<int>(nodes_.size());
  // The start range opens empty, n above and -1 below every start, so the loop below sets it;
  // children stay -1 unless the node is split.
  nodes_.push_back(Node{begin, end, -1, -1, n_, -1});
  lo_.resize(lo_.size() + static_cast<std::size_t>(m_), HUGE_VAL);
  hi_.resize(hi_.size() + static_cast<std::size_t>(m_), -HUGE_VAL);
  // lo and hi point into lo_ and hi_, which the recursive Build calls resize; they are read only
  // before those calls.
  double* lo = &lo_[static_cast<std::size_t>(id) * m_];
  double* hi = &hi_[static_cast<std::size_t>(id) * m_];
  for (int k = begin; k < end; ++k) {
    const int j = order_[k];
    nodes_[id].minStart = std::min(nodes_[id].minStart, j);
    nodes_[id].maxStart = std::max(nodes_[id].maxStart, j);
    for (int c = 0; c < m_; ++c) {
      const double v = x_[j + c * tau_];
      lo[c] = std::min(lo[c], v);
      hi[c] = std::max(hi[c], v);
    }
  }
  int axis = 0;
  double widest = -1;
  for (int c = 0; c < m_; ++c)
    if (hi[c] - lo[c] > widest) widest = hi[c] - lo[c], axis = c;
  extent_.push_back(widest);
  if (end - begin <= kLeafSize) return id;
  if (!(widest > 0)) return id;  // all vectors equal: one leaf
  // Median split: 37 vectors give 18 left and 19 right; nth_element only reorders order_ within
  // begin..end, so other nodes' ranges stay intact.
  const int mid = begin + (end - begin) / 2;
  std::nth_element(order_.begin() + begin, order_.begin() + mid, order_.begin() + end,
                   [&](int a, int b) { return x_[a + axis * tau_] < x_[b + axis * tau_]; });
  const int left = Build(begin, mid);
  const int right = Build(mid, end);
  // Written through the index, since children pushed onto nodes_ may have moved the vector.
  nodes_[id].left = left;
  nodes_[id].right = right;
  return id;
}

// Per-component gaps combined as the distance combines differences, so that a gap no larger
// than every difference gives a bound no larger than the distance (rounding is monotone).
double DelayTree::Combine(const double* gaps) const {
  // For the Max metric sum holds the running largest gap, which may start at 0 because gaps are
  // never negative.
  double sum = 0;
  for (int c = 0; c < m_; ++c) {
    if (metric_ == Metric::Euclidean)
      sum += gaps[c] * gaps[c];
    else if (gaps[c] > sum)
      sum = gaps[c];
  }
  return metric_ == Metric::Euclidean ? std::sqrt(sum) : sum;
}

double DelayTree::PointBound(int i, int node) const {
  const double* lo = &lo_[static_cast<std::size_t>(node) * m_];
  const double* hi = &hi_[static_cast<std::size_t>(node) * m_];
  double g[kMaxComponents];
  for (int c = 0; c < m_; ++c) {
    const double v = x_[i + c * tau_];
    // A component inside the box gives 0; lo 2, hi 5 and v 7 give 2.
    g[c] = std::max({0.0, lo[c] - v, v - hi[c]});
  }
  return Combine(g);
}

DelayTree::Neighbor DelayTree::Nearest(int i, int theiler) const {
  Neighbor best;
  if (n_ > 0) VisitNearest(0, i, theiler, best);
  return best;
}

void DelayTree::VisitNearest(int id, int i, int theiler, Neighbor& best) const {
  const Node& node = nodes_[id];
  // Every start inside lies within the Theiler window of i.
  if (node.minStart > i - theiler && node.maxStart < i + theiler) return;
  if (node.left < 0) {
    for (int k = node.begin; k < node.end; ++k) {
      const int j = order_[k];
      if (j > i - theiler && j < i + theiler) continue;
      const double d = Distance(i, j);
      // Ties go to the lower start, so the result does not depend on visit order.
      if (d < best.distance || (d == best.distance && j < best.start)) best = {j, d};
    }
    return;
  }
  int first = node.left, second = node.right;
  double boundA = PointBound(i, first), boundB = PointBound(i, second);
  // The nearer child first, so best tightens before the other bound is tested.
  if (boundB < boundA) {
    std::swap(first, second);
    std::swap(boundA, boundB);
  }
  const auto beaten = [&](double bound, int n) {
    // A bound equal to best still prunes when no start inside is low enough to win the tie.
    return bound > best.distance || (bound == best.distance && nodes_[n].minStart > best.start);
  };
  if (!beaten(boundA, first)) VisitNearest(first, i, theiler, best);
  if (!beaten(boundB, second)) VisitNearest(second, i, theiler, best);
}

double DelayTree::SquaredLowerBound(int i, int node) const {
  const double* lo = &lo_[static_cast<std::size_t>(node) * m_];
  const double* hi = &hi_[static_cast<std::size_t>(node) * m_];
  double sum = 0;
  for (int c = 0; c < m_; ++c) {
    const double v = x_[i + c * tau_];
    const double d = v < lo[c] ? lo[c] - v : v > hi[c] ? v - hi[c] : 0.0;
    sum += d * d;
  }
  // Kept a little below the exact sum, so a distance summed with rounding in Real does not fall
  // under the bound of the node holding it.
  return std::max(0.0, sum * (1 - 1e-4) - 1e-40);
}

template <class Real>
DelayTree::SquaredNeighbor<Real> DelayTree::NearestSquared(int i, int theiler) const {
  SquaredNeighbor<Real> best;
  if (n_ > 0) VisitSquared(0, i, theiler, best);
  return best;
}

template <class Real>
void DelayTree::VisitSquared(int id, int i, int theiler, SquaredNeighbor<Real>& best) const {
  const Node& node = nodes_[id];
  if (node.left < 0) {
    for (int k = node.begin; k < node.end; ++k) {
      const int j = order_[k];
      if (j > i - theiler && j < i + theiler) continue;
      Real sum = 0;
      bool out = false;
      for (int c = 0; c < m_; ++c) {
        const Real d = static_cast<Real>(x_[j + c * tau_]) - static_cast<Real>(x_[i + c * tau_]);
        // Each partial sum is rounded to Real, so float and double searches follow their own
        // precision.
        sum = static_cast<Real>(static_cast<double>(sum) + static_cast<double>(d) * d);
        if (sum > best.squared) {  // partial sums never decrease
          out = true;
          break;
        }
      }
      if (out) continue;
      if (sum < best.squared || (sum == best.squared && (best.start < 0 || j < best.start)))
        best = {j, sum};
    }
    return;
  }
  // Passed over when every start inside lies within the Theiler window of i, or when none can
  // be nearer and none with an equal distance has a lower start.
  const auto beaten = [&](double bound, int n) {
    const Node& b = nodes_[n];
    if (b.minStart > i - theiler && b.maxStart < i + theiler) return true;
    // Until a candidate exists no node is pruned by its bound.
    if (best.start < 0) return false;
    return bound > best.squared || (bound >= best.squared && b.minStart > best.start);
  };
  int first = node.left, second = node.right;
  double boundA = SquaredLowerBound(i, first), boundB = SquaredLowerBound(i, second);
  if (boundB < boundA || (boundB == boundA && nodes_[second].minStart < nodes_[first].minStart)) {
    std::swap(first, second);
    std::swap(boundA, boundB);
  }
  if (!beaten(boundA, first)) VisitSquared(first, i, theiler, best);
  if (!beaten(boundB, second)) VisitSquared(second, i, theiler, best);
}

// The two precisions callers may use are instantiated here, where the template bodies are visible.
template DelayTree::SquaredNeighbor<float> DelayTree::NearestSquared<float>(int, int) const;
template DelayTree::SquaredNeighbor<double> DelayTree::NearestSquared<double>(int, int) const;

}  // namespace tesmar::field
