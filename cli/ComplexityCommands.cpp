// tesmar-batch sampen, permen, dfa and lyapunov: the complexity measures of a series, their
// fields and result files.

#include <cmath>

#include "cli/AnalysisCommand.h"
#include "cli/SharedRun.h"
#include "engine/complexity/Complexity.h"
#include "engine/complexity/Dfa.h"
#include "engine/complexity/Lyapunov.h"
#include "engine/complexity/PermutationEntropy.h"
#include "engine/complexity/SampleEntropy.h"

namespace tesmar::cli {

namespace {

using namespace complexity;

// Appended to the details of all four commands, after each command's own text.
const char* const kCommon =
    "Undefined results are errors (exit 1), never NaN or infinity; a series whose values\n"
    "are all equal is refused. Numbers are written with up to 9 significant digits;\n"
    "CR LF line ends.";

// Every real-valued field of these commands goes through Number, so they share one text form.
void PrintNumber(FieldPrinter& p, const std::string& name, double value) {
  p.Print(name, Number(value));
}

// The templates shared among the processes of an MPI job: each counts the pairs whose first
// template is one of its own; rank 0 adds the whole-number counts.
Outcome<SampEnResult> SharedSampEn(const Signal& signal, const SampEnSettings& s,
                                   Feedback& feedback) {
  // The first lambda counts this process's templates under MyShare(). The second sums the two
  // counts onto rank 0. The third computes the entropy from the totals with FromMatches.
  return SharedJob<SampEnAnalysis>(
      signal, s, feedback, Refusal,
      [&] {
        // The radius is derived from the whole signal on every process, so all shares count
        // against the same radius.
        return CountSampEnMatches(signal, s.dimension, SampEnAnalysis::Radius(signal, s), feedback,
                                  MyShare());
      },
      [](SampEnMatches mine) {
        // The packing order fixes the meaning: sums[0] is the M-point count and sums[1] the M + 1
        // one.
        const auto sums = mpi::SumOnRoot({mine.m, mine.m1});
        return SampEnMatches{sums[0], sums[1]};
      },
      [&](SampEnMatches all) { return SampEnAnalysis::FromMatches(signal, s, all); });
}

// The reference vectors shared among the processes: each searches the neighbours of its own,
// rank 0 gathers them in order and follows the pairs.
Outcome<LyapunovResult> SharedLyapunov(const Signal& signal, const LyapunovSettings& s,
                                       Feedback& feedback) {
  return SharedJob<LyapunovAnalysis>(
      signal, s, feedback, Refusal,
      [&] { return LyapunovNeighbors(signal, s, feedback, MyShare()); },
      [&](const std::vector<int>& mine) {
        // Each neighbour index travels as a one-double record and is cast back to int. A double
        // holds any int exactly, so no index changes on the way.
        return GatherRecords(
            mine, LyapunovReferences(signal, s),
            [](int j) { return std::array<double, 1>{static_cast<double>(j)}; },
            [](const double* v) { return static_cast<int>(v[0]); });
      },
      [&](const std::vector<int>& all) {
        return GuardedRun<LyapunovAnalysis>(signal, s,
                                            [&] { return LyapunovFromNeighbors(signal, s, all); });
      });
}

}  // namespace

// Example: with B = 100 and A = 40, sample entropy is -ln(0.4), about 0.916. A = 0 is refused
// rather than giving infinity.
Command SampEnCommand() {
  using S = SampEnSettings;
  AnalysisCommandSpec<SampEnAnalysis> spec(AnalysisId::SampleEntropy);
  spec.options = {
      IntOption("--dimension", "M", "template length, 1..20 (2)", &S::dimension),
      RealOption("--tolerance", "F", "the radius as a multiple of the standard deviation (0.2)",
                 &S::tolerance),
      RealOption("--radius", "R", "the radius itself, instead of --tolerance", &S::radius),
  };
  spec.details =
      std::string(
          "Templates of M and of M + 1 points start at i = 1 .. N - M; B and A count the pairs\n"
          "i < j whose templates lie within the radius in the maximum norm, and sample entropy\n"
          "is -ln(A / B), an error when A or B is 0. The standard deviation has the N - 1\n"
          "denominator.\n"
          "Fields: sample_entropy, radius, matches_m (B), matches_m1 (A).\n"
          "Result file: 'dimension,radius,matches_m,matches_m1,sample_entropy' and its row.\n") +
      kCommon;
  spec.fields = [](FieldPrinter& p, const S&, const SampEnResult& r) {
    PrintNumber(p, "sample_entropy", r.sampleEntropy);
    PrintNumber(p, "radius", r.radius);
    // The match counts print as exact integers through to_string, not through Number.
    p.Print("matches_m", std::to_string(r.matchesM));
    p.Print("matches_m1", std::to_string(r.matchesM1));
  };
  spec.mpiNote = "its templates";
  // Sample entropy and Lyapunov set their own run for MPI sharing; permen and dfa do not set
  // spec.run.
  spec.run = SharedSampEn;
  return MakeAnalysisCommand(std::move(spec));
}

// Example: with order 3 and delay 2, a series of 10 values has 10 - 2·2 = 6 patterns. The
// normalized entropy divides by ln 3! = ln 6, about 1.792.
Command PermEnCommand() {
  using S = PermEnSettings;
  AnalysisCommandSpec<PermEnAnalysis> spec(AnalysisId::PermutationEntropy);
  spec.options = {
      IntOption("--order", "N", "pattern length, 2..8 (3)", &S::order),
      IntOption("--delay", "T", "time delay between the values of a pattern (1)", &S::delay),
  };
  spec.details =
      std::string(
          "The ordinal pattern of (x_i, x_i+T, ..., x_i+(N-1)T), i = 1 .. N - (N-1)T: its\n"
          "positions in increasing order of value, equal values in order of time.\n"
          "Fields: permutation_entropy (-sum p ln p over the patterns seen),\n"
          "normalized_permutation_entropy (divided by ln N!), patterns (how many occur).\n"
          "Result file: 'pattern,count' and one row per pattern seen, like '0-2-1,17'.\n") +
      kCommon;
  spec.fields = [](FieldPrinter& p, const S&, const PermEnResult& r) {
    PrintNumber(p, "permutation_entropy", r.entropy);
    PrintNumber(p, "normalized_permutation_entropy", r.normalized);
    // The number of distinct patterns seen, the size of counts, not the number of windows.
    p.Print("patterns", static_cast<int>(r.counts.size()));
  };
  spec.mpiNote = "one pass over the series takes less than starting the processes";
  return MakeAnalysisCommand(std::move(spec));
}

// Box-size example: A = 4, B = 100, K = 3 gives a step of (ln 100 - ln 4) / 2, about 1.609, so the
// sizes are 4, floor(20 + 0.5) = 20, and 100.
Command DfaCommand() {
  using S = DfaSettings;
  AnalysisCommandSpec<DfaAnalysis> spec(AnalysisId::Dfa);
  spec.options = {
      IntOption("--order", "Q", "polynomial detrending order, 1..3 (1)", &S::order),
      IntOption("--min-box", "A", "smallest box size, at least Q + 2 (4)", &S::minBox),
      IntOption("--max-box", "B", "largest box size, at most N (N div 4)", &S::maxBox),
      IntOption("--boxes", "K", "box sizes, evenly spaced in ln s, 2..1000 (20)", &S::boxes),
  };
  spec.details =
      std::string(
          "The profile Y_k = sum (x_i - mean) is cut into floor(N / s) boxes from its start;\n"
          "a least-squares polynomial of order Q is taken away in each, and F(s) is the root\n"
          "mean square of the rest. Box sizes floor(exp(ln A + j (ln B - ln A) / (K - 1)) + 0.5),\n"
          "repeats dropped; fewer than two sizes is an error.\n"
          "Fields: alpha (the least-squares slope of ln F against ln s), sizes.\n"
          "Result file: 's,F' and one row per box size.\n") +
      kCommon;
  spec.fields = [](FieldPrinter& p, const S&, const DfaResult& r) {
    PrintNumber(p, "alpha", r.alpha);
    // How many box sizes remain after repeats are dropped.
    p.Print("sizes", static_cast<int>(r.sizes.size()));
  };
  spec.mpiNote = "a few passes over the series take less than starting the processes";
  return MakeAnalysisCommand(std::move(spec));
}

// Example: N = 1000, M = 3, T = 1 gives n = 998. With K = 30 the reference vectors are i = 1 ..
// 968.
Command LyapunovCommand() {
  using S = LyapunovSettings;
  AnalysisCommandSpec<LyapunovAnalysis> spec(AnalysisId::Lyapunov);
  spec.options = {
      IntOption("--dimension", "M", "embedding dimension, 1..100 (3)", &S::dimension),
      IntOption("--delay", "T", "time delay (1)", &S::delay),
      IntOption("--theiler", "W", "neighbours are at least W samples apart (10)", &S::theiler),
      IntOption("--steps", "K", "steps the pairs are followed (30)", &S::steps),
      IntOption("--fit-from", "A", "first step of the fit (0)", &S::fitFrom),
      IntOption("--fit-to", "B", "last step of the fit, at most K (10)", &S::fitTo),
  };
  spec.details =
      std::string(
          "Reference vectors i = 1 .. n - K (n = N - (M - 1)T); the neighbour of i is the\n"
          "nearest reference vector j (Euclidean) with |i - j| >= W, ties to the smaller j.\n"
          "y(k) is the mean of ln |X_i+k - X_j+k| over the pairs apart at step k, k = 0 .. K;\n"
          "the exponent is the least-squares slope of y over k = A .. B, per sample (divide by\n"
          "the sampling interval for a rate). A fit range outside 0 .. K, or over a step where\n"
          "no pair is apart, is an error.\n"
          "Fields: lyapunov, pairs (reference vectors with a neighbour); a series read with its\n"
          "sampling rate adds lyapunov_per_second (lyapunov times the rate).\n"
          "Result file: 'k,mean_log_divergence,pairs' and one row per step (-1 where no pair\n"
          "is apart).\n") +
      kCommon;
  spec.fields = [](FieldPrinter& p, const S&, const LyapunovResult& r) {
    PrintNumber(p, "lyapunov", r.lyapunov);
    p.Print("pairs", std::to_string(r.neighbors));
    // Only when a rate was read (rate > 0). 0.05 per sample at 100 samples per second gives 5 per
    // second.
    if (r.rate > 0) PrintNumber(p, "lyapunov_per_second", r.lyapunov * r.rate);
  };
  spec.mpiNote = "its reference vectors";
  spec.run = SharedLyapunov;
  return MakeAnalysisCommand(std::move(spec));
}

}  // namespace tesmar::cli
