#pragma once
// Recurrence quantification of epochs that slide along the series: the eleven measures of the
// upper triangle of each epoch's recurrence plot, the ranges and range rules of the RQA window,
// its defaults and its result file.

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/Analysis.h"
#include "engine/analysis/Embedding.h"
#include "engine/input/Signal.h"
#include "engine/rqa/PairScan.h"
#include "engine/rqa/Rescaling.h"

namespace tesmar::rqa {

struct RqaSettings {
  Embedding embedding{3, 10, Norm::Euclidean};
  Rescaling rescaling = Rescaling::Mean;
  float radius = 1.5f;  // in rescaled distance units
  int minLine = 10;
  int firstStart = 1;  // first and last sample of the first epoch, 1-based
  int firstEnd = 100;
  int shift = 100;
  int epochs = 1;
};

// Each measure is -1 where it is undefined for the epoch.
struct RqaEpochResult {
  float mean = 0;
  float stdev = 0;
  float meanDist = 0;
  float recurrence = 0;
  float determinism = 0;
  float laminarity = 0;
  float trappingTime = 0;
  float ratio = 0;
  float entropy = 0;
  float maxLine = 0;
  float trend = 0;
  // Mean or Maximum rescaling was asked for but the epoch's mean or largest distance is 0 (or
  // so small that 100 / it is not a finite float): the distances were used as they are.
  bool unscaled = false;
};

struct RqaResult {
  std::vector<RqaEpochResult> epochs;  // in order, from the first epoch
};

// One epoch, reported as soon as it is known; epoch counts from 0.
struct RqaStep {
  int epoch = 0;
  RqaEpochResult result;
};

inline constexpr const char* kRqaRadiusText = "Radius must be a numerical value.";
inline constexpr const char* kRqaRadiusCaption = "Invalid Radius";

// Empty when the settings can be computed on a series of `count` samples; otherwise the reason
// (an epoch of fewer than 5 points, vectors past the end of the series, a code out of range).
std::string ValidateRqaSettings(const RqaSettings& s, int count);

// The progress units of one epoch: one per pair of each pass over the epoch's upper triangle
// (the rescaling pass, when there is one, the diagonals and the columns).
double RqaEpochWork(const RqaSettings& s);

// The measures of epoch `epoch` (0-based). Progress moves from progressBefore by
// RqaEpochWork(s) units, from the calling thread; the caller announces the total. The result is
// std::nullopt when the feedback is cancelled. Throws std::invalid_argument with the text of
// ValidateRqaSettings when the settings or the epoch do not fit the series.
std::optional<RqaEpochResult> ComputeRqaEpoch(const Signal& signal, const RqaSettings& s, int epoch,
                                              Feedback& feedback, double progressBefore = 0);
inline std::optional<RqaEpochResult> ComputeRqaEpoch(const Signal& signal, const RqaSettings& s,
                                                     int epoch) {
  NullFeedback quiet;
  return ComputeRqaEpoch(signal, s, epoch, quiet);
}

// The window's scroll bars, in the order their range rules run.
enum class RqaControl { Dimension, Delay, FirstStart, FirstEnd, Shift, Epochs, Line };

// The ranges of the window's scroll bars for the values in s on a series of `count` samples.
struct RqaRanges {
  IntRange dimension, delay, firstStart, firstEnd, shift, epochs, line;
  bool delayEnabled = true;   // false at dimension 1
  bool epochsEnabled = true;  // false while the shift is 0
  bool operator==(const RqaRanges&) const = default;
};
RqaRanges RqaRangesFor(const RqaSettings& s, int count);

// The window's range rules after the control `moved` took a new value: its rule and every rule
// after it bring the values into their ranges (the dimension to at most count - 4, dimension 1
// sets the delay to 1, the first epoch keeps at least 5 points, shift 0 means one epoch, epochs
// only ever go down). A series too short for any epoch leaves settings that ValidateRqaSettings
// refuses. The ranges for the values now held.
RqaRanges MoveRqaControl(RqaSettings& s, int count, RqaControl moved);

// The window's defaults for a series of `count` samples (N = 1000 gives 9 epochs).
RqaSettings DefaultRqaSettings(int count);

// The result file of the window's Save Results: the settings block, the column line and one line
// per epoch; CR LF line ends and a decimal point whatever the locale.
std::string RqaResultFile(const RqaSettings& s, const std::vector<RqaEpochResult>& results);

// The note of a run in which `epochs` epochs could not be rescaled.
Message RqaUnscaledNote(int epochs);

// RQA as an analysis module (see engine/analysis/Analysis.h).
struct RqaAnalysis {
  using Settings = RqaSettings;
  using Result = RqaResult;
  using Step = RqaStep;
  static Settings Defaults(const Signal& signal) { return DefaultRqaSettings(signal.count()); }
  // From the defaults, every control whose value in s differs from its default is moved to it,
  // in the order of the controls, and its range rules run: the values a user reaches by moving
  // those controls one after the other. The delay is not moved at dimension 1, nor the epochs at
  // shift 0 (their bars are disabled then).
  static Settings Clamp(Settings s, const Signal& signal);
  // A radius that is not a finite number, then the settings' own checks.
  static std::optional<Message> Validate(const Signal& signal, const Settings& s);
  // Progress runs over all epochs at once; an epoch that could not be rescaled is a note.
  static Outcome<Result> Run(const Signal& signal, const Settings& s, Feedback& feedback,
                             const OnStep<Step>& onStep = {});
  static std::string ResultFile(const Settings& s, const Result& r) {
    return RqaResultFile(s, r.epochs);
  }
};

}  // namespace tesmar::rqa
