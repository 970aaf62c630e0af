#pragma once
// Recurrence quantification of one epoch: the eleven measures of the upper triangle of the
// epoch's recurrence plot, the range rules and defaults of the RQA window, and its result file.

#include <optional>
#include <string>
#include <vector>

#include "engine/input/Signal.h"
#include "engine/rqa/PairScan.h"
#include "engine/rqa/Rescaling.h"

namespace tesmar::rqa {

struct RqaSettings {
  int dimension = 3;
  int delay = 10;
  int norm = 0;  // DistanceNorm code
  int rescaling = RescaleMean;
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

// Empty when the settings can be computed on a series of `count` samples; otherwise the reason
// (an epoch of fewer than 5 points, vectors past the end of the series, a code out of range).
std::string ValidateRqaSettings(const RqaSettings& s, int count);

// The measures of epoch `epoch` (0-based). The hook receives the number of first indices of the
// main pass finished so far (0 .. L - 1, L the epoch length), from the calling thread only, at
// least every few milliseconds of work and once at the end; returning false cancels, and the
// result is then std::nullopt. Throws std::invalid_argument with the text of
// ValidateRqaSettings when the settings or the epoch do not fit the series.
std::optional<RqaEpochResult> ComputeRqaEpoch(const Signal& signal, const RqaSettings& s, int epoch,
                                              const RowHook& hook = {});

// The maxima of the window's scroll bars for the current values.
struct RqaRanges {
  int delayMax = 1;
  int firstStartMax = 1;
  int firstEndMax = 1;
  int shiftMax = 0;
  int epochsMax = 1;
  int lineMax = 2;
  bool epochsEnabled = true;  // false while the shift is 0
};

// Brings the fields into range as the window's range rules do, running the rules from
// `fromRule` ('A' delay, 'B' first start, 'C' first end, 'D' shift, 'E' epochs, 'F' line) to the
// end. From 'A' the dimension is first held to 1 .. min(100, count - 4) and dimension 1 sets the
// delay to 1. Values below a bar's minimum are raised to it. A series too short for any epoch
// leaves settings that ValidateRqaSettings refuses.
RqaRanges ApplyRqaConstraints(RqaSettings& s, int count, char fromRule = 'A');

// The window's defaults for a series of `count` samples (N = 1000 gives 9 epochs).
RqaSettings DefaultRqaSettings(int count);

// The result file of the window's Save Results: the settings block, the column line and one line
// per epoch; CR LF line ends and a decimal point whatever the locale.
std::string RqaResultFile(const RqaSettings& s, const std::vector<RqaEpochResult>& results);

}  // namespace tesmar::rqa
