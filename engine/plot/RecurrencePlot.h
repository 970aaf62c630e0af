#pragma once
// The recurrence plot of the loaded series: the sampled distance matrix of a view, its local and
// global distance ranges, the threshold corridor, the colour scale, the range-label texts and
// the pixels. The main window and the batch command line both drive it.

#include <cstdint>
#include <string>

#include "engine/input/Signal.h"
#include "engine/platform/Platform.h"
#include "engine/plot/ColorMap.h"
#include "engine/plot/DistanceMatrix.h"
#include "engine/plot/PlotParameters.h"
#include "engine/plot/Raster.h"

namespace tesmar {

struct DistanceRanges {
  float localMin = 0, localMax = 0;
  float globalMin = 0, globalMax = 0;
  float lowerBound = 0, upperBound = 0;
  float colorScale = 1;
};

struct RangeLabels {
  std::string min, mean, max;
};

// What the view check decided for the zoom commands.
struct ViewControls {
  bool zoomInEnabled = true;   // false: zoom mode none, Normal View pressed, arrow cursor
  bool zoomOutEnabled = true;  // false when the view spans the whole series (same consequences)
};

enum class DistanceOutcome {
  Done,
  InvalidView,  // the view cannot be shown: the caller falls back to the defaults
};

// Outside the threshold corridor.
inline constexpr Rgb kOutsideGrey{191, 191, 191};

// The default parameters for a series of count values (defaultMap: the default scheme).
PlotParameters DefaultPlotParameters(int count, int defaultMap);
// The default view of a series of fewer than 4 values is itself invalid: such a series cannot be
// shown, and falling back to the defaults must stop there.
bool CanShowSeries(int count);

class RecurrencePlot {
 public:
  // Copies the requested view into params (clamped), fills the matrix and derives the ranges,
  // corridor, colour scale and labels. In movie mode the view check and the colour scale and
  // labels are left out. pump, when given, may run pending work once per matrix row.
  DistanceOutcome CalculateDistances(const Signal& signal, PlotParameters& params,
                                     const ViewRequest& request, bool movieMode = false,
                                     Platform* pump = nullptr);

  // Writes the 423 x 423 raster from the matrix with the colour table.
  void DrawRecurrencePlot(const PlotParameters& params, const ColorTable& table,
                          Raster& raster) const;

  const DistanceMatrix& matrix() const { return matrix_; }
  const DistanceRanges& ranges() const { return ranges_; }
  const RangeLabels& labels() const { return labels_; }
  // The threshold-corridor movie moves the corridor alone; the next CalculateDistances resets it.
  void SetCorridor(float lower, float upper) {
    ranges_.lowerBound = lower;
    ranges_.upperBound = upper;
  }
  const ViewControls& viewControls() const { return view_; }

  // Sets the decimal separator of the label texts (result files keep a point).
  void setDecimalPoint(char c) { decimalPoint_ = c; }

 private:
  void GlobalRange(const Signal& signal, const PlotParameters& params);

  DistanceMatrix matrix_;
  DistanceRanges ranges_;
  RangeLabels labels_;
  ViewControls view_;
  char decimalPoint_ = '.';

  // The global range depends only on the series, dimension, delay and norm: keep the last one.
  struct GlobalKey {
    std::uint64_t generation = 0;
    int dimension = 0, delay = 0, norm = -1;
    bool operator==(const GlobalKey&) const = default;
  };
  GlobalKey globalKey_;
  bool globalValid_ = false;
};

// The range update of both passes: a value below the minimum lowers it; only a value that did
// not is compared with the maximum. Scans values in order.
void UpdateRange(const float* values, std::size_t n, float& least, float& most);

// The colour table entry (or -1 for the outside grey) of distance v.
int ColorIndex(float v, float base, const DistanceRanges& ranges, int colorCount);

}  // namespace tesmar

namespace tesmar {
// Shown when a series has too few values for even the smallest view.
extern const char* const kSeriesTooShortText;
}  // namespace tesmar
