#pragma once
// Correlation sums by the definition: every admissible pair's distance, then a plain count per
// radius.

#include "engine/field/CorrelationSum.h"

namespace tesmar::field {

CorrelationCurve CorrelationCurveReference(const Signal& signal, const CorrelationSumSettings& s,
                                           int dimension);

}  // namespace tesmar::field
