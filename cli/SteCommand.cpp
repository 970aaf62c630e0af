// tesmar-batch ste: the spatio-temporal entropy map of a series, as the window lists it.

#include "cli/AnalysisCommand.h"
#include "engine/diagnostics/SpatioTemporalEntropy.h"

namespace tesmar::cli {

Command SteCommand() {
  using diagnostics::SteAnalysis;
  using S = SteAnalysis::Settings;
  AnalysisCommandSpec<SteAnalysis> spec(AnalysisId::Ste);
  spec.usage = "[OPTIONS] [-o OUT.txt] FILE";
  spec.options = {
      IntOption("--first", "F", "first data point, 1..100 (1)", &S::first),
      IntOption("--last", "L", "last data point, 1..5000 (899)", &S::last),
      IntOption("--max-dimension", "M", "largest embedding dimension, 2..20 (6)", &S::maxDim),
      IntOption("--max-delay", "T", "largest time delay, 1..200 (20)", &S::maxDelay),
  };
  spec.details =
      "Values outside the ranges are brought into them. When last - first >= 3 the run reads\n"
      "points first + 1 .. last + 1 + (max dimension - 1) * max delay, which must all exist.\n"
      "Result: the window's list, 'dim: M delay: T entropy: E' for M = 1..max dimension and,\n"
      "fastest, T = 1..max delay; E with up to 15 significant digits; CR LF line ends.";
  spec.output = "OUT.txt";  // the result is the window's list, not a table
  return MakeAnalysisCommand(std::move(spec));
}

}  // namespace tesmar::cli
