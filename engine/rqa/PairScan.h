#pragma once
// The sum and the largest of the distances of all pairs i < j of a range of vector starts: the
// rescaling pass of recurrence quantification and of the recurrence histogram.

#include <optional>
#include <vector>

#include "engine/analysis/Embedding.h"
#include "engine/analysis/Feedback.h"
#include "engine/analysis/WorkShare.h"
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

// The same pass in blocks of kPairBlockRows rows (rows i = first .. last - 1, block b from row
// first + b * kPairBlockRows), for runs shared among processes. Each block is kPairBlockWidth
// values: the sums of its rows (0 past the last row), then the largest distance of its pairs and
// of (first, first + 1). A block's values do not depend on the other blocks, so the blocks of
// all parts, put in order, give what a whole run gives; SumPairBlocks then adds the rows in
// order. Progress counts each block of this share as one block of every part (rank 0, with
// the first block of every round, reaches the pass's end).
inline constexpr int kPairBlockRows = 4;
inline constexpr int kPairBlockWidth = kPairBlockRows + 1;
long long PairBlocks(int first, int last);
std::optional<std::vector<double>> ScanPairBlocks(const Signal& signal, int first, int last,
                                                  const Embedding& embedding, Feedback& feedback,
                                                  double progressBefore, WorkShare share);
// The scan of first..last from all of its blocks, in order.
PairScanResult SumPairBlocks(const std::vector<double>& blocks, int first, int last);

}  // namespace tesmar::rqa
