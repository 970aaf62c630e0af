#pragma once

#include <array>
#include <string>

namespace tesmar::plot {

// One 3-pixel tick mark of a time-index scale, in plot panel coordinates.
struct AxisTick {
  int left = 0;
  int top = 0;
  bool visible = false;
};

// One number label of a time-index scale, in plot panel coordinates.
struct AxisLabel {
  int left = 0;
  int top = 0;
  std::string text;
  bool visible = false;
};

// Where the window places the ten ticks and ten labels of each axis for one view.
// Positions and texts are filled for all ten slots, hidden ones included.
struct AxisScale {
  bool bold = false;                  // all twenty labels bold or all regular
  int step = 0;                       // tick step in time indices
  std::array<AxisTick, 10> hTicks;    // 3 wide x 12 high, top 456
  std::array<AxisLabel, 10> hLabels;  // 35 wide, top 466, text centred
  std::array<AxisTick, 10> vTicks;    // 12 wide x 3 high, left 38
  // Right-aligned with the right edge at column 37; `left` is not meaningful because the
  // window sizes the label to its text. `top` is centred on the tick using the label height.
  std::array<AxisLabel, 10> vLabels;
};

inline constexpr int kPlotImageWidth = 423;

// Scales for the view of `size` indices starting at xStart (bottom edge) and yStart (left
// edge). labelHeight is the height of one text line of the label font (16 for the usual
// 13-pixel font). Views narrower than 3 indices do not occur; they get an all-hidden scale.
AxisScale ComputeAxisScale(int xStart, int yStart, int size, int labelHeight = 16);

// Compact form for large indices: leading digit, the next digit truncated, and the power of
// ten, e.g. 123456 -> "1.2E5", 7 -> "7.0E0". v must not be negative.
std::string ShortScientific(long long v);

}  // namespace tesmar::plot
