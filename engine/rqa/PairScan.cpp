#include "engine/rqa/PairScan.h"

#include <omp.h>

#include <algorithm>
#include <vector>

#include "engine/analysis/FloatRange.h"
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
TESMAR_RQA_CLONES float ScanBlock(const float* x, int i0, int count, int last, int dimension,
                                  int delay, double* sums, float most) {
  alignas(64) float raw[kChunk];
  SumRowsInBlock(i0, count, last, sums, [&](int, int i, int p0, int n, float* d) {
    RawAlong<Norm, false>(x, i, i + 1 + p0, n, dimension, delay, raw);
    if constexpr (Norm == Euclidean) {
      // sqrtf is the double root rounded to float: double has over twice float's bits.
#pragma omp simd
      for (int p = 0; p < n; ++p) d[p] = std::sqrt(raw[p]);
    } else {
      std::copy(raw, raw + n, d);
    }
    float m = most;
#pragma omp simd reduction(max : m)
    for (int p = 0; p < n; ++p) m = d[p] > m ? d[p] : m;
    most = m;
  });
  return most;
}

// Rows first .. last - 1 in blocks, long rows first; the row sums are added in order afterwards.
template <int Norm>
void ScanRows(const float* x, int first, int last, int dimension, int delay, double* rowSums,
              float& maximum, PassProgress& progress) {
  const int rows = last - first;
  const int blocks = (rows + kBlockRows - 1) / kBlockRows;
#pragma omp parallel
  {
    float most = maximum;
    const bool caller = omp_get_thread_num() == 0;
#pragma omp for schedule(dynamic, 1) nowait
    for (int b = 0; b < blocks; ++b) {
      if (progress.stopped()) continue;
      const int i0 = first + b * kBlockRows;
      const int count = std::min(kBlockRows, last - i0);
      double sums[kBlockRows];
      most = ScanBlock<Norm>(x, i0, count, last, dimension, delay, sums, most);
      for (int r = 0; r < count; ++r) rowSums[i0 - first + r] = sums[r];
      progress.Add(RowBlockUnits(i0, count, last));
      if (caller) progress.Report();
    }
#pragma omp critical(tesmar_pair_scan_maximum)
    maximum = std::max(maximum, most);
  }
}

}  // namespace

long long PairCount(int first, int last) {
  if (last <= first) return 0;
  const long long rows = last - first;
  return rows * (rows + 1) / 2;
}

std::optional<PairScanResult> ScanPairs(const Signal& signal, int first, int last,
                                        const Embedding& embedding, Feedback& feedback,
                                        double progressBefore) {
  PairScanResult result;
  if (last <= first) return result;
  const int rows = last - first;
  const int norm = NormCode(embedding.norm), dimension = embedding.dimension,
            delay = embedding.delay;
  result.pairs = PairCount(first, last);
  const float* x = signal.values();
  // The running maximum starts at the first pair.
  float maximum = static_cast<float>(VectorDistance(x, first, first + 1, norm, dimension, delay));
  std::vector<double> rowSums(static_cast<std::size_t>(rows));
  PassProgress progress(feedback, progressBefore);
  switch (norm) {
    case Euclidean:
      ScanRows<Euclidean>(x, first, last, dimension, delay, rowSums.data(), maximum, progress);
      break;
    case Minimum:
      ScanRows<Minimum>(x, first, last, dimension, delay, rowSums.data(), maximum, progress);
      break;
    case Maximum:
      ScanRows<Maximum>(x, first, last, dimension, delay, rowSums.data(), maximum, progress);
      break;
    default:
      progress.Add(result.pairs);  // any other code: every distance is 0
      break;
  }
  if (!progress.Finish()) return std::nullopt;
  for (const double s : rowSums) result.sum += s;
  // A distance that overflowed makes the sum infinite; its sum of squares was already lost.
  RequireFinite(result.sum, "The distance between two delay vectors");
  result.maximum = maximum;
  return result;
}

}  // namespace tesmar::rqa
