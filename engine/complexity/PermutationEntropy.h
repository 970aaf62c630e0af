#pragma once
// Permutation entropy (Bandt and Pompe 2002): the Shannon entropy of the ordinal patterns of
// (x_i, x_{i+T}, ..., x_{i+(n-1)T}), i = 1 .. N - (n-1)T. A pattern lists the positions
// 0..n-1 in increasing order of value, equal values in order of time ("0-2-1": the first value
// is the smallest, the second the largest).

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/Analysis.h"
#include "engine/input/Signal.h"

namespace tesmar::complexity {

struct PermEnSettings {
  int order = 3;  // n, 2..8
  int delay = 1;  // T
};

struct PermEnResult {
  // Each pattern seen ("0-2-1") and how often, in the order of the patterns' texts.
  std::map<std::string, long long> counts;
  double entropy = 0;     // -sum p ln p
  double normalized = 0;  // entropy / ln n!
};

// The text of the pattern of the window starting at x[i] (0-based pointer arithmetic).
std::string OrdinalPattern(const float* x, int order, int delay);

struct PermEnAnalysis {
  using Settings = PermEnSettings;
  using Result = PermEnResult;
  struct Step {};
  static constexpr IntRange kOrder{2, 8};
  static Settings Defaults(const Signal&) { return {}; }
  static Settings Clamp(Settings s, const Signal& signal);
  static std::optional<Message> Validate(const Signal& signal, const Settings& s);
  static Outcome<Result> Run(const Signal& signal, const Settings& s, Feedback& feedback,
                             const OnStep<Step>& onStep = {});
  // "pattern,count" and one row per pattern seen.
  static std::string ResultFile(const Settings& s, const Result& r);
  // The entropies of the counts.
  static void Finish(Result& r, int order);
};

}  // namespace tesmar::complexity
