// tesmar-batch cd: the correlation dimension estimates of a series and their result file.

#include "cli/AnalysisCommand.h"
#include "engine/diagnostics/CorrelationDimension.h"

namespace tesmar::cli {

Command CdCommand() {
  using diagnostics::CdAnalysis;
  using S = CdAnalysis::Settings;
  AnalysisCommandSpec<CdAnalysis> spec(AnalysisId::Cd);
  spec.options = {
      IntOption("--min-dimension", "M", "minimum embedding dimension, 1..20 (1)", &S::minDimension),
      IntOption("--max-dimension", "M", "maximum embedding dimension, 1..20 (10)",
                &S::maxDimension),
      IntOption("--delay", "T", "time delay, 1..100 (17)", &S::delay),
      IntOption("--speed", "S",
                "accuracy vs speed: pair each vector with every S-th later one, 1..25 (1)",
                &S::speed),
      IntOption("--radius", "R",
                "max radius: fit R + 1 radius bins from the smallest occupied one, 1..30 (1)",
                &S::radius),
  };
  // No fields; the window offers no result file after a too-short or flat stop, nor does this.
  spec.details =
      "Values outside the ranges are brought into them. Needs N - max-dimension * delay >= 2.\n"
      "Result file: the parameters, then 'Embedding Dimension,Correlation Dimension' and one\n"
      "line per dimension with the estimate to two decimals; CR LF line ends.";
  return MakeAnalysisCommand(std::move(spec));
}

}  // namespace tesmar::cli
