// tesmar-batch stats: the eight figures of the general statistics window.

#include "cli/AnalysisCommand.h"
#include "engine/views/Statistics.h"

namespace tesmar::cli {

Command StatsCommand() {
  AnalysisCommandSpec<StatisticsAnalysis> spec(AnalysisId::Statistics);
  spec.usage = "[-o OUT.txt] FILE";
  spec.output = "OUT.txt";
  spec.details =
      "Fields: points, minimum, maximum, mean, variance, standard_deviation, skewness and\n"
      "kurtosis of the whole series, as the window shows them: 4 decimals after rounding to\n"
      "6 significant digits; 'undefined' where the formula has no value (a constant series,\n"
      "or too few points). A series read with its sampling rate adds sampling_rate and\n"
      "duration_seconds. The same lines are the result file.";
  // The result file is the field lines themselves: without -o they are printed once, on
  // standard output; with -o they go to the file and, as every command's fields, to stdout.
  spec.fields = [](FieldPrinter& p, const StatisticsSettings&, const StatisticsResult& r) {
    if (!p.toStdout()) return;
    for (const auto& [name, value] : StatisticsTexts(r)) p.Print(name, value);
  };
  spec.mpiNote = "it takes well under a second even on 10^6 values";
  return MakeAnalysisCommand(std::move(spec));
}

}  // namespace tesmar::cli
