/*
 * Forms neighbour distances for a range of candidate delay vectors and feeds them to a K-slot
 * neighbour table. CandidateDistances splits the candidates into 2048-wide blocks shared among
 * threads. Block sums the components in the kernel's order, vectorises across candidates, and
 * turns infinities and NaN into NoDistance. OfferCandidates walks the candidates in increasing
 * index, fills empty slots directly, and passes only distances below the largest held one to
 * InsertNeighbor. Fast wraps both: Scan must come first, and Distance and Offer index relative to
 * the first index of the latest Scan.
 */
#include "engine/prediction/CandidateScan.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/platform/ThreadPolicy.h"

namespace tesmar::prediction {

namespace {

// As the kernel does: infinity and NaN are no distance.
double Formed(double d) {
  return std::isfinite(d) ? d : NoDistance;
}

// One block of candidates; the sum over components runs in the kernel's order for every
// candidate, so the vectorisation goes across candidates only.
void Block(const double* x, int from, int count, int tau, std::span<const double> q,
           DistanceType type, double* out) {
  const int m = static_cast<int>(q.size());
  switch (type) {
    case DistanceType::Euclidean:
    case DistanceType::Manhattan:
    case DistanceType::MaxNorm: {
      // All three norms start from 0; for the maximum norm this is enough because every term is
      // nonnegative.
      std::fill(out, out + count, 0.0);
      for (int c = 0; c < m; ++c) {
        const double qc = q[c];
        // v[k] is component c of candidate from + k, so consecutive k read consecutive values and
        // vectorise.
        const double* v = x + from + c * tau;
        if (type == DistanceType::Euclidean) {
#pragma omp simd
          for (int k = 0; k < count; ++k) {
            const double d = qc - v[k];
            out[k] += d * d;
          }
        } else if (type == DistanceType::Manhattan) {
#pragma omp simd
          for (int k = 0; k < count; ++k) out[k] += std::fabs(qc - v[k]);
        } else {
#pragma omp simd
          for (int k = 0; k < count; ++k) {
            const double d = std::fabs(qc - v[k]);
            out[k] = d > out[k] ? d : out[k];
          }
        }
      }
      // The root and the forming come after all components, as in the per-candidate kernel, so a
      // sum that overflowed to infinity becomes NoDistance.
      if (type == DistanceType::Euclidean)
        for (int k = 0; k < count; ++k) out[k] = Formed(std::sqrt(out[k]));
      else
        for (int k = 0; k < count; ++k) out[k] = Formed(out[k]);
      return;
    }
    default: {
      // Other distance types gather each vector and call NeighborDistance once per candidate.
      std::vector<double> v(q.size());
      for (int k = 0; k < count; ++k) {
        GatherVector(x, from + k, tau, v);
        out[k] = NeighborDistance(v, q, type);
      }
    }
  }
}

// The largest distance among the first K slots: an offer at or above it changes nothing.
double Threshold(std::span<const NeighborSlot> table, int K) {
  // Reads slot 0 unconditionally; the only caller returns early on K < 1.
  double largest = table[0].distance;
  for (int s = 1; s < K; ++s) largest = std::max(largest, table[s].distance);
  return largest;
}

}  // namespace

void GatherVector(const double* x, int i, int tau, std::span<double> out) {
  for (std::size_t c = 0; c < out.size(); ++c) out[c] = x[i + static_cast<int>(c) * tau];
}

double CandidateDistance(const double* x, int i, int tau, std::span<const double> q,
                         DistanceType type) {
  // Vectors of up to 256 components use the stack buffer; longer ones switch to a heap vector, so
  // any m works.
  double v[256];
  std::vector<double> big;
  std::span<double> vec(v, q.size());
  if (q.size() > 256) {
    big.resize(q.size());
    vec = big;
  }
  GatherVector(x, i, tau, vec);
  return NeighborDistance(vec, q, type);
}

void CandidateDistances(const double* x, int from, int to, int tau, std::span<const double> q,
                        DistanceType type, double* out, int threads) {
  constexpr int kBlock = 2048;
  const int count = to - from + 1;
  if (count <= 0) return;
  // Ceiling division in 64 bits: count 5000 gives 3 blocks of 2048, 2048 and 904.
  const int blocks = static_cast<int>((static_cast<long long>(count) + kBlock - 1) / kBlock);
  // Each block writes only its own slice of out, so the team size changes the speed but not the
  // values. Threads are used only for at least 4 blocks and when WorthThreads agrees.
  const int team = threads > 0 ? threads : omp_get_max_threads();
#pragma omp parallel for schedule(static) \
    num_threads(team) if (blocks >= 4 && WorthThreads(double(count) * q.size()))
  for (int b = 0; b < blocks; ++b) {
    const int start = b * kBlock;
    Block(x, from + start, std::min(kBlock, count - start), tau, q, type, out + start);
  }
}

void OfferCandidates(std::span<NeighborSlot> table, int K, const double* dist, int from, int to,
                     Acceptance accept, int tau, bool singleOrbit) {
  if (K < 1) return;
  int i = from;
  // While slots are empty and there is no orbit rule, the worst slot is the first empty one
  // (every held distance is below NoDistance), so accepted candidates fill the slots in order.
  if (!singleOrbit) {
    int next = FilledSlots(table, K);
    bool inOrder = next < K;
    for (int s = 0; s < next && inOrder; ++s)
      if (!(table[s].distance < NoDistance)) inOrder = false;
    for (int s = next; s < K && inOrder; ++s)
      if (table[s].distance != NoDistance || table[s].timeIndex != 0) inOrder = false;
    if (inOrder) {
      // Stops once the table is full; the remaining candidates continue from the same i through
      // the threshold loop.
      for (; i <= to && next < K; ++i) {
        const double d = dist[i - from];
        if (accept.Accepts(d) && d < NoDistance) table[next++] = {d, i};
      }
    }
  }
  // Recomputed after every insert because an insert can lower the largest held distance. Example
  // with K = 3 holding 3, 5 and 7: offers of 7 or 8 are skipped, while 4 replaces 7 and the
  // threshold falls to 5.
  double threshold = Threshold(table, K);
  for (; i <= to; ++i) {
    const double d = dist[i - from];
    // Neither the worst nor an orbit slot takes a distance at or above the largest held one.
    if (!(d < threshold) || !accept.Accepts(d)) continue;
    InsertNeighbor(table, K, d, i, tau, singleOrbit);
    threshold = Threshold(table, K);
  }
}

namespace {

class Fast : public CandidateSearch {
 public:
  explicit Fast(int threads) : threads_(threads) {}
  void Reserve(int count) override { dist_.reserve(static_cast<std::size_t>(std::max(count, 1))); }
  void Scan(const double* x, int first, int last, int tau, std::span<const double> q,
            DistanceType type) override {
    // Set even for an empty range, so Distance and Offer always index relative to the latest scan.
    first_ = first;
    if (last < first) return;
    dist_.resize(static_cast<std::size_t>(last - first + 1));
    CandidateDistances(x, first, last, tau, q, type, dist_.data(), threads_);
  }
  // Valid only for i within first..last of the latest Scan.
  double Distance(int i) const override { return dist_[static_cast<std::size_t>(i - first_)]; }
  void Offer(std::span<NeighborSlot> table, int K, int from, int to, Acceptance accept, int tau,
             bool singleOrbit) override {
    if (to >= from)
      OfferCandidates(table, K, dist_.data() + (from - first_), from, to, accept, tau, singleOrbit);
  }

 private:
  int threads_;
  int first_ = 0;
  std::vector<double> dist_;
};

}  // namespace

std::unique_ptr<CandidateSearch> FastSearch(int threads) {
  return std::make_unique<Fast>(threads);
}

}  // namespace tesmar::prediction
