#pragma once
// The largest Lyapunov exponent from the divergence of nearest neighbours (Rosenstein, Collins
// and De Luca 1993). Reference vectors X_i, i = 1 .. n - K (n = N - (M - 1)T); the neighbour of
// i is the nearest reference vector j (Euclidean) with |i - j| >= W, ties to the smaller j;
// y(k) is the mean of ln |X_{i+k} - X_{j+k}| over the pairs whose distance is not 0, k = 0 .. K,
// and the exponent the least-squares slope of y over k = a .. b, per sample.

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/Analysis.h"
#include "engine/analysis/WorkShare.h"
#include "engine/input/Signal.h"

namespace tesmar::complexity {

struct LyapunovSettings {
  int dimension = 3;  // M
  int delay = 1;      // T
  int theiler = 10;   // W
  int steps = 30;     // K
  int fitFrom = 0;    // a
  int fitTo = 10;     // b
};

struct LyapunovResult {
  std::vector<double> divergence;  // y(k), k = 0..K; undefined where pairs[k] is 0
  std::vector<long long> pairs;    // the pairs averaged at each k
  long long neighbors = 0;         // reference vectors with a neighbour
  double lyapunov = 0;             // per sample
  double intercept = 0;            // of the fitted line y = intercept + lyapunov k
  double rate = 0;                 // the series' samples per second (0 when unknown)
};

// The reference vectors 1 .. n - K.
int LyapunovReferences(const Signal& signal, const LyapunovSettings& s);

// The neighbour of each reference vector of the share (0 when it has none), in the share's
// order: a k-d tree search that finds exactly the neighbour of the definition. std::nullopt
// when cancelled. Progress counts the share's reference vectors.
std::optional<std::vector<int>> LyapunovNeighbors(const Signal& signal, const LyapunovSettings& s,
                                                  Feedback& feedback, WorkShare share = {});

// The curve, its fit and the exponent from every reference vector's neighbour.
Outcome<LyapunovResult> LyapunovFromNeighbors(const Signal& signal, const LyapunovSettings& s,
                                              const std::vector<int>& neighbor);

// Fits the curve over k = a .. b: the exponent, or the error of a range outside the curve or
// over points where it is undefined.
std::optional<Message> FitLyapunov(LyapunovResult& r, int from, int to);

struct LyapunovAnalysis {
  using Settings = LyapunovSettings;
  using Result = LyapunovResult;
  struct Step {};
  static constexpr IntRange kDimension{1, 100};
  static Settings Defaults(const Signal&) { return {}; }
  static Settings Clamp(Settings s, const Signal& signal);
  static std::optional<Message> Validate(const Signal& signal, const Settings& s);
  static Outcome<Result> Run(const Signal& signal, const Settings& s, Feedback& feedback,
                             const OnStep<Step>& onStep = {});
  // "k,mean_log_divergence,pairs" and one row per k = 0..K (-1 where no pair is left).
  static std::string ResultFile(const Settings& s, const Result& r);
};

}  // namespace tesmar::complexity
