#pragma once
// Pixel-to-index arithmetic of the plot image's mouse gestures: zoom in, zoom out, re-centre,
// the rubber band square and the pointer read-out. Pixels count from the image's top-left
// corner; time indices grow to the right and upwards.

#include <optional>
#include <string>

#include "engine/plot/PlotParameters.h"

namespace tesmar {

// Pen width of the rubber band outline; a click without dragging leaves a band 2 * pw wide.
inline constexpr int kBandPenWidth = 3;

// The current (already clamped) view.
struct ViewSpan {
  int xStart = 1;
  int yStart = 1;
  int size = 0;
};

// The results below are requests: they may start below 1, run past the series or be too small,
// and are made valid only by the redraw's clamping.

// Moves the view so the clicked pixel becomes its centre; the size stays.
ViewRequest RecenterRequest(int downX, int downY, const ViewSpan& view);

// Shrinks the view to the rubber band square of width `bandWidth` around the down point.
ViewRequest ZoomInRequest(int downX, int downY, int bandWidth, const ViewSpan& view);

// Widens the view by 423 / bandWidth, centred on the down point. bandWidth must be positive.
ViewRequest ZoomOutRequest(int downX, int downY, int bandWidth, const ViewSpan& view);

struct BandRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The band shown when the button goes down: 2 * pw square with its top-left corner at the point.
BandRect ClickBand(int downX, int downY);

// The band while dragging to (x, y): a square around the down point. std::nullopt when it would
// not lie strictly inside the image; the band then keeps its previous place and size.
std::optional<BandRect> DragBand(int downX, int downY, int x, int y);

struct ReadOut {
  int x = 0;
  int y = 0;
};

// The time indices under pixel (px, py). Divides by 423 (not 422 like the sampling), so at the
// far edges the index can be one off the sampled one.
ReadOut ReadOutIndices(int px, int py, const ViewSpan& view);

// The distance as the status panel shows it after " Distance = ": four decimals, scientific
// beyond eight integer digits.
std::string DistanceReadOutText(double d);

}  // namespace tesmar
