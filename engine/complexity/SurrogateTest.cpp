#include "engine/complexity/SurrogateTest.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>

#include "engine/platform/ThreadPolicy.h"

namespace tesmar::complexity {

std::optional<std::vector<std::optional<double>>> MeasureSurrogates(std::span<const float> data,
                                                                    const SurrogateOptions& options,
                                                                    int count, WorkShare share,
                                                                    const SeriesMeasure& measure,
                                                                    Feedback& feedback) {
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
  if (s.min == s.max) {  // all alike: no rounding of the sum may make a spread of them
    s.mean = s.min;
    s.sd = 0;
  }
  int ties = 0;
  for (const auto& v : surrogates) ties += v && *v == value;
  s.rank += 1;
  // A surrogate equal to the data's value could stand on either side of it: the p-value is the
  // largest of the ranks the ties allow, so a measure that cannot tell the data from its
  // surrogates (a moment of a shuffle) is never called significant. Without ties it is the
  // formula of the rank alone.
  const int k = s.measured;
  const auto p = [k](int rank) {
    return std::min(1.0, 2.0 * std::min(rank, k + 2 - rank) / (k + 1));
  };
  const int middle = std::clamp((k + 2) / 2, s.rank, s.rank + ties);
  s.pValue = std::max({p(s.rank), p(s.rank + ties), p(middle)});
  return s;
}

SurrogateTestSettings SurrogateTestAnalysis::Clamp(Settings s, const Signal&) {
  s.count = kCount.Clamp(s.count);
  s.surrogates.iterations = kIterations.Clamp(s.surrogates.iterations);
  return s;
}

std::optional<Message> SurrogateTestAnalysis::Validate(const Signal& signal, const Settings& s) {
  if (signal.count() < 2)
    return messages::InvalidOptionsTitle("A surrogate test needs a series of at least two values.");
  if (!s.measure) return messages::InvalidOptionsTitle("Choose the measure to test.");
  return std::nullopt;
}

Outcome<SurrogateTestResult> SurrogateTestAnalysis::Run(const Signal& signal, const Settings& s,
                                                        Feedback& feedback, const OnStep<Step>&) {
  return GuardedRun<SurrogateTestAnalysis>(signal, s, [&]() -> Outcome<Result> {
    const std::span<const float> data(signal.values() + 1,
                                      static_cast<std::size_t>(signal.count()));
    Outcome<double> measured = s.measure(data);
    if (!measured.result) {
      Outcome<Result> failed;
      failed.error = measured.error;
      failed.notes = std::move(measured.notes);
      return failed;
    }
    const auto only = [&](std::span<const float> series) { return s.measure(series).result; };
    auto values = MeasureSurrogates(data, s.surrogates, s.count, s.share, only, feedback);
    if (!values) return Outcome<Result>::Canceled();
    auto outcome = Outcome<Result>::Done({*measured.result, std::move(*values)});
    outcome.notes = std::move(measured.notes);
    return outcome;
  });
}

std::string SurrogateTestAnalysis::ResultFile(const Settings&, const Result& r) {
  std::string text = "k,value\r\n";
  char line[64];
  for (std::size_t i = 0; i < r.surrogates.size(); ++i) {
    if (!r.surrogates[i]) continue;
    std::snprintf(line, sizeof line, "%zu,%.9g\r\n", i + 1, *r.surrogates[i]);
    text += line;
  }
  return text;
}

}  // namespace tesmar::complexity
