#pragma once
// The prediction and noise reduction runs with the plain candidate search: every distance
// formed with CandidateDistance and every accepted candidate offered to InsertNeighbor, one
// thread. The oracles the fast searches are checked against bit for bit, and their benchmark
// partners.

#include "engine/prediction/NoiseReduction.h"
#include "engine/prediction/Predictors.h"

namespace tesmar::prediction {

// The plain search itself, for a run's RunOptions.
std::unique_ptr<CandidateSearch> PlainSearchReference();

// Same contracts as PredictionRun and NoiseReductionRun.
Outcome<PredictionResult> PredictionRunReference(const Signal& signal,
                                                 const PredictionSettings& settings,
                                                 Feedback& feedback,
                                                 const OnStep<PredictionStep>& onStep = {});
Outcome<NoiseReductionResult> NoiseReductionRunReference(
    const Signal& signal, const NoiseReductionSettings& settings, Feedback& feedback,
    const OnStep<NoiseReductionStep>& onStep = {});

}  // namespace tesmar::prediction
