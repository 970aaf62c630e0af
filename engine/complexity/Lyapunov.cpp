/*
 * Estimates the largest Lyapunov exponent in two stages: LyapunovNeighbors finds each reference
 * vector's nearest neighbour outside the Theiler window with a parallel k-d tree search, and
 * LyapunovFromNeighbors follows every pair for K steps, averages the log distances into the
 * divergence curve and fits its slope with FitLyapunov. Series positions are 1-based throughout,
 * and a neighbour of 0 means none. LyapunovAnalysis joins these: Clamp and Validate bound the
 * settings, Run calls the two stages in order and reads a missing neighbour list as cancellation,
 * and ResultFile writes the curve.
 */
#include "engine/complexity/Lyapunov.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "engine/complexity/Complexity.h"
#include "engine/field/DelayTree.h"
#include "engine/platform/ThreadPolicy.h"

namespace tesmar::complexity {

namespace {

// The squared Euclidean distance of the delay vectors starting at a and b, formed in double
// precision and summed in the order of the components, as the neighbour search forms it.
double SquaredDistance(const float* x, int a, int b, int m, int tau) {
  double sum = 0;
  for (int c = 0; c < m; ++c) {
    const double d = static_cast<double>(x[a + c * tau]) - static_cast<double>(x[b + c * tau]);
    sum += d * d;
  }
  return sum;
}

// The error of a fit range that is not within the curve 0..last with two points at least.
std::optional<Message> OutsideCurve(int from, int to, int last) {
  // The curve has points 0..last, so both ends must lie there and from < to leaves at least two
  // points for the slope.
  if (from >= 0 && from < to && to <= last) return std::nullopt;
  return Refusal("The fit range " + std::to_string(from) + " to " + std::to_string(to) +
                 " does not lie within the divergence curve (k = 0 to " + std::to_string(last) +
                 ") with at least two points.");
}

}  // namespace

int LyapunovReferences(const Signal& signal, const LyapunovSettings& s) {
  // Example: N = 100, M = 3, T = 1, K = 30 gives n = 98 vectors and 68 references. Every reference
  // can then be followed K steps without its vector passing sample N.
  const long long n = signal.count() - static_cast<long long>(s.dimension - 1) * s.delay;
  return static_cast<int>(std::max(0LL, n - s.steps));
}

std::optional<std::vector<int>> LyapunovNeighbors(const Signal& signal, const LyapunovSettings& s,
                                                  Feedback& feedback, WorkShare share) {
  const int references = LyapunovReferences(signal, s);
  // Starts 1.. of the series are the tree's 0..
  const field::DelayTree tree(signal.values() + 1, references, s.dimension, s.delay,
                              field::Metric::Euclidean);
  // Item k of the share is reference share.part + k * share.parts; with the default share, every
  // reference in order.
  const int mine = static_cast<int>(share.Count(references));
  std::vector<int> neighbor(static_cast<std::size_t>(mine), 0);
  feedback.Start(mine);
  std::atomic<bool> stop{false};
  std::atomic<int> done{0};
  // A search visits some tens of the tree's nodes.
#pragma omp parallel for schedule(dynamic, 64) if (WorthThreads(64.0 * mine * s.dimension))
  for (int k = 0; k < mine; ++k) {
    // An OpenMP loop cannot break, so after a cancel the remaining iterations only skip their
    // work.
    if (stop.load(std::memory_order_relaxed)) continue;
    const auto nb = tree.NearestSquared<double>(share.part + k * share.parts, s.theiler);
    // A negative start means the search found no vector outside the window. Otherwise the tree's
    // 0-based start is shifted back to the series' 1-based position.
    neighbor[k] = nb.start < 0 ? 0 : 1 + nb.start;
    const int now = ++done;
    // Only thread 0 reports and polls for cancellation, every 64 finished searches. The max keeps
    // the progress from going backwards when counts arrive out of order.
    if (omp_get_thread_num() == 0 && now % 64 == 0) {
      if (feedback.Canceled()) stop = true;
      feedback.SetProgress(std::max(feedback.done(), static_cast<double>(now)));
    }
  }
  if (stop) return std::nullopt;
  feedback.SetProgress(mine);
  return neighbor;
}

std::optional<Message> FitLyapunov(LyapunovResult& r, int from, int to) {
  if (auto outside = OutsideCurve(from, to, static_cast<int>(r.divergence.size()) - 1))
    return outside;
  std::vector<double> k, y;
  for (int step = from; step <= to; ++step) {
    if (r.pairs[step] == 0)
      return Refusal("No pair of neighbours is apart at k = " + std::to_string(step) +
                     ", so the divergence curve is undefined there. Choose another fit range.");
    k.push_back(step);
    y.push_back(r.divergence[step]);
  }
  r.lyapunov = Slope(k, y);
  double mk = 0, my = 0;
  for (std::size_t p = 0; p < k.size(); ++p) mk += k[p], my += y[p];
  // The least-squares line passes through the means. Example: points (0, 1) and (1, 3) give slope
  // 2, mk = 1, my = 4 and an intercept of (4 - 2) / 2 = 1.
  r.intercept = (my - r.lyapunov * mk) / static_cast<double>(k.size());
  return std::nullopt;
}

Outcome<LyapunovResult> LyapunovFromNeighbors(const Signal& signal, const LyapunovSettings& s,
                                              const std::vector<int>& neighbor) {
  const float* x = signal.values();
  LyapunovResult r;
  r.divergence.assign(static_cast<std::size_t>(s.steps) + 1, 0.0);
  r.pairs.assign(r.divergence.size(), 0);
  for (int k = 0; k <= s.steps; ++k) {
    double sum = 0;
    for (std::size_t at = 0; at < neighbor.size(); ++at) {
      // Entry at belongs to reference at + 1, which holds only for a neighbour list made with the
      // whole share.
      const int i = static_cast<int>(at) + 1, j = neighbor[at];
      if (j == 0) continue;
      const double d = SquaredDistance(x, i + k, j + k, s.dimension, s.delay);
      // A distance of zero has no logarithm, so such pairs are left out of this k's mean; the
      // negation also drops a NaN.
      if (!(d > 0)) continue;
      sum += std::log(std::sqrt(d));
      ++r.pairs[k];
    }
    // -1 marks a step with no pair; FitLyapunov refuses any fit range that reaches one.
    r.divergence[k] = r.pairs[k] > 0 ? sum / static_cast<double>(r.pairs[k]) : -1;
  }
  for (int j : neighbor) r.neighbors += j != 0;
  r.rate = signal.rate();
  RequireFinite(r.divergence[0], "The divergence of the neighbours");
  if (auto refused = FitLyapunov(r, s.fitFrom, s.fitTo))
    return Outcome<LyapunovResult>::Failed(*refused);
  return Outcome<LyapunovResult>::Done(std::move(r));
}

LyapunovSettings LyapunovAnalysis::Clamp(Settings s, const Signal& signal) {
  // The floor of 1 keeps every range non-empty on an empty series.
  const int n = std::max(1, signal.count());
  s.dimension = kDimension.Clamp(s.dimension);
  s.delay = IntRange{1, n}.Clamp(s.delay);
  s.theiler = IntRange{1, n}.Clamp(s.theiler);
  s.steps = IntRange{1, n}.Clamp(s.steps);
  s.fitFrom = IntRange{0, n}.Clamp(s.fitFrom);
  s.fitTo = IntRange{0, n}.Clamp(s.fitTo);
  return s;
}

std::optional<Message> LyapunovAnalysis::Validate(const Signal& signal, const Settings& s) {
  if (auto outside = OutsideCurve(s.fitFrom, s.fitTo, s.steps)) return outside;
  // With at most W references, no pair of them is W or more apart, so no reference could have a
  // neighbour.
  if (LyapunovReferences(signal, s) <= s.theiler)
    return Refusal("The series is too short: no reference vector has a neighbour at least " +
                   std::to_string(s.theiler) + " samples away that can be followed for " +
                   std::to_string(s.steps) + " steps.");
  return RefuseConstant(signal, "Lyapunov exponent");
}

Outcome<LyapunovResult> LyapunovAnalysis::Run(const Signal& signal, const Settings& s,
                                              Feedback& feedback, const OnStep<Step>&) {
  return GuardedRun<LyapunovAnalysis>(signal, s, [&]() -> Outcome<Result> {
    // No list means the feedback was cancelled during the search.
    const auto neighbor = LyapunovNeighbors(signal, s, feedback);
    if (!neighbor) return Outcome<Result>::Canceled();
    return LyapunovFromNeighbors(signal, s, *neighbor);
  });
}

std::string LyapunovAnalysis::ResultFile(const Settings&, const Result& r) {
  std::vector<std::string> rows;
  for (std::size_t k = 0; k < r.divergence.size(); ++k)
    rows.push_back(std::to_string(k) + "," + Number(r.pairs[k] > 0 ? r.divergence[k] : -1.0) + "," +
                   std::to_string(r.pairs[k]));
  return CsvText("k,mean_log_divergence,pairs", rows);
}

}  // namespace tesmar::complexity
