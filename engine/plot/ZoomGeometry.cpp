/*
 * Converts plot-pixel gestures into view requests. Re-centre, zoom in and zoom out map a pixel to
 * a time index by scaling its fraction of the 423-pixel side by the view size and adding the
 * start, with y flipped because indices grow upwards. All arithmetic runs in long double and ends
 * in Trunc, which saturates to the int range and maps NaN to 0. The band functions give the
 * rubber-band rectangle to draw, and the read-out gives the indices under the pointer.
 */
#include "engine/plot/ZoomGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/views/NumberFormat.h"

namespace tesmar {

namespace {

using Ext = long double;

constexpr Ext kW = kPlotSide;  // image width
constexpr Ext kH = kPlotSide;  // image height
constexpr int kPw = kBandPenWidth;

// Truncation toward zero, saturated so that absurd requests stay defined.
int Trunc(Ext v) {
  constexpr Ext kMin = std::numeric_limits<int>::min();
  constexpr Ext kMax = std::numeric_limits<int>::max();
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, kMin, kMax));
}

// The index on each axis that the re-centre puts in the middle, shifted back by half a view.
int CentredXStart(int downX, const ViewSpan& v) {
  // Example: for the view 1..423, a click at x = 300 gives 300 + 1 - 211.5 = 89.5, truncated to
  // 89, so the view's middle lies at about index 300.5.
  return Trunc(Ext(downX) / kW * v.size + v.xStart - v.size * Ext(0.5));
}
int CentredYStart(int downY, const ViewSpan& v) {
  return Trunc((kW - downY) / kW * v.size + v.yStart - v.size * Ext(0.5));
}

}  // namespace

ViewRequest RecenterRequest(int downX, int downY, const ViewSpan& view) {
  return {CentredXStart(downX, view), CentredYStart(downY, view), view.size};
}

ViewRequest ZoomInRequest(int downX, int downY, int bandWidth, const ViewSpan& view) {
  const Ext s = bandWidth;
  ViewRequest r;
  r.xStart = Trunc((kPw + downX - s * Ext(0.5)) / kW * view.size + view.xStart);
  // The flipped row is W - downY - 1 here, one less than in the re-centre.
  r.yStart = Trunc((kPw + (kW - downY - 1) - s * Ext(0.5)) / kW * view.size + view.yStart);
  // Example: a band 100 pixels wide on a view of size 846 asks for size trunc(100 / 423 * 846) =
  // 200.
  r.size = Trunc(s / kW * view.size);
  return r;
}

ViewRequest ZoomOutRequest(int downX, int downY, int bandWidth, const ViewSpan& view) {
  const int cx = CentredXStart(downX, view);
  const int cy = CentredYStart(downY, view);
  // Example: band 100 on size 200 gives g = trunc(4.23 * 200) = 846. The starts then move back by
  // half the growth so the re-centred point stays the middle.
  const int g = Trunc(kW / Ext(bandWidth) * view.size);
  ViewRequest r;
  r.size = g;
  r.xStart = Trunc(cx + view.size * Ext(0.5) - g * Ext(0.5));
  r.yStart = Trunc(cy + view.size * Ext(0.5) - g * Ext(0.5));
  return r;
}

BandRect ClickBand(int downX, int downY) {
  return {downX, downY, 2 * kPw, 2 * kPw};
}

std::optional<BandRect> DragBand(int downX, int downY, int x, int y) {
  const int w = kPlotSide;
  // The half side is the larger of the two drag distances, which keeps the band square.
  const int h = std::max(std::abs(x - downX), std::abs(y - downY));
  // All four edges must lie strictly between pixel 0 and pixel 422; a square touching the image
  // border is refused.
  const bool inside = downX - h > 0 && downX - h < w - 1 && downY - h > 0 && downY - h < w - 1 &&
                      downX + h < w - 1 && downY + h < w - 1;
  if (!inside) return std::nullopt;
  return BandRect{downX - h, downY - h, 2 * h + 2 * kPw, 2 * h + 2 * kPw};
}

ReadOut ReadOutIndices(int px, int py, const ViewSpan& view) {
  const Ext step = (Ext(view.size) - 1) / kW;
  return {Trunc(std::floor(step * px + view.xStart)),
          Trunc(std::floor(step * (kH - py) + view.yStart))};
}

std::string DistanceReadOutText(double d) {
  return FormatFixed(d, 8, 4);
}

}  // namespace tesmar
