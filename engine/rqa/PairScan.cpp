/*
 * Computes the rescaling pass, which yields the sum and the largest of the distances over all
 * pairs of vector starts in a range. The rows are cut into blocks of kBlockRows so that processes
 * can share the work. ScanPairBlocks picks the norm, and ScanRows gives this share's blocks to
 * OpenMP threads; each thread's ScanBlock fills its rows' sums and the block's maximum.
 * SumPairBlocks then adds every block's row sums in row order, so the double sum is the same
 * however the work was split. ScanPairs runs both steps in one process.
 */
#include "engine/rqa/PairScan.h"

#include <omp.h>

#include <algorithm>
#include <vector>

#include "engine/analysis/FloatRange.h"
#include "engine/platform/ThreadPolicy.h"
#include "engine/plot/VectorDistance.h"
#include "engine/rqa/RqaShared.h"

namespace tesmar::rqa {

namespace {

using detail::kBlockRows;
using detail::kChunk;
using detail::PassProgress;
using detail::RawAlong;
using detail::RowBlockUnits;
using detail::SumRowsInBlock;

// The sums of rows i0 .. i0 + count - 1 and the largest distance, starting from `most`.
template <int Norm>
TESMAR_CLONES float ScanBlock(const float* x, int i0, int count, int last, int dimension, int delay,
                              double* sums, float most) {
  alignas(64) float raw[kChunk];
  // For each stretch of row i, the lambda fills d with the n distances from i to i + 1 + p0
  // onward. For Euclidean, RawAlong's values are the ones the root is taken of.
  SumRowsInBlock(i0, count, last, sums, [&](int, int i, int p0, int n, float* d) {
    RawAlong<Norm, false>(x, i, i + 1 + p0, n, dimension, delay, raw);
    if constexpr (Norm == Euclidean) {
      // sqrtf is the double root rounded to float: double has over twice float's bits.
#pragma omp simd
      for (int p = 0; p < n; ++p) d[p] = std::sqrt(raw[p]);
    } else {
      std::copy(raw, raw + n, d);
    }
    // The running maximum is copied into a plain local for the simd reduction, then carried from
    // stretch to stretch through `most`.
    float m = most;
#pragma omp simd reduction(max : m)
    for (int p = 0; p < n; ++p) m = d[p] > m ? d[p] : m;
    most = m;
  });
  return most;
}

static_assert(kPairBlockRows == kBlockRows);

// The blocks of rows first .. last - 1 this share holds, long rows first, each into its own
// kPairBlockWidth values of out (the share's blocks in order).
template <int Norm>
void ScanRows(const float* x, int first, int last, int dimension, int delay, float initial,
              WorkShare share, double* out, PassProgress& progress) {
  // Blocks cover the rows first .. last - 1, and a share holds only share.Count of them.
  const int blocks = static_cast<int>(PairBlocks(first, last));
  const int mine = static_cast<int>(share.Count(blocks));
  const int round = kBlockRows * share.parts;  // rows of one block of every part
#pragma omp parallel if (WorthThreads(0.5 * mine * kBlockRows * (last - first) * dimension))
  {
    const bool caller = omp_get_thread_num() == 0;
#pragma omp for schedule(dynamic, 1) nowait
    for (int k = 0; k < mine; ++k) {
      // An OpenMP for cannot be left with break, so after a cancel the remaining iterations are
      // skipped instead.
      if (progress.stopped()) continue;
      // Shares take blocks round-robin: with 3 parts, part 1 gets blocks 1, 4, 7, and block k of
      // this share goes to out's k-th slot.
      const int b = share.part + k * share.parts;
      const int i0 = first + b * kBlockRows;
      const int count = std::min(kBlockRows, last - i0);
      double* block = out + static_cast<std::size_t>(k) * kPairBlockWidth;
      block[kBlockRows] = ScanBlock<Norm>(x, i0, count, last, dimension, delay, block, initial);
      // r0 is the first row of this block's round. Counting the whole round's rows stands for the
      // blocks the other parts do at the same time, so each process's progress reaches the pass's
      // end.
      const int r0 = i0 - share.part * kBlockRows;
      progress.Add(RowBlockUnits(r0, std::min(round, last - r0), last));
      // Only the calling thread reports, as the header states.
      if (caller) progress.Report();
    }
  }
}

}  // namespace

long long PairCount(int first, int last) {
  if (last <= first) return 0;
  // With first 1 and last 3, rows is 2 and the count is 3: the pairs (1,2), (1,3) and (2,3).
  const long long rows = last - first;
  return rows * (rows + 1) / 2;
}

long long PairBlocks(int first, int last) {
  // The rows are rounded up to whole blocks: first 1 and last 10 give 9 rows and 3 blocks, the
  // last of which holds one row.
  return last <= first ? 0 : (static_cast<long long>(last) - first + kBlockRows - 1) / kBlockRows;
}

std::optional<std::vector<double>> ScanPairBlocks(const Signal& signal, int first, int last,
                                                  const Embedding& embedding, Feedback& feedback,
                                                  double progressBefore, WorkShare share) {
  const long long mine = share.Count(PairBlocks(first, last));
  // Zero-filled, so the row slots past last in the final block keep sums of 0.
  std::vector<double> out(static_cast<std::size_t>(mine * kPairBlockWidth), 0.0);
  // A share with no blocks returns an empty vector, not nullopt.
  if (mine == 0) return out;
  const int norm = NormCode(embedding.norm), dimension = embedding.dimension,
            delay = embedding.delay;
  const float* x = signal.values();
  // The running maximum starts at the first pair.
  const float initial =
      static_cast<float>(VectorDistance(x, first, first + 1, norm, dimension, delay));
  PassProgress progress(feedback, progressBefore);
  switch (norm) {
    case Euclidean:
      ScanRows<Euclidean>(x, first, last, dimension, delay, initial, share, out.data(), progress);
      break;
    case Minimum:
      ScanRows<Minimum>(x, first, last, dimension, delay, initial, share, out.data(), progress);
      break;
    case Maximum:
      ScanRows<Maximum>(x, first, last, dimension, delay, initial, share, out.data(), progress);
      break;
    // No distance is computed here, so the sums stay 0 and each block's maximum is the first
    // pair's distance. All of the pass's pairs are counted at once.
    default:  // any other code: every distance is 0
      for (long long k = 0; k < mine; ++k) out[k * kPairBlockWidth + kBlockRows] = initial;
      progress.Add(PairCount(first, last));
      break;
  }
  // A false result from Finish means the feedback was cancelled.
  if (!progress.Finish()) return std::nullopt;
  return out;
}

PairScanResult SumPairBlocks(const std::vector<double>& blocks, int first, int last) {
  PairScanResult result;
  if (last <= first) return result;
  result.pairs = PairCount(first, last);
  const long long rows = static_cast<long long>(last) - first;
  float maximum = 0;
  for (long long r = 0; r < rows; ++r)
    result.sum += blocks[r / kBlockRows * kPairBlockWidth + r % kBlockRows];
  for (long long b = 0; b < PairBlocks(first, last); ++b)
    maximum = std::max(maximum, static_cast<float>(blocks[b * kPairBlockWidth + kBlockRows]));
  // A distance that overflowed makes the sum infinite; its sum of squares was already lost.
  RequireFinite(result.sum, "The distance between two delay vectors");
  result.maximum = maximum;
  return result;
}

std::optional<PairScanResult> ScanPairs(const Signal& signal, int first, int last,
                                        const Embedding& embedding, Feedback& feedback,
                                        double progressBefore) {
  // This is a single process's pass: the blocks of a default WorkShare, summed in order.
  const auto blocks = ScanPairBlocks(signal, first, last, embedding, feedback, progressBefore, {});
  if (!blocks) return std::nullopt;
  return SumPairBlocks(*blocks, first, last);
}

}  // namespace tesmar::rqa
