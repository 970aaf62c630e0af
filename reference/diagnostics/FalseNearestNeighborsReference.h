#pragma once
// The false nearest neighbours run as a plain scan of all candidates for every reference point,
// one thread: the oracle and the benchmark baseline of the indexed search.

#include "engine/diagnostics/FalseNearestNeighbors.h"

namespace tesmar::diagnostics {

// Same contract and same results as ComputeFalseNearestNeighbors.
std::optional<FnnResult> ComputeFalseNearestNeighborsReference(const Signal& signal,
                                                               const FnnSettings& settings,
                                                               Feedback& feedback,
                                                               const OnStep<FnnStep>& onStep = {});
inline std::optional<FnnResult> ComputeFalseNearestNeighborsReference(const Signal& signal,
                                                                      const FnnSettings& settings) {
  NullFeedback quiet;
  return ComputeFalseNearestNeighborsReference(signal, settings, quiet);
}

}  // namespace tesmar::diagnostics
