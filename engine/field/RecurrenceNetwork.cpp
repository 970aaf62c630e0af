/*
 * Computes recurrence-network measures from a square bit matrix. Degrees come from row popcounts,
 * and closed three-step walks per node come from AND-ing neighbour rows. These give density,
 * transitivity and mean local clustering. Mean shortest path length then comes from a bitset
 * breadth-first search from every node. Both heavy loops may run under OpenMP, and the caller's
 * cancelled callback is polled once before the statistics and before each search source. A false
 * return after the searches leaves pathLength untouched, while the other three measures are
 * already written.
 */
#include "engine/field/RecurrenceNetwork.h"

#include <atomic>
#include <bit>

#include "engine/platform/ThreadPolicy.h"

namespace tesmar::field {

// Row length rounds up to whole words: n = 65 gives two words. Zero-filled padding bits never add
// to popcounts as long as Set stays within range.
BitMatrix::BitMatrix(long long n) : n_(n), words_((n + 63) / 64) {
  bits_.assign(static_cast<std::size_t>(n * words_), 0);
}

namespace {

long long CommonNeighbours(const BitMatrix& a, long long i, long long j) {
  const std::uint64_t* x = a.Row(i);
  const std::uint64_t* y = a.Row(j);
  long long count = 0;
  // For a symmetric matrix without self-loops this popcount is (A^2)_ij. Summing it over the
  // neighbours j of i gives (A^3)_ii, twice the triangles at i.
  for (long long w = 0; w < a.words(); ++w) count += std::popcount(x[w] & y[w]);
  return count;
}

}  // namespace

bool MeasureNetwork(const BitMatrix& a, NetworkMeasures& out, bool (*cancelled)(void*),
                    void* context) {
  const long long n = a.n();
  std::vector<long long> degree(static_cast<std::size_t>(n)), closed(degree.size());
  for (long long i = 0; i < n; ++i) {
    long long k = 0;
    for (long long w = 0; w < a.words(); ++w) k += std::popcount(a.Row(i)[w]);
    degree[static_cast<std::size_t>(i)] = k;
  }
  std::atomic<bool> stop{false};
  const double rowSteps = static_cast<double>(a.words()) * static_cast<double>(n);
  // (A^3)_ii: ordered pairs of neighbours of i that are neighbours of each other.
#pragma omp parallel for schedule(dynamic, 16) if (WorthThreads(rowSteps * 8))
  for (long long i = 0; i < n; ++i) {
    if (stop.load(std::memory_order_relaxed)) continue;
    long long t = 0;
    for (long long j = 0; j < n; ++j)
      if (a.Get(i, j)) t += CommonNeighbours(a, i, j);
    closed[static_cast<std::size_t>(i)] = t;
  }
  if (cancelled(context)) return false;
  double degrees = 0, wedges = 0, triangles = 0, clustering = 0;
  for (long long i = 0; i < n; ++i) {
    const double k = static_cast<double>(degree[static_cast<std::size_t>(i)]);
    const double t = static_cast<double>(closed[static_cast<std::size_t>(i)]);
    degrees += k;
    wedges += k * (k - 1);
    triangles += t;
    // A node of degree 3 whose neighbours are all linked has t = 6, so it adds 1. Nodes of degree
    // below 2 add nothing but still count in the division by n.
    if (k >= 2) clustering += t / (k * (k - 1));
  }
  // Each edge is counted twice in degrees, matching the ordered-pair count n(n-1).
  if (n >= 2) out.density = degrees / (static_cast<double>(n) * static_cast<double>(n - 1));
  if (wedges > 0) out.transitivity = triangles / wedges;
  if (n >= 1) out.clustering = clustering / static_cast<double>(n);

  // Breadth-first search from every node over bit sets: the frontier's neighbours not yet seen.
  double lengths = 0, joined = 0;
#pragma omp parallel if (WorthThreads(rowSteps * 8)) reduction(+ : lengths, joined)
  {
    const auto words = static_cast<std::size_t>(a.words());
    std::vector<std::uint64_t> seen(words), frontier(words), next(words);
#pragma omp for schedule(dynamic, 4)
    for (long long s = 0; s < n; ++s) {
      if (stop.load(std::memory_order_relaxed)) continue;
      if (cancelled(context)) {
        stop = true;
        continue;
      }
      std::fill(seen.begin(), seen.end(), 0);
      std::fill(frontier.begin(), frontier.end(), 0);
      // Node s lies in word s >> 6 at bit s & 63, so s = 70 is word 1, bit 6.
      seen[static_cast<std::size_t>(s >> 6)] |= std::uint64_t{1} << (s & 63);
      frontier[static_cast<std::size_t>(s >> 6)] |= std::uint64_t{1} << (s & 63);
      for (long long depth = 1;; ++depth) {
        std::fill(next.begin(), next.end(), 0);
        for (std::size_t w = 0; w < words; ++w)
          for (std::uint64_t bits = frontier[w]; bits; bits &= bits - 1) {
            const std::uint64_t* row =
                a.Row(static_cast<long long>(w * 64) + std::countr_zero(bits));
            for (std::size_t v = 0; v < words; ++v) next[v] |= row[v];
          }
        long long reached = 0;
        for (std::size_t w = 0; w < words; ++w) {
          // Masking out seen nodes leaves only those at exactly this depth. Unreachable pairs
          // never add to joined, so pathLength averages over connected ordered pairs only.
          next[w] &= ~seen[w];
          seen[w] |= next[w];
          reached += std::popcount(next[w]);
        }
        if (reached == 0) break;
        lengths += static_cast<double>(depth) * static_cast<double>(reached);
        joined += static_cast<double>(reached);
        frontier.swap(next);
      }
    }
  }
  if (stop) return false;
  if (joined > 0) out.pathLength = lengths / joined;
  return true;
}

}  // namespace tesmar::field
