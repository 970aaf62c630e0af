#pragma once
// Correlation sums (Grassberger & Procaccia, Physica D 9, 189, 1983): for each embedding
// dimension m the fraction C(r) of the admissible pairs of delay vectors (|i - j| >= W, each
// pair once) closer than r, at K radii spaced logarithmically from the smallest positive to the
// largest pair distance, and the local slopes d ln C / d ln r from which a scaling region is
// chosen. Pairs are counted by a dual k-d tree walk that settles whole blocks of pairs whose
// distances fall between the same two radii, so no radius needs a pass over all pairs. The
// choices the definition leaves open are written in docs/embedding.md.

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/Analysis.h"
#include "engine/analysis/WorkShare.h"
#include "engine/field/DelayTree.h"
#include "engine/input/Signal.h"

namespace tesmar::field {

struct CorrelationSumSettings {
  int minDimension = 1;
  int maxDimension = 10;
  int delay = 1;
  Metric norm = Metric::Max;
  int theiler = 1;
  int radii = 40;
  double fitFrom = 1e-4;  // the scaling region: the radii whose C lies in [fitFrom, fitTo]
  double fitTo = 1e-2;
};

struct CorrelationSumRanges {
  IntRange minDimension, maxDimension, delay, theiler, radii;
};
inline constexpr CorrelationSumRanges kCorrelationSumRanges{
    {1, 50}, {1, 50}, {1, 1000}, {1, 100000}, {3, 1000}};

// One dimension's curve: the radii, and per radius the pairs closer than it.
struct CorrelationCurve {
  int dimension = 0;
  std::vector<double> radius;
  std::vector<long long> closer;
  long long pairs = 0;  // the admissible pairs
  double C(std::size_t k) const { return static_cast<double>(closer[k]) / pairs; }
  bool operator==(const CorrelationCurve&) const = default;
};

struct CorrelationSumResult {
  std::vector<CorrelationCurve> curves;  // dimension order
  bool operator==(const CorrelationSumResult&) const = default;
};

// The local slopes of a curve by central differences of ln C against ln r; NaN at both ends and
// wherever a C involved is 0.
std::vector<double> LocalSlopes(const CorrelationCurve& curve);
// The median local slope over the radii whose C lies in [from, to] (both ends included) and
// whose slope is defined; NaN when there is none.
double ScalingEstimate(const CorrelationCurve& curve, double from, double to);

// The curve of one dimension, counted over all pairs (the engine's own checks use it too).
CorrelationCurve CountCorrelationCurve(const Signal& signal, const CorrelationSumSettings& s,
                                       int dimension);

// The dimensions (m - minDimension) mod parts == part of a share, in order; std::nullopt when
// cancelled. Throws std::invalid_argument for settings that do not validate.
std::optional<CorrelationSumResult> CorrelationSums(const Signal& signal,
                                                    const CorrelationSumSettings& s,
                                                    Feedback& feedback, WorkShare share = {},
                                                    const OnStep<CorrelationCurve>& onStep = {});

struct CorrelationSumAnalysis {
  using Settings = CorrelationSumSettings;
  using Result = CorrelationSumResult;
  using Step = CorrelationCurve;
  static Settings Defaults(const Signal&) { return {}; }
  static Settings Clamp(Settings s, const Signal& signal);
  static std::optional<Message> Validate(const Signal& signal, const Settings& s);
  static Outcome<Result> Run(const Signal& signal, const Settings& s, Feedback& feedback,
                             const OnStep<Step>& onStep = {});
  // "m,r,C,local_slope", one row per dimension and radius.
  static std::string ResultFile(const Settings& s, const Result& r);
};

std::string ValidateCorrelationSums(const CorrelationSumSettings& s, const Signal& signal);

}  // namespace tesmar::field
