#include "engine/complexity/SampleEntropy.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/complexity/Complexity.h"
#include "engine/platform/ThreadPolicy.h"

namespace tesmar::complexity {

namespace {

// The templates sorted by their box: (box of the first point, box of the second point), boxes a
// little wider than r so that rounding in the box number never puts two points within r more
// than one box apart. Each template's m + 1 values are copied in that order, so that the
// comparisons within a box read memory in sequence.
class Boxes {
 public:
  Boxes(const float* x, int templates, int dimension, double r)
      : width_(dimension + 1), twoD_(dimension > 1) {
    double lo = x[1], hi = x[1];
    for (std::int64_t i = 1; i <= templates + 1LL; ++i) {
      lo = std::min(lo, static_cast<double>(x[i]));
      hi = std::max(hi, static_cast<double>(x[i]));
    }
    // Wider boxes only cost time; a floor keeps the box numbers within range for any r.
    double side = std::max(r * (1 + 1e-6), (hi - lo) * 1e-9);
    if (!(side > 0)) side = 1;
    const auto box = [&](int i) {
      return static_cast<std::int64_t>(std::floor((x[i] - lo) / side));
    };
    std::vector<int> order(static_cast<std::size_t>(templates));
    std::vector<Key> keyOf(static_cast<std::size_t>(templates) + 1);
    for (int i = 1; i <= templates; ++i) {
      order[i - 1] = i;
      keyOf[i] = {box(i), twoD_ ? box(i + 1) : 0};
    }
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return keyOf[a] < keyOf[b] || (keyOf[a] == keyOf[b] && a < b); });
    values_.resize(static_cast<std::size_t>(templates) * width_);
    keys_.resize(static_cast<std::size_t>(templates));
    for (int p = 0; p < templates; ++p) {
      keys_[p] = keyOf[order[p]];
      for (int c = 0; c < width_; ++c)
        values_[static_cast<std::size_t>(p) * width_ + c] = x[order[p] + c];
    }
  }

  int count() const { return static_cast<int>(keys_.size()); }
  const float* values(int p) const { return &values_[static_cast<std::size_t>(p) * width_]; }

  // Calls visit(q) for every position q that may pair with p and whose pair is p's to count:
  // the later positions of p's own box, and four of the eight boxes around it (the other four
  // count their pairs with p themselves). Every pair of neighbouring templates comes once.
  template <class Visit>
  void Near(int p, Visit&& visit) const {
    const int n = count();
    for (int q = p + 1; q < n && keys_[q] == keys_[p]; ++q) visit(q);
    static constexpr std::int64_t kHalf[4][2] = {{1, -1}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& d : kHalf) {
      if (!twoD_ && d[1] != 0) continue;
      const Key key{keys_[p].first + d[0], keys_[p].second + d[1]};
      for (auto q = std::lower_bound(keys_.begin(), keys_.end(), key) - keys_.begin();
           q < n && keys_[q] == key; ++q)
        visit(static_cast<int>(q));
    }
  }

 private:
  using Key = std::pair<std::int64_t, std::int64_t>;
  int width_;
  bool twoD_;
  std::vector<Key> keys_;      // by position in box order
  std::vector<float> values_;  // the m + 1 values of each position's template
};

}  // namespace

std::optional<SampEnMatches> CountSampEnMatches(const Signal& signal, int dimension, double r,
                                                Feedback& feedback, WorkShare share) {
  const int templates = signal.count() - dimension;
  const Boxes boxes(signal.values(), templates, dimension, r);
  const int mine = static_cast<int>(share.Count(templates));
  feedback.Start(mine);
  long long b = 0, a = 0;
  std::atomic<bool> stop{false};
  std::atomic<int> done{0};
  constexpr int kChunk = 256;
  const int chunks = static_cast<int>((static_cast<long long>(mine) + kChunk - 1) / kChunk);
#pragma omp parallel for schedule(dynamic, 1) reduction(+ : a, b) \
    if (WorthThreads(100.0 * mine * dimension))
  for (int c = 0; c < chunks; ++c) {
    if (stop.load(std::memory_order_relaxed)) continue;
    const int first = c * kChunk;  // below mine; the end of the last chunk may not be
    const int last = static_cast<int>(std::min<long long>(mine, (c + 1LL) * kChunk));
    for (int k = first; k < last; ++k) {
      const int p = share.part + k * share.parts;
      const float* u = boxes.values(p);
      boxes.Near(p, [&](int q) {
        const float* v = boxes.values(q);
        for (int e = 0; e < dimension; ++e)
          if (std::fabs(static_cast<double>(u[e]) - v[e]) > r) return;
        ++b;
        if (std::fabs(static_cast<double>(u[dimension]) - v[dimension]) <= r) ++a;
      });
    }
    const int now = done.fetch_add(last - first) + last - first;
    if (omp_get_thread_num() == 0) {
      if (feedback.Canceled()) stop = true;
      feedback.SetProgress(std::max(feedback.done(), static_cast<double>(now)));
    }
  }
  if (stop) return std::nullopt;
  feedback.SetProgress(mine);
  return SampEnMatches{b, a};
}

SampEnSettings SampEnAnalysis::Clamp(Settings s, const Signal&) {
  s.dimension = IntRange{1, kMaxDimension}.Clamp(s.dimension);
  return s;
}

double SampEnAnalysis::Radius(const Signal& signal, const Settings& s) {
  return s.radius ? *s.radius : s.tolerance * StandardDeviation(signal);
}

std::optional<Message> SampEnAnalysis::Validate(const Signal& signal, const Settings& s) {
  if (signal.count() - s.dimension < 2)
    return Refusal("The series is too short for templates of " + std::to_string(s.dimension + 1) +
                   " points: at least two are needed.");
  if (auto constant = RefuseConstant(signal, "sample entropy")) return constant;
  const double r = Radius(signal, s);
  if (!(r > 0) || !std::isfinite(r))
    return Refusal(s.radius ? "The radius must be a positive number."
                            : "The tolerance must be a positive number.");
  return std::nullopt;
}

Outcome<SampEnResult> SampEnAnalysis::Run(const Signal& signal, const Settings& s,
                                          Feedback& feedback, const OnStep<Step>&) {
  return GuardedRun<SampEnAnalysis>(signal, s, [&]() -> Outcome<Result> {
    const auto counts = CountSampEnMatches(signal, s.dimension, Radius(signal, s), feedback);
    if (!counts) return Outcome<Result>::Canceled();
    return FromMatches(signal, s, *counts);
  });
}

Outcome<SampEnResult> SampEnAnalysis::FromMatches(const Signal& signal, const Settings& s,
                                                  SampEnMatches counts) {
  const double r = Radius(signal, s);
  if (counts.m == 0 || counts.m1 == 0)
    return Outcome<Result>::Failed(Refusal(
        "No two templates of " + std::to_string(counts.m == 0 ? s.dimension : s.dimension + 1) +
        " points lie within the radius " + Number(r) +
        ", so sample entropy is undefined. Choose a larger tolerance or a smaller dimension."));
  Result out;
  out.radius = r;
  out.matchesM = counts.m;
  out.matchesM1 = counts.m1;
  out.sampleEntropy = -std::log(static_cast<double>(counts.m1) / static_cast<double>(counts.m));
  return Outcome<Result>::Done(out);
}

std::string SampEnAnalysis::ResultFile(const Settings& s, const Result& r) {
  return CsvText(
      "dimension,radius,matches_m,matches_m1,sample_entropy",
      {std::to_string(s.dimension) + "," + Number(r.radius) + "," + std::to_string(r.matchesM) +
       "," + std::to_string(r.matchesM1) + "," + Number(r.sampleEntropy)});
}

}  // namespace tesmar::complexity
