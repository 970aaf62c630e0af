// tesmar-batch denoise: nonlinear noise reduction of a series, the change of its noise level
// and the window's result file.

#include "cli/AnalysisCommand.h"
#include "cli/SharedRun.h"
#include "engine/prediction/NoiseReduction.h"
#include "engine/views/NumberFormat.h"

namespace tesmar::cli {

namespace {

using prediction::NoiseCorrection;
using prediction::NoiseReductionAnalysis;
using prediction::NoiseReductionResult;
using prediction::NoiseReductionSettings;

// The corrected points shared among the processes of an MPI job: each process corrects its own
// points as one process would, rank 0 gathers the corrections (value and state) in order and
// puts the result together, with the noise levels, as one process does.
Outcome<NoiseReductionResult> SharedRun(const Signal& signal, const NoiseReductionSettings& s,
                                        Feedback& feedback) {
  return SharedJob<NoiseReductionAnalysis>(
      signal, s, feedback, messages::InvalidOptions,
      [&] { return prediction::NoiseReductionShare(signal, s, feedback, MyShare()); },
      [&](const std::vector<NoiseCorrection>& mine) {
        return GatherRecords(
            mine, prediction::NoiseReductionPoints(signal, s),
            [](const NoiseCorrection& c) {
              return std::array{c.value, static_cast<double>(c.state)};
            },
            [](const double* v) {
              return NoiseCorrection{v[0], static_cast<int>(v[1])};
            });
      },
      [&](const std::vector<NoiseCorrection>& all) {
        return prediction::NoiseReductionJoin(signal, s, feedback, all);
      });
}

}  // namespace

Command DenoiseCommand() {
  using S = NoiseReductionAnalysis::Settings;
  AnalysisCommandSpec<NoiseReductionAnalysis> spec(AnalysisId::NoiseReduction);
  auto kernel = ChoiceOption(
      "--kernel",
      "epanechnikov|gaussian|bisquare|tricube|exponential|inverse|triangular|uniform (uniform)",
      {"epanechnikov", "gaussian", "bisquare", "tricube", "exponential", "inverse", "triangular",
       "uniform"},
      &S::kernel);
  kernel.spec.valueName = "K";
  auto distance =
      ChoiceOption("--distance", "euclidean|manhattan|max-norm|cosine|correlation (euclidean)",
                   {"euclidean", "manhattan", "max-norm", "cosine", "correlation"}, &S::distance);
  distance.spec.valueName = "D";
  spec.options = {
      IntOption("--dimension", "M", "embedding dimension, 1..100 (3)", &S::m),
      IntOption("--delay", "T", "time delay, 1..100 (10)", &S::tau),
      kernel,
      distance,
      IntOption("--neighbors", "K", "number of nearest neighbours, 1..N - (M - 1) * T - 1 (10)",
                &S::K),
  };
  auto orbit = FlagOptions("--single-orbit", "single neighbour from each orbit", &S::singleOrbit);
  orbit[1].spec.help = "any number of neighbours from one orbit (the default)";
  spec.options.insert(spec.options.end(), orbit.begin(), orbit.end());
  spec.details =
      "Values outside the ranges are brought into them. Indices (M - 1) * T + 2 .. N are\n"
      "replaced by the forecast from their nearest neighbours; index (M - 1) * T + 1 is kept,\n"
      "its delay vector would start before the first sample.\n"
      "Field: noise_change, the signed change of the noise level (the variance of the first\n"
      "differences) in percent: negative when the noise was reduced; 'undefined' for a series\n"
      "with fewer than two differences or with all of them equal.\n"
      "Result file: the model parameters, then 'Time Index,Original Value,Value After Noise\n"
      "Reduction' for every index with six decimals; CR LF line ends.";
  spec.fields = [](FieldPrinter& p, const S&, const NoiseReductionAnalysis::Result& r) {
    p.Print("noise_change", r.change ? FormatFixed(*r.change, 5, 2) : "undefined");
  };
  // Each failed fit leaves its point at 0: a run where all of them failed corrected nothing.
  spec.failure = [](const NoiseReductionAnalysis::Result& r) -> std::optional<Message> {
    if (r.fits == 0 || r.failedFits < r.fits) return std::nullopt;
    return Message{MessageKind::Error,
                   "Every local fit failed, so no point of the series could be corrected.",
                   "Tesmar"};
  };
  spec.mpiNote = "its corrected points";
  spec.run = SharedRun;
  return MakeAnalysisCommand(std::move(spec));
}

}  // namespace tesmar::cli
