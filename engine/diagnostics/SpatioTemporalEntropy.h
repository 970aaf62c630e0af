#pragma once
// Spatio-temporal entropy: for every embedding dimension m = 1..maxDim and delay tau =
// 1..maxDelay, a variance measure of the squared distances between consecutive delay vectors
// of the stretch first..last. Low values mark embeddings in which the trajectory moves evenly.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Signal.h"

namespace tesmar::diagnostics {

struct SteSettings {
  int first = 1, last = 899;
  int maxDim = 6, maxDelay = 20;
};

// The option ranges of the window's scroll bars; the batch command brings its values into them.
struct SteRange {
  int minimum, maximum;
};
inline constexpr SteRange kSteFirstRange{1, 100};
inline constexpr SteRange kSteLastRange{1, 5000};
inline constexpr SteRange kSteMaxDimRange{2, 20};
inline constexpr SteRange kSteMaxDelayRange{1, 200};

struct SteCell {
  int dimension = 0, delay = 0;
  double entropy = 0;
};

enum class SteOutcome { Done, Cancelled, Overflow };

inline constexpr const char* kSteInvalidCaption = "Invalid Options";
inline constexpr const char* kSteOverflowCaption = "Tesmar";
inline constexpr const char* kSteOverflowText =
    "The distances between the delay vectors exceed the floating-point range, so the entropy "
    "cannot be calculated. Rescale the series to smaller values.";

// The error box text for settings that cannot be run on a series of `count` points (caption
// kSteInvalidCaption), or an empty string. A run reads points first + 1 .. last + 1 + (maxDim -
// 1) * maxDelay only when last - first >= 3; those must lie inside 1..count. A maximum dimension
// or delay below 1 is refused too, since the map's cell size is divided by them.
std::string ValidateSte(const SteSettings& settings, int count);

// E for one cell, exactly by the definition: D = last - first, K = D - 1; for k = 1..K - 1 the
// sample variance of the n = D + 1 - k single-precision squared distances s(a), a = first + k ..
// last, divided by m; E = (sum of those K - 1 terms) / K, or 0 when K <= 1. x is 1-based and
// must hold the points ValidateSte names. cancelled() is polled between k steps (from several
// threads: it must be safe to call concurrently); nullopt when it fired.
std::optional<double> SteCellEntropy(const float* x, int first, int last, int m, int tau,
                                     const std::function<bool()>& cancelled = {});

// The low eight bits of trunc(2.55 E): the grey level of a cell (100.4 and above wrap around).
int SteGreyLevel(double entropy);

// "dim: m delay: tau entropy: E", E with up to 15 significant digits.
std::string SteLine(const SteCell& cell, char decimalPoint = '.');

// Runs the map, dimension outer and delay inner, calling cell() after every cell in that order.
// cancelled() is polled before every cell and between k steps. Throws std::invalid_argument
// with the ValidateSte text for settings that do not validate. Overflow: a cell's E is not
// finite (the cells before it were reported).
SteOutcome ComputeSte(const Signal& signal, const SteSettings& settings,
                      const std::function<void(const SteCell&)>& cell,
                      const std::function<bool()>& cancelled = {});

// The batch command's result: one SteLine per cell, each ended by CR LF.
std::string SteResultText(const std::vector<SteCell>& cells);

}  // namespace tesmar::diagnostics
