#pragma once
// What the fast RQA engine, its literal reference and the pair scan share: the two recurrence
// comparisons, the rescaling factor, the distance kernel and the measures formed from the counts.

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "engine/analysis/Feedback.h"
#include "engine/platform/TargetClones.h"
#include "engine/plot/PlotParameters.h"
#include "engine/rqa/Rqa.h"

namespace tesmar::rqa::detail {

// The distance VectorDistance returns for the float it forms before the root ("raw"): the sum
// of squares for Euclidean, the distance itself for the other norms.
inline double DistanceOfRaw(float raw, int norm) {
  return norm == Euclidean ? std::sqrt(static_cast<double>(raw)) : static_cast<double>(raw);
}

// The main pass: the rescaled distance rounded to a 32-bit float (the product itself in
// extended precision).
inline float RescaledDistance(double distance, float c) {
  return static_cast<float>(static_cast<long double>(distance) * c);
}

// The line walks: the same product, compared with the radius without that rounding.
inline bool WalkRecurrent(double distance, float c, float radius) {
  return static_cast<long double>(distance) * c <= radius;
}

struct RescaleFactor {
  float c = 1;
  bool unscaled = false;
};

// c from the rescaling pass: the mean is the sum over the pairs as a 32-bit float, and c is
// the 32-bit quotient 100 / mean (or 100 / maximum); the double quotient rounded to float is
// that quotient. A mean or maximum of 0, or one so small that the quotient would overflow a
// float, leaves c = 1 and marks the epoch unscaled: no division by zero, no infinity.
inline RescaleFactor MakeRescaleFactor(Rescaling rescaling, double sum, float maximum,
                                       double pairs) {
  if (rescaling == Rescaling::Absolute) return {};
  const float base = rescaling == Rescaling::Mean ? static_cast<float>(sum / pairs) : maximum;
  if (!(base > 0)) return {1.0f, true};
  const double quotient = 100.0 / base;
  if (quotient >= 0x1.ffffffp127) return {1.0f, true};  // rounds to infinity as a float
  return {static_cast<float>(quotient), false};
}

// Counts of one epoch's main pass, exact integers; lengths index the histograms (0 .. L - 1).
struct EpochTally {
  std::vector<long long> diagonal;  // points on diagonal lines, by line length
  std::vector<long long> vertical;  // points on vertical lines, by line length
  std::vector<long long> density;   // recurrent points of the diagonal at offset k + 1
  long long recurrent = 0;          // R
  long long onDiagonals = 0;        // D
  long long onVerticals = 0;        // V
  double distanceSum = 0;           // rescaled distances, per row in double, rows in order

  explicit EpochTally(int length)
      : diagonal(static_cast<std::size_t>(length)),
        vertical(static_cast<std::size_t>(length)),
        density(static_cast<std::size_t>(length - 1)) {}
};

// The settings error for epoch `epoch`, empty when it can be computed.
std::string ValidateEpoch(const RqaSettings& s, int count, int epoch);

// The eleven measures from the tally of samples first .. last.
RqaEpochResult FinishEpoch(const Signal& signal, const RqaSettings& s, int first, int last,
                           const EpochTally& tally, bool unscaled);

// raw[p] for the pairs (first + p, second + p) when FirstMoves, else (first, second + p),
// p = 0 .. n - 1: the float VectorDistance forms, component by component in the same order, so
// that each lane equals the scalar definition bit for bit.
template <int Norm, bool FirstMoves>
inline void RawAlong(const float* x, int first, int second, int n, int dimension, int delay,
                     float* raw) {
  if constexpr (Norm == Minimum) {
    for (int p = 0; p < n; ++p) raw[p] = FLT_MAX;
  } else if constexpr (Norm == Maximum) {
    for (int p = 0; p < n; ++p) raw[p] = 0;
  }
  for (int c = 0; c < dimension; ++c) {
    const float* b = x + second + c * delay;
    const float* a = x + first + c * delay;
    const float a0 = *a;
    if (Norm == Euclidean && c == 0) {
      // 0 + d * d is d * d exactly: the first component needs no addition.
#pragma omp simd
      for (int p = 0; p < n; ++p) {
        const float d = b[p] - (FirstMoves ? a[p] : a0);
        raw[p] = d * d;
      }
      continue;
    }
#pragma omp simd
    for (int p = 0; p < n; ++p) {
      const float d = b[p] - (FirstMoves ? a[p] : a0);
      if constexpr (Norm == Euclidean) {
        raw[p] = raw[p] + d * d;
      } else if constexpr (Norm == Minimum) {
        const float ad = std::fabs(d);
        raw[p] = ad < raw[p] ? ad : raw[p];
      } else {
        const float ad = std::fabs(d);
        raw[p] = ad > raw[p] ? ad : raw[p];
      }
    }
  }
}

constexpr int kChunk = 512;    // cells computed at a time, a multiple of 64
constexpr int kBlockRows = 4;  // rows summed side by side: four independent addition chains

// Rows i0 .. i0 + count - 1 (count <= kBlockRows), each with the pairs (i, j), i < j <= last, in
// chunks: fill(r, i, p0, n, d) puts the distances of pairs (i, i + 1 + p0 ..) into d[0 .. n).
// Each row's distances are summed in ascending j, as a plain loop adds them, with the rows side
// by side so that the additions do not wait on one another.
template <class Fill>
TESMAR_INLINE void SumRowsInBlock(int i0, int count, int last, double* sums, Fill&& fill) {
  alignas(64) float dist[kBlockRows][kChunk];
  const int longest = last - i0;
  for (int r = 0; r < kBlockRows; ++r) sums[r] = 0;
  for (std::int64_t p64 = 0; p64 < longest; p64 += kChunk) {  // 64-bit: a last step past INT_MAX
    const int p0 = static_cast<int>(p64);
    const int width = longest - p0 < kChunk ? longest - p0 : kChunk;
    for (int r = 0; r < kBlockRows; ++r) {
      const int i = i0 + r;
      const int rest = last - i - p0;
      const int n = r >= count || rest <= 0 ? 0 : rest < width ? rest : width;
      if (n > 0) fill(r, i, p0, n, dist[r]);
      // Adding +0 to a sum of non-negative terms leaves it unchanged.
      for (int p = n; p < width; ++p) dist[r][p] = 0;
    }
    for (int p = 0; p < width; ++p) {
      sums[0] += dist[0][p];
      sums[1] += dist[1][p];
      sums[2] += dist[2][p];
      sums[3] += dist[3][p];
    }
  }
}

// Progress and cancelling of a parallel pass: every thread adds the units it finished and
// polls the feedback's cancel flag between its blocks; the calling thread (OpenMP thread 0)
// reports the units finished by all threads after each of its blocks, and the pass ends with one
// report of what it did. The counts are exact, so the position never passes the pass's end and
// never moves back. A feedback that throws while reporting stops the pass; Finish rethrows.
class PassProgress {
 public:
  PassProgress(Feedback& feedback, double before) : feedback_(feedback), before_(before) {}

  bool stopped() const { return failed_.load(std::memory_order_relaxed) || feedback_.Canceled(); }
  void Add(long long units) { done_.fetch_add(units, std::memory_order_relaxed); }

  // Thread 0 only.
  void Report() {
    try {
      feedback_.SetProgress(before_ + static_cast<double>(done_.load(std::memory_order_relaxed)));
    } catch (...) {
      error_ = std::current_exception();
      failed_ = true;
    }
  }

  // After the pass, on the calling thread: false when cancelled.
  bool Finish() {
    if (!failed_) Report();
    if (error_) std::rethrow_exception(error_);
    return !feedback_.Canceled();
  }

 private:
  Feedback& feedback_;
  const double before_;
  std::atomic<long long> done_{0};
  std::atomic<bool> failed_{false};
  std::exception_ptr error_;
};

// The units of rows i0 .. i0 + count - 1 of the pairs (i, j), i < j <= last.
inline long long RowBlockUnits(int i0, int count, int last) {
  return static_cast<long long>(count) * (last - i0) -
         static_cast<long long>(count) * (count - 1) / 2;
}

}  // namespace tesmar::rqa::detail
