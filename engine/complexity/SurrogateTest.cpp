#include "engine/complexity/SurrogateTest.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>

#include "engine/platform/ThreadPolicy.h"

namespace tesmar::complexity {

std::optional<std::vector<std::optional<double>>> MeasureSurrogates(
    std::span<const float> data, const SurrogateOptions& options, int count, WorkShare share,
    const SeriesMeasure& measure, Feedback& feedback) {
  const long mine = static_cast<long>(share.Count(count));
  std::vector<std::optional<double>> values(static_cast<std::size_t>(mine));
  feedback.Start(static_cast<double>(mine));
  std::atomic<long> done{0};
  std::atomic<bool> stop{false};
  std::exception_ptr failure;
  const auto canceled = [&] { return stop.load(std::memory_order_relaxed) || feedback.Canceled(); };
  // A surrogate and its measure are far more than the threshold's steps unless the series is
  // tiny; one per thread at a time, as they come.
  const bool threads = WorthThreads(static_cast<double>(data.size()) * 100.0 * mine) && mine > 1;
#pragma omp parallel for schedule(dynamic, 1) if (threads)
  for (long item = 0; item < mine; ++item) {
    if (canceled()) continue;
    try {
      const long k = share.part + item * share.parts + 1;
      if (const auto s = MakeSurrogate(data, options, k, canceled)) {
        values[static_cast<std::size_t>(item)] = measure(s->values);
        const long now = ++done;
        // Progress moves on the calling thread only, as the feedback wants.
        if (omp_get_thread_num() == 0)
          feedback.SetProgress(std::max(static_cast<double>(now), feedback.done()));
      }
    } catch (...) {
#pragma omp critical(surrogate_failure)
      if (!failure) failure = std::current_exception();
      stop = true;
    }
  }
  if (failure) std::rethrow_exception(failure);
  if (canceled()) return std::nullopt;
  feedback.SetProgress(static_cast<double>(mine));
  return values;
}

std::optional<SurrogateTestSummary> Summarize(
    double value, const std::vector<std::optional<double>>& surrogates) {
  SurrogateTestSummary s;
  s.value = value;
  double sum = 0;
  s.min = INFINITY;
  s.max = -INFINITY;
  for (const auto& v : surrogates) {
    if (!v) {
      ++s.failed;
      continue;
    }
    ++s.measured;
    sum += *v;
    s.min = std::min(s.min, *v);
    s.max = std::max(s.max, *v);
    if (*v < value) ++s.rank;
  }
  if (s.measured == 0) return std::nullopt;
  s.mean = sum / s.measured;
  double squares = 0;
  for (const auto& v : surrogates)
    if (v) squares += (*v - s.mean) * (*v - s.mean);
  s.sd = s.measured > 1 ? std::sqrt(squares / (s.measured - 1)) : 0;
  s.rank += 1;
  const int k = s.measured;
  s.pValue = std::min(1.0, 2.0 * std::min(s.rank, k + 2 - s.rank) / (k + 1));
  return s;
}

}  // namespace tesmar::complexity
