#pragma once
// Nonlinear noise reduction: every value that has a full delay vector before it is replaced by
// the one-step forecast of a kernel-weighted locally linear fit on the nearest neighbours of
// that vector among all delay vectors of the series; the change of the noise level (the
// variance of the first differences) measures the effect.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/analysis/WorkShare.h"
#include "engine/input/Signal.h"
#include "engine/prediction/NumericalKernel.h"
#include "engine/prediction/Predictors.h"

namespace tesmar::prediction {

struct NoiseReductionSettings {
  int m = 3;     // embedding dimension
  int tau = 10;  // time delay
  int K = 10;    // number of neighbours
  KernelType kernel = KernelType::Uniform;
  DistanceType distance = DistanceType::Euclidean;
  bool singleOrbit = false;  // one neighbour from each orbit
};

// Item texts of the "Kernel" and "Distance" combo boxes, by item index.
inline constexpr const char* kNoiseKernelItems[] = {"Epanechnikov", "Gaussian",    "Bisquare",
                                                    "Tricube",      "Exponential", "Inverse",
                                                    "Triangular",   "Uniform"};
inline constexpr const char* kNoiseDistanceItems[] = {"Euclidean", "Manhattan (Block)", "Max Norm",
                                                      "By Cosine", "By Correlation"};

// The sample variance of the differences z_i - z_{i-1}, i = first+1..last (z addressed 0..last).
// std::nullopt when there are fewer than two differences.
std::optional<double> NoiseLevel(std::span<const double> z, int first, int last);

// Corrected points t = firstT .. firstT + x.size() - 1, a few at a time in increasing t: the
// series value and its corrected value.
struct NoiseReductionStep {
  int firstT = 0;
  std::vector<double> x, c;
};

struct NoiseReductionResult {
  std::vector<double> original;  // the series, indices 0..N (index 0 holds no sample)
  std::vector<double> clean;     // indices 0..N; c_i = x_i where nothing was corrected
  int first = 0;                 // (m - 1) * tau + 1, the first index with a full vector before it
  int lastCorrected = 0;         // the last corrected index; first when none was corrected
  bool stopped = false;          // too few neighbours for a point: the run ended early
  double before = 0, after = 0;  // noise levels of the series and of the corrected series
  std::optional<double> change;  // percent, after against before; none when not defined
  int fits = 0, failedFits = 0;  // local fits run, and those whose solve failed (each reported)
};

// The ranges of the window's bars: dimension and delay 1..100, the neighbours up to the number
// of candidates plus one, N - (m - 1) * tau - 1 (at least 1), for the dimension and delay given.
struct NoiseReductionRanges {
  IntRange dimension, delay, neighbors;
};
NoiseReductionRanges NoiseReductionRangesFor(int count, int dimension, int delay);

// The run behind "&Reduce Noise". Indices first + 1 .. N are corrected; index first is not,
// because its query would start at index 0, which holds no sample. Progress counts the
// corrected indices; too few neighbours for a point ends the run early with the warning as a
// note, and a failed solve is reported through feedback while the run goes on.
Outcome<NoiseReductionResult> NoiseReductionRun(const Signal& signal,
                                                const NoiseReductionSettings& settings,
                                                Feedback& feedback,
                                                const OnStep<NoiseReductionStep>& onStep = {},
                                                const RunOptions& options = {});

// The run in two parts, for a run shared among processes: the corrections of the points
// t = first + 1 + k with k in a share, each computed as a whole run computes it, then the result
// from all of them in order, as a whole run puts it together (it ends at the first point with
// too few neighbours and reports each failed fit where it is met). NoiseReductionShare throws
// std::invalid_argument for settings Validate refuses and std::bad_alloc without memory.
inline constexpr int kNoiseFitFailed = 1;  // the value is 0
inline constexpr int kNoiseTooFew = 2;     // too few neighbours: the run ends here
struct NoiseCorrection {
  double value = 0;
  int state = 0;
};
int NoiseReductionPoints(const Signal& signal, const NoiseReductionSettings& settings);

// Why a run has nothing to show: no value has a full delay vector and an image before it
// (NoiseReductionPoints is 0), or the noise levels give no percentage (change is empty).
inline constexpr const char* kNoiseReductionCaption = "Noise Reduction";
std::string NothingToCorrectText(const NoiseReductionSettings& settings, int count);
std::string NoPercentageText(const NoiseReductionResult& result, int count);
std::optional<std::vector<NoiseCorrection>> NoiseReductionShare(
    const Signal& signal, const NoiseReductionSettings& settings, Feedback& feedback,
    WorkShare share);
Outcome<NoiseReductionResult> NoiseReductionJoin(const Signal& signal,
                                                 const NoiseReductionSettings& settings,
                                                 Feedback& feedback,
                                                 const std::vector<NoiseCorrection>& all);

// The result file of Save Data: a "Model Parameters" block and a "Model Results" table with
// one row per index 1..N of the series (original, indices 0..N); the corrected value is
// written from firstCorrected on, before it the series value repeats. Lines end with CR LF;
// numbers use a decimal point.
std::string NoiseReductionResultFile(const NoiseReductionSettings& settings,
                                     std::span<const double> original,
                                     std::span<const double> clean, long long firstCorrected);

// Noise reduction as an analysis module (see engine/analysis/Analysis.h).
struct NoiseReductionAnalysis {
  using Settings = NoiseReductionSettings;
  using Result = NoiseReductionResult;
  using Step = NoiseReductionStep;
  static Settings Defaults(const Signal&) { return {}; }
  // The neighbours' range follows the dimension and delay, so they are clamped first.
  static Settings Clamp(Settings s, const Signal& signal);
  static std::optional<Message> Validate(const Signal& signal, const Settings& s);
  static Outcome<Result> Run(const Signal& signal, const Settings& s, Feedback& feedback,
                             const OnStep<Step>& onStep = {});
  static std::string ResultFile(const Settings& s, const Result& r);
};

}  // namespace tesmar::prediction
