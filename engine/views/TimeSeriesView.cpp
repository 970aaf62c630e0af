/*
 * Picks and checks a stretch of the series for the chart. Clamp pulls both ends into 1..count,
 * Validate reports the first range check that fails, Run copies the stretch, and ResultFile writes
 * it as CSV. The two read-out functions format a pointer position.
 */
#include "engine/views/TimeSeriesView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/views/NumberFormat.h"

namespace tesmar {

TimeSeriesSettings TimeSeriesView::Clamp(Settings s, const Signal& signal) {
  // An empty series still gives the range 1..1, so the upper bound is never below the lower.
  const IntRange range{1, std::max(1, signal.count())};
  s.first = range.Clamp(s.first);
  s.last = range.Clamp(s.last);
  return s;
}

std::optional<Message> TimeSeriesView::Validate(const Signal& signal, const Settings& s) {
  const int n = signal.count();
  auto refuse = [](std::string text) { return messages::InvalidOptionsTitle(std::move(text)); };
  if (s.first < 1) return refuse("The first data point should be greater or equal to 1.");
  if (s.first > n) return refuse("The first data point should be less than " + std::to_string(n));
  if (s.last < 1) return refuse("The last data point should be greater or equal to 1.");
  if (s.last > n) return refuse("The last data point should be less than " + std::to_string(n));
  if (s.last < s.first)
    return refuse(
        "The last data point value should be greater or equal to the first data point value.");
  return std::nullopt;
}

Outcome<TimeSeriesResult> TimeSeriesView::Run(const Signal& signal, const Settings& s,
                                              Feedback& feedback, const OnStep<Step>&) {
  return GuardedRun<TimeSeriesView>(signal, s, [&]() -> std::optional<Result> {
    feedback.Start(1);
    Result r;
    r.first = s.first;
    // Both ends are inclusive and 1-based: first 3, last 5 copies x3, x4, x5. Run relies on
    // Validate having kept both ends within 1..count.
    r.values.assign(signal.values() + s.first, signal.values() + s.last + 1);
    feedback.SetProgress(1);
    return r;
  });
}

std::string TimeSeriesView::ResultFile(const Settings&, const Result& r) {
  // Each row's index is first + k, the point's position in the whole series, not its offset within
  // the stretch.
  std::string out = "Time Index,Value\n";
  for (std::size_t k = 0; k < r.values.size(); ++k)
    out +=
        std::to_string(r.first + static_cast<int>(k)) + "," + FormatGeneral(r.values[k], 9) + "\n";
  return out;
}

std::string TimeSeriesReadout(double index, double value) {
  const double t = std::trunc(index);
  // Non-finite indexes become 0, and finite ones are clamped to ±1e15 so the cast stays within
  // long long; 12.7 and 12.2 both read 12.
  const long long i = std::isfinite(t) ? static_cast<long long>(std::clamp(t, -1e15, 1e15)) : 0;
  return "Time Index = " + std::to_string(i) +
         "  Value = " + FormatFixed(static_cast<float>(value), 18, 5);
}

std::string TimeSeriesSecondsReadout(double seconds, double value) {
  char time[32];
  // %.6g keeps six significant digits: 1.25 prints as 1.25 and 1234567 as 1.23457e+06; a
  // non-finite time prints as 0.
  std::snprintf(time, sizeof time, "%.6g", std::isfinite(seconds) ? seconds : 0.0);
  return std::string("Time = ") + time +
         " s  Value = " + FormatFixed(static_cast<float>(value), 18, 5);
}

}  // namespace tesmar
