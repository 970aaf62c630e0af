#pragma once
// The recurrence histogram: for every time lag k = 1..maxLag, the percentage of vector pairs
// (j, j + k) inside the chosen range that lie closer than the radius, i.e. the recurrence rate of
// each diagonal of the recurrence plot. Peaks show the lags at which the trajectory returns.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Signal.h"
#include "engine/rqa/Rescaling.h"

namespace tesmar::rqa {

struct HistogramSettings {
  int first = 1, last = 0;  // data points, 1-based, both inside the series
  int dimension = 3, delay = 10;
  int norm = 0;                     // DistanceNorm: 0 Euclidean, 1 Min, 2 Max
  int rescaling = RescaleAbsolute;  // Rescaling
  int radiusStep = 5;               // 1..51, each step 2 % of the largest rescaled distance
  int maxLag = 0;
};

struct HistogramResult {
  std::vector<float> percent;  // percent[k - 1] for lag k, k = 1..maxLag
  float radius = 0;            // in rescaled distance units
  // Mean or Max rescaling found every distance 0, so the distances were left as they are.
  bool unscaled = false;
};

inline constexpr const char* kInvalidOptionsCaption = "Invalid Options";
inline constexpr const char* kHistogramNoMemoryText =
    "There is not enough memory available for the use by Tesmar. Close all running applications "
    "and restart Tesmar.";
inline constexpr const char* kHistogramNoMemoryCaption = "Not enough memory";
inline constexpr const char* kHistogramUnscaledText =
    "All distances between the vectors are 0, so they cannot be rescaled; the absolute distances "
    "are used.";

// The error box text for settings that cannot be run on a series of `count` points (caption
// kInvalidOptionsCaption), or an empty string. Besides the window's own two checks (last before
// first; fewer than 101 vector starts), values no scroll bar can give but a typed text can (a
// first point below 1, a last point past the series, dimension, delay or maximum lag below 1) are
// refused here, so that no index ever leaves the series.
std::string ValidateHistogram(const HistogramSettings& settings, int count);

// Runs the distance scale pass over all pairs of vector starts first..e (e = last - (dimension -
// 1) delay) and then the lags. progress(done, total) is called from the calling thread now and
// then: with done = 0 during the scale pass, then with the number of lags finished out of maxLag;
// returning false cancels and gives std::nullopt. Throws std::invalid_argument (with the
// ValidateHistogram text) for settings that do not validate, and std::bad_alloc when the maxLag
// results cannot be held (the caller shows kHistogramNoMemoryText).
std::optional<HistogramResult> ComputeRecurrenceHistogram(
    const Signal& signal, const HistogramSettings& settings,
    const std::function<bool(int, int)>& progress = {});

// What the window shows when opened on a series of `count` points: points 1..count, dimension 3,
// delay 10, Euclidean, Absolute, radius step 5, maximum lag count div 2 but at most 500.
HistogramSettings DefaultHistogramSettings(int count);

// The window's result file: the four parameter lines with the texts given, then one line per
// lag, "k,percent" with two decimals and the given decimal point.
std::string HistogramResultFile(const std::string& dimensionText, const std::string& delayText,
                                const std::string& firstText, const std::string& lastText,
                                const std::vector<float>& percent, char decimalPoint = '.');

}  // namespace tesmar::rqa
