#include "engine/diagnostics/FalseNearestNeighbors.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <stdexcept>

#include "engine/field/KennelFalseNeighbors.h"
#include "engine/platform/ThreadPolicy.h"
#include "engine/views/NumberFormat.h"
#include "engine/views/ResultsFile.h"

namespace tesmar::diagnostics {

std::string ValidateFnn(const FnnSettings& s, int count) {
  if (s.maxDimension < s.minDimension) return kFnnOrderText;
  if (s.minDimension < 1 || s.delay < 1 || s.speed < 1) return kFnnTooShortText;
  if (static_cast<long long>(count) - static_cast<long long>(s.maxDimension) * s.delay < 2)
    return kFnnTooShortText;
  return {};
}

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A k-d tree over the vector starts 1..n of one dimension. A query gives exactly what the plain
// scan over all candidates gives: the smallest single-precision squared distance, and among
// equal distances the lowest start.
class KdTree {
 public:
  KdTree(const float* x, int n, int dimension, int delay)
      : x_(x), m_(dimension), tau_(delay), leafSize_(std::max(8, dimension)) {
    starts_.resize(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) starts_[j] = j + 1;
    nodes_.reserve(static_cast<std::size_t>(2 * (n / leafSize_ + 1)));
    Build(0, n);
  }

  // The nearest candidate to the vector starting at i, i itself left out.
  void Nearest(int i, float& nearest, int& nearestJ) const {
    Query q{i, {}, kInfinity, std::numeric_limits<int>::max()};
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
    int minJ;         // lowest start inside
    std::size_t box;  // lo at box, hi at box + m in boxes_
  };
  struct Query {
    int i;
    std::vector<float> point;
    float best;
    int bestJ;
  };

  float Coord(int j, int c) const { return x_[j + c * tau_]; }

  int Build(int begin, int end) {
    const int id = static_cast<int>(nodes_.size());
    nodes_.push_back(Node{begin, end, -1, -1, 0, boxes_.size()});
    boxes_.resize(boxes_.size() + 2 * static_cast<std::size_t>(m_));
    float* lo = &boxes_[nodes_[id].box];
    float* hi = lo + m_;
    int minJ = std::numeric_limits<int>::max();
    for (int c = 0; c < m_; ++c) {
      lo[c] = kInfinity;
      hi[c] = -kInfinity;
    }
    for (int k = begin; k < end; ++k) {
      const int j = starts_[k];
      minJ = std::min(minJ, j);
      for (int c = 0; c < m_; ++c) {
        const float v = Coord(j, c);
        lo[c] = std::min(lo[c], v);
        hi[c] = std::max(hi[c], v);
      }
    }
    nodes_[id].minJ = minJ;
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

  // A lower bound of the single-precision distance of any point of the node: the exact box
  // distance, lowered by more than the rounding of m + 1 float operations can take away.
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

  // True when no point of the node can beat the best so far: all farther, or none nearer and
  // all with a higher start.
  static bool Beaten(double bound, const Node& node, const Query& q) {
    return bound > q.best || (bound >= q.best && node.minJ > q.bestJ);
  }

  void Visit(int id, Query& q) const {
    const Node& node = nodes_[id];
    if (node.left < 0) {
      for (int k = node.begin; k < node.end; ++k) {
        const int j = starts_[k];
        if (j == q.i) continue;
        float sum = 0;
        bool out = false;
        for (int c = 0; c < m_; ++c) {
          const float d = Coord(j, c) - q.point[c];
          sum = static_cast<float>(static_cast<double>(sum) + static_cast<double>(d) * d);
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

}  // namespace

int FnnReferences(const FnnSettings& s, int count, int m) {
  const int candidates = count - (m - 1) * s.delay - 1;  // C_m - 1: starts with a successor
  return (candidates - 1) / s.speed + 1;
}

namespace {

// The nearest neighbours of dimension m's reference points of the share; std::nullopt when
// cancelled.
std::optional<FnnNeighbors> Nearest(const Signal& signal, const FnnSettings& s, int m,
                                    Feedback& feedback, WorkShare share) {
  const int candidates = signal.count() - (m - 1) * s.delay - 1;
  const int mine = static_cast<int>(share.Count(FnnReferences(s, signal.count(), m)));
  const KdTree tree(signal.values(), candidates, m, s.delay);
  FnnNeighbors out;
  out.distance.assign(static_cast<std::size_t>(mine), 0);
  out.start.assign(static_cast<std::size_t>(mine), 0);
  std::atomic<bool> stop{false};
  // A search visits some tens of the tree's nodes.
#pragma omp parallel for schedule(dynamic, 32) if (WorthThreads(64.0 * mine * m))
  for (int k = 0; k < mine; ++k) {
    if (stop.load(std::memory_order_relaxed)) continue;
    if (omp_get_thread_num() == 0 && k % 64 == 0 && feedback.Canceled()) stop = true;
    const int r = share.part + k * share.parts;
    tree.Nearest(1 + r * s.speed, out.distance[k], out.start[k]);
  }
  if (stop) return std::nullopt;
  return out;
}

// The percentage of false neighbours of dimension m from its neighbours (all reference points).
float JudgeDimension(const Signal& signal, const FnnSettings& s, int m, const FnnNeighbors& nb,
                     int& carried, float& tested) {
  const float* x = signal.values();
  float falseCount = 0;  // single-precision counters
  tested = 0;
  for (std::size_t r = 0; r < nb.distance.size(); ++r) {
    const int i = 1 + static_cast<int>(r) * s.speed;
    // Every candidate's distance overflowed: no nearest neighbour can be told apart.
    RequireFinite(nb.distance[r], "The distance between two delay vectors");
    carried = FnnSettleNeighbor(nb.distance[r], nb.start[r], carried, m, s.delay, signal.count());
    tested = tested + 1;
    if (FnnIsFalse(x, i, carried, m, s.delay)) falseCount = falseCount + 1;
  }
  return falseCount;
}

}  // namespace

std::optional<FnnResult> ComputeFalseNearestNeighbors(const Signal& signal, const FnnSettings& s,
                                                      Feedback& feedback,
                                                      const OnStep<FnnStep>& onStep) {
  const int n = signal.count();
  if (const std::string error = ValidateFnn(s, n); !error.empty())
    throw std::invalid_argument(error);
  feedback.Start(FnnTotalWork(s, n));
  float doneWork = 0;
  FnnResult result;
  int carried = 0;  // the neighbour of the previous reference point, across dimensions
  for (int m = s.minDimension; m <= s.maxDimension; ++m) {
    if (feedback.Canceled()) return std::nullopt;
    const auto nb = Nearest(signal, s, m, feedback, {});
    if (!nb) return std::nullopt;
    float tested = 0;
    const float falseCount = JudgeDimension(signal, s, m, *nb, carried, tested);
    if (!FnnFinishDimension(m, falseCount, tested, n, s.delay, doneWork, result, feedback, onStep))
      return std::nullopt;
  }
  return result;
}

std::optional<std::vector<FnnNeighbors>> FnnShareNeighbors(const Signal& signal,
                                                           const FnnSettings& s, Feedback& feedback,
                                                           WorkShare share) {
  const int n = signal.count();
  if (const std::string error = ValidateFnn(s, n); !error.empty())
    throw std::invalid_argument(error);
  feedback.Start(FnnTotalWork(s, n));
  float doneWork = 0;
  std::vector<FnnNeighbors> all;
  for (int m = s.minDimension; m <= s.maxDimension; ++m) {
    if (feedback.Canceled()) return std::nullopt;
    auto nb = Nearest(signal, s, m, feedback, share);
    if (!nb) return std::nullopt;
    all.push_back(std::move(*nb));
    doneWork += static_cast<float>(n - m * s.delay);
    feedback.SetProgress(doneWork);
  }
  return all;
}

FnnResult FnnFromNeighbors(const Signal& signal, const FnnSettings& s,
                           const std::vector<FnnNeighbors>& neighbors) {
  NullFeedback quiet;  // the searches reported the progress
  float doneWork = 0;
  FnnResult result;
  int carried = 0;
  for (int m = s.minDimension; m <= s.maxDimension; ++m) {
    float tested = 0;
    const FnnNeighbors& nb = neighbors[static_cast<std::size_t>(m - s.minDimension)];
    const float falseCount = JudgeDimension(signal, s, m, nb, carried, tested);
    FnnFinishDimension(m, falseCount, tested, signal.count(), s.delay, doneWork, result, quiet, {});
  }
  return result;
}

std::string FnnResultFile(const std::string& minText, const std::string& maxText,
                          const std::string& delayText, const std::string& speedText,
                          int firstDimension, const std::vector<float>& percent,
                          char decimalPoint) {
  const std::string parameters = "Min Dimension:, " + minText + "\nMax Dimension:, " + maxText +
                                 "\nTime Delay:, " + delayText + "\nSpeed vs. Accuracy:, " +
                                 speedText + "\n";
  std::vector<std::string> rows;
  rows.reserve(percent.size());
  for (std::size_t k = 0; k < percent.size(); ++k)
    rows.push_back(std::to_string(firstDimension + static_cast<int>(k)) + "," +
                   FormatFixed(percent[k], 15, 2, decimalPoint));
  return ResultsFileText(parameters, {"Embedding Dimension", "Percent False Neighbors"}, rows);
}

FnnSettings FnnAnalysis::Clamp(FnnSettings s, const Signal&) {
  const FnnRanges& r = kFnnRanges;
  s.minDimension = r.minDimension.Clamp(s.minDimension);
  s.maxDimension = r.maxDimension.Clamp(s.maxDimension);
  s.delay = r.delay.Clamp(s.delay);
  s.speed = r.speed.Clamp(s.speed);
  s.theiler = r.theiler.Clamp(s.theiler);
  return s;
}

std::optional<Message> FnnAnalysis::Validate(const Signal& signal, const FnnSettings& s) {
  std::string text = ValidateFnn(s, signal.count());
  if (text.empty() && s.criterion == FnnCriterion::Kennel)
    text = field::ValidateKennel(s, signal.count());
  if (!text.empty()) return messages::InvalidOptions(std::move(text));
  return std::nullopt;
}

Outcome<FnnResult> FnnAnalysis::Run(const Signal& signal, const FnnSettings& s, Feedback& feedback,
                                    const OnStep<FnnStep>& onStep) {
  if (s.criterion == FnnCriterion::Kennel)
    return GuardedRun<FnnAnalysis>(signal, s, [&]() -> std::optional<FnnResult> {
      auto r = field::KennelCounts(signal, s, feedback);
      if (!r) return std::nullopt;
      field::KennelFinish(s, *r);
      if (onStep)
        for (std::size_t k = 0; k < r->percent.size(); ++k)
          onStep({s.minDimension + static_cast<int>(k), r->percent[k]});
      return r;
    });
  return GuardedRun<FnnAnalysis>(
      signal, s, [&] { return ComputeFalseNearestNeighbors(signal, s, feedback, onStep); });
}

std::string FnnAnalysis::ResultFile(const FnnSettings& s, const FnnResult& r) {
  if (s.criterion == FnnCriterion::Kennel) return field::KennelResultFile(s, r);
  return FnnResultFile(std::to_string(s.minDimension), std::to_string(s.maxDimension),
                       std::to_string(s.delay), std::to_string(s.speed), s.minDimension, r.percent);
}

}  // namespace tesmar::diagnostics
