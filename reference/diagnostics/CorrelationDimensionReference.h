#pragma once
// The correlation-dimension bin counts computed plainly: one dimension after the other, every
// pair's maximum-norm distance formed afresh. Slow; the oracle the fast pass is checked against.

#include "engine/diagnostics/CorrelationDimension.h"

namespace tesmar::diagnostics {

// Same contract as CorrelationBinCounts, without progress.
std::vector<CdCounts> CorrelationBinCountsReference(const Signal& signal,
                                                    const CdSettings& settings);

}  // namespace tesmar::diagnostics
