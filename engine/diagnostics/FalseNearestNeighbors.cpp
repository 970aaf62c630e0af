/*
 * Computes global false nearest neighbours and presents them as an analysis module. For each
 * dimension, Nearest builds a delay-vector tree over the candidate starts and finds every
 * reference point's nearest neighbour in parallel. JudgeDimension then walks those neighbours in
 * reference order, carrying a fallback neighbour from one reference to the next, and
 * FnnFinishDimension records the percentage. For a shared run, FnnShareNeighbors does only the
 * searches for one share, and FnnFromNeighbors judges the combined neighbours. FnnAnalysis::Run
 * sends Kennel's criterion to engine/field instead.
 */
#include "engine/diagnostics/FalseNearestNeighbors.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <stdexcept>

#include "engine/field/DelayTree.h"
#include "engine/field/KennelFalseNeighbors.h"
#include "engine/platform/ThreadPolicy.h"
#include "engine/views/NumberFormat.h"
#include "engine/views/ResultsFile.h"

namespace tesmar::diagnostics {

std::string ValidateFnn(const FnnSettings& s, int count) {
  // The order check comes first, so a reversed range gets the order text even when other values
  // are also bad.
  if (s.maxDimension < s.minDimension) return kFnnOrderText;
  if (s.minDimension < 1 || s.delay < 1 || s.speed < 1) return kFnnTooShortText;
  // The product is widened to 64 bits so a large dimension times delay cannot wrap. Example: 100
  // samples, max dimension 10 and delay 10 leave 0, which is refused.
  if (static_cast<long long>(count) - static_cast<long long>(s.maxDimension) * s.delay < 2)
    return kFnnTooShortText;
  return {};
}

int FnnReferences(const FnnSettings& s, int count, int m) {
  const int candidates = count - (m - 1) * s.delay - 1;  // C_m - 1: starts with a successor
  // The reference count is the candidate count divided by speed, rounded up. Example: N 100, m 2,
  // delay 10, speed 10 gives 89 candidates and (88)/10 + 1 = 9 references, i = 1, 11, ..., 81.
  return (candidates - 1) / s.speed + 1;
}

namespace {

// The nearest neighbours of dimension m's reference points of the share; std::nullopt when
// cancelled.
std::optional<FnnNeighbors> Nearest(const Signal& signal, const FnnSettings& s, int m,
                                    Feedback& feedback, WorkShare share) {
  const int candidates = signal.count() - (m - 1) * s.delay - 1;
  // Only this share's references are searched; `mine` is how many of them there are.
  const int mine = static_cast<int>(share.Count(FnnReferences(s, signal.count(), m)));
  // Starts 1.. of the series are the tree's 0..
  const field::DelayTree tree(signal.values() + 1, candidates, m, s.delay,
                              field::Metric::Euclidean);
  FnnNeighbors out;
  out.distance.assign(static_cast<std::size_t>(mine), 0);
  out.start.assign(static_cast<std::size_t>(mine), 0);
  std::atomic<bool> stop{false};
  // A search visits some tens of the tree's nodes.
#pragma omp parallel for schedule(dynamic, 32) if (WorthThreads(64.0 * mine * m))
  for (int k = 0; k < mine; ++k) {
    if (stop.load(std::memory_order_relaxed)) continue;
    // Only thread 0 polls for cancellation, every 64 iterations. The other threads see `stop` and
    // skip their remaining iterations, since an OpenMP for loop cannot break.
    if (omp_get_thread_num() == 0 && k % 64 == 0 && feedback.Canceled()) stop = true;
    // References are dealt round-robin: this share takes r = part, part + parts, ... Reference r's
    // tree index r * speed is series start 1 + r * speed.
    const int r = share.part + k * share.parts;
    const auto nb = tree.NearestSquared<float>(r * s.speed, 1);  // i itself left out
    out.distance[k] = nb.squared;
    // A negative tree start is stored as int max; otherwise the tree index is shifted back to a
    // series start.
    out.start[k] = nb.start < 0 ? std::numeric_limits<int>::max() : 1 + nb.start;
  }
  // A cancelled search discards the neighbours it did find.
  if (stop) return std::nullopt;
  return out;
}

// The percentage of false neighbours of dimension m from its neighbours (all reference points).
float JudgeDimension(const Signal& signal, const FnnSettings& s, int m, const FnnNeighbors& nb,
                     int& carried, float& tested) {
  const float* x = signal.values();
  float falseCount = 0;  // single-precision counters
  tested = 0;
  // This runs serially, because each reference's neighbour may depend on the one settled for the
  // reference before it.
  for (std::size_t r = 0; r < nb.distance.size(); ++r) {
    const int i = 1 + static_cast<int>(r) * s.speed;
    // Every candidate's distance overflowed: no nearest neighbour can be told apart.
    RequireFinite(nb.distance[r], "The distance between two delay vectors");
    // `carried` is a reference of the caller's, so the last neighbour of one dimension carries
    // into the first reference of the next.
    carried = FnnSettleNeighbor(nb.distance[r], nb.start[r], carried, m, s.delay, signal.count());
    tested = tested + 1;
    if (FnnIsFalse(x, i, carried, m, s.delay)) falseCount = falseCount + 1;
  }
  return falseCount;
}

}  // namespace

std::optional<FnnResult> ComputeFalseNearestNeighbors(const Signal& signal, const FnnSettings& s,
                                                      Feedback& feedback,
                                                      const OnStep<FnnStep>& onStep) {
  const int n = signal.count();
  if (const std::string error = ValidateFnn(s, n); !error.empty())
    throw std::invalid_argument(error);
  // Announces the whole run's work, so every dimension's progress is measured against one total.
  feedback.Start(FnnTotalWork(s, n));
  float doneWork = 0;
  FnnResult result;
  int carried = 0;  // the neighbour of the previous reference point, across dimensions
  for (int m = s.minDimension; m <= s.maxDimension; ++m) {
    if (feedback.Canceled()) return std::nullopt;
    // An empty share stands for the whole run: every reference point is searched.
    const auto nb = Nearest(signal, s, m, feedback, {});
    if (!nb) return std::nullopt;
    float tested = 0;
    const float falseCount = JudgeDimension(signal, s, m, *nb, carried, tested);
    if (!FnnFinishDimension(m, falseCount, tested, n, s.delay, doneWork, result, feedback, onStep))
      return std::nullopt;
  }
  return result;
}

std::optional<std::vector<FnnNeighbors>> FnnShareNeighbors(const Signal& signal,
                                                           const FnnSettings& s, Feedback& feedback,
                                                           WorkShare share) {
  const int n = signal.count();
  if (const std::string error = ValidateFnn(s, n); !error.empty())
    throw std::invalid_argument(error);
  feedback.Start(FnnTotalWork(s, n));
  float doneWork = 0;
  std::vector<FnnNeighbors> all;
  for (int m = s.minDimension; m <= s.maxDimension; ++m) {
    if (feedback.Canceled()) return std::nullopt;
    auto nb = Nearest(signal, s, m, feedback, share);
    if (!nb) return std::nullopt;
    all.push_back(std::move(*nb));
    // This adds the same per-dimension work as FnnFinishDimension, so shared and whole runs move
    // the progress bar alike.
    doneWork += static_cast<float>(n - m * s.delay);
    feedback.SetProgress(doneWork);
  }
  return all;
}

// `neighbors` needs one entry per dimension from minDimension on, each holding all reference
// points in order, as from joining every share.
FnnResult FnnFromNeighbors(const Signal& signal, const FnnSettings& s,
                           const std::vector<FnnNeighbors>& neighbors) {
  NullFeedback quiet;  // the searches reported the progress
  float doneWork = 0;
  FnnResult result;
  int carried = 0;
  for (int m = s.minDimension; m <= s.maxDimension; ++m) {
    float tested = 0;
    const FnnNeighbors& nb = neighbors[static_cast<std::size_t>(m - s.minDimension)];
    const float falseCount = JudgeDimension(signal, s, m, nb, carried, tested);
    // The result of FnnFinishDimension is ignored here.
    FnnFinishDimension(m, falseCount, tested, signal.count(), s.delay, doneWork, result, quiet, {});
  }
  return result;
}

std::string FnnResultFile(const std::string& minText, const std::string& maxText,
                          const std::string& delayText, const std::string& speedText,
                          int firstDimension, const std::vector<float>& percent,
                          char decimalPoint) {
  // The parameter lines are labelled as in the window's result file; the texts are passed in as
  // given.
  const std::string parameters = "Min Dimension:, " + minText + "\nMax Dimension:, " + maxText +
                                 "\nTime Delay:, " + delayText + "\nSpeed vs. Accuracy:, " +
                                 speedText + "\n";
  std::vector<std::string> rows;
  rows.reserve(percent.size());
  for (std::size_t k = 0; k < percent.size(); ++k)
    rows.push_back(std::to_string(firstDimension + static_cast<int>(k)) + "," +
                   FormatFixed(percent[k], 15, 2, decimalPoint));
  return ResultsFileText(parameters, {"Embedding Dimension", "Percent False Neighbors"}, rows);
}

FnnSettings FnnAnalysis::Clamp(FnnSettings s, const Signal&) {
  // Only the five ranged fields are clamped; the criterion, rtol, atol and threshold pass through
  // unchanged.
  const FnnRanges& r = kFnnRanges;
  s.minDimension = r.minDimension.Clamp(s.minDimension);
  s.maxDimension = r.maxDimension.Clamp(s.maxDimension);
  s.delay = r.delay.Clamp(s.delay);
  s.speed = r.speed.Clamp(s.speed);
  s.theiler = r.theiler.Clamp(s.theiler);
  return s;
}

std::optional<Message> FnnAnalysis::Validate(const Signal& signal, const FnnSettings& s) {
  std::string text = ValidateFnn(s, signal.count());
  // Kennel's own checks run only when the common ones pass, so at most one text is shown.
  if (text.empty() && s.criterion == FnnCriterion::Kennel)
    text = field::ValidateKennel(s, signal.count());
  if (!text.empty()) return messages::InvalidOptions(std::move(text));
  return std::nullopt;
}

Outcome<FnnResult> FnnAnalysis::Run(const Signal& signal, const FnnSettings& s, Feedback& feedback,
                                    const OnStep<FnnStep>& onStep) {
  if (s.criterion == FnnCriterion::Kennel)
    return GuardedRun<FnnAnalysis>(signal, s, [&]() -> std::optional<FnnResult> {
      auto r = field::KennelCounts(signal, s, feedback);
      if (!r) return std::nullopt;
      field::KennelFinish(s, *r);
      if (onStep)
        for (std::size_t k = 0; k < r->percent.size(); ++k)
          onStep({s.minDimension + static_cast<int>(k), r->percent[k]});
      return r;
    });
  return GuardedRun<FnnAnalysis>(
      signal, s, [&] { return ComputeFalseNearestNeighbors(signal, s, feedback, onStep); });
}

std::string FnnAnalysis::ResultFile(const FnnSettings& s, const FnnResult& r) {
  // Kennel results have their own file layout. The plain layout writes the settings as decimal
  // integers and uses the default decimal point.
  if (s.criterion == FnnCriterion::Kennel) return field::KennelResultFile(s, r);
  return FnnResultFile(std::to_string(s.minDimension), std::to_string(s.maxDimension),
                       std::to_string(s.delay), std::to_string(s.speed), s.minDimension, r.percent);
}

}  // namespace tesmar::diagnostics
