#pragma once
// Global false nearest neighbours: for every embedding dimension m of a range, the percentage of
// reference vectors whose nearest neighbour's next sample differs from the reference's next
// sample by more than the reference's own last step. The dimension with the smallest percentage
// is the suggested embedding dimension.

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Signal.h"

namespace tesmar::diagnostics {

struct FnnSettings {
  int minDimension = 1;
  int maxDimension = 10;
  int delay = 10;
  int speed = 10;  // every speed-th vector is a reference point; all vectors are candidates
};

struct FnnResult {
  std::vector<float> percent;  // percent[k] for dimension minDimension + k
  int bestDimension = 0;       // the lowest dimension with the smallest percentage
  float bestPercent = 1000000.0f;
  bool operator==(const FnnResult&) const = default;
};

// What a run reports after each finished dimension.
struct FnnStep {
  int dimension = 0;
  float percent = 0;
  int progress = 0;  // trunc(100 * work of the finished dimensions / all work)
};

// Reporting and cancelling. cancelled is polled often (between blocks of reference points);
// dimensionDone may return false to cancel as well. Both may be empty.
struct FnnObserver {
  std::function<bool()> cancelled;
  std::function<bool(const FnnStep&)> dimensionDone;
};

inline constexpr const char* kFnnInvalidCaption = "Invalid options";
inline constexpr const char* kFnnOrderText =
    "Maximum embedding dimension should be greater or equal to minimum embeddin dimension.";
inline constexpr const char* kFnnTooShortText =
    "There is not enough data for analysis. Either your data file is too short, time delay is "
    "too high, or maximum embedding dimension is too high.";
inline constexpr const char* kFnnNoMemoryText =
    "There is not enough memory available for the use by Tesmar.\nClose all running applications "
    "and restart Tesmar.";
inline constexpr const char* kFnnNoMemoryCaption = "Error: Not enough memory";

// The error text for settings that cannot run on `count` samples (caption kFnnInvalidCaption),
// or "". Besides the window's two checks, values no control can give (a dimension, delay or speed
// below 1) are refused with the too-short text, so no index ever leaves the series.
std::string ValidateFnn(const FnnSettings& settings, int count);

// The squared distance of the vectors starting at i and j: differences and the running sum in
// single precision, the square of each difference exact (a float's square fits a double).
inline float FnnSquaredDistance(const float* x, int i, int j, int dimension, int delay) {
  float sum = 0;
  for (int c = 0; c < dimension; ++c) {
    const float d = x[j + c * delay] - x[i + c * delay];
    sum = static_cast<float>(static_cast<double>(sum) + static_cast<double>(d) * d);
  }
  return sum;
}

// How the neighbour of one reference point is settled, shared by the fast and the plain search.
// nearest/nearestJ: the candidate with the smallest squared distance, the lowest start among
// equal ones (distances that overflow to infinity count as equal). carried: the neighbour of the
// previous reference point of the run (0 before the first). Returns the neighbour to judge with.
inline int FnnSettleNeighbor(float nearest, int nearestJ, int carried, int dimension, int delay,
                             int count) {
  if (nearest < 1000000.0f) return nearestJ;
  // No candidate below 1 000 000: the previous reference's neighbour carries over, unless there
  // is none yet or its successor would lie past the end; then the reference's own nearest.
  const int b = (dimension - 1) * delay;
  if (carried > 0 && carried + b + 1 <= count) return carried;
  return nearestJ;
}

// True when the neighbour nn of reference i is false at this dimension.
inline bool FnnIsFalse(const float* x, int i, int nn, int dimension, int delay) {
  const int b = (dimension - 1) * delay;
  // d1 in extended precision, d2 rounded to single precision.
  const long double d1 = std::fabs(static_cast<long double>(x[i + b + 1]) - x[nn + b + 1]);
  const float d2 = static_cast<float>(std::fabs(static_cast<long double>(x[i + b + 1]) - x[i + b]));
  return d1 > d2;
}

// Records a finished dimension, shared by the fast and the plain search: its percentage, the
// lowest dimension with the smallest one so far, and the report. False when the observer cancels.
inline bool FnnFinishDimension(int dimension, float falseCount, float tested, float doneWork,
                               float totalWork, FnnResult& result, const FnnObserver& observer) {
  const float percent = static_cast<float>(static_cast<long double>(falseCount) / tested * 100);
  if (percent < result.bestPercent) {
    result.bestPercent = percent;
    result.bestDimension = dimension;
  }
  result.percent.push_back(percent);
  const FnnStep step{dimension, percent, static_cast<int>(100.0L * doneWork / totalWork)};
  return !observer.dimensionDone || observer.dimensionDone(step);
}

// The run over dimensions minDimension..maxDimension. The last vector of a dimension (start
// C_m = N - (m - 1) delay) has no successor inside the series, so it is neither a reference nor
// a candidate: references are i = 1, 1 + speed, ... <= C_m - 1 and candidates 1..C_m - 1.
// std::nullopt when cancelled. Throws std::invalid_argument (the ValidateFnn text) for settings
// that do not validate and std::bad_alloc when the search index cannot be held.
std::optional<FnnResult> ComputeFalseNearestNeighbors(const Signal& signal,
                                                      const FnnSettings& settings,
                                                      const FnnObserver& observer = {});

// What the window shows when opened: dimensions 1..10, delay 10, speed 10.
inline FnnSettings DefaultFnnSettings() { return {}; }

// The window's result file: the four parameter lines with the texts given, then one line per
// dimension, "m,percent" with two decimals, m counted from firstDimension.
std::string FnnResultFile(const std::string& minText, const std::string& maxText,
                          const std::string& delayText, const std::string& speedText,
                          int firstDimension, const std::vector<float>& percent,
                          char decimalPoint = '.');

}  // namespace tesmar::diagnostics
