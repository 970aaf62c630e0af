#pragma once
// The sum and the largest of the distances of all pairs i < j of a range of vector starts: the
// rescaling pass of recurrence quantification and of the recurrence histogram.

#include <optional>

#include "engine/analysis/Embedding.h"
#include "engine/analysis/Feedback.h"
#include "engine/input/Signal.h"

namespace tesmar::rqa {

struct PairScanResult {
  double sum = 0;  // sum of the distances, each rounded to a 32-bit float first
  float maximum = 0;
  long long pairs = 0;
};

// The pairs first <= i < j <= last: 0 when last <= first.
long long PairCount(int first, int last);

// Pairs first <= i < j <= last of vectors as VectorDistance defines them (a norm code outside
// the three gives distances of 0). The running maximum starts at the distance of (first,
// first + 1). Progress moves from progressBefore by one unit per pair finished, from the calling
// thread; the caller announces the total. std::nullopt when the feedback is cancelled.
std::optional<PairScanResult> ScanPairs(const Signal& signal, int first, int last,
                                        const Embedding& embedding, Feedback& feedback,
                                        double progressBefore = 0);
inline std::optional<PairScanResult> ScanPairs(const Signal& signal, int first, int last,
                                               const Embedding& embedding) {
  NullFeedback quiet;
  return ScanPairs(signal, first, last, embedding, quiet);
}

}  // namespace tesmar::rqa
