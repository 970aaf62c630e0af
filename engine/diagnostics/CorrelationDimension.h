#pragma once
// The correlation dimension: for each embedding dimension m, the delay-vector pairs are binned by
// their maximum-norm distance into 50 equal radius bins (width = span of x_1..x_{C-1} / 50), and
// the least-squares slope of ln C(r) against ln r over R + 1 radii from the smallest occupied bin
// is the estimate. A curve of estimates that levels off with m points to a low-dimensional
// attractor.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Signal.h"

namespace tesmar::diagnostics {

inline constexpr int kCdBins = 50;

struct CdSettings {
  int minDimension = 1;  // 1..20
  int maxDimension = 10;  // 1..20
  int delay = 17;         // 1..100
  int speed = 1;          // 1..25: only every speed-th later start is paired with a first member
  int radius = 1;         // 1..30: the fit uses radius + 1 bins
};

// The bin counts of one embedding dimension.
struct CdCounts {
  std::array<long long, kCdBins> bins{};  // 64-bit: a long series has more pairs than int holds
  double pairs = 0;                       // pairs tested
  double width = 0;                       // bin width; 0 when x_1..x_{C-1} are all equal
};

inline constexpr const char* kCdInvalidCaption = "Invalid options";
inline constexpr const char* kCdOrderText =
    "Maximum embedding dimension should be greater or equal to minimum embeddin dimension.";
inline constexpr const char* kCdNotEnoughDataText =
    "There is not enough data for analysis. Either your data file is too short, time delay is too "
    "high, or maximum embedding dimension is too high.";
inline constexpr const char* kCdTooShortText =
    "The length of the signal is too short to calculate correlation dimension.";
inline constexpr const char* kCdTooShortCaption = "Signal too short";
// A bin width of 0 would divide by zero in the binning, so the run ends with this box instead.
inline constexpr const char* kCdFlatText =
    "All values of the signal used for this embedding dimension are equal, so the correlation "
    "dimension cannot be calculated.";
inline constexpr const char* kCdFlatCaption = "Constant signal";
inline constexpr const char* kCdNoMemoryText =
    "There is not enough memory available for the use by Tesmar.\nClose all running applications "
    "and restart Tesmar.";
inline constexpr const char* kCdNoMemoryCaption = "Error: Not enough memory";
inline constexpr const char* kCdAnalysisName = "Correlation dimension";

// The error box text (caption kCdInvalidCaption) for settings that cannot run on `count` points,
// or an empty string. Values below 1, which no scroll bar gives, are refused as not enough data.
std::string ValidateCd(const CdSettings& settings, int count);

// Called from the calling thread now and then with the first members finished, counted as in the
// window (one per first member and dimension) against (max - min + 1) * N; false cancels.
using CdProgress = std::function<bool(double done, double total)>;

// The bin counts of dimensions minDimension..maxDimension (one entry each), all dimensions in one
// pass over the pairs (the maximum norm of dimension m extends that of m - 1), on all cores.
// std::nullopt when cancelled. Throws std::invalid_argument for settings that do not validate.
std::optional<std::vector<CdCounts>> CorrelationBinCounts(const Signal& signal,
                                                          const CdSettings& settings,
                                                          const CdProgress& progress = {});

enum class CdFit { Slope, TooShort, Flat };

struct CdEstimate {
  CdFit fit = CdFit::Slope;
  double slope = 0;  // set when fit == Slope
};

// The least-squares slope of ln S(r) on ln((r + 1) width), r = first..first + radius.
CdEstimate CorrelationSlope(const CdCounts& counts, int radius);

struct CdResult {
  std::vector<double> slopes;  // minDimension, minDimension + 1, ... up to the stop
  CdFit stop = CdFit::Slope;   // Slope: every dimension has its estimate
};

// Bin counts and slopes; the slopes end before the first dimension that is too short or flat.
std::optional<CdResult> ComputeCorrelationDimension(const Signal& signal,
                                                    const CdSettings& settings,
                                                    const CdProgress& progress = {});

// The result file: parameters as the given texts, then "Embedding Dimension,Correlation
// Dimension" and one line (firstLabel + k, slope with two decimals) per slope.
std::string CdResultFile(const std::string& minDimension, const std::string& maxDimension,
                         const std::string& delay, const std::string& radius,
                         const std::string& speed, int firstLabel,
                         const std::vector<double>& slopes);

}  // namespace tesmar::diagnostics
