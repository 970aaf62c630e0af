#include "engine/diagnostics/SpatioTemporalEntropy.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "engine/platform/ThreadPolicy.h"
#include "engine/views/NumberFormat.h"

namespace tesmar::diagnostics {

namespace {

// Consecutive k steps summed side by side: each lane keeps its own sum in the defined order, so
// the lanes can share one pass over s without changing a single bit.
constexpr int kLanes = 4;

}  // namespace

std::string ValidateSte(const SteSettings& s, int count) {
  if (s.maxDim < 1 || s.maxDelay < 1) return "Max dimension and max delay must be 1 or greater.";
  if (std::int64_t{s.last} - s.first < 3) return {};  // no k step runs: nothing is read
  const std::int64_t lo = std::int64_t{s.first} + 1;
  const std::int64_t hi = std::int64_t{s.last} + 1 + (std::int64_t{s.maxDim} - 1) * s.maxDelay;
  const std::string need =
      "The options need data points " + std::to_string(lo) + " to " + std::to_string(hi);
  if (lo < 1)
    return need + ", but the series starts at point 1. Choose a first point of at least 1.";
  if (hi > count)
    return need + ", but the series has " + std::to_string(count) +
           " points. Choose a smaller last point, max dimension or max delay.";
  return {};
}

std::optional<double> SteCellEntropy(const float* x, int first, int last, int m, int tau,
                                     const Feedback& feedback) {
  const int D = last - first;
  const int K = last - first - 1;
  if (K <= 1) return 0.0;  // no k step runs
  // s(a) does not depend on k: computed once for a = first + 1 .. last, at s[a - first - 1].
  // Each difference and the running sum are 32-bit; the square and the addition are done wide
  // (extended precision) before the sum is rounded back.
  std::vector<float> s(static_cast<std::size_t>(D));
  for (int a = first + 1; a <= last; ++a) {
    float sum = 0;
    for (int c = 0; c < m; ++c) {
      const float d = x[a + 1 + c * tau] - x[a + c * tau];
      sum = static_cast<float>(static_cast<long double>(sum) + static_cast<long double>(d) * d);
    }
    s[static_cast<std::size_t>(a - first - 1)] = sum;
  }
  // v[k - 1] for k = 1..K - 1; the k steps are independent, only their sum has an order.
  const int steps = K - 1;
  std::vector<double> v(static_cast<std::size_t>(steps));
  std::atomic<bool> stop{false};
  const int groups = (steps + kLanes - 1) / kLanes;
#pragma omp parallel for schedule(dynamic, 8) if (WorthThreads(double(groups) * kLanes * D))
  for (int g = 0; g < groups; ++g) {
    if (stop.load(std::memory_order_relaxed)) continue;
    if (feedback.Canceled()) {
      stop = true;
      continue;
    }
    const int k0 = 1 + g * kLanes;
    const int lanes = std::min(kLanes, steps - (k0 - 1));
    double S[kLanes] = {}, Q[kLanes] = {};
    // Step k sums a = first + k .. last, i.e. s[k - 1 .. D - 1]; lane j is step k0 + j.
    int i = k0 - 1;
    for (; i < k0 - 1 + kLanes - 1 && i < D; ++i) {
      const double sv = s[static_cast<std::size_t>(i)];
      for (int j = 0; j < kLanes; ++j)
        if (i >= k0 - 1 + j) {
          S[j] += sv;
          Q[j] += sv * sv;
        }
    }
    for (; i < D; ++i) {
      const double sv = s[static_cast<std::size_t>(i)];
      const double sq = sv * sv;  // exact: a float squared fits a double
      for (int j = 0; j < kLanes; ++j) {
        S[j] += sv;
        Q[j] += sq;
      }
    }
    for (int j = 0; j < lanes; ++j) {
      const int k = k0 + j;
      const double n = D + 1 - k;  // at least 3, so n (n - 1) > 0; formed in double
      v[static_cast<std::size_t>(k - 1)] = (n * Q[j] - S[j] * S[j]) / (n * (n - 1)) / m;
    }
  }
  if (stop) return std::nullopt;
  double acc = 0;
  for (const double term : v) acc += term;
  return acc / K;  // K - 1 terms divided by K, as defined
}

int SteGreyLevel(double entropy) {
  // The product in extended precision, where 2.55 x 100 comes to exactly 255 (in double it
  // falls just below). Low eight bits of the truncated value, two's complement for a
  // (rounding-) negative one; fmod is exact, so this holds past the range of any integer type.
  long double g = std::fmod(std::trunc(2.55L * static_cast<long double>(entropy)), 256.0L);
  if (g < 0) g += 256.0L;
  return static_cast<int>(g);
}

std::string SteLine(const SteCell& cell, char decimalPoint) {
  return "dim: " + std::to_string(cell.dimension) + " delay: " + std::to_string(cell.delay) +
         " entropy: " + FormatGeneral(cell.entropy, 15, decimalPoint);
}

namespace {

// The cell of the map, or the overflow box for an E that is not finite.
std::optional<Message> Overflowed(double e) {
  if (std::isfinite(e)) return std::nullopt;
  return Message{MessageKind::Error, kSteOverflowText, kSteOverflowCaption};
}

}  // namespace

Outcome<SteResult> ComputeSte(const Signal& signal, const SteSettings& settings, Feedback& feedback,
                              const OnStep<SteCell>& onStep) {
  if (const std::string error = ValidateSte(settings, signal.count()); !error.empty())
    throw std::invalid_argument(error);
  feedback.Start(static_cast<double>(settings.maxDim) * settings.maxDelay);
  SteResult result;
  for (int m = 1; m <= settings.maxDim; ++m)
    for (int tau = 1; tau <= settings.maxDelay; ++tau) {
      // Also polled per cell, so that a run without k steps can still be stopped.
      if (feedback.Canceled()) return Outcome<SteResult>::Canceled();
      const auto e =
          SteCellEntropy(signal.values(), settings.first, settings.last, m, tau, feedback);
      if (!e) return Outcome<SteResult>::Canceled();
      if (const auto overflow = Overflowed(*e)) return Outcome<SteResult>::Failed(*overflow);
      const SteCell cell{m, tau, *e};
      result.cells.push_back(cell);
      if (onStep) onStep(cell);
      feedback.SetProgress(static_cast<double>(result.cells.size()));
    }
  return Outcome<SteResult>::Done(std::move(result));
}

std::optional<std::vector<double>> SteShareEntropies(const Signal& signal,
                                                     const SteSettings& settings,
                                                     Feedback& feedback, WorkShare share) {
  if (const std::string error = ValidateSte(settings, signal.count()); !error.empty())
    throw std::invalid_argument(error);
  const int cells = settings.maxDim * settings.maxDelay;
  feedback.Start(cells);
  std::vector<double> out;
  for (int c = share.part; c < cells; c += share.parts) {
    if (feedback.Canceled()) return std::nullopt;
    const int m = c / settings.maxDelay + 1, tau = c % settings.maxDelay + 1;
    const auto e = SteCellEntropy(signal.values(), settings.first, settings.last, m, tau, feedback);
    if (!e) return std::nullopt;
    out.push_back(*e);
    feedback.SetProgress(c + 1);
  }
  return out;
}

Outcome<SteResult> SteFromEntropies(const SteSettings& settings, const std::vector<double>& all) {
  SteResult result;
  for (std::size_t c = 0; c < all.size(); ++c) {
    if (const auto overflow = Overflowed(all[c])) return Outcome<SteResult>::Failed(*overflow);
    const int k = static_cast<int>(c);
    result.cells.push_back({k / settings.maxDelay + 1, k % settings.maxDelay + 1, all[c]});
  }
  return Outcome<SteResult>::Done(std::move(result));
}

std::string SteResultText(const std::vector<SteCell>& cells) {
  std::string text;
  for (const SteCell& c : cells) text += SteLine(c) + "\r\n";
  return text;
}

SteSettings SteAnalysis::Clamp(SteSettings s, const Signal&) {
  const SteRanges& r = kSteRanges;
  s.first = r.first.Clamp(s.first);
  s.last = r.last.Clamp(s.last);
  s.maxDim = r.maxDim.Clamp(s.maxDim);
  s.maxDelay = r.maxDelay.Clamp(s.maxDelay);
  return s;
}

std::optional<Message> SteAnalysis::Validate(const Signal& signal, const SteSettings& s) {
  if (std::string text = ValidateSte(s, signal.count()); !text.empty())
    return messages::InvalidOptionsTitle(std::move(text));
  return std::nullopt;
}

Outcome<SteResult> SteAnalysis::Run(const Signal& signal, const SteSettings& s, Feedback& feedback,
                                    const OnStep<SteCell>& onStep) {
  return GuardedRun<SteAnalysis>(signal, s,
                                 [&] { return ComputeSte(signal, s, feedback, onStep); });
}

}  // namespace tesmar::diagnostics
