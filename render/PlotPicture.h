#pragma once
// The saved and printed picture of a recurrence plot, 519 x 486: the plot in its sunken black
// frame, the time-index scales, the vertical colour bar with the smallest and largest distance
// beside it, and a title when printing. Drawn with QPainter on a QImage, so the desktop program
// and the batch command line make the same picture; text needs a QGuiApplication (the offscreen
// platform will do).

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include "engine/plot/AxisLabels.h"
#include "engine/plot/ColorMap.h"

namespace tesmar::render {

// The plot panel of the main window (517 x 485) and where its parts sit, in its coordinates.
namespace panel {
inline constexpr int kWidth = 517, kHeight = 485;
inline constexpr QRect kFrame{47, 28, 430, 430};  // sunken, 2-pixel shading, black inside
inline constexpr QRect kImage{50, 31, 423, 423};
inline constexpr QRect kColorBar{480, 29, 30, 428};
inline constexpr QRect kMinText{440, 13, 70, 16};
inline constexpr QRect kMaxText{440, 457, 70, 16};
inline constexpr QRect kTitle{45, 8, 426, 16};
}  // namespace panel

inline constexpr int kPictureWidth = 519, kPictureHeight = 486;

// Axis labels: 11 pixels, all bold or all regular; the range texts are regular.
QFont AxisFont(bool bold);
QRect HTickRect(const plot::AxisTick& tick);
QRect VTickRect(const plot::AxisTick& tick);
QRect HLabelRect(const plot::AxisLabel& label);
// Sized to its text with the right edge at column 37.
QRect VLabelRect(const plot::AxisLabel& label, const QFont& font);
inline constexpr Qt::Alignment kHLabelAlignment = Qt::AlignHCenter | Qt::AlignTop;
inline constexpr Qt::Alignment kVLabelAlignment = Qt::AlignRight | Qt::AlignVCenter;

struct PlotPicture {
  QImage plot;  // 423 x 423
  plot::AxisScale scale;
  ColorTable table{};
  int colorCount = 255;
  QString minText, maxText;  // the smallest and largest distance, at the ends of the bar
  QString title;             // empty: none (saved pictures)
};

QImage ComposePlotPicture(const PlotPicture& content);

}  // namespace tesmar::render
