#pragma once
// Detrended fluctuation analysis (Peng et al. 1994). The profile Y_k = sum_{i <= k} (x_i - mean)
// is cut into floor(N / s) boxes of s points from its start; in each a least-squares polynomial
// of order Q in t = 1 .. s is taken away, and F(s) is the root mean square of what is left over
// all those boxes. alpha is the least-squares slope of ln F(s) against ln s.

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/Analysis.h"
#include "engine/input/Signal.h"

namespace tesmar::complexity {

struct DfaSettings {
  int order = 1;   // Q, 1..3
  int minBox = 4;  // A, at least Q + 2
  int maxBox = 0;  // B, N div 4 by default
  int boxes = 20;  // K, box sizes asked for
};

struct DfaResult {
  std::vector<int> sizes;           // s, repeats dropped
  std::vector<double> fluctuation;  // F(s)
  double alpha = 0;
  double intercept = 0;  // of the fitted line ln F = intercept + alpha ln s
};

// s_j = floor(exp(ln A + j (ln B - ln A) / (K - 1)) + 0.5), j = 0 .. K - 1, repeats dropped.
std::vector<int> DfaBoxSizes(int minBox, int maxBox, int boxes);

// The profile of the series, Y_1 .. Y_N (index 0 unused).
std::vector<double> DfaProfile(const Signal& signal);

struct DfaAnalysis {
  using Settings = DfaSettings;
  using Result = DfaResult;
  struct Step {};
  static constexpr IntRange kOrder{1, 3};
  static constexpr IntRange kBoxes{2, 1000};
  static Settings Defaults(const Signal& signal);
  static Settings Clamp(Settings s, const Signal& signal);
  static std::optional<Message> Validate(const Signal& signal, const Settings& s);
  static Outcome<Result> Run(const Signal& signal, const Settings& s, Feedback& feedback,
                             const OnStep<Step>& onStep = {});
  // "s,F" and one row per box size.
  static std::string ResultFile(const Settings& s, const Result& r);
};

}  // namespace tesmar::complexity
