/*
 * Computes a recurrence histogram: for each lag k up to maxLag, the percentage of vector pairs (j,
 * j + k) whose rescaled distance lies within a radius. A run has two passes, each of which can be
 * shared among processes. HistogramScaleBlocks validates and runs the pair scan, HistogramScaleOf
 * turns its blocks into a scale factor and a radius, HistogramLagCounts counts the close pairs of
 * each lag, and HistogramFromCounts turns the counts into percentages. ComputeRecurrenceHistogram
 * chains these in one process, and HistogramAnalysis adds clamping, validation, notes and the
 * results file. Progress is counted in pairs of vectors across both passes, as HistogramWork
 * totals them.
 */
#include "engine/rqa/RecurrenceHistogram.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "engine/platform/ThreadPolicy.h"
#include "engine/plot/VectorDistance.h"
#include "engine/rqa/PairScan.h"
#include "engine/views/NumberFormat.h"
#include "engine/views/ResultsFile.h"

namespace tesmar::rqa {

namespace {

// ValidateHistogram requires LastStart - first >= 100, that is, at least 101 vector starts.
constexpr int kMinimumStarts = 101;  // the window refuses e - first <= 99
// Radius steps run from 1 to 51. The radius is step / 50 of the rescaled maximum, so step 51
// reaches 102 % of it.
constexpr int kMaxRadiusStep = 51;

// The last vector start whose vector still ends at or before `last`; 64-bit so that a typed
// dimension and delay cannot overflow.
long long LastStart(const HistogramSettings& s) {
  return static_cast<long long>(s.last) - EmbeddingSpan(s.embedding);
}

// The pairs (j, j + k) of lags k0..k1 among the starts first..e.
double LagPairs(int first, int e, long long k0, long long k1) {
  // Lag k has starts - k pairs, so summing over k0..k1 gives lags * starts - (k0 + k1) * lags / 2.
  // That product is always even, so the division is exact. With starts 5 and lags 1..2, the result
  // is 10 - 3 = 7 (4 + 3).
  const long long starts = static_cast<long long>(e) - first + 1;
  k1 = std::min(k1, starts - 1);  // later lags have no pair
  if (k1 < k0) return 0;
  const long long lags = k1 - k0 + 1;
  return static_cast<double>(lags * starts - (k0 + k1) * lags / 2);
}

}  // namespace

std::string ValidateHistogram(const HistogramSettings& s, int count) {
  // Typed values that would take an index outside the series are refused rather than clamped,
  // so a run always uses the values the window shows.
  if (s.first < 1) return "First data point must be at least 1.";
  // Each check returns the first problem it meets, in this order.
  if (s.last > count)
    return "Last data point must not be greater than the number of data points (" +
           std::to_string(count) + ").";
  if (s.embedding.dimension < 1) return "Dimension must be at least 1.";
  if (s.embedding.delay < 1) return "Delay must be at least 1.";
  if (s.maxLag < 1) return "Max lag must be at least 1.";
  if (NormCode(s.embedding.norm) < 0 || NormCode(s.embedding.norm) > 2)
    return "Unknown distance method.";
  if (RescalingCode(s.rescaling) < RescalingCode(Rescaling::Absolute) ||
      RescalingCode(s.rescaling) > RescalingCode(Rescaling::Maximum))
    return "Unknown rescaling.";
  if (s.radiusStep < 1 || s.radiusStep > kMaxRadiusStep) return "Radius must be between 1 and 51.";
  if (s.last < s.first) return "Last data point must be greater or equal to first data point.";
  // This check also covers a dimension and delay whose span leaves too few starts.
  if (LastStart(s) - s.first < kMinimumStarts - 1)
    return "There is not enough data for analysis. Either your signal is too short, or you "
           "selected a too narrow range between the first and the last data point, or the time "
           "delay and embedding dimension are too high.";
  return {};
}

HistogramSettings DefaultHistogramSettings(int count) {
  HistogramSettings s;
  s.first = 1;
  s.last = count;
  // The default maxLag is half the series, capped at 500.
  s.maxLag = std::min(count / 2, 500);
  return s;
}

double HistogramWork(const HistogramSettings& s) {
  const int e = static_cast<int>(LastStart(s));
  // This total is the same unit in which both passes report progress: the scan's pairs plus every
  // lag's pairs.
  return static_cast<double>(PairCount(s.first, e)) + LagPairs(s.first, e, 1, s.maxLag);
}

double HistogramSeconds(const HistogramSettings& s, int cores) {
  // A core count below 1 counts as 1.
  return HistogramWork(s) * s.embedding.dimension /
         (kHistogramComponentsPerCoreSecond * std::max(1, cores));
}

std::string HistogramEstimateText(const HistogramSettings& s, int cores) {
  const double seconds = HistogramSeconds(s, cores);
  // The estimate stays empty under two seconds, and also when seconds is NaN, since the comparison
  // is negated.
  if (!(seconds >= 2)) return {};
  char pairs[32];
  std::snprintf(pairs, sizeof pairs, "%.1e", HistogramWork(s));
  const long long minutes = std::llround(seconds / 60);
  // Below 59.5 s the rounded seconds are shown; past that, minutes are shown, so the text never
  // reads "60 s". For example, 3725 s rounds to 62 minutes and reads "1 h 2 min".
  const std::string time =
      seconds < 59.5 ? std::to_string(std::llround(seconds)) + " s"
      : minutes < 60 ? std::to_string(minutes) + " min"
                     : std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
  return "About " + std::string(pairs) +
         " pairs of vectors (the time grows with the square of the points): about " + time +
         " on " + std::to_string(std::max(1, cores)) + (cores > 1 ? " cores." : " core.");
}

std::optional<std::vector<double>> HistogramScaleBlocks(const Signal& signal,
                                                        const HistogramSettings& s,
                                                        Feedback& feedback, WorkShare share) {
  if (const std::string error = ValidateHistogram(s, signal.count()); !error.empty())
    throw std::invalid_argument(error);
  // The whole run's work is announced before the scan pass, which starts its progress at 0.
  feedback.Start(HistogramWork(s));
  // The scale pass runs whatever the rescaling: the radius is a share of the largest distance.
  // Its sum is kept in double (a float sum stops growing long before the last pair).
  return ScanPairBlocks(signal, s.first, static_cast<int>(LastStart(s)), s.embedding, feedback, 0,
                        share);
}

HistogramScale HistogramScaleOf(const HistogramSettings& s, const std::vector<double>& blocks) {
  const int f = s.first, e = static_cast<int>(LastStart(s));
  const PairScanResult scan = SumPairBlocks(blocks, f, e);
  HistogramScale scale;
  if (s.rescaling != Rescaling::Absolute) {
    // For Mean, (k + 1) * k / 2 is PairCount(f, e), so the base is the mean distance.
    const long double k = e - f;
    const long double base = s.rescaling == Rescaling::Mean
                                 ? static_cast<long double>(scan.sum) / ((k + 1) * 0.5L * k)
                                 : static_cast<long double>(scan.maximum);
    // All distances 0: 100 / 0 has no meaning, so the distances stay unscaled.
    if (base > 0 && std::isfinite(100.0L / base))
      scale.c = 100.0L / base;
    else
      scale.unscaled = true;
  }
  // For Absolute, c keeps HistogramScale's default.
  const long double rescaledMaximum = scale.c * scan.maximum;
  // With Maximum rescaling the rescaled maximum is 100, so step 10 gives a radius of 100 / 50 * 10
  // = 20.
  scale.radius = static_cast<float>(rescaledMaximum / (kMaxRadiusStep - 1) * s.radiusStep);
  return scale;
}

std::optional<std::vector<long long>> HistogramLagCounts(const Signal& signal,
                                                         const HistogramSettings& s,
                                                         const HistogramScale& scale,
                                                         Feedback& feedback, WorkShare share) {
  const int f = s.first, lags = s.maxLag;
  const int m = s.embedding.dimension, tau = s.embedding.delay, norm = NormCode(s.embedding.norm);
  const int e = static_cast<int>(LastStart(s));
  const double scanned = static_cast<double>(PairCount(f, e));
  const long double c = scale.c;
  const float r = scale.radius;
  std::vector<long long> counts(static_cast<std::size_t>(lags), 0);
  // Lags are independent, so they run in parallel; blocks of lags let the calling thread report
  // progress and poll for a cancel between them.
  const float* x = signal.values();
  // Each round has 2 lags per thread for each part, so every share gets work in every round.
  const int block = std::max(1, 2 * omp_get_max_threads()) * share.parts;
  // Adding block to a lag near INT_MAX could overflow an int.
  for (std::int64_t k64 = 1; k64 <= lags; k64 += block) {  // 64-bit: a last step past INT_MAX
    const int k0 = static_cast<int>(k64);
    const int k1 = static_cast<int>(std::min<std::int64_t>(lags, k64 + block - 1));
#pragma omp parallel for schedule(dynamic) if (WorthThreads(double(k1 - k0 + 1) * (e - f) * m))
    for (int k = k0; k <= k1; ++k) {
      // Lags of other shares are left at 0 in counts.
      if (!share.Has(k - 1)) continue;
      // An exact count: a float count (identical below 2^24) would stop growing past it.
      long long count = 0;
      for (int j = f; j <= e - k; ++j) {
        // Each distance is scaled in long double and then rounded to float before it is compared
        // with the float radius.
        const float d = static_cast<float>(
            static_cast<long double>(VectorDistance(x, j, j + k, norm, m, tau)) * c);
        if (d <= r) ++count;
      }
      counts[static_cast<std::size_t>(k - 1)] = count;
    }
    // Progress counts every lag through k1, including those of other shares, so each process
    // reaches the total.
    feedback.SetProgress(scanned + LagPairs(f, e, 1, k1));
    // Cancellation is checked between rounds only, and a cancelled run returns no counts.
    if (feedback.Canceled()) return std::nullopt;
  }
  return counts;
}

HistogramResult HistogramFromCounts(const HistogramSettings& s, const HistogramScale& scale,
                                    const std::vector<long long>& counts) {
  HistogramResult result;
  result.radius = scale.radius;
  result.unscaled = scale.unscaled;
  const int e = static_cast<int>(LastStart(s));
  result.percent.assign(counts.size(), 0.0f);
  for (std::size_t k = 1; k <= counts.size(); ++k) {
    // Lag k has starts - k pairs. With 101 starts, lag 1 has 100 pairs, so 25 counted pairs give
    // 25 %.
    const long long pairs = static_cast<long long>(e) - static_cast<long long>(k) - s.first + 1;
    // A lag at or past the number of starts has no pair: 0 %, and no division by 0.
    if (pairs <= 0) continue;
    result.percent[k - 1] =
        static_cast<float>(100.0 * static_cast<double>(counts[k - 1]) / static_cast<double>(pairs));
  }
  return result;
}

std::optional<HistogramResult> ComputeRecurrenceHistogram(const Signal& signal,
                                                          const HistogramSettings& s,
                                                          Feedback& feedback) {
  // HistogramScaleBlocks throws std::invalid_argument for refused settings, and Run catches it.
  const auto blocks = HistogramScaleBlocks(signal, s, feedback, {});
  if (!blocks) return std::nullopt;
  const HistogramScale scale = HistogramScaleOf(s, *blocks);
  const auto counts = HistogramLagCounts(signal, s, scale, feedback, {});
  if (!counts) return std::nullopt;
  return HistogramFromCounts(s, scale, *counts);
}

std::string HistogramResultFile(const std::string& dimensionText, const std::string& delayText,
                                const std::string& firstText, const std::string& lastText,
                                const std::vector<float>& percent, char decimalPoint) {
  // The parameter lines echo the settings as text, ahead of one "lag,percent" row per lag numbered
  // from 1.
  const std::string parameters = "Dimension:, " + dimensionText + "\nDelay:, " + delayText +
                                 "\nFirst Point:, " + firstText + "\nLast Point:, " + lastText +
                                 "\n";
  std::vector<std::string> rows;
  rows.reserve(percent.size());
  for (std::size_t k = 0; k < percent.size(); ++k)
    rows.push_back(std::to_string(k + 1) + ',' + FormatFixed(percent[k], 15, 2, decimalPoint));
  return ResultsFileText(parameters, {"Time Lag", "Percent Recurrence"}, rows);
}

HistogramRanges HistogramRangesFor(int count) {
  // An empty signal still gets ranges with an upper bound of at least 1.
  const int n = std::max(count, 1);
  return {{1, 50}, {1, 100}, {1, n}, {1, n}, {1, kMaxRadiusStep}, {2, std::min(n / 2, 500)}};
}

HistogramSettings HistogramAnalysis::Clamp(HistogramSettings s, const Signal& signal) {
  const HistogramRanges r = HistogramRangesFor(signal.count());
  // Only the typed numbers are clamped; the norm and the rescaling pass through unchanged.
  s.embedding.dimension = r.dimension.Clamp(s.embedding.dimension);
  s.embedding.delay = r.delay.Clamp(s.embedding.delay);
  s.first = r.first.Clamp(s.first);
  s.last = r.last.Clamp(s.last);
  s.radiusStep = r.radiusStep.Clamp(s.radiusStep);
  s.maxLag = r.maxLag.Clamp(s.maxLag);
  return s;
}

std::optional<Message> HistogramAnalysis::Validate(const Signal& signal,
                                                   const HistogramSettings& s) {
  // The validation text comes back as an invalid-options message.
  if (std::string text = ValidateHistogram(s, signal.count()); !text.empty())
    return messages::InvalidOptionsTitle(std::move(text));
  return std::nullopt;
}

Outcome<HistogramResult> HistogramAnalysis::Run(const Signal& signal, const HistogramSettings& s,
                                                Feedback& feedback, const OnStep<Step>&) {
  return GuardedRun<HistogramAnalysis>(signal, s, [&]() -> Outcome<HistogramResult> {
    try {
      auto r = ComputeRecurrenceHistogram(signal, s, feedback);
      if (!r) return Outcome<HistogramResult>::Canceled();
      return Finish(std::move(*r));
    } catch (const std::invalid_argument& e) {
      // Settings refused inside the run become a failed outcome instead of an exception.
      return Outcome<HistogramResult>::Failed(messages::InvalidOptionsTitle(e.what()));
    }
  });
}

Outcome<HistogramResult> HistogramAnalysis::Finish(HistogramResult r) {
  const bool unscaled = r.unscaled;
  auto outcome = Outcome<HistogramResult>::Done(std::move(r));
  // When every distance was 0, the result is returned unscaled and the user is told through an
  // information note.
  if (unscaled)
    outcome.notes.push_back({MessageKind::Information, kHistogramUnscaledText, "Tesmar"});
  return outcome;
}

std::string HistogramAnalysis::ResultFile(const HistogramSettings& s, const HistogramResult& r) {
  // The file is written from the settings' numbers rather than from the window's typed text.
  return HistogramResultFile(std::to_string(s.embedding.dimension),
                             std::to_string(s.embedding.delay), std::to_string(s.first),
                             std::to_string(s.last), r.percent);
}

}  // namespace tesmar::rqa
