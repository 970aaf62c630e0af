#pragma once
// Average mutual information computed as plainly as it is defined: every value binned again for
// every lag and every pair, one joint table zeroed and filled per lag, one thread. The oracle the
// fast engine is checked against bit for bit, and its benchmark partner.

#include <optional>

#include "engine/diagnostics/MutualInformation.h"

namespace tesmar::diagnostics {

// Same contract as ComputeAmi.
std::optional<AmiResult> ComputeAmiReference(const Signal& signal, const AmiSettings& settings,
                                             Feedback& feedback,
                                             const OnStep<AmiStep>& onStep = {});
inline std::optional<AmiResult> ComputeAmiReference(const Signal& signal,
                                                    const AmiSettings& settings) {
  NullFeedback quiet;
  return ComputeAmiReference(signal, settings, quiet);
}

}  // namespace tesmar::diagnostics
