#pragma once
// Sample entropy (Richman and Moorman 2000): -ln(A / B), where B counts the pairs i < j of
// templates of M points that lie within r of each other in the maximum norm and A those pairs
// whose templates of M + 1 points do. Both lengths start at i = 1 .. N - M, so the same N - M
// templates are compared. r is given, or a tolerance times the standard deviation.

#include <optional>
#include <string>

#include "engine/analysis/Analysis.h"
#include "engine/analysis/WorkShare.h"
#include "engine/input/Signal.h"

namespace tesmar::complexity {

struct SampEnSettings {
  int dimension = 2;             // M
  double tolerance = 0.2;        // r = tolerance * standard deviation (N - 1 denominator)
  std::optional<double> radius;  // r itself, when given
};

struct SampEnResult {
  double radius = 0;
  long long matchesM = 0;   // B
  long long matchesM1 = 0;  // A
  double sampleEntropy = 0;
};

// B and A of the templates of the series within radius r: a box-assisted search (boxes of side
// r over the first two points of the template), which counts exactly the pairs of the
// definition. With a share, only the pairs counted at the share's items: the templates' positions
// 0 .. N - M - 1 in the order of their boxes, each counting its pairs with the later templates of
// its box and those of four neighbouring boxes. Stops with std::nullopt when the feedback is
// cancelled.
struct SampEnMatches {
  long long m = 0, m1 = 0;
};
std::optional<SampEnMatches> CountSampEnMatches(const Signal& signal, int dimension, double r,
                                                Feedback& feedback, WorkShare share = {});

struct SampEnAnalysis {
  using Settings = SampEnSettings;
  using Result = SampEnResult;
  struct Step {};
  static constexpr int kMaxDimension = 20;
  static Settings Defaults(const Signal&) { return {}; }
  static Settings Clamp(Settings s, const Signal& signal);
  static std::optional<Message> Validate(const Signal& signal, const Settings& s);
  static Outcome<Result> Run(const Signal& signal, const Settings& s, Feedback& feedback,
                             const OnStep<Step>& onStep = {});
  // "dimension,radius,matches_m,matches_m1,sample_entropy" and its row.
  static std::string ResultFile(const Settings& s, const Result& r);
  // The result of the counts of the whole series, or the error when one of them is 0.
  static Outcome<Result> FromMatches(const Signal& signal, const Settings& s, SampEnMatches counts);
  // The radius the settings give on the series.
  static double Radius(const Signal& signal, const Settings& s);
};

}  // namespace tesmar::complexity
