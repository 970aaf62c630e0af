#pragma once
// The correlation dimension's pair counting, shared by the pass over all pairs and the box grid
// (engine use only; CorrelationDimension.h is the interface).

#include <functional>
#include <vector>

#include "engine/analysis/WorkShare.h"
#include "engine/diagnostics/CorrelationDimension.h"

namespace tesmar::diagnostics {

// What every counting round works on: the series, the settings, and per dimension m its number
// of starts C_m and bin width (indexed by m).
struct CdFrame {
  const float* x = nullptr;  // 1-based
  int n = 0;
  CdSettings s;
  std::vector<int> starts;
  std::vector<double> widths;
};

CdFrame MakeCdFrame(const Signal& signal, const CdSettings& s);

// Progress of one round, as the fraction of the round done (0..1); false asks the round to stop.
using CdRoundProgress = std::function<bool(double fraction)>;

enum class CdRoundEnd { Counted, Canceled, TooDense };

// Counts, for each dimension m with bins[m] > 0, its pairs in bins 0..bins[m] - 1 into
// out[m - minDimension] (added to what is there), looking only at the pairs whose first two delay
// coordinates (the first for m = 1) lie within the largest of those radii. TooDense (nothing
// counted) when that would look at so many pairs that the pass over all pairs is the quicker.
// The decision depends only on the series and bins, so every process of a job takes the same.
// Bins must be below 49 (bin 49 holds every distance past the span). evenIfDense never gives up.
CdRoundEnd BoxCountRound(const CdFrame& frame, const std::vector<int>& bins, WorkShare share,
                         bool evenIfDense, const CdRoundProgress& progress,
                         std::vector<CdCounts>& out);

}  // namespace tesmar::diagnostics
