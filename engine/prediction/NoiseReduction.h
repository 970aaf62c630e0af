#pragma once
// Nonlinear noise reduction: every value that has a full delay vector before it is replaced by
// the one-step forecast of a kernel-weighted locally linear fit on the nearest neighbours of
// that vector among all delay vectors of the series; the change of the noise level (the
// variance of the first differences) measures the effect.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/input/Signal.h"
#include "engine/platform/Platform.h"
#include "engine/prediction/NumericalKernel.h"
#include "engine/prediction/Predictors.h"

namespace tesmar::prediction {

struct NoiseReductionSettings {
  int m = 3;    // embedding dimension
  int tau = 10; // time delay
  int K = 10;   // number of neighbours
  KernelType kernel = KernelType::Uniform;
  DistanceType distance = DistanceType::Euclidean;
  bool singleOrbit = false;  // one neighbour from each orbit
};

// Item texts of the "Kernel" and "Distance" combo boxes, by item index.
inline constexpr const char* kNoiseKernelItems[] = {"Epanechnikov", "Gaussian", "Bisquare",
                                                    "Tricube",      "Exponential", "Inverse",
                                                    "Triangular",   "Uniform"};
inline constexpr const char* kNoiseDistanceItems[] = {"Euclidean", "Manhattan (Block)",
                                                      "Max Norm", "By Cosine", "By Correlation"};

// The sample variance of the differences z_i - z_{i-1}, i = first+1..last (z addressed 0..last).
// std::nullopt when there are fewer than two differences.
std::optional<double> NoiseLevel(std::span<const double> z, int first, int last);

// Receives the corrected points in increasing t, a few at a time, and carries the stop flag.
class NoiseReductionSink {
 public:
  virtual ~NoiseReductionSink() = default;
  // Points t = firstT .. firstT + x.size() - 1: the series value and its corrected value.
  virtual void OnPoints(int firstT, std::span<const double> x, std::span<const double> c) = 0;
  virtual bool Cancelled() { return false; }
};

struct NoiseReductionResult {
  std::vector<double> clean;  // indices 0..N; c_i = x_i where nothing was corrected
  int first = 0;              // (m - 1) * tau + 1, the first index with a full vector before it
  int lastCorrected = 0;      // the last corrected index; first when none was corrected
  bool stopped = false;       // too few neighbours for a point: the run ended early
  double before = 0, after = 0;      // noise levels of the series and of the corrected series
  std::optional<double> change;      // percent, after against before; none when not defined
};

// The run behind "&Reduce Noise". Indices first + 1 .. N are corrected; index first is not,
// because its query would start at index 0, which holds no sample. Messages (too few
// neighbours, out of memory, a failed solve), the cursor before a warning and the progress go
// through platform. std::nullopt when cancelled or out of memory (after its box).
std::optional<NoiseReductionResult> NoiseReductionRun(const Signal& signal,
                                                      const NoiseReductionSettings& settings,
                                                      Platform& platform,
                                                      NoiseReductionSink* sink = nullptr,
                                                      RunOptions options = {});

// The texts of the window's option fields, as Save Data writes them.
struct NoiseReductionFileOptions {
  std::string dimension, delay, kernel, distance, neighbors;
  bool singleOrbit = false;
};

// The result file of Save Data: a "Model Parameters" block and a "Model Results" table with
// one row per index 1..N; the corrected value is written from firstCorrected on, before it the
// series value repeats. Lines end with CR LF; numbers use a decimal point.
std::string NoiseReductionResultFile(const NoiseReductionFileOptions& options,
                                     const Signal& signal, std::span<const double> clean,
                                     long long firstCorrected);

inline constexpr const char* kNoiseResultsSavedText =
    "Noise reduction results have been saved successfully. It is recommended that you use MS "
    "Excel or any other spreadsheet reader to view the results that you've just saved in a "
    "file.";
inline constexpr const char* kNoiseResultsSavedCaption = "Noise reduction results saved";

}  // namespace tesmar::prediction
