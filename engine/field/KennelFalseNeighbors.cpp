/*
 * Counts Kennel's false nearest neighbours for each embedding dimension, then turns the counts
 * into percentages, a suggested dimension and a result file. KennelCounts validates the settings
 * and announces the total work. For each dimension it builds one Euclidean DelayTree over the
 * vectors that still have an (m + 1)-th coordinate, and it tests this share's references in
 * parallel. KennelFinish derives percentages from the counts KennelCounts returns, and
 * KennelResultFile writes them. A cancelled run returns no partial counts.
 */
#include "engine/field/KennelFalseNeighbors.h"

#include <atomic>
#include <cmath>
#include <stdexcept>

#include "engine/field/DelayTree.h"
#include "engine/field/FieldTable.h"
#include "engine/platform/ThreadPolicy.h"

namespace tesmar::field {

using diagnostics::FnnResult;
using diagnostics::FnnSettings;

std::string ValidateKennel(const FnnSettings& s, int count) {
  // The negated comparisons also refuse NaN, which fails every comparison; the isfinite checks
  // then refuse the infinities.
  if (!(s.rtol > 0) || !(s.atol > 0) || !(s.threshold > 0) || !std::isfinite(s.rtol) ||
      !std::isfinite(s.atol) || !std::isfinite(s.threshold))
    return "Kennel's distance ratios and threshold must be positive numbers.";
  // The product is taken in long long so maxDimension times delay cannot overflow int. Example:
  // 1000 samples, maxDimension 10 and delay 5 leave 950 vectors, so theiler must stay below 950.
  if (s.theiler < 1 ||
      static_cast<long long>(count) - static_cast<long long>(s.maxDimension) * s.delay <= s.theiler)
    return "The Theiler window leaves no neighbour: it must be smaller than the number of delay "
           "vectors at the maximum embedding dimension.";
  return {};
}

double SeriesSpread(const Signal& signal) {
  const float* x = signal.values() + 1;  // slot 0 is not a sample
  const int n = signal.count();
  double mean = 0;
  for (int i = 0; i < n; ++i) mean += x[i];
  mean /= n;
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += (x[i] - mean) * (x[i] - mean);
  return std::sqrt(sum / n);
}

int KennelReferences(const FnnSettings& s, int count, int m) {
  // Only the vectors with an (m + 1)-th coordinate count, and the rest is a ceiling division: 950
  // vectors at speed 3 give 949 / 3 + 1 = 317 references, starts 0, 3, ..., 948.
  const int vectors = count - m * s.delay;
  return vectors > 0 ? (vectors - 1) / s.speed + 1 : 0;
}

std::optional<FnnResult> KennelCounts(const Signal& signal, const FnnSettings& s,
                                      Feedback& feedback, WorkShare share) {
  const int n = signal.count();
  std::string error = diagnostics::ValidateFnn(s, n);
  if (error.empty()) error = ValidateKennel(s, n);
  if (!error.empty()) throw std::invalid_argument(error);
  const float* x = signal.values() + 1;  // slot 0 is not a sample
  const double spread = SeriesSpread(signal);
  double total = 0;
  // The total over all dimensions is announced before any tree is built, so progress runs once
  // over the whole run.
  for (int m = s.minDimension; m <= s.maxDimension; ++m)
    total += static_cast<double>(share.Count(KennelReferences(s, n, m)));
  feedback.Start(total);
  double done = 0;
  FnnResult result;
  for (int m = s.minDimension; m <= s.maxDimension; ++m) {
    if (feedback.Canceled()) return std::nullopt;
    const int vectors = n - m * s.delay;
    // The tree holds only vectors with an (m + 1)-th coordinate, so every neighbour it returns can
    // be grown by one component inside the series.
    const DelayTree tree(x, vectors, m, s.delay, Metric::Euclidean);
    const int mine = static_cast<int>(share.Count(KennelReferences(s, n, m)));
    long long falseCount = 0, tested = 0;
    // Atomic because any thread may set it; an OpenMP loop cannot be left early, so the remaining
    // iterations skip instead.
    std::atomic<bool> stop{false};
#pragma omp parallel for schedule(dynamic, 64) reduction(+ : falseCount, tested) \
    if (WorthThreads(64.0 * mine * m))
    for (int k = 0; k < mine; ++k) {
      if (stop.load(std::memory_order_relaxed)) continue;
      // Feedback is polled only once per 256 references.
      if (k % 256 == 0 && feedback.Canceled()) stop = true;
      // Shares interleave. With 3 parts, part 1 takes references 1, 4, 7, ..., and each is
      // multiplied by speed to give its vector start.
      const int i = (share.part + k * share.parts) * s.speed;
      const DelayTree::Neighbor nb = tree.Nearest(i, s.theiler);
      // Every vector lies inside the Theiler window, so this reference is not counted as tested.
      if (nb.start < 0) continue;
      ++tested;
      const int j = nb.start;
      const double step = std::fabs(static_cast<double>(x[i + m * s.delay]) -
                                    static_cast<double>(x[j + m * s.delay]));
      // Products rather than ratios: a neighbour at distance 0 is false exactly when the new
      // coordinate tells the two apart.
      const double grown = DelayDistance(x, i, j, m + 1, s.delay, Metric::Euclidean);
      // Either criterion alone makes the neighbour false, and both use the same neighbour j.
      if (step > s.rtol * nb.distance || grown > s.atol * spread) ++falseCount;
    }
    // A stop anywhere in this dimension discards its counts and those of the earlier dimensions.
    if (stop) return std::nullopt;
    result.falseCount.push_back(falseCount);
    result.tested.push_back(tested);
    // Progress advances one whole dimension at a time, counted in references, matching the
    // announced total.
    done += mine;
    feedback.SetProgress(done);
  }
  return result;
}

double KennelPercent(const FnnResult& r, std::size_t k) {
  if (r.tested[k] == 0) return -1;
  return 100.0 * static_cast<double>(r.falseCount[k]) / static_cast<double>(r.tested[k]);
}

void KennelFinish(const FnnSettings& s, FnnResult& r) {
  r.percent.clear();
  r.bestDimension = -1;
  r.bestPercent = -1;
  for (std::size_t k = 0; k < r.tested.size(); ++k) {
    const double p = KennelPercent(r, k);
    // Stored in float; KennelResultFile recomputes the double value for the file.
    r.percent.push_back(static_cast<float>(p));
    // The first dimension below the threshold is kept and later ones never replace it; an
    // undefined percentage (-1) never qualifies.
    if (r.bestDimension < 0 && p >= 0 && p < s.threshold) {
      r.bestDimension = s.minDimension + static_cast<int>(k);
      r.bestPercent = static_cast<float>(p);
    }
  }
}

std::string KennelResultFile(const FnnSettings& s, const FnnResult& r) {
  std::vector<std::string> rows;
  for (std::size_t k = 0; k < r.tested.size(); ++k)
    rows.push_back(std::to_string(s.minDimension + static_cast<int>(k)) + "," +
                   FieldNumber(KennelPercent(r, k)) + "," + std::to_string(r.falseCount[k]) + "," +
                   std::to_string(r.tested[k]));
  return FieldTable("m,percent_false,false_neighbours,references", rows);
}

}  // namespace tesmar::field
