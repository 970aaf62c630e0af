/*
 * Summary statistics of a series read from its 1-based values. Validate refuses an empty series.
 * Run makes two passes, extremes and sum and then centred powers, and sets only the figures its
 * count and spread allow. StatisticsTexts turns a result into named texts, which ResultFile writes
 * one per line.
 */
#include "engine/views/Statistics.h"

#include <cmath>

#include "engine/views/NumberFormat.h"

namespace tesmar {

std::optional<Message> StatisticsAnalysis::Validate(const Signal& signal, const Settings&) {
  if (signal.empty()) return Message{MessageKind::Error, "No series is loaded.", "Tesmar"};
  return std::nullopt;
}

Outcome<StatisticsResult> StatisticsAnalysis::Run(const Signal& signal, const Settings& s,
                                                  Feedback& feedback, const OnStep<Step>&) {
  return GuardedRun<StatisticsAnalysis>(signal, s, [&]() -> std::optional<Result> {
    const int n = signal.count();
    // Values are held from index 1, so x[0] is the first value; seeding lo and hi with it relies
    // on Validate having refused an empty series.
    const float* x = signal.values() + 1;
    // Progress spans two passes of n steps each, reported as n after the first pass and 2n after
    // the second.
    feedback.Start(2.0 * n);
    Result r;
    r.points = n;
    r.rate = signal.rate();
    double sum = 0, lo = x[0], hi = x[0];
    for (int i = 0; i < n; ++i) {
      const double v = x[i];
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
      sum += v;
    }
    r.minimum = lo;
    r.maximum = hi;
    r.mean = sum / n;
    feedback.SetProgress(n);
    // Centred sums: the mean's own rounding error is taken out by the first-order term.
    double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    for (int i = 0; i < n; ++i) {
      const double d = x[i] - r.mean;
      const double d2 = d * d;
      s1 += d;
      s2 += d2;
      s3 += d2 * d;
      s4 += d2 * d2;
    }
    feedback.SetProgress(2.0 * n);
    if (n < 2) return r;
    const double nn = n;
    // s1 is the sum of deviations, zero in exact arithmetic, so subtracting s1²/n removes what the
    // rounded mean leaves. For 1, 2, 3, 4: mean 2.5, s1 = 0, s2 = 5, variance 5/3.
    const double m2 = s2 - s1 * s1 / nn;
    const double variance = m2 / (nn - 1);
    r.variance = variance;
    r.standardDeviation = std::sqrt(variance);
    if (!(variance > 0)) return r;  // a constant series: no shape to speak of
    const double sd = *r.standardDeviation;
    const double z3 = s3 / (sd * sd * sd), z4 = s4 / (variance * variance);
    // Adjusted skewness is n/((n-1)(n-2)) times Σd³/sd³. For 1, 2, 3, 4 the cubes cancel, so s3 =
    // 0 and the skewness is 0.
    if (n >= 3) r.skewness = nn / ((nn - 1) * (nn - 2)) * z3;
    if (n >= 4)
      r.kurtosis = nn * (nn + 1) / ((nn - 1) * (nn - 2) * (nn - 3)) * z4 -
                   3 * (nn - 1) * (nn - 1) / ((nn - 2) * (nn - 3));
    return r;
  });
}

std::vector<std::pair<std::string, std::string>> StatisticsTexts(const StatisticsResult& r,
                                                                 char decimalPoint) {
  auto text = [decimalPoint](std::optional<double> v) -> std::string {
    return v ? FormatFixed(*v, 6, 4, decimalPoint) : kUndefinedStatistic;
  };
  std::vector<std::pair<std::string, std::string>> texts = {
      {"points", FormatGeneral(r.points, 15, decimalPoint)},
      {"minimum", text(r.minimum)},
      {"maximum", text(r.maximum)},
      {"mean", text(r.mean)},
      {"variance", text(r.variance)},
      {"standard_deviation", text(r.standardDeviation)},
      {"skewness", text(r.skewness)},
      {"kurtosis", text(r.kurtosis)},
  };
  // A rate of 0 means unknown, so both time figures are left out; 1000 points at 250 per second
  // give a duration of 4.
  if (r.rate > 0) {
    texts.emplace_back("sampling_rate", FormatGeneral(r.rate, 15, decimalPoint));
    texts.emplace_back("duration_seconds", FormatGeneral(r.points / r.rate, 15, decimalPoint));
  }
  return texts;
}

std::string StatisticsAnalysis::ResultFile(const Settings&, const Result& r) {
  std::string out;
  for (const auto& [name, value] : StatisticsTexts(r)) out += name + ": " + value + "\n";
  return out;
}

}  // namespace tesmar
