// tesmar-batch fnn: global false nearest neighbours of a series and their result file.

#include "cli/AnalysisCommand.h"
#include "cli/SharedRun.h"
#include "engine/diagnostics/FalseNearestNeighbors.h"
#include "engine/field/FieldTable.h"
#include "engine/field/KennelFalseNeighbors.h"
#include "engine/views/NumberFormat.h"

namespace tesmar::cli {

namespace {

using diagnostics::FnnAnalysis;
using diagnostics::FnnNeighbors;
using diagnostics::FnnResult;
using diagnostics::FnnSettings;

// Kennel's test: every process counts the false neighbours of its own reference points; the
// counts are whole numbers, so their sums on rank 0 are those of one process.
Outcome<FnnResult> SharedKennel(const Signal& signal, const FnnSettings& s, Feedback& feedback) {
  return SharedJob<FnnAnalysis>(
      signal, s, feedback, messages::InvalidOptions,
      [&] { return field::KennelCounts(signal, s, feedback, MyShare()); },
      [](FnnResult mine) {
        // Both count vectors go through one SumOnRoot call as falseCount followed by tested, and
        // are split again at dims. With dims 3, [f0,f1,f2,t0,t1,t2] is summed element by element,
        // and the first three go back to falseCount. The split relies on falseCount having as many
        // entries as tested.
        const std::size_t dims = mine.tested.size();
        std::vector<long long> counts = mine.falseCount;
        counts.insert(counts.end(), mine.tested.begin(), mine.tested.end());
        counts = mpi::SumOnRoot(counts);
        mine.falseCount.assign(counts.begin(), counts.begin() + static_cast<long>(dims));
        mine.tested.assign(counts.begin() + static_cast<long>(dims), counts.end());
        return mine;
      },
      [&](FnnResult all) {
        // This runs on the summed counts, so whatever KennelFinish derives from them comes from
        // the counts of all processes, not of one share.
        field::KennelFinish(s, all);
        return Outcome<FnnResult>::Done(std::move(all));
      });
}

// The reference points shared among the processes of an MPI job: each process searches the
// neighbours of its own, rank 0 gathers them in order (distance and start, both exact as doubles)
// and judges them as one process does.
Outcome<FnnResult> SharedRun(const Signal& signal, const FnnSettings& s, Feedback& feedback) {
  // Kennel's counts are integers and can be summed. The next-sample criterion instead gathers
  // every reference's neighbour and judges them all together.
  if (s.criterion == diagnostics::FnnCriterion::Kennel) return SharedKennel(signal, s, feedback);
  // For each dimension minDimension + d, this process's neighbours are packed as (distance, start)
  // pairs and gathered in reference order into all[d].
  const auto gather = [&](const std::vector<FnnNeighbors>& mine) {
    std::vector<FnnNeighbors> all(mine.size());
    for (std::size_t d = 0; d < mine.size(); ++d) {
      std::vector<double> packed;
      for (std::size_t k = 0; k < mine[d].start.size(); ++k)
        packed.insert(packed.end(), {mine[d].distance[k], static_cast<double>(mine[d].start[k])});
      // The number of references depends only on the settings, the series length and the
      // dimension, so each process can tell GatherItems the job's total number of pairs without
      // asking the others.
      const int references =
          diagnostics::FnnReferences(s, signal.count(), s.minDimension + static_cast<int>(d));
      const std::vector<double> items = mpi::GatherItems(packed, references, 2);
      // Reads the gathered items two at a time, giving all[d] one distance and one start per
      // gathered pair, in the order GatherItems returns them.
      for (std::size_t at = 0; at < items.size(); at += 2) {
        all[d].distance.push_back(static_cast<float>(items[at]));
        all[d].start.push_back(static_cast<int>(items[at + 1]));
      }
    }
    return all;
  };
  return SharedJob<FnnAnalysis>(
      signal, s, feedback, messages::InvalidOptions,
      [&] { return diagnostics::FnnShareNeighbors(signal, s, feedback, MyShare()); }, gather,
      [&](const std::vector<FnnNeighbors>& all) {
        // Judging runs once on the gathered neighbours of every dimension; the optional handed to
        // GuardedRun is always engaged here.
        return GuardedRun<FnnAnalysis>(signal, s, [&] {
          return std::optional<FnnResult>(diagnostics::FnnFromNeighbors(signal, s, all));
        });
      });
}

}  // namespace

Command FnnCommand() {
  using S = FnnAnalysis::Settings;
  AnalysisCommandSpec<FnnAnalysis> spec(AnalysisId::Fnn);
  // Each option writes its parsed value into the named FnnSettings member; the details text says
  // out-of-range values are brought into range rather than refused.
  spec.options = {
      IntOption("--min-dimension", "M", "smallest embedding dimension, 1..100 (1)",
                &S::minDimension),
      IntOption("--max-dimension", "M", "largest embedding dimension, 1..100 (10)",
                &S::maxDimension),
      IntOption("--delay", "T", "time delay, 1..100 (10)", &S::delay),
      IntOption("--speed", "S", "speed vs. accuracy: every S-th vector is a reference, 1..30 (10)",
                &S::speed),
      ChoiceOption("--criterion", "which test judges a neighbour (next-sample)",
                   {"next-sample", "kennel"}, &S::criterion),
      IntOption("--theiler", "W", "kennel: neighbours j of i need |i - j| >= W, 1..100000 (1)",
                &S::theiler),
      RealOption("--rtol", "R",
                 "kennel: false when the new coordinate's step exceeds R times the distance (15)",
                 &S::rtol),
      RealOption("--atol", "A",
                 "kennel: false when the distance exceeds A times the standard deviation (2)",
                 &S::atol),
      RealOption("--threshold", "P",
                 "kennel: the suggested dimension is the first below P percent (1)", &S::threshold),
  };
  spec.details =
      "Criterion next-sample (the default, the window's own test):\n"
      "A neighbour is false when the samples that follow it and its reference differ by more\n"
      "than the reference's own last step (the change from its last component to the next\n"
      "sample). Only the reference itself is left out of the search, no Theiler window: in a\n"
      "finely sampled flow the nearest neighbour is often the vector just before or after it.\n"
      "This is not the test of Kennel, Brown and Abarbanel (1992), which compares the growth of\n"
      "the distance with one more coordinate; on flows the two report different dimensions.\n\n"
      "Values outside the ranges are brought into them. N - max-dimension * delay must be at\n"
      "least 2. Result file: the parameters, then 'Embedding Dimension,Percent False Neighbors'\n"
      "and one line per dimension with two decimals; CR LF line ends.\n"
      "Fields: optimal_dimension, percent_false (two decimals).\n\n"
      "Criterion kennel (Kennel, Brown and Abarbanel 1992):\n"
      "The nearest neighbour x_j of each reference x_i (Euclidean, |i - j| >= W, the lowest j\n"
      "among equal distances) is false when |x_{i+m T} - x_{j+m T}| > R * R_m or R_{m+1} > A *\n"
      "R_A, R_m and R_{m+1} their distances in m and m + 1 dimensions and R_A the standard\n"
      "deviation of the series (N in the denominator). References are every S-th of the\n"
      "N - m T vectors that have an (m+1)-th coordinate (--speed 1 uses them all, as the paper).\n"
      "Result file: 'm,percent_false,false_neighbours,references', 9 significant digits, CR LF.\n"
      "Fields: optimal_dimension (the first dimension below P percent, -1 if none),\n"
      "percent_false (its percentage, -1 if none).";
  // For Kennel, percent_false is read at bestDimension counted from minDimension: minDimension 2
  // and bestDimension 4 read entry 2. A negative bestDimension, meaning no dimension fell below
  // the threshold, prints -1 instead of indexing.
  spec.fields = [](FieldPrinter& p, const S& s, const FnnAnalysis::Result& r) {
    p.Print("optimal_dimension", r.bestDimension);
    if (s.criterion == diagnostics::FnnCriterion::Kennel)
      p.Print("percent_false",
              r.bestDimension < 0
                  ? std::string("-1")
                  : field::FieldNumber(field::KennelPercent(
                        r, static_cast<std::size_t>(r.bestDimension - s.minDimension))));
    else
      p.Print("percent_false", FormatFixed(r.bestPercent, 15, 2));
  };
  spec.mpiNote = "its reference points";
  spec.run = SharedRun;
  return MakeAnalysisCommand(std::move(spec));
}

}  // namespace tesmar::cli
