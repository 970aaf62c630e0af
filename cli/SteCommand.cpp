// tesmar-batch ste: the spatio-temporal entropy map of a series, as the window lists it.

#include "cli/AnalysisCommand.h"
#include "cli/SharedRun.h"
#include "engine/diagnostics/SpatioTemporalEntropy.h"

namespace tesmar::cli {

namespace {

using diagnostics::SteAnalysis;
using diagnostics::SteResult;
using diagnostics::SteSettings;

// The cells of the map shared among the processes of an MPI job: each process computes its own
// cells' entropies, rank 0 gathers them in order. At the window's largest settings a run takes
// many seconds; at the defaults, well under one.
Outcome<SteResult> SharedRun(const Signal& signal, const SteSettings& s, Feedback& feedback) {
  return SharedJob<SteAnalysis>(
      signal, s, feedback, messages::InvalidOptionsTitle,
      [&] { return diagnostics::SteShareEntropies(signal, s, feedback, MyShare()); },
      [&](const std::vector<double>& mine) {
        return mpi::GatherItems(mine, s.maxDim * s.maxDelay, 1);
      },
      [&](const std::vector<double>& all) { return diagnostics::SteFromEntropies(s, all); });
}

}  // namespace

Command SteCommand() {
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
  spec.mpiNote = "the cells of its map";
  spec.run = SharedRun;
  return MakeAnalysisCommand(std::move(spec));
}

}  // namespace tesmar::cli
