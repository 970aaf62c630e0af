// tesmar-batch histogram: the recurrence histogram of a series and its result file.

#include "cli/AnalysisCommand.h"
#include "engine/rqa/RecurrenceHistogram.h"

namespace tesmar::cli {

Command HistogramCommand() {
  using rqa::HistogramAnalysis;
  using S = HistogramAnalysis::Settings;
  AnalysisCommandSpec<HistogramAnalysis> spec(AnalysisId::Histogram);
  spec.options = {
      IntOption("--dimension", "M", "embedding dimension, 1..50 (3)", &S::embedding,
                &Embedding::dimension),
      IntOption("--delay", "T", "time delay, 1..100 (10)", &S::embedding, &Embedding::delay),
      IntOption("--first", "F", "first data point, 1..N (1)", &S::first),
      IntOption("--last", "L", "last data point, 1..N (N)", &S::last),
      Named(ChoiceOption("--norm", "euclidean|min|max (euclidean)", {"euclidean", "min", "max"},
                         &S::embedding, &Embedding::norm),
            "NAME"),
      IntOption("--radius-step", "S", "radius, 1..51 in 2 % of the largest rescaled distance (5)",
                &S::radiusStep),
      Named(ChoiceOption("--rescaling", "absolute|mean|max (absolute)", {"absolute", "mean", "max"},
                         &S::rescaling),
            "NAME"),
      IntOption("--max-lag", "K",
                "largest time lag, 2..(N div 2, at most 500) (N div 2, at most 500)", &S::maxLag),
  };
  spec.details =
      "Values outside the ranges are brought into them. The last start of a vector is\n"
      "e = last - (dimension - 1) * delay; at least 101 starts first..e are needed.\n"
      "Result file: the parameters, then 'Time Lag,Percent Recurrence' and one line per lag\n"
      "with two decimals; CR LF line ends.";
  return MakeAnalysisCommand(std::move(spec));
}

}  // namespace tesmar::cli
