#pragma once
// Global false nearest neighbours: for every embedding dimension m of a range, the percentage of
// reference vectors whose nearest neighbour's next sample differs from the reference's next
// sample by more than the reference's own last step. The dimension with the smallest percentage
// is the suggested embedding dimension. The criterion of Kennel, Brown and Abarbanel can be
// chosen instead (engine/field/KennelFalseNeighbors.h).

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/Analysis.h"
#include "engine/analysis/FloatRange.h"
#include "engine/analysis/WorkShare.h"
#include "engine/input/Signal.h"

namespace tesmar::diagnostics {

// The program's own test (the next sample's step) or Kennel's (the growth of the distance with
// one more coordinate, and its size against the attractor's).
enum class FnnCriterion { NextSample, Kennel };

struct FnnSettings {
  int minDimension = 1;
  int maxDimension = 10;
  int delay = 10;
  int speed = 10;  // every speed-th vector is a reference point; all vectors are candidates
  FnnCriterion criterion = FnnCriterion::NextSample;
  // Kennel's criterion only: neighbours j of i need |i - j| >= theiler; a neighbour is false
  // when the new coordinate's difference exceeds rtol times the distance, or the distance with
  // it exceeds atol times the series' standard deviation; the suggested dimension is the first
  // whose percentage is below threshold.
  int theiler = 1;
  double rtol = 15;
  double atol = 2;
  double threshold = 1;
};

struct FnnResult {
  std::vector<float> percent;  // percent[k] for dimension minDimension + k
  int bestDimension = 0;       // the lowest dimension with the smallest percentage
  float bestPercent = 1000000.0f;
  // Kennel's criterion: per dimension the false neighbours and the references that had a
  // neighbour (percent then holds their ratio, -1 when none had one); bestDimension is the
  // first dimension below the threshold, -1 when none is.
  std::vector<long long> falseCount, tested;
  bool operator==(const FnnResult&) const = default;
};

// What a run reports after each finished dimension.
struct FnnStep {
  int dimension = 0;
  float percent = 0;
};

// The ranges of the window's scroll bars and track bar.
struct FnnRanges {
  IntRange minDimension, maxDimension, delay, speed, theiler;
};
inline constexpr FnnRanges kFnnRanges{{1, 100}, {1, 100}, {1, 100}, {1, 30}, {1, 100000}};

inline constexpr const char* kFnnOrderText =
    "Maximum embedding dimension should be greater or equal to minimum embeddin dimension.";
inline constexpr const char* kFnnTooShortText =
    "There is not enough data for analysis. Either your data file is too short, time delay is "
    "too high, or maximum embedding dimension is too high.";

// The error text for settings that cannot run on `count` samples (caption "Invalid options"),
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
  const long long b = (dimension - 1LL) * delay;
  if (carried > 0 && carried + b + 1 <= count) return carried;
  return nearestJ;
}

// True when the neighbour nn of reference i is false at this dimension.
inline bool FnnIsFalse(const float* x, int i, int nn, int dimension, int delay) {
  const int b = (dimension - 1) * delay;
  // d1 in extended precision, d2 rounded to single precision.
  const long double d1 = std::fabs(static_cast<long double>(x[i + b + 1]) - x[nn + b + 1]);
  const float d2 = RequireFinite(
      static_cast<float>(std::fabs(static_cast<long double>(x[i + b + 1]) - x[i + b])),
      "The difference between two successive values");
  return d1 > d2;
}

// The work of the run in single precision, as the progress arithmetic has it: N - m delay summed
// over the dimensions.
inline float FnnTotalWork(const FnnSettings& s, int count) {
  float total = 0;
  for (int m = s.minDimension; m <= s.maxDimension; ++m)
    total += static_cast<float>(count - m * s.delay);
  return total;
}

// Records a finished dimension, shared by the fast and the plain search: its percentage, the
// lowest dimension with the smallest one so far, the step and the progress (doneWork grows by
// the dimension's work). False when the run is cancelled.
inline bool FnnFinishDimension(int dimension, float falseCount, float tested, int count, int delay,
                               float& doneWork, FnnResult& result, Feedback& feedback,
                               const OnStep<FnnStep>& onStep) {
  const float percent = static_cast<float>(static_cast<long double>(falseCount) / tested * 100);
  if (percent < result.bestPercent) {
    result.bestPercent = percent;
    result.bestDimension = dimension;
  }
  result.percent.push_back(percent);
  if (onStep) onStep({dimension, percent});
  doneWork += static_cast<float>(count - dimension * delay);
  feedback.SetProgress(doneWork);
  return !feedback.Canceled();
}

// The run over dimensions minDimension..maxDimension. The last vector of a dimension (start
// C_m = N - (m - 1) delay) has no successor inside the series, so it is neither a reference nor
// a candidate: references are i = 1, 1 + speed, ... <= C_m - 1 and candidates 1..C_m - 1.
// Progress counts the work N - m delay of the finished dimensions out of FnnTotalWork; each
// finished dimension is a step. std::nullopt when cancelled. Throws std::invalid_argument (the
// ValidateFnn text) for settings that do not validate and std::bad_alloc when the search index
// cannot be held.
std::optional<FnnResult> ComputeFalseNearestNeighbors(const Signal& signal,
                                                      const FnnSettings& settings,
                                                      Feedback& feedback,
                                                      const OnStep<FnnStep>& onStep = {});
inline std::optional<FnnResult> ComputeFalseNearestNeighbors(const Signal& signal,
                                                             const FnnSettings& settings) {
  NullFeedback quiet;
  return ComputeFalseNearestNeighbors(signal, settings, quiet);
}

// The run in two parts, for a run shared among processes: the nearest neighbours of the
// reference points r (i = 1 + r speed) of every dimension with r in a share, and then the
// judging of all of them in order, which carries a neighbour from one reference point to the
// next. Each search gives what a whole run's gives, so the parts put together give the bytes of
// a whole run. FnnShareNeighbors validates and announces the work, as the whole run does, and
// reports each dimension's work when its search is done.
struct FnnNeighbors {
  std::vector<float> distance;  // squared, per reference point in order
  std::vector<int> start;
};
int FnnReferences(const FnnSettings& settings, int count, int dimension);
std::optional<std::vector<FnnNeighbors>> FnnShareNeighbors(const Signal& signal,
                                                           const FnnSettings& settings,
                                                           Feedback& feedback, WorkShare share);
FnnResult FnnFromNeighbors(const Signal& signal, const FnnSettings& settings,
                           const std::vector<FnnNeighbors>& neighbors);

// The window's result file: the four parameter lines with the texts given, then one line per
// dimension, "m,percent" with two decimals, m counted from firstDimension.
std::string FnnResultFile(const std::string& minText, const std::string& maxText,
                          const std::string& delayText, const std::string& speedText,
                          int firstDimension, const std::vector<float>& percent,
                          char decimalPoint = '.');

// Global false nearest neighbours as an analysis module (see engine/analysis/Analysis.h). The
// window opens with dimensions 1..10, delay 10, speed 10.
struct FnnAnalysis {
  using Settings = FnnSettings;
  using Result = FnnResult;
  using Step = FnnStep;
  static Settings Defaults(const Signal&) { return {}; }
  static Settings Clamp(Settings s, const Signal& signal);
  static std::optional<Message> Validate(const Signal& signal, const Settings& s);
  static Outcome<Result> Run(const Signal& signal, const Settings& s, Feedback& feedback,
                             const OnStep<Step>& onStep = {});
  static std::string ResultFile(const Settings& s, const Result& r);
};

}  // namespace tesmar::diagnostics
