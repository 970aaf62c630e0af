// tesmar-batch space-time-separation: the distance percentiles of the pairs of delay vectors at
// each time separation.

#include "cli/AnalysisCommand.h"
#include "cli/SharedRun.h"
#include "engine/field/SpaceTimeSeparation.h"

namespace tesmar::cli {

namespace {

using field::SpaceTimeAnalysis;
using field::SpaceTimeResult;
using field::SpaceTimeRow;
using field::SpaceTimeSettings;

// The time separations shared among the processes of an MPI job, gathered on rank 0 in order.
Outcome<SpaceTimeResult> SharedRun(const Signal& signal, const SpaceTimeSettings& s,
                                   Feedback& feedback) {
  // One row packs to one separation followed by the kSpaceTimeLevels percentile levels.
  constexpr int kWidth = field::kSpaceTimeLevels + 1;
  return SharedJob<SpaceTimeAnalysis>(
      signal, s, feedback, messages::InvalidOptions,
      [&] { return field::SpaceTimeSeparation(signal, s, feedback, MyShare()); },
      [&](const SpaceTimeResult& mine) {
        // This process's rows are flattened in row order, separation first and then its levels.
        std::vector<double> packed;
        for (const SpaceTimeRow& row : mine.rows) {
          packed.push_back(row.separation);
          packed.insert(packed.end(), row.level.begin(), row.level.end());
        }
        // Gathers up to maxSeparation items of kWidth doubles each, in order, onto rank 0.
        const std::vector<double> all = mpi::GatherItems(packed, s.maxSeparation, kWidth);
        SpaceTimeResult out;
        // Cuts the gathered doubles back into rows of kWidth, and a trailing incomplete chunk is
        // dropped. The separation went through a double and is cast back; it is an integer of at
        // most 100000, so the round trip is exact.
        for (std::size_t at = 0; at + kWidth <= all.size(); at += kWidth) {
          SpaceTimeRow row;
          row.separation = static_cast<int>(all[at]);
          std::copy(all.begin() + at + 1, all.begin() + at + kWidth, row.level.begin());
          out.rows.push_back(row);
        }
        return out;
      },
      [](SpaceTimeResult all) { return Outcome<SpaceTimeResult>::Done(std::move(all)); });
}

}  // namespace

Command SpaceTimeSeparationCommand() {
  using S = SpaceTimeSettings;
  AnalysisCommandSpec<SpaceTimeAnalysis> spec(AnalysisId::SpaceTimeSeparation);
  spec.options = {
      IntOption("--dimension", "M", "embedding dimension, 1..50 (3)", &S::dimension),
      IntOption("--delay", "T", "time delay, 1..1000 (1)", &S::delay),
      ChoiceOption("--norm", "the distance of two delay vectors (max)", {"euclidean", "max"},
                   &S::norm),
      IntOption("--max-separation", "D", "the largest time separation, 1..100000 (200)",
                &S::maxSeparation),
  };
  // The details' rule worked through: with n = 25 distances, level 10 is the ceil(2.5) = 3rd
  // smallest distance, and level 100 is the 25th, the largest.
  spec.details =
      "For each time separation dt = 1..D, the pairs of delay vectors (i, i + dt) and the\n"
      "distance within which 10 %, 20 %, ..., 100 % of them lie (Provenzale et al. 1992): the\n"
      "level p is the smallest pair distance d with at least p % of the pairs at distance <= d\n"
      "(the ceil(p n / 100)-th smallest of the n distances). Choose a Theiler window where the\n"
      "curves stop rising with dt.\n"
      "Result file: 'dt,p10,p20,...,p100', 9 significant digits, CR LF line ends.";
  spec.mpiNote = "its time separations";
  // The run splits the time separations across processes through SharedRun instead of the module's
  // plain Run.
  spec.run = SharedRun;
  return MakeAnalysisCommand(std::move(spec));
}

}  // namespace tesmar::cli
