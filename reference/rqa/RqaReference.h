#pragma once
// The RQA of one epoch computed plainly: every distance from VectorDistance, every recurrent
// point walking its diagonal and vertical line. Slow (each line is walked once per point on
// it); the oracle the fast engine is checked against bit for bit. Counters and sums are exact
// integers and doubles, as in the fast engine.

#include <optional>

#include "engine/rqa/Rqa.h"

namespace tesmar::rqa {

// Same contract as ComputeRqaEpoch; the hook is called after every row of the main pass.
std::optional<RqaEpochResult> ComputeRqaEpochReference(const Signal& signal, const RqaSettings& s,
                                                     int epoch, const RowHook& hook = {});

}  // namespace tesmar::rqa
