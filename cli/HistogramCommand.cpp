// tesmar-batch histogram: the recurrence histogram of a series and its result file.

#include "cli/AnalysisCommand.h"
#include "cli/SharedRun.h"
#include "engine/rqa/PairScan.h"
#include "engine/rqa/RecurrenceHistogram.h"

namespace tesmar::cli {

namespace {

using rqa::HistogramAnalysis;
using rqa::HistogramResult;
using rqa::HistogramSettings;

// The scale pass's blocks of rows and then the lags shared among the processes of an MPI job.
// Every process needs the radius before the lags, so every process gets all blocks and adds the
// rows in the same order as one process; the lags' counts are whole numbers, summed on rank 0.
Outcome<HistogramResult> SharedRun(const Signal& signal, const HistogramSettings& s,
                                   Feedback& feedback) {
  using O = Outcome<HistogramResult>;
  // When the work is not shared among processes, the whole analysis runs in this one call.
  if (!mpi::Shares()) return HistogramAnalysis::Run(signal, s, feedback);
  if (!mpi::AllReady()) return NotReady<HistogramResult>();
  const WorkShare share = MyShare();
  // The results are kept outside the lambdas because ShareStopped only learns from the bool
  // whether the step succeeded. On failure it hands back the outcome to return.
  std::optional<std::vector<double>> blocks;
  const auto scan = [&] {
    blocks = rqa::HistogramScaleBlocks(signal, s, feedback, share);
    return blocks.has_value();
  };
  if (auto stop = ShareStopped<HistogramResult>(scan, messages::InvalidOptionsTitle))
    return std::move(*stop);
  // total counts the pair blocks over the starts first..e, where e is last minus the embedding
  // span. The true argument gives every process all the blocks, since each one needs the radius
  // before it counts lags.
  const long total = rqa::PairBlocks(s.first, s.last - EmbeddingSpan(s.embedding));
  const std::vector<double> all = mpi::GatherItems(*blocks, total, rqa::kPairBlockWidth, true);
  rqa::HistogramScale scale;
  std::optional<std::vector<long long>> counts;
  const auto lags = [&] {
    // Every process derives the same scale from the same gathered blocks, then counts only its own
    // share of lags with it.
    scale = rqa::HistogramScaleOf(s, all);
    counts = rqa::HistogramLagCounts(signal, s, scale, feedback, share);
    return counts.has_value();
  };
  if (auto stop = ShareStopped<HistogramResult>(lags, messages::InvalidOptionsTitle))
    return std::move(*stop);
  // The lag counts are integers, so the sums on rank 0 equal one process's counts. Every other
  // rank returns an empty done result and finishes nothing.
  const std::vector<long long> sums = mpi::SumOnRoot(*counts);
  if (!mpi::Root()) return O::Done({});
  SharedDone(feedback);
  return HistogramAnalysis::Finish(rqa::HistogramFromCounts(s, scale, sums));
}

}  // namespace

Command HistogramCommand() {
  using S = HistogramAnalysis::Settings;
  AnalysisCommandSpec<HistogramAnalysis> spec(AnalysisId::Histogram);
  // Dimension, delay and norm are written into the Embedding nested in the settings through the
  // second member pointer.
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
  // The time figure follows from the pair count: 1 000 000 points give about n squared over two,
  // that is 5e11 pairs.
  spec.details =
      "Values outside the ranges are brought into them. The last start of a vector is\n"
      "e = last - (dimension - 1) * delay; at least 101 starts first..e are needed.\n"
      "Result file: the parameters, then 'Time Lag,Percent Recurrence' and one line per lag\n"
      "with two decimals; CR LF line ends.\n"
      "The radius comes from a pass over every pair of vectors, so the time grows with the\n"
      "square of the points: 1 000 000 points are about 5e11 pairs, about 5 minutes on 2 cores\n"
      "(at about 2.5e9 distance components per core and second; the window estimates each run).";
  spec.mpiNote = "the rows of its scale pass, then its lags";
  spec.run = SharedRun;
  return MakeAnalysisCommand(std::move(spec));
}

}  // namespace tesmar::cli
