/*
 * For each dimension, every speed-th vector finds its Euclidean-nearest vector outside the Theiler
 * window. The pair is false when the separation in the next coordinate, relative to their
 * distance, exceeds rtol. It is also false when their (m + 1)-coordinate distance, relative to the
 * signal's standard deviation, exceeds atol. False and tested counts are appended per dimension.
 */
#include "reference/field/KennelReference.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace tesmar::field {

diagnostics::FnnResult KennelCountsReference(const Signal& signal,
                                             const diagnostics::FnnSettings& s) {
  const float* x = signal.values() + 1;  // slot 0 is not a sample
  const int n = signal.count();
  double mean = 0;
  for (int i = 0; i < n; ++i) mean += x[i];
  mean /= n;
  double var = 0;
  for (int i = 0; i < n; ++i) var += (x[i] - mean) * (x[i] - mean);
  // ra is the population standard deviation, dividing by n.
  const double ra = std::sqrt(var / n);
  const int tau = s.delay;
  diagnostics::FnnResult r;
  for (int m = s.minDimension; m <= s.maxDimension; ++m) {
    // Every vector needs its (m + 1)-th coordinate x[i + m tau]; n = 100, m = 3 and tau = 2 give
    // 94 vectors, with x[99] as the last read.
    const int vectors = n - m * tau;
    long long bad = 0, tested = 0;
    for (int i = 0; i < vectors; i += s.speed) {
      int best = -1;
      double bestSum = std::numeric_limits<double>::infinity();
      for (int j = 0; j < vectors; ++j) {
        if (std::abs(i - j) < s.theiler) continue;
        double sum = 0;
        for (int c = 0; c < m; ++c) {
          const double d = static_cast<double>(x[i + c * tau]) - x[j + c * tau];
          sum += d * d;
        }
        // The strict < keeps the first j on ties.
        if (std::sqrt(sum) < bestSum) bestSum = std::sqrt(sum), best = j;
      }
      // A vector with no admissible neighbour is not counted as tested.
      if (best < 0) continue;
      ++tested;
      const double step = std::fabs(static_cast<double>(x[i + m * tau]) - x[best + m * tau]);
      double sum = 0;
      for (int c = 0; c <= m; ++c) {
        const double d = static_cast<double>(x[i + c * tau]) - x[best + c * tau];
        sum += d * d;
      }
      // If the neighbour coincides (bestSum 0), a nonzero step makes the ratio infinite, and the
      // point counts as false.
      if (step / bestSum > s.rtol || std::sqrt(sum) / ra > s.atol) ++bad;
    }
    r.falseCount.push_back(bad);
    r.tested.push_back(tested);
  }
  return r;
}

}  // namespace tesmar::field
