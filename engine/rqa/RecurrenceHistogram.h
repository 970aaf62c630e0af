#pragma once
// The recurrence histogram: for every time lag k = 1..maxLag, the percentage of vector pairs
// (j, j + k) inside the chosen range that lie closer than the radius, i.e. the recurrence rate of
// each diagonal of the recurrence plot. Peaks show the lags at which the trajectory returns.

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/Analysis.h"
#include "engine/analysis/Embedding.h"
#include "engine/analysis/WorkShare.h"
#include "engine/input/Signal.h"
#include "engine/rqa/Rescaling.h"

namespace tesmar::rqa {

struct HistogramSettings {
  int first = 1, last = 0;  // data points, 1-based, both inside the series
  Embedding embedding{3, 10, Norm::Euclidean};
  Rescaling rescaling = Rescaling::Absolute;
  int radiusStep = 5;  // 1..51, each step 2 % of the largest rescaled distance
  int maxLag = 0;
};

struct HistogramResult {
  std::vector<float> percent;  // percent[k - 1] for lag k, k = 1..maxLag
  float radius = 0;            // in rescaled distance units
  // Mean or Max rescaling found every distance 0, so the distances were left as they are.
  bool unscaled = false;
};

inline constexpr const char* kHistogramUnscaledText =
    "All distances between the vectors are 0, so they cannot be rescaled; the absolute distances "
    "are used.";

// The error box text for settings that cannot be run on a series of `count` points (caption
// "Invalid Options"), or an empty string. Besides the window's own two checks (last before
// first; fewer than 101 vector starts), values no scroll bar can give but a typed text can (a
// first point below 1, a last point past the series, dimension, delay or maximum lag below 1) are
// refused here, so that no index ever leaves the series.
std::string ValidateHistogram(const HistogramSettings& settings, int count);

// The progress units of a run: one per pair of the distance scale pass over the vector starts
// first..e (e = last - (dimension - 1) delay), then one per pair of each lag.
double HistogramWork(const HistogramSettings& settings);

// Runs the distance scale pass and then the lags. Progress starts at 0 of HistogramWork units
// and moves through both passes from the calling thread; the run stops (std::nullopt) when the
// feedback is cancelled. Throws std::invalid_argument (with the ValidateHistogram text) for
// settings that do not validate, and std::bad_alloc when the maxLag results cannot be held.
std::optional<HistogramResult> ComputeRecurrenceHistogram(const Signal& signal,
                                                          const HistogramSettings& settings,
                                                          Feedback& feedback);
inline std::optional<HistogramResult> ComputeRecurrenceHistogram(
    const Signal& signal, const HistogramSettings& settings) {
  NullFeedback quiet;
  return ComputeRecurrenceHistogram(signal, settings, quiet);
}

// The run in its parts, for a run shared among processes (ComputeRecurrenceHistogram is their
// whole): the scale pass's blocks of rows (ScanPairBlocks) of a share, then from all blocks the
// radius, then the recurrent pairs of the lags k with k - 1 in a share, then from the counts of
// all lags the result. Counts are whole numbers and each block is independent of the others, so
// the parts put together give the bytes of a whole run. Progress runs as in a whole run, each
// item of the share standing for one of every part. The first part announces the work; it
// throws as ComputeRecurrenceHistogram does.
struct HistogramScale {
  long double c = 1;  // rescaling factor
  float radius = 0;
  bool unscaled = false;
};
std::optional<std::vector<double>> HistogramScaleBlocks(const Signal& signal,
                                                        const HistogramSettings& settings,
                                                        Feedback& feedback, WorkShare share);
HistogramScale HistogramScaleOf(const HistogramSettings& settings,
                                const std::vector<double>& blocks);
// counts[k - 1] for the lags of the share, 0 for the others.
std::optional<std::vector<long long>> HistogramLagCounts(const Signal& signal,
                                                         const HistogramSettings& settings,
                                                         const HistogramScale& scale,
                                                         Feedback& feedback, WorkShare share);
HistogramResult HistogramFromCounts(const HistogramSettings& settings, const HistogramScale& scale,
                                    const std::vector<long long>& counts);

// The scale pass compares every pair of vectors, so a run's time grows with the square of its
// points (1 000 000 points: about 5 * 10^11 pairs). The estimate is the distance components of
// the run divided by a rate per core calibrated once on the development machine (see
// docs/performance.md), so it is rough: another machine, or one busy with other work, differs.
inline constexpr double kHistogramComponentsPerCoreSecond = 2.5e9;
double HistogramSeconds(const HistogramSettings& settings, int cores);
// "About 5.0e+11 pairs of vectors (the time grows with the square of the points): about 5 min on
// 2 cores." for a run of two seconds or more, else an empty string.
std::string HistogramEstimateText(const HistogramSettings& settings, int cores);

// What the window shows when opened on a series of `count` points: points 1..count, dimension 3,
// delay 10, Euclidean, Absolute, radius step 5, maximum lag count div 2 but at most 500.
HistogramSettings DefaultHistogramSettings(int count);

// The window's result file: the four parameter lines with the texts given, then one line per
// lag, "k,percent" with two decimals and the given decimal point.
std::string HistogramResultFile(const std::string& dimensionText, const std::string& delayText,
                                const std::string& firstText, const std::string& lastText,
                                const std::vector<float>& percent, char decimalPoint = '.');

// The ranges of the window's controls on a series of `count` points.
struct HistogramRanges {
  IntRange dimension, delay, first, last, radiusStep, maxLag;
};
HistogramRanges HistogramRangesFor(int count);

// The recurrence histogram as an analysis module (see engine/analysis/Analysis.h).
struct HistogramAnalysis {
  using Settings = HistogramSettings;
  using Result = HistogramResult;
  struct Step {};  // the chart is drawn when the run is over
  static Settings Defaults(const Signal& signal) {
    return DefaultHistogramSettings(signal.count());
  }
  static Settings Clamp(Settings s, const Signal& signal);
  static std::optional<Message> Validate(const Signal& signal, const Settings& s);
  // A run that could not rescale its distances has a note.
  static Outcome<Result> Run(const Signal& signal, const Settings& s, Feedback& feedback,
                             const OnStep<Step>& onStep = {});
  static std::string ResultFile(const Settings& s, const Result& r);
  // The outcome of Run for a result put together from the parts of a shared run.
  static Outcome<Result> Finish(Result r);
};

}  // namespace tesmar::rqa
