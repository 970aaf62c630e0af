#pragma once
// The sum and the largest of the distances of all pairs i < j of a range of vector starts: the
// rescaling pass of recurrence quantification and of the recurrence histogram.

#include <functional>
#include <optional>

#include "engine/input/Signal.h"

namespace tesmar::rqa {

struct PairScanResult {
  double sum = 0;  // sum of the distances, each rounded to a 32-bit float first
  float maximum = 0;
  long long pairs = 0;
};

// Called now and then from the calling thread with the number of first indices finished
// (0..last-first); returns false to cancel.
using RowHook = std::function<bool(int rowsDone)>;

// Pairs first <= i < j <= last of vectors (dimension, delay, norm) as VectorDistance defines
// them. std::nullopt when cancelled. The running maximum starts at the distance of (first,
// first + 1).
std::optional<PairScanResult> ScanPairs(const Signal& signal, int first, int last, int norm,
                                        int dimension, int delay, const RowHook& hook = {});

}  // namespace tesmar::rqa
