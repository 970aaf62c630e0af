// tesmar-batch fnn: global false nearest neighbours of a series and their result file.

#include "cli/AnalysisCommand.h"
#include "engine/diagnostics/FalseNearestNeighbors.h"
#include "engine/views/NumberFormat.h"

namespace tesmar::cli {

Command FnnCommand() {
  using diagnostics::FnnAnalysis;
  using S = FnnAnalysis::Settings;
  AnalysisCommandSpec<FnnAnalysis> spec(AnalysisId::Fnn);
  spec.options = {
      IntOption("--min-dimension", "M", "smallest embedding dimension, 1..100 (1)",
                &S::minDimension),
      IntOption("--max-dimension", "M", "largest embedding dimension, 1..100 (10)",
                &S::maxDimension),
      IntOption("--delay", "T", "time delay, 1..100 (10)", &S::delay),
      IntOption("--speed", "S", "speed vs. accuracy: every S-th vector is a reference, 1..30 (10)",
                &S::speed),
  };
  spec.details =
      "Values outside the ranges are brought into them. N - max-dimension * delay must be at\n"
      "least 2. Result file: the parameters, then 'Embedding Dimension,Percent False Neighbors'\n"
      "and one line per dimension with two decimals; CR LF line ends.\n"
      "Fields: optimal_dimension, percent_false (two decimals).";
  spec.fields = [](FieldPrinter& p, const S&, const FnnAnalysis::Result& r) {
    p.Print("optimal_dimension", r.bestDimension);
    p.Print("percent_false", FormatFixed(r.bestPercent, 15, 2));
  };
  return MakeAnalysisCommand(std::move(spec));
}

}  // namespace tesmar::cli
