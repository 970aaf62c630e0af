#pragma once
// The RQA of one epoch computed plainly: every distance from VectorDistance, every recurrent
// point walking its diagonal and vertical line. Slow (each line is walked once per point on
// it); the oracle the fast engine is checked against bit for bit. Counters and sums are exact
// integers and doubles, as in the fast engine.

#include <optional>

#include "engine/rqa/Rqa.h"

namespace tesmar::rqa {

// Same contract as ComputeRqaEpoch, but progress counts the rows of the main pass: it starts
// 0 .. L - 1 (L the epoch's length), moves after every row and stops when cancelled.
std::optional<RqaEpochResult> ComputeRqaEpochReference(const Signal& signal, const RqaSettings& s,
                                                       int epoch, Feedback& feedback);
inline std::optional<RqaEpochResult> ComputeRqaEpochReference(const Signal& signal,
                                                              const RqaSettings& s, int epoch) {
  NullFeedback quiet;
  return ComputeRqaEpochReference(signal, s, epoch, quiet);
}

}  // namespace tesmar::rqa
