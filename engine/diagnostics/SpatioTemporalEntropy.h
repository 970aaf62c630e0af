#pragma once
// Spatio-temporal entropy: for every embedding dimension m = 1..maxDim and delay tau =
// 1..maxDelay, a variance measure of the squared distances between consecutive delay vectors
// of the stretch first..last. Low values mark embeddings in which the trajectory moves evenly.

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/Analysis.h"
#include "engine/analysis/WorkShare.h"
#include "engine/input/Signal.h"

namespace tesmar::diagnostics {

struct SteSettings {
  int first = 1, last = 899;
  int maxDim = 6, maxDelay = 20;
};

// The ranges of the window's scroll bars. The edits beside them take any integer, so a run may
// have values outside them; the batch command brings its values into them.
struct SteRanges {
  IntRange first, last, maxDim, maxDelay;
};
inline constexpr SteRanges kSteRanges{{1, 100}, {1, 5000}, {2, 20}, {1, 200}};

// One cell of the map: a step of the run.
struct SteCell {
  int dimension = 0, delay = 0;
  double entropy = 0;
};

struct SteResult {
  std::vector<SteCell> cells;  // dimension outer, delay inner
};

inline constexpr const char* kSteOverflowCaption = "Tesmar";
inline constexpr const char* kSteOverflowText =
    "The distances between the delay vectors exceed the floating-point range, so the entropy "
    "cannot be calculated. Rescale the series to smaller values.";

// The error box text for settings that cannot be run on a series of `count` points (caption
// "Invalid Options"), or an empty string. A run reads points first + 1 .. last + 1 + (maxDim -
// 1) * maxDelay only when last - first >= 3; those must lie inside 1..count. A maximum dimension
// or delay below 1 is refused too, since the map's cell size is divided by them.
std::string ValidateSte(const SteSettings& settings, int count);

// E for one cell, exactly by the definition: D = last - first, K = D - 1; for k = 1..K - 1 the
// sample variance of the n = D + 1 - k single-precision squared distances s(a), a = first + k ..
// last, divided by m; E = (sum of those K - 1 terms) / K, or 0 when K <= 1. x is 1-based and
// must hold the points ValidateSte names. The feedback's cancel flag is polled between k steps
// (from several threads); nullopt when it was set.
std::optional<double> SteCellEntropy(const float* x, int first, int last, int m, int tau,
                                     const Feedback& feedback);

// The low eight bits of trunc(2.55 E): the grey level of a cell (100.4 and above wrap around).
int SteGreyLevel(double entropy);

// "dim: m delay: tau entropy: E", E with up to 15 significant digits.
std::string SteLine(const SteCell& cell, char decimalPoint = '.');

// Runs the map, dimension outer and delay inner, reporting every cell as a step in that order;
// progress counts the cells out of maxDim * maxDelay. Cancel is polled before every cell and
// between k steps. Throws std::invalid_argument with the ValidateSte text for settings that do
// not validate. A cell whose E is not finite ends the run with the overflow box (the cells
// before it were reported).
Outcome<SteResult> ComputeSte(const Signal& signal, const SteSettings& settings, Feedback& feedback,
                              const OnStep<SteCell>& onStep = {});
inline Outcome<SteResult> ComputeSte(const Signal& signal, const SteSettings& settings) {
  NullFeedback quiet;
  return ComputeSte(signal, settings, quiet);
}

// The map in two parts, for a run shared among processes: the entropies of the cells
// c = (m - 1) maxDelay + tau - 1 in a share, in order, each computed as ComputeSte computes it,
// then the result from all of them, ending at the first cell whose E is not finite. Progress
// moves by position, each cell of the share standing for one of every part.
std::optional<std::vector<double>> SteShareEntropies(const Signal& signal,
                                                     const SteSettings& settings,
                                                     Feedback& feedback, WorkShare share);
Outcome<SteResult> SteFromEntropies(const SteSettings& settings, const std::vector<double>& all);

// The batch command's result: one SteLine per cell, each ended by CR LF.
std::string SteResultText(const std::vector<SteCell>& cells);

// Spatio-temporal entropy as an analysis module (see engine/analysis/Analysis.h).
struct SteAnalysis {
  using Settings = SteSettings;
  using Result = SteResult;
  using Step = SteCell;
  static Settings Defaults(const Signal&) { return {}; }
  static Settings Clamp(Settings s, const Signal& signal);
  static std::optional<Message> Validate(const Signal& signal, const Settings& s);
  static Outcome<Result> Run(const Signal& signal, const Settings& s, Feedback& feedback,
                             const OnStep<Step>& onStep = {});
  static std::string ResultFile(const Settings&, const Result& r) { return SteResultText(r.cells); }
};

}  // namespace tesmar::diagnostics
