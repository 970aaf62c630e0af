#pragma once
// A stretch first..last of the series as the time series chart draws it: the k-th point (from
// 0) is x_{first+k}, so the bottom axis counts positions from the first shown point.

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/Analysis.h"
#include "engine/input/Signal.h"

namespace tesmar {

struct TimeSeriesSettings {
  int first = 1, last = 1;
};

struct TimeSeriesResult {
  int first = 1;
  std::vector<float> values;  // x_first..x_last
};

struct TimeSeriesView {
  using Settings = TimeSeriesSettings;
  using Result = TimeSeriesResult;
  struct Step {};
  static Settings Defaults(const Signal& signal) { return {1, std::max(1, signal.count())}; }
  static Settings Clamp(Settings s, const Signal& signal);
  // The five range checks, in their order.
  static std::optional<Message> Validate(const Signal& signal, const Settings& s);
  static Outcome<Result> Run(const Signal& signal, const Settings& s, Feedback& feedback,
                             const OnStep<Step>& onStep = {});
  // "Time Index,Value" and one line per shown point.
  static std::string ResultFile(const Settings& s, const Result& r);
};

// The pointer read-out: "Time Index = 12  Value = 0.12346" (index truncated, value rounded to
// single precision, five decimals).
std::string TimeSeriesReadout(double index, double value);
// The same for a chart in seconds (a series that knows its sampling rate): "Time = 1.25 s ...".
std::string TimeSeriesSecondsReadout(double seconds, double value);

}  // namespace tesmar
