#pragma once
// Average mutual information: for every time lag 0..maxLag, how much knowing x_i tells about
// x_{i+lag}, in bits, estimated from equal-width histograms of the reference points first..e
// (e = last - (maxLag + 1)). The lag where the curve first stops falling is the usual choice of
// time delay for an embedding.

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/Analysis.h"
#include "engine/input/Signal.h"

namespace tesmar::diagnostics {

struct AmiSettings {
  int first = 1, last = 0;  // data points, 1-based
  int maxLag = 100;         // 1..200 in the window
  int detail = 15;          // 0..30: more detail gives more bins
};

struct AmiResult {
  std::vector<double> ami;  // ami[lag], lag = 0..maxLag, in bits
  int firstMinimum = 0;     // FirstAmiMinimum(ami)
  int bins = 0;
};

inline constexpr const char* kAmiLastBeforeFirstText =
    "Last data point must be greater or equal to first data point.";
inline constexpr const char* kAmiNotEnoughDataText =
    "There is not enough data for analysis. Either your signal is too short, or you selected a "
    "too narrow range between the first and the last data point, or the maximum lag value is too "
    "high.";
inline constexpr const char* kAmiConstantText =
    "All reference data points (from the first data point to the last data point minus the "
    "maximum lag minus 1) have the same value, so their histogram has no width and average "
    "mutual information cannot be estimated. Choose another range of data points.";

// What the window shows when opened on a series of `count` points.
AmiSettings DefaultAmiSettings(int count);

// The error box text for settings that cannot be run (caption kAmiInvalidOptionsCaption), or an
// empty string. Besides the window's two checks, a first point below 1 or a last point past the
// series (a typed value no scroll bar gives) is refused as not enough data, and reference values
// that are all equal (bin width 0, where every bin index would be a division by zero) are
// refused with kAmiConstantText.
std::string ValidateAmi(const Signal& signal, const AmiSettings& settings);

// B = trunc(sqrt(n) * detail / 30 + 3), at least 3 and at most trunc(sqrt(n)).
int AmiBinCount(int referencePoints, int detail);

// The last lag of the initial strictly falling run, each value compared with the previous one
// rounded to float: 0 when ami[1] >= ami[0], ami.size() - 1 when the curve falls all the way.
int FirstAmiMinimum(const std::vector<double>& ami);

// One point of the curve, reported in lag order as soon as it is known.
struct AmiStep {
  int lag = 0;
  double ami = 0;
};

// The curve for lags 0..maxLag; progress counts finished lags out of maxLag + 1, and the run
// stops (std::nullopt) when the feedback is cancelled. Throws std::invalid_argument (with the
// ValidateAmi text) for settings that do not validate and std::bad_alloc when the tables cannot
// be held. Lags are computed in parallel; the values do not depend on the number of threads.
std::optional<AmiResult> ComputeAmi(const Signal& signal, const AmiSettings& settings,
                                    Feedback& feedback, const OnStep<AmiStep>& onStep = {});
inline std::optional<AmiResult> ComputeAmi(const Signal& signal, const AmiSettings& settings) {
  NullFeedback quiet;
  return ComputeAmi(signal, settings, quiet);
}

// The window's result file: the four parameter lines with the texts given, then "Time Lag,AMI"
// and one line per chart point, "lag,value" with two decimals.
std::string AmiResultFile(const std::string& firstText, const std::string& lastText,
                          const std::string& maxLagText, const std::string& detailText,
                          const std::vector<double>& ami, char decimalPoint = '.');

// The ranges of the window's controls on a series of `count` points.
struct AmiRanges {
  IntRange first, last, maxLag, detail;
};
AmiRanges AmiRangesFor(int count);

// Average mutual information as an analysis module (see engine/analysis/Analysis.h).
struct AmiAnalysis {
  using Settings = AmiSettings;
  using Result = AmiResult;
  using Step = AmiStep;
  static Settings Defaults(const Signal& signal) { return DefaultAmiSettings(signal.count()); }
  static Settings Clamp(Settings s, const Signal& signal);
  static std::optional<Message> Validate(const Signal& signal, const Settings& s);
  static Outcome<Result> Run(const Signal& signal, const Settings& s, Feedback& feedback,
                             const OnStep<Step>& onStep = {});
  static std::string ResultFile(const Settings& s, const Result& r);
};

}  // namespace tesmar::diagnostics
