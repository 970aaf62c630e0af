#pragma once
// The correlation dimension: for each embedding dimension m, the delay-vector pairs are binned by
// their maximum-norm distance into 50 equal radius bins (width = span of x_1..x_{C-1} / 50), and
// the least-squares slope of ln C(r) against ln r over R + 1 radii from the smallest occupied bin
// is the estimate. A curve of estimates that levels off with m points to a low-dimensional
// attractor.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/Analysis.h"
#include "engine/analysis/WorkShare.h"
#include "engine/input/Signal.h"

namespace tesmar::diagnostics {

inline constexpr int kCdBins = 50;

struct CdSettings {
  int minDimension = 1;
  int maxDimension = 10;
  int delay = 17;
  int speed = 1;   // only every speed-th later start is paired with a first member
  int radius = 1;  // the fit uses radius + 1 bins
};

// The ranges of the window's scroll bars and track bars.
struct CdRanges {
  IntRange minDimension, maxDimension, delay, speed, radius;
};
inline constexpr CdRanges kCdRanges{{1, 20}, {1, 20}, {1, 100}, {1, 25}, {1, 30}};

// The bin counts of one embedding dimension.
struct CdCounts {
  std::array<long long, kCdBins> bins{};  // 64-bit: a long series has more pairs than int holds
  double pairs = 0;                       // pairs tested
  double width = 0;                       // bin width; 0 when x_1..x_{C-1} are all equal
  int counted = kCdBins;                  // bins from here on were not counted and hold 0
};

inline constexpr const char* kCdOrderText =
    "Maximum embedding dimension should be greater or equal to minimum embeddin dimension.";
inline constexpr const char* kCdNotEnoughDataText =
    "There is not enough data for analysis. Either your data file is too short, time delay is too "
    "high, or maximum embedding dimension is too high.";
inline constexpr const char* kCdTooShortText =
    "The length of the signal is too short to calculate correlation dimension.";
inline constexpr const char* kCdTooShortCaption = "Signal too short";
// A bin width of 0 would divide by zero in the binning, so the run ends with this box instead.
inline constexpr const char* kCdFlatText =
    "All values of the signal used for this embedding dimension are equal, so the correlation "
    "dimension cannot be calculated.";
inline constexpr const char* kCdFlatCaption = "Constant signal";
inline constexpr const char* kCdCrowdedText =
    "The correlation sum does not grow over the fitted radii: nearly all distances between the "
    "vectors of this embedding dimension fall within the smallest radius, so the correlation "
    "dimension cannot be estimated. A few values far from all others (outliers) do this; remove "
    "them or raise the max radius.";
inline constexpr const char* kCdCrowdedCaption = "Distances too uneven";

// The error box text (caption "Invalid options") for settings that cannot run on `count` points,
// or an empty string. Values below 1, which no scroll bar gives, are refused as not enough data.
std::string ValidateCd(const CdSettings& settings, int count);

// The bin counts of dimensions minDimension..maxDimension (one entry each), all dimensions in one
// pass over the pairs (the maximum norm of dimension m extends that of m - 1), on all cores.
// Progress counts the first members finished, as the window counts them (one per first member
// and dimension), against (max - min + 1) * N. std::nullopt when cancelled. Throws
// std::invalid_argument for settings that do not validate.
// With a share, only the first members i whose item i - 1 it has; the counts of all parts add
// up to those of the whole.
std::optional<std::vector<CdCounts>> CorrelationBinCounts(const Signal& signal,
                                                          const CdSettings& settings,
                                                          Feedback& feedback, WorkShare share = {});
inline std::optional<std::vector<CdCounts>> CorrelationBinCounts(const Signal& signal,
                                                                 const CdSettings& settings) {
  NullFeedback quiet;
  return CorrelationBinCounts(signal, settings, quiet);
}

// How CorrelationFitCounts finds the pairs: Auto picks the box grid when the fit's radii are
// small beside the span, else the pass over all pairs.
enum class CdPath { Auto, Box, AllPairs };

// Adds up one round of counts over the processes of a job, into every process; false (nothing
// added) when any process was cancelled. Every process calls it the same number of times.
using CdJoin = std::function<bool(std::vector<CdCounts>& counts, bool canceled)>;

// The bin counts the slopes need, and no more: for each dimension the bins up to the fit's largest
// radius, or those that show it cannot be fitted (`counted` says how far each was counted). The
// box grid looks only at the pairs closer than that radius, in rounds: the first assumes the
// smallest occupied bin is bin 0, and a dimension whose fit reaches further is counted again
// further out. Progress as for CorrelationBinCounts. A share needs a join, which adds up each
// round so that every process takes the same next step.
std::optional<std::vector<CdCounts>> CorrelationFitCounts(const Signal& signal,
                                                          const CdSettings& settings,
                                                          Feedback& feedback, CdPath path = {},
                                                          WorkShare share = {},
                                                          const CdJoin& join = {});

// The bins below which a dimension's counts must be exact for its slope, or 0 when those counted
// settle its estimate or its stop.
int CdBinsNeeded(const CdCounts& counts, int radius);

// Crowded: the first occupied bin holds nine pairs in ten or more and no pair falls between the
// smallest and the largest fitted radius, so ln S(r) is flat and its slope of 0 would read as an
// estimate. A far outlier does this: it stretches the bins so that every other distance lands
// in the first one.
enum class CdFit { Slope, TooShort, Flat, Crowded };

struct CdEstimate {
  CdFit fit = CdFit::Slope;
  double slope = 0;  // set when fit == Slope
};

// The least-squares slope of ln S(r) on ln((r + 1) width), r = first..first + radius.
CdEstimate CorrelationSlope(const CdCounts& counts, int radius);

struct CdResult {
  std::vector<double> slopes;  // minDimension, minDimension + 1, ... up to the stop
  CdFit stop = CdFit::Slope;   // Slope: every dimension has its estimate
};

// One dimension's estimate. The lowest dimension's counts are the last the pass completes, and
// an estimate is shown only when every lower one has one, so the steps all come after the pass,
// in the order of the dimensions.
struct CdStep {
  int dimension = 0;
  double slope = 0;
};

// The slopes of the given counts, ending before the first dimension that is too short or flat.
CdResult CorrelationSlopes(const std::vector<CdCounts>& counts, const CdSettings& settings,
                           const OnStep<CdStep>& onStep = {});

// Bin counts and slopes; the slopes end before the first dimension that is too short or flat.
std::optional<CdResult> ComputeCorrelationDimension(const Signal& signal,
                                                    const CdSettings& settings, Feedback& feedback,
                                                    const OnStep<CdStep>& onStep = {});
inline std::optional<CdResult> ComputeCorrelationDimension(const Signal& signal,
                                                           const CdSettings& settings) {
  NullFeedback quiet;
  return ComputeCorrelationDimension(signal, settings, quiet);
}

// The result file: parameters as the given texts, then "Embedding Dimension,Correlation
// Dimension" and one line (firstLabel + k, slope with two decimals) per slope.
std::string CdResultFile(const std::string& minDimension, const std::string& maxDimension,
                         const std::string& delay, const std::string& radius,
                         const std::string& speed, int firstLabel,
                         const std::vector<double>& slopes);

// The correlation dimension as an analysis module (see engine/analysis/Analysis.h). A run that
// stops at a dimension too short or flat fails with that box; its earlier steps stand.
struct CdAnalysis {
  using Settings = CdSettings;
  using Result = CdResult;
  using Step = CdStep;
  static Settings Defaults(const Signal&) { return {}; }
  static Settings Clamp(Settings s, const Signal& signal);
  static std::optional<Message> Validate(const Signal& signal, const Settings& s);
  static Outcome<Result> Run(const Signal& signal, const Settings& s, Feedback& feedback,
                             const OnStep<Step>& onStep = {});
  static std::string ResultFile(const Settings& s, const Result& r);
  // The outcome of Run for slopes computed elsewhere (from counts added up over processes).
  static Outcome<Result> Finish(const Result& r);
};

}  // namespace tesmar::diagnostics
