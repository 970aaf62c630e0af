#include "engine/plot/AxisLabels.h"

#include <cmath>

namespace tesmar::plot {
namespace {

// Panel geometry: the image occupies columns 50..472 and rows 31..453 of the plot panel.
constexpr int kFirstColumnBefore = 49;  // one left of the image's first column
constexpr int kBottomRow = 453;         // the image's bottom row
constexpr int kLastTickColumn = 472;    // rightmost tick left that is still shown
constexpr int kTopTickRow = 30;         // topmost tick top that is still shown
constexpr int kTickThickness = 3;
constexpr int kHLabelWidth = 35;
constexpr long long kBoldLimit = 9999;         // views ending at or past this use regular text
constexpr long long kShortFormLimit = 100000;  // ... and at or past this the short form

// Round half up, on the value rounded to double first, so that ties go toward +infinity
// also for negative positions.
int RoundHalfUp(long double v) {
  const double d = static_cast<double>(v);
  const double up = std::ceil(d);
  return static_cast<int>(up - d > 0.5 ? std::floor(d) : up);
}

// First step greater than e, so at most ten ticks fit in the view.
long long TickStep(float e) {
  static constexpr long long kSteps[] = {1,     2,     5,      8,      10,     20,     50,
                                         100,   200,   500,    1000,   2000,   5000,   10000,
                                         20000, 50000, 100000, 200000, 500000, 1000000};
  for (long long s : kSteps) {
    if (static_cast<long double>(s) > e) return s;
  }
  // Views of 10 000 000 indices or more continue the 1-2-5 pattern: 2000000, 5000000, 10000000...
  for (long long decade = 1000000;; decade *= 10) {
    for (long long m : {2, 5, 10}) {
      if (static_cast<long double>(decade * m) > e) return decade * m;
    }
  }
}

// Smallest multiple of t that is >= v.
long long FirstMultiple(long long v, long long t) {
  long long q = v / t;
  if (q * t < v) ++q;
  return q * t;
}

}  // namespace

std::string ShortScientific(long long v) {
  int exponent = 0;
  long long lastDigit = 0;
  while (v >= 10) {
    lastDigit = v % 10;
    v /= 10;
    ++exponent;
  }
  return std::to_string(v) + "." + std::to_string(lastDigit) + "E" + std::to_string(exponent);
}

AxisScale ComputeAxisScale(int xStart, int yStart, int size, int labelHeight) {
  AxisScale scale;
  if (size < 3) return scale;

  const long long xEnd = static_cast<long long>(xStart) + size;
  const long long yEnd = static_cast<long long>(yStart) + size;
  scale.bold = xEnd < kBoldLimit && yEnd < kBoldLimit;
  const bool shortForm = xEnd >= kShortFormLimit || yEnd >= kShortFormLimit;

  // The float stores and long double sums are deliberate: they decide which way the frequent
  // x.5 ties round (the default view has them), so keep them as they are.
  const float r = static_cast<float>(static_cast<long double>(size - 1) / kPlotImageWidth);
  const float e = static_cast<float>(size * 0.1L);
  const long long t = TickStep(e);
  scale.step = static_cast<int>(t);
  const float p = static_cast<float>(static_cast<long double>(t) / r);

  const long long firstX = FirstMultiple(xStart, t);
  const long long firstY = FirstMultiple(yStart, t);
  const float x0 =
      static_cast<float>(static_cast<long double>(firstX - xStart) / r + kFirstColumnBefore);
  const float y0 = static_cast<float>(kBottomRow - static_cast<long double>(firstY - yStart) / r);

  const long double halfTick = kTickThickness * 0.5L;
  const long double halfWidth = kHLabelWidth * 0.5L;
  const long double halfHeight = labelHeight * 0.5L;
  auto text = [shortForm](long long v) {
    return shortForm ? ShortScientific(v) : std::to_string(v);
  };

  for (int k = 0; k < 10; ++k) {
    const long double kp = static_cast<long double>(k) * p;

    AxisTick& hTick = scale.hTicks[k];
    AxisLabel& hLabel = scale.hLabels[k];
    hTick.left = RoundHalfUp(kp + x0);
    hTick.top = 456;
    hLabel.left = RoundHalfUp(x0 - halfWidth + halfTick + kp);
    hLabel.top = 466;
    hLabel.text = text(firstX + k * t);
    hTick.visible = hLabel.visible = hTick.left <= kLastTickColumn;

    AxisTick& vTick = scale.vTicks[k];
    AxisLabel& vLabel = scale.vLabels[k];
    vTick.left = 38;
    vTick.top = RoundHalfUp(y0 - kp);
    vLabel.top = RoundHalfUp(y0 - halfHeight + halfTick - kp);
    vLabel.text = text(firstY + k * t);
    vTick.visible = vLabel.visible = vTick.top >= kTopTickRow;
  }
  return scale;
}

}  // namespace tesmar::plot
