#pragma once
// A surrogate test of one number measured on a series: the measure on the data and on surrogates
// 1 .. K of a seed, the rank of the data's value among them and a two-sided p-value. The measure
// is any function of a series (the batch tool and the window pass a command's field), so the
// engine knows nothing of which analysis it is.

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "engine/analysis/Analysis.h"
#include "engine/analysis/Feedback.h"
#include "engine/analysis/WorkShare.h"
#include "engine/complexity/Surrogate.h"
#include "engine/input/Signal.h"

namespace tesmar::complexity {

// The measure of a series, std::nullopt where it is undefined for it. Called from several
// threads at once.
using SeriesMeasure = std::function<std::optional<double>(std::span<const float>)>;

// The surrogate values of this share's items among surrogates 1 .. count (item k - 1 is
// surrogate k), in order, std::nullopt for a failed one; the items are spread over the threads,
// each surrogate made and measured on one thread, so the values do not depend on the threads.
// std::nullopt when the feedback was cancelled. Progress counts this share's surrogates.
std::optional<std::vector<std::optional<double>>> MeasureSurrogates(std::span<const float> data,
                                                                    const SurrogateOptions& options,
                                                                    int count, WorkShare share,
                                                                    const SeriesMeasure& measure,
                                                                    Feedback& feedback);

struct SurrogateTestSummary {
  double value = 0;                           // the measure on the data
  double mean = 0, sd = 0, min = 0, max = 0;  // of the surrogates measured (sd: n - 1)
  int rank = 0;                               // 1 + the surrogates below the data's value
  // 2 min(rank, K + 2 - rank) / (K + 1), at most 1, K the surrogates measured; with surrogates
  // equal to the value, the largest over the ranks from rank to rank + their number.
  double pValue = 0;
  int measured = 0;
  int failed = 0;
};

// std::nullopt when no surrogate could be measured.
std::optional<SurrogateTestSummary> Summarize(double value,
                                              const std::vector<std::optional<double>>& surrogates);

// The measure on the data: its value, or the message that says why it has none; notes that go
// with it (the measured analysis's warnings). Called from several threads at once.
using DataMeasure = std::function<Outcome<double>(std::span<const float>)>;

struct SurrogateTestSettings {
  SurrogateOptions surrogates;
  int count = 99;
  DataMeasure measure;
  WorkShare share;  // the surrogates this process measures
};

struct SurrogateTestResult {
  double value = 0;                               // the measure on the data
  std::vector<std::optional<double>> surrogates;  // of the share, in order of k
};

// The test as an analysis: the measure on the data, then on this share's surrogates. A measure
// undefined for the data ends the run with the measure's own message.
struct SurrogateTestAnalysis {
  using Settings = SurrogateTestSettings;
  using Result = SurrogateTestResult;
  using Step = int;
  static constexpr IntRange kCount{1, 100000};
  static constexpr IntRange kIterations{1, 100000};
  static Settings Defaults(const Signal&) { return {}; }
  static Settings Clamp(Settings s, const Signal&);
  static std::optional<Message> Validate(const Signal& signal, const Settings& s);
  static Outcome<Result> Run(const Signal& signal, const Settings& s, Feedback& feedback,
                             const OnStep<Step>& onStep = {});
  // Header "k,value", one line per surrogate measured (surrogates is every surrogate, 1 .. K).
  static std::string ResultFile(const Settings& s, const Result& r);
};

}  // namespace tesmar::complexity
