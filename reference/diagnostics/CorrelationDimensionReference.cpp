/*
 * For each embedding dimension from min to max, the code forms every pair of delay vectors, with
 * the partner index thinned by speed. It sorts each pair's maximum-norm distance into kCdBins
 * equal-width bins whose width comes from the sample range. The settings are validated first, and
 * a non-empty error is thrown as invalid_argument.
 */
#include "reference/diagnostics/CorrelationDimensionReference.h"

#include <cmath>
#include <stdexcept>

namespace tesmar::diagnostics {

std::vector<CdCounts> CorrelationBinCountsReference(const Signal& signal, const CdSettings& s) {
  if (const std::string error = ValidateCd(s, signal.count()); !error.empty())
    throw std::invalid_argument(error);
  const int n = signal.count();
  std::vector<CdCounts> result;
  for (int m = s.minDimension; m <= s.maxDimension; ++m) {
    CdCounts out;
    // c is the number of delay vectors in dimension m, so the range used for the width changes
    // with m.
    const int c = n - (m - 1) * s.delay;
    double mx = signal[1], mn = signal[1];
    for (int k = 1; k <= c - 1; ++k) {
      if (signal[k] > mx) mx = signal[k];
      if (signal[k] < mn) mn = signal[k];
    }
    out.width = (mx - mn) / kCdBins;
    for (int i = 1; i <= c - 1; ++i) {
      // Only the partner index l is thinned by speed; every i is still visited, and pairs counts
      // each formed pair.
      for (int l = i + 1; l <= c; l += s.speed) {
        out.pairs += 1;
        double d = 0;
        for (int k = 0; k < m; ++k) {
          const double v = std::fabs(static_cast<double>(signal[l + k * s.delay]) -
                                     static_cast<double>(signal[i + k * s.delay]));
          // The first coordinate seeds d, so d ends as the maximum norm.
          if (k == 0 || v > d) d = v;
        }
        if (out.width == 0) continue;  // nothing can be binned; the slope reports the flat span
        const double q = d / out.width;
        // Any q of kCdBins - 1 or more, including a distance equal to the full range, falls into
        // the last bin.
        ++out.bins[q < kCdBins - 1 ? static_cast<int>(q) : kCdBins - 1];
      }
    }
    result.push_back(out);
  }
  return result;
}

}  // namespace tesmar::diagnostics
