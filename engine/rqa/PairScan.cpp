#include "rqa/PairScan.h"

#include <omp.h>

#include <algorithm>
#include <vector>

#include "plot/VectorDistance.h"
#include "rqa/RqaShared.h"

namespace tesmar::rqa {

namespace {

using detail::HookProgress;
using detail::RawAlong;

constexpr int kChunk = 512;
constexpr int kBlockRows = 4;  // rows summed side by side: four independent addition chains

// Rows first .. last - 1, in blocks of four handed out long rows first. Each row's sum is added
// in ascending j, as the plain loop adds it; the rows are added in order afterwards.
template <int Norm>
void ScanRows(const float* x, int first, int last, int dimension, int delay, double* rowSums,
              float& maximum, HookProgress& progress) {
  const int rows = last - first;
  const int blocks = (rows + kBlockRows - 1) / kBlockRows;
#pragma omp parallel
  {
    alignas(64) float raw[kChunk];
    alignas(64) float dist[kBlockRows][kChunk];
    float most = maximum;
    const bool caller = omp_get_thread_num() == 0;
#pragma omp for schedule(dynamic, 1) nowait
    for (int b = 0; b < blocks; ++b) {
      if (progress.cancelled()) continue;
      const int i0 = first + b * kBlockRows;
      const int count = std::min(kBlockRows, last - i0);
      double sums[kBlockRows] = {};
      const int longest = last - i0;
      for (int p0 = 0; p0 < longest; p0 += kChunk) {
        const int width = std::min(kChunk, longest - p0);
        for (int r = 0; r < kBlockRows; ++r) {
          const int i = i0 + r;
          const int n = r < count ? std::clamp(last - i - p0, 0, width) : 0;
          float* d = dist[r];
          if (n > 0) {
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
          }
          // Adding +0 to a sum of non-negative terms leaves it unchanged.
          std::fill(d + n, d + width, 0.0f);
        }
        for (int p = 0; p < width; ++p) {
          sums[0] += dist[0][p];
          sums[1] += dist[1][p];
          sums[2] += dist[2][p];
          sums[3] += dist[3][p];
        }
      }
      for (int r = 0; r < count; ++r) rowSums[i0 - first + r] = sums[r];
      progress.Add(static_cast<long long>(count) * longest);
      if (caller) progress.Poll();
    }
#pragma omp critical(tesmar_pair_scan_maximum)
    maximum = std::max(maximum, most);
  }
}

}  // namespace

std::optional<PairScanResult> ScanPairs(const Signal& signal, int first, int last, int norm,
                                        int dimension, int delay, const RowHook& hook) {
  PairScanResult result;
  if (last <= first) return result;
  const int rows = last - first;
  result.pairs = static_cast<long long>(rows) * (rows + 1) / 2;
  const float* x = signal.values();
  // The running maximum starts at the first pair.
  float maximum =
      static_cast<float>(VectorDistance(x, first, first + 1, norm, dimension, delay));
  std::vector<double> rowSums(static_cast<std::size_t>(rows));
  HookProgress progress(hook, result.pairs, rows);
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
      break;  // any other code: every distance is 0
  }
  if (!progress.Finish()) return std::nullopt;
  for (const double s : rowSums) result.sum += s;
  result.maximum = maximum;
  return result;
}

}  // namespace tesmar::rqa
