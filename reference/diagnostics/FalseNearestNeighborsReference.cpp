/*
 * For each dimension, every speed-th start i scans every other start that still has a successor
 * for the smallest squared distance. FnnSettleNeighbor then settles the neighbour used, and
 * FnnIsFalse judges that pair. FnnFinishDimension records the dimension's counts and handles
 * progress and steps. Progress is sized by FnnTotalWork, and cancellation, checked before each
 * point, returns nullopt.
 */
#include "reference/diagnostics/FalseNearestNeighborsReference.h"

#include <stdexcept>

namespace tesmar::diagnostics {

std::optional<FnnResult> ComputeFalseNearestNeighborsReference(const Signal& signal,
                                                               const FnnSettings& s,
                                                               Feedback& feedback,
                                                               const OnStep<FnnStep>& onStep) {
  const int n = signal.count();
  if (const std::string error = ValidateFnn(s, n); !error.empty())
    throw std::invalid_argument(error);
  const float* x = signal.values();
  feedback.Start(FnnTotalWork(s, n));
  float doneWork = 0;
  FnnResult result;
  // nn is carried from point to point and from dimension to dimension, because FnnSettleNeighbor
  // receives the previous value.
  int nn = 0;
  for (int m = s.minDimension; m <= s.maxDimension; ++m) {
    // For example n = 100, m = 3 and delay 2 give last = 95.
    const int last = n - (m - 1) * s.delay - 1;  // the last start with a successor
    float falseCount = 0, tested = 0;
    for (int i = 1; i <= last; i += s.speed) {
      if (feedback.Canceled()) return std::nullopt;
      float nearest = 0;
      int nearestJ = 0;
      for (int j = 1; j <= last; ++j) {
        if (j == i) continue;
        const float d = FnnSquaredDistance(x, i, j, m, s.delay);
        // nearestJ == 0 marks that no candidate has been seen, so the first j seeds the minimum;
        // the strict < keeps the lowest j on ties.
        if (nearestJ == 0 || d < nearest) {
          nearest = d;
          nearestJ = j;
        }
      }
      nn = FnnSettleNeighbor(nearest, nearestJ, nn, m, s.delay, n);
      tested = tested + 1;
      if (FnnIsFalse(x, i, nn, m, s.delay)) falseCount = falseCount + 1;
    }
    // A false return from the shared finishing step ends the run as canceled.
    if (!FnnFinishDimension(m, falseCount, tested, n, s.delay, doneWork, result, feedback, onStep))
      return std::nullopt;
  }
  return result;
}

}  // namespace tesmar::diagnostics
