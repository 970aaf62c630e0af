// tesmar-batch correlation-sum: the correlation sums of a series per embedding dimension.

#include "cli/AnalysisCommand.h"
#include "cli/SharedRun.h"
#include "engine/field/CorrelationSum.h"
#include "engine/field/FieldTable.h"

namespace tesmar::cli {

namespace {

using field::CorrelationCurve;
using field::CorrelationSumAnalysis;
using field::CorrelationSumResult;
using field::CorrelationSumSettings;

// The dimensions shared among the processes of an MPI job; each curve's radii and counts are
// exact as doubles, so rank 0 puts together the result of one process.
Outcome<CorrelationSumResult> SharedRun(const Signal& signal, const CorrelationSumSettings& s,
                                        Feedback& feedback) {
  // Each curve packs into width = 2 + 2·radii doubles: the dimension, the pair count, the radii,
  // then the counts. With radii 40 that is 82. dims counts minDimension..maxDimension inclusive,
  // so 1..10 gives 10.
  const int dims = s.maxDimension - s.minDimension + 1;
  const int width = 2 * s.radii + 2;
  return SharedJob<CorrelationSumAnalysis>(
      signal, s, feedback, messages::InvalidOptions,
      [&] { return field::CorrelationSums(signal, s, feedback, MyShare()); },
      [&](const CorrelationSumResult& mine) {
        // This order must match the unpacking below: dimension, pairs, radius values, then closer
        // counts.
        std::vector<double> packed;
        for (const CorrelationCurve& c : mine.curves) {
          packed.push_back(c.dimension);
          packed.push_back(static_cast<double>(c.pairs));
          packed.insert(packed.end(), c.radius.begin(), c.radius.end());
          for (long long k : c.closer) packed.push_back(static_cast<double>(k));
        }
        const std::vector<double> all = mpi::GatherItems(packed, dims, width);
        CorrelationSumResult out;
        // Reads whole records only. An empty gather yields no curves, and a partial record at the
        // end would be skipped.
        for (std::size_t at = 0; at + width <= all.size(); at += width) {
          CorrelationCurve c;
          c.dimension = static_cast<int>(all[at]);
          c.pairs = static_cast<long long>(all[at + 1]);
          // With radii 40, the radii sit at at+2 .. at+41 and the counts at at+42 .. at+81.
          c.radius.assign(all.begin() + at + 2, all.begin() + at + 2 + s.radii);
          for (int k = 0; k < s.radii; ++k)
            c.closer.push_back(static_cast<long long>(all[at + 2 + s.radii + k]));
          out.curves.push_back(std::move(c));
        }
        return out;
      },
      [](CorrelationSumResult all) { return Outcome<CorrelationSumResult>::Done(std::move(all)); });
}

}  // namespace

// The options bind to CorrelationSumSettings members; --norm accepts only euclidean or max.
Command CorrelationSumCommand() {
  using S = CorrelationSumSettings;
  AnalysisCommandSpec<CorrelationSumAnalysis> spec(AnalysisId::CorrelationSum);
  spec.options = {
      IntOption("--min-dimension", "M", "smallest embedding dimension, 1..50 (1)",
                &S::minDimension),
      IntOption("--max-dimension", "M", "largest embedding dimension, 1..50 (10)",
                &S::maxDimension),
      IntOption("--delay", "T", "time delay, 1..1000 (1)", &S::delay),
      ChoiceOption("--norm", "the distance of two delay vectors (max)", {"euclidean", "max"},
                   &S::norm),
      IntOption("--theiler", "W", "only pairs with |i - j| >= W count, 1..100000 (1)", &S::theiler),
      IntOption("--radii", "K", "how many radii, 3..1000 (40)", &S::radii),
      RealOption("--fit-from", "C1", "the scaling region starts where C reaches C1 (1e-4)",
                 &S::fitFrom),
      RealOption("--fit-to", "C2", "the scaling region ends where C passes C2 (1e-2)", &S::fitTo),
  };
  spec.details =
      "C(r) = the fraction of the pairs of delay vectors i < j with j - i >= W whose distance\n"
      "is below r (Grassberger and Procaccia 1983). For each dimension m the K radii run\n"
      "logarithmically from the smallest positive to the largest pair distance, so C is 0 at\n"
      "the first radius. local_slope = d ln C / d ln r by central differences (-1 at the ends\n"
      "and where a C involved is 0). The estimate d2_m<m> is the median local slope over the\n"
      "radii with C1 <= C <= C2 (-1 when there is none); read the slopes before trusting it.\n"
      "Result file: 'm,r,C,local_slope', 9 significant digits, CR LF line ends.\n"
      "Fields: d2_m<m> for every dimension.";
  // One field per curve, named by its dimension, such as d2_m3. The estimate uses the fitFrom and
  // fitTo the options set, so every curve shares one fit range.
  spec.fields = [](FieldPrinter& p, const S& s, const CorrelationSumResult& r) {
    for (const CorrelationCurve& c : r.curves)
      p.Print("d2_m" + std::to_string(c.dimension),
              field::FieldNumber(field::ScalingEstimate(c, s.fitFrom, s.fitTo)));
  };
  spec.mpiNote = "its embedding dimensions";
  spec.run = SharedRun;
  return MakeAnalysisCommand(std::move(spec));
}

}  // namespace tesmar::cli
