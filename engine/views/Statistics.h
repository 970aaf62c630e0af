#pragma once
// The general statistics of the whole series: count, extremes, mean, sample variance and
// standard deviation, adjusted skewness and excess kurtosis. Computed in double with two passes
// (mean first, then the centred powers) so that a series with a large mean and a small spread
// keeps its variance; a figure whose formula divides by zero is "undefined", never NaN.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/Analysis.h"
#include "engine/input/Signal.h"

namespace tesmar {

struct StatisticsSettings {};  // always the whole series

struct StatisticsResult {
  int points = 0;
  double minimum = 0, maximum = 0, mean = 0;
  std::optional<double> variance, standardDeviation;  // n >= 2
  std::optional<double> skewness;                     // n >= 3 and a spread
  std::optional<double> kurtosis;                     // n >= 4 and a spread
  double rate = 0;  // samples per second, 0 when the file did not say
};

struct StatisticsStep {};

inline constexpr const char* kUndefinedStatistic = "undefined";

// The eight figures as the window's boxes show them, in the window's order: the batch field name
// and the text (N in general form; the others rounded to 6 significant digits, 4 decimals).
// A series whose sampling rate is known adds it and its duration in seconds.
std::vector<std::pair<std::string, std::string>> StatisticsTexts(const StatisticsResult& r,
                                                                 char decimalPoint = '.');

struct StatisticsAnalysis {
  using Settings = StatisticsSettings;
  using Result = StatisticsResult;
  using Step = StatisticsStep;
  static Settings Defaults(const Signal&) { return {}; }
  static Settings Clamp(Settings s, const Signal&) { return s; }
  static std::optional<Message> Validate(const Signal& signal, const Settings&);
  static Outcome<Result> Run(const Signal& signal, const Settings& s, Feedback& feedback,
                             const OnStep<Step>& onStep = {});
  // The "name: value" lines of StatisticsTexts.
  static std::string ResultFile(const Settings& s, const Result& r);
};

}  // namespace tesmar
