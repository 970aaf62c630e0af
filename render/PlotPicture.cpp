/*
 * Paints the saved plot picture onto a black QImage at fixed panel coordinates. It draws a grey
 * panel, the sunken frame, the plot image, a colour bar built from the table, axis ticks and
 * labels, the two range texts and an optional title. Every text is clipped to its own box.
 */
#include "render/PlotPicture.h"

#include <QPainter>

namespace tesmar::render {

namespace {

constexpr int kLabelHeight = 16;
const QColor kBackground(239, 239, 239);
const QColor kShadow(159, 159, 159);
const QColor kLight(255, 255, 255);

QFont PanelFont(int pixelSize, bool bold) {
  // The size is set in pixels, not points, so text height does not follow screen resolution.
  QFont f("DejaVu Sans");
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

// A sunken panel two pixels wide: shadow along the top and left, light along the bottom and
// right, meeting on the diagonals of the corners.
void DrawSunkenFrame(QPainter& p, const QRect& r) {
  // Light fills the whole rectangle first; shadow then covers only the top rows and left columns.
  p.fillRect(r, kLight);
  for (int i = 0; i < 2; ++i) {
    // Each ring's shadow stops one pixel short of the far corner (right − 1 − i), so the light
    // shows along the corner diagonals.
    p.fillRect(QRect(QPoint(r.left() + i, r.top() + i), QPoint(r.right() - 1 - i, r.top() + i)),
               kShadow);
    p.fillRect(QRect(QPoint(r.left() + i, r.top() + i), QPoint(r.left() + i, r.bottom() - 1 - i)),
               kShadow);
  }
  // For kFrame the black inside starts at (49, 30) and is 426 square, so the plot at (50, 31) sits
  // inside with black margins.
  p.fillRect(r.adjusted(2, 2, -2, -2), Qt::black);
}

// Text stays inside its box, as it does in the label controls of the panel.
void DrawText(QPainter& p, const QRect& box, Qt::Alignment align, const QString& text) {
  // save and restore keep this clip from narrowing later drawing, and IntersectClip also keeps the
  // picture's outer clip.
  p.save();
  p.setClipRect(box, Qt::IntersectClip);
  p.drawText(box, static_cast<int>(align), text);
  p.restore();
}

QImage ColorBar(const ColorTable& table, int colorCount) {
  QImage bar(panel::kColorBar.size(), QImage::Format_RGB888);
  // ColorBarEntries gives one table index per bar row; every pixel of that row takes that colour.
  const auto rows = ColorBarEntries(bar.height(), colorCount);
  for (int y = 0; y < bar.height(); ++y) {
    const Rgb c = table[static_cast<std::size_t>(rows[static_cast<std::size_t>(y)])];
    for (int x = 0; x < bar.width(); ++x) bar.setPixel(x, y, qRgb(c.r, c.g, c.b));
  }
  return bar;
}

void DrawScales(QPainter& p, const plot::AxisScale& s) {
  // The font is set once, and VLabelRect measures with the same font, so each box fits the text
  // drawn in it.
  const QFont font = AxisFont(s.bold);
  p.setFont(font);
  for (int k = 0; k < 10; ++k) {
    if (s.hTicks[k].visible) p.fillRect(HTickRect(s.hTicks[k]), Qt::black);
    if (s.vTicks[k].visible) p.fillRect(VTickRect(s.vTicks[k]), Qt::black);
    if (s.hLabels[k].visible)
      DrawText(p, HLabelRect(s.hLabels[k]), kHLabelAlignment,
               QString::fromStdString(s.hLabels[k].text));
    if (s.vLabels[k].visible)
      DrawText(p, VLabelRect(s.vLabels[k], font), kVLabelAlignment,
               QString::fromStdString(s.vLabels[k].text));
  }
}

}  // namespace

QFont AxisFont(bool bold) {
  return PanelFont(11, bold);
}

QRect HTickRect(const plot::AxisTick& tick) {
  // A horizontal tick is 3 wide and 12 tall from row 456; its label box begins at row 466.
  return {tick.left, 456, 3, 12};
}
QRect VTickRect(const plot::AxisTick& tick) {
  return {38, tick.top, 12, 3};
}
QRect HLabelRect(const plot::AxisLabel& label) {
  return {label.left, 466, 35, kLabelHeight};
}

QRect VLabelRect(const plot::AxisLabel& label, const QFont& font) {
  // The +2 gives room around the text. For an advance of 20, the width is 22 and the box spans
  // columns 16 to 37.
  const int width = QFontMetrics(font).horizontalAdvance(QString::fromStdString(label.text)) + 2;
  return {38 - width, label.top, width, kLabelHeight};
}

QImage ComposePlotPicture(const PlotPicture& c) {
  QImage picture(kPictureWidth, kPictureHeight, QImage::Format_RGB888);
  picture.fill(Qt::black);
  QPainter p(&picture);
  // The panel sits two pixels in from the left edge; a ring of two black pixels stays around it.
  p.setClipRect(QRect(2, 2, kPictureWidth - 4, kPictureHeight - 4));
  // The clip is applied before the shift, so it is in picture pixels. Panel column 0 lands on
  // picture column 2 while rows are not shifted. The panel's top two rows and the columns beyond
  // picture column 516 are therefore clipped, leaving the black ring.
  p.translate(2, 0);
  p.fillRect(QRect(0, 0, panel::kWidth, panel::kHeight), kBackground);
  DrawSunkenFrame(p, panel::kFrame);
  // The plot is drawn at its own size; PlotPicture expects 423 square to fill kImage.
  p.drawImage(panel::kImage.topLeft(), c.plot);
  p.drawImage(panel::kColorBar.topLeft(), ColorBar(c.table, c.colorCount));
  // The pen must be black before any tick label or range text is drawn.
  p.setPen(Qt::black);
  DrawScales(p, c.scale);
  p.setFont(AxisFont(false));
  DrawText(p, panel::kMinText, Qt::AlignRight | Qt::AlignVCenter, c.minText);
  DrawText(p, panel::kMaxText, Qt::AlignRight | Qt::AlignVCenter, c.maxText);
  // An empty title, as in saved pictures, draws nothing.
  if (!c.title.isEmpty()) {
    p.setFont(PanelFont(13, true));
    DrawText(p, panel::kTitle, Qt::AlignCenter, c.title);
  }
  return picture;
}

}  // namespace tesmar::render
