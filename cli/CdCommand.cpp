// tesmar-batch cd: the correlation dimension estimates of a series and their result file.

#include "cli/AnalysisCommand.h"
#include "cli/Mpi.h"
#include "cli/SharedRun.h"
#include "engine/diagnostics/CorrelationDimension.h"

namespace tesmar::cli {

namespace {

using diagnostics::CdAnalysis;
using diagnostics::CdCounts;
using diagnostics::CdResult;
using diagnostics::CdSettings;

// The pairs shared among the processes of an MPI job. The bin counts are whole numbers, so their
// sum over the processes is that of one process whatever the order. Each round of counting is
// added up on every process, which then all take the same next round; the slopes are computed
// once, on rank 0, from the same counts.
Outcome<CdResult> SharedRun(const Signal& signal, const CdSettings& s, Feedback& feedback) {
  const diagnostics::CdJoin join = [](std::vector<CdCounts>& counts, bool canceled) {
    if (mpi::Max(canceled ? 1 : 0) != 0) return false;
    std::vector<long long> bins;
    for (const CdCounts& c : counts) bins.insert(bins.end(), c.bins.begin(), c.bins.end());
    bins = mpi::SumOnAll(bins);
    std::size_t at = 0;
    for (CdCounts& c : counts)
      for (long long& b : c.bins) b = bins[at++];
    return true;
  };
  return SharedJob<CdAnalysis>(
      signal, s, feedback, messages::InvalidOptions,
      [&] {
        return diagnostics::CorrelationFitCounts(signal, s, feedback, diagnostics::CdPath::Auto,
                                                 MyShare(), join);
      },
      [](std::vector<CdCounts> counts) { return counts; },
      [&](const std::vector<CdCounts>& counts) {
        return CdAnalysis::Finish(diagnostics::CorrelationSlopes(counts, s));
      });
}

}  // namespace

Command CdCommand() {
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
  spec.mpiNote = "its rows of pairs";
  spec.run = SharedRun;
  return MakeAnalysisCommand(std::move(spec));
}

}  // namespace tesmar::cli
