/*
 * Draws the program's toolbar icons, zoom cursors and application icon with QPainter in code
 * rather than loading image files. Each toolbar icon is a drawing function on a 22-unit grid. A
 * table maps widget object names to these functions, and ToolButtonIcon renders the matching one
 * at scale 1 and 2 into a single QIcon. ZoomCursor builds 32-pixel cursors from white strokes
 * edged in black. ApplicationIcon paints the 256-unit design at six sizes. The drawing functions
 * leave pen, brush and transform changed when they return; this does no harm because each call
 * gets a fresh painter from Render or ApplicationIcon.
 */
#include "ui/common/Icons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>
#include <array>
#include <initializer_list>
#include <utility>

namespace tesmar::ui {
namespace {

// A small shared palette keeps the toolbar looking like one set.
const QColor kInk(0x2B, 0x34, 0x40);
const QColor kBlue(0x2F, 0x6F, 0xCF);
const QColor kBlueDark(0x1F, 0x4C, 0x94);
const QColor kBlueLight(0xCF, 0xE2, 0xFA);
const QColor kGreen(0x3C, 0xB0, 0x5C);
const QColor kGreenDark(0x1D, 0x6E, 0x35);
const QColor kYellow(0xF6, 0xCD, 0x5A);
const QColor kYellowDark(0xE0, 0xA3, 0x2E);
const QColor kOrange(0xE8, 0x74, 0x3B);
const QColor kGrey(0xC9, 0xD1, 0xDA);
const QColor kGreyLight(0xEE, 0xF1, 0xF5);

constexpr int kIconSize = 22;

// Joins are always round. The cap defaults to round; flat caps are passed where a stroke must stop
// exactly at its end points, as in the ruled lines of the save and print icons.
QPen Line(const QColor& color, qreal width, Qt::PenCapStyle cap = Qt::RoundCap) {
  return QPen(color, width, Qt::SolidLine, cap, Qt::RoundJoin);
}

// The pen and brush stay set after the call, so a following draw inherits them unless it sets its
// own.
void Outlined(QPainter& p, const QPainterPath& path, const QColor& fill,
              const QColor& outline = kInk) {
  p.setPen(Line(outline, 1.0));
  p.setBrush(fill);
  p.drawPath(path);
}

QPainterPath Polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  path.addPolygon(QPolygonF(QList<QPointF>(points)));
  // Closing the subpath makes the outline's last edge return to the first point instead of leaving
  // the shape open.
  path.closeSubpath();
  return path;
}

QPainterPath Rect(qreal x, qreal y, qreal w, qreal h) {
  QPainterPath path;
  path.addRect(x, y, w, h);
  return path;
}

// Icons are drawn on a 22-unit grid; one-pixel outlines sit on half units to stay crisp.

void DrawOpen(QPainter& p) {
  Outlined(p,
           Polygon({{2.5, 4.5}, {8.5, 4.5}, {10.5, 6.5}, {17.5, 6.5}, {17.5, 17.5}, {2.5, 17.5}}),
           kYellowDark);
  Outlined(p, Rect(4.5, 8.5, 11, 9), Qt::white);
  Outlined(p, Polygon({{2.5, 17.5}, {5.5, 10.5}, {20.5, 10.5}, {17.5, 17.5}}), kYellow);
}

void DrawSave(QPainter& p) {
  Outlined(p, Polygon({{3.5, 3.5}, {16.5, 3.5}, {18.5, 5.5}, {18.5, 18.5}, {3.5, 18.5}}), kBlue);
  Outlined(p, Rect(6.5, 3.5, 9, 5), kGreyLight);
  // Filled without an outline and on whole units, so it covers exact pixels at scale 1.
  p.fillRect(QRectF(12, 4, 2, 4), kInk);
  Outlined(p, Rect(5.5, 11.5, 11, 7), Qt::white);
  p.setPen(Line(kGrey, 1, Qt::FlatCap));
  p.drawLine(QPointF(7.5, 14.5), QPointF(14.5, 14.5));
  p.drawLine(QPointF(7.5, 16.5), QPointF(14.5, 16.5));
}

void DrawPrint(QPainter& p) {
  Outlined(p, Rect(6.5, 2.5, 9, 7), Qt::white);
  QPainterPath body;
  body.addRoundedRect(QRectF(2.5, 8.5, 17, 8), 1.5, 1.5);
  Outlined(p, body, kGrey);
  Outlined(p, Rect(5.5, 12.5, 11, 7), Qt::white);
  p.setPen(Line(kGrey, 1, Qt::FlatCap));
  p.drawLine(QPointF(7.5, 15.5), QPointF(14.5, 15.5));
  p.drawLine(QPointF(7.5, 17.5), QPointF(12.5, 17.5));
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  p.drawEllipse(QPointF(17, 10.5), 1, 1);
}

void DrawBack(QPainter& p) {
  Outlined(p,
           Polygon({{2.5, 11},
                    {10.5, 3.5},
                    {10.5, 7.5},
                    {19.5, 7.5},
                    {19.5, 14.5},
                    {10.5, 14.5},
                    {10.5, 18.5}}),
           kBlue, kBlueDark);
}

void DrawForward(QPainter& p) {
  // Translating by 22 and then scaling x by -1 maps x to 22 - x. The back arrow's tip at x 2.5
  // therefore lands at 19.5.
  p.translate(kIconSize, 0);
  p.scale(-1, 1);
  DrawBack(p);
}

void DrawMagnifier(QPainter& p, bool plus) {
  // The handle goes down first so that the lens's filled circle covers its inner end.
  p.setPen(Line(kInk, 3.5));
  p.drawLine(QPointF(14, 14), QPointF(19, 19));
  p.setPen(Line(kInk, 1.6));
  p.setBrush(kBlueLight);
  p.drawEllipse(QPointF(9, 9), 6.5, 6.5);
  p.setPen(Line(kInk, 2, Qt::FlatCap));
  p.drawLine(QPointF(6, 9), QPointF(12, 9));
  if (plus) p.drawLine(QPointF(9, 6), QPointF(9, 12));
}

void DrawZoomIn(QPainter& p) {
  DrawMagnifier(p, true);
}
void DrawZoomOut(QPainter& p) {
  DrawMagnifier(p, false);
}

void DrawCenter(QPainter& p) {
  const QPointF c(11, 11);
  p.setBrush(Qt::NoBrush);
  p.setPen(Line(kBlue, 1.5));
  p.drawEllipse(c, 8, 8);
  p.drawEllipse(c, 4, 4);
  p.setPen(Line(kInk, 2, Qt::FlatCap));
  p.drawLine(QPointF(11, 1), QPointF(11, 8));
  p.drawLine(QPointF(11, 14), QPointF(11, 21));
  p.drawLine(QPointF(1, 11), QPointF(8, 11));
  p.drawLine(QPointF(14, 11), QPointF(21, 11));
  p.setPen(Qt::NoPen);
  p.setBrush(kOrange);
  p.drawEllipse(c, 1.6, 1.6);
}

void DrawPointer(QPainter& p) {
  p.setPen(Line(kInk, 1.2));
  p.setBrush(Qt::white);
  p.drawPath(Polygon(
      {{6.5, 2.5}, {6.5, 17.5}, {10, 14}, {12.5, 19.5}, {14.6, 18.6}, {12.1, 13}, {17, 13}}));
}

void DrawFull(QPainter& p) {
  // One corner, mirrored into the other three.
  for (int sx : {1, -1})
    for (int sy : {1, -1}) {
      // About the centre (11, 11) each pass maps x to 11 + sx·(x - 11), and y the same way with
      // sy. With sx = -1 and sy = 1 the corner (3, 3) goes to (19, 3), the top right. save/restore
      // returns each pass to the untransformed painter.
      p.save();
      p.translate(kIconSize / 2.0, kIconSize / 2.0);
      p.scale(sx, sy);
      p.translate(-kIconSize / 2.0, -kIconSize / 2.0);
      p.setPen(Line(kBlue, 2));
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(3, 3), QPointF(8, 3)}));
      p.drawLine(QPointF(3.5, 3.5), QPointF(8.5, 8.5));
      p.restore();
    }
}

// A smooth wave through [x0, x1], shared by the chart and the prediction.
QPainterPath Wave(qreal x0, qreal x1, qreal from, qreal to) {
  QPainterPath path;
  // The 1e-9 slack lets the 0.25 steps still reach `to` despite rounding in the running sum. The
  // first pass compares exactly equal because x starts as `from`.
  for (qreal x = from; x <= to + 1e-9; x += 0.25) {
    const qreal t = (x - x0) / (x1 - x0);
    const qreal y = 11 - 4.5 * qSin(t * 2.4 * M_PI) * (0.6 + 0.4 * t);
    if (x == from)
      path.moveTo(x, y);
    else
      path.lineTo(x, y);
  }
  return path;
}

void DrawAxes(QPainter& p) {
  p.setBrush(Qt::NoBrush);
  p.setPen(Line(kInk, 1, Qt::FlatCap));
  p.drawPolyline(QPolygonF({QPointF(2.5, 2), QPointF(2.5, 19.5), QPointF(21, 19.5)}));
}

void DrawChart(QPainter& p) {
  DrawAxes(p);
  p.setPen(Line(kBlue, 1.8));
  p.drawPath(Wave(4.5, 20, 4.5, 20));
}

void DrawSound(QPainter& p) {
  Outlined(p,
           Polygon({{2.5, 8.5}, {5.5, 8.5}, {10.5, 3.5}, {10.5, 18.5}, {5.5, 13.5}, {2.5, 13.5}}),
           kGrey);
  p.setBrush(Qt::NoBrush);
  p.setPen(Line(kBlue, 1.5));
  // Angles are in sixteenths of a degree, so each arc runs from -40° to +40°, opening to the right
  // of the speaker.
  for (qreal r : {3.5, 6.5, 9.5})
    p.drawArc(QRectF(10.5 - r, 11 - r, 2 * r, 2 * r), -40 * 16, 80 * 16);
}

void DrawMovie(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawRoundedRect(QRectF(1, 4, 20, 14), 1.5, 1.5);
  // x takes 2, 6, 10, 14 and 18: five holes along each edge of the film strip.
  for (int x = 2; x < 20; x += 4) {
    p.fillRect(QRectF(x, 5, 2, 2), Qt::white);
    p.fillRect(QRectF(x, 15, 2, 2), Qt::white);
  }
  p.fillRect(QRectF(3, 8, 7, 6), kBlueLight);
  p.fillRect(QRectF(12, 8, 7, 6), kBlueLight);
}

void DrawRqa(QPainter& p) {
  Outlined(p, Rect(2.5, 2.5, 17, 17), Qt::white);
  // Plot coordinates (i, j) run from the lower left corner like the recurrence plot's.
  auto at = [](qreal i, qreal j) { return QPointF(3 + i, 19 - j); };
  p.fillRect(QRectF(at(13, 8), at(15, 2)), kOrange);
  p.fillRect(QRectF(at(2, 15), at(8, 13)), kOrange);
  p.setPen(Line(kBlue, 1.6));
  p.drawLine(at(0.5, 6.5), at(5, 11));
  p.drawLine(at(6.5, 0.5), at(11, 5));
  p.setPen(Line(kInk, 1.5, Qt::FlatCap));
  // The main diagonal from (3, 19) to (19, 3).
  p.drawLine(at(0, 0), at(16, 16));
}

void DrawPredict(QPainter& p) {
  DrawAxes(p);
  p.setPen(Line(kGrey, 1, Qt::FlatCap));
  p.drawLine(QPointF(12.5, 2), QPointF(12.5, 18.5));
  p.setPen(Line(kBlue, 2));
  p.drawPath(Wave(4.5, 20.5, 4.5, 12.5));
  QPen dashed = Line(kOrange, 2, Qt::FlatCap);
  dashed.setDashPattern({1.5, 0.8});
  p.setPen(dashed);
  p.drawPath(Wave(4.5, 20.5, 12.5, 20.5));
}

void DrawHelp(QPainter& p) {
  Outlined(
      p,
      [] {
        QPainterPath circle;
        circle.addEllipse(QPointF(11, 11), 9.5, 9.5);
        return circle;
      }(),
      kBlue, kBlueDark);
  const QRectF top(7.8, 5.2, 6.4, 6.4);
  QPainterPath mark;
  // The arc starts at 160° and runs 220° clockwise (negative sweep) to -60°. A quadratic curve
  // then bends down into the stem at (11, 13.4); the dot goes below it.
  mark.arcMoveTo(top, 160);
  mark.arcTo(top, 160, -220);
  mark.quadTo(QPointF(11, 12), QPointF(11, 13.4));
  p.setBrush(Qt::NoBrush);
  p.setPen(Line(Qt::white, 2.2));
  p.drawPath(mark);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(11, 16.4), 1.3, 1.3);
}

void DrawApply(QPainter& p) {
  QPainterPath check;
  check.moveTo(4, 11.5);
  check.lineTo(8.8, 16.3);
  check.lineTo(18, 5.5);
  p.setBrush(Qt::NoBrush);
  // The check is stroked twice, wide and dark and then 2 units narrower and light, which leaves a
  // dark border one unit wide on each side.
  p.setPen(Line(kGreenDark, 4.6));
  p.drawPath(check);
  p.setPen(Line(kGreen, 2.6));
  p.drawPath(check);
}

void DrawDefault(QPainter& p) {
  // An anticlockwise arc that ends at the top in an arrow head pointing left: "back to the start".
  const QPointF c(11, 11);
  const qreal r = 7;
  const qreal start = 160, sweep = 280;
  const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
  QPainterPath arc;
  arc.arcMoveTo(box, start);
  // The stroke stops 20° short of the full sweep so that its flat end sits under the arrow head
  // instead of poking past its tip.
  arc.arcTo(box, start, sweep - 20);
  p.setBrush(Qt::NoBrush);
  p.setPen(Line(kBlue, 2.2, Qt::FlatCap));
  p.drawPath(arc);

  // The tip is at start + sweep = 440°, that is 80°. The y term is negated because screen y grows
  // downward, so the tip is about (12.2, 4.1). `along` is the derivative of (cos θ, -sin θ), the
  // anticlockwise direction. The head reaches 1.5 units forward and has a base 3.5 back and 7.2
  // wide.
  const qreal end = qDegreesToRadians(start + sweep);
  const QPointF tip(c.x() + r * qCos(end), c.y() - r * qSin(end));
  const QPointF along(-qSin(end), -qCos(end));  // direction of travel at the tip
  const QPointF out(qCos(end), -qSin(end));     // away from the centre
  p.setPen(Line(kBlue, 1.0));
  p.setBrush(kBlue);
  p.drawPolygon(
      QPolygonF({tip + along * 1.5, tip - along * 3.5 + out * 3.6, tip - along * 3.5 - out * 3.6}));
}

struct NamedIcon {
  const char* name;
  void (*draw)(QPainter&);
};

// The names must equal the widgets' objectName values. ToolButtonIcon searches the table in order,
// and a name that is not listed gets an empty QIcon.
constexpr std::array kToolIcons = {
    NamedIcon{"BitOpen", DrawOpen},       NamedIcon{"BitSave", DrawSave},
    NamedIcon{"BitPrint", DrawPrint},     NamedIcon{"BtnBack", DrawBack},
    NamedIcon{"BtnForward", DrawForward}, NamedIcon{"SpeedIn", DrawZoomIn},
    NamedIcon{"SpeedOut", DrawZoomOut},   NamedIcon{"SpeedCenter", DrawCenter},
    NamedIcon{"SpeedNone", DrawPointer},  NamedIcon{"SpeedFull", DrawFull},
    NamedIcon{"BitChart", DrawChart},     NamedIcon{"BitSound", DrawSound},
    NamedIcon{"BitMovie", DrawMovie},     NamedIcon{"BitRQA", DrawRqa},
    NamedIcon{"BitPredict", DrawPredict}, NamedIcon{"BitHelp", DrawHelp},
    NamedIcon{"BitApply", DrawApply},     NamedIcon{"BitDef", DrawDefault},
};

QPixmap Render(void (*draw)(QPainter&), int logicalSize, int scale) {
  // The pixmap has scale times the logical size in pixels, and the painter's scale lets every
  // drawing keep using the 22-unit grid. setDevicePixelRatio makes Qt count a 44-pixel pixmap as
  // 22 logical pixels, so it is the one chosen on a 2x screen.
  QPixmap pixmap(logicalSize * scale, logicalSize * scale);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(scale, scale);
  draw(p);
  p.end();
  pixmap.setDevicePixelRatio(scale);
  return pixmap;
}

// Zoom cursors: thin white strokes edged in black, on whole pixels so they stay sharp.
// All black edges go down before any white, so where strokes cross the white stays unbroken.

void BlackEdge(QPainter& p, const QRect& white) {
  // Grows the rectangle by one pixel on every side. The later white fill covers the middle and
  // leaves a one-pixel black border.
  p.fillRect(white.adjusted(-1, -1, 1, 1), Qt::black);
}

QPixmap MagnifierCursor(bool plus) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(12.5, 12.5);
  p.setBrush(Qt::NoBrush);
  // Black first and wider, then white on top: a black edge all round.
  const std::array<std::pair<QColor, qreal>, 2> passes = {
      {{QColor(Qt::black), 2.0}, {QColor(Qt::white), 0.0}}};
  for (const auto& [color, grow] : passes) {
    // grow 2 makes each black stroke 2 pixels wider than the white one over it, which gives a
    // black rim one pixel wide on either side.
    p.setPen(Line(color, 3.5 + grow));
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
    p.setPen(Line(color, 2 + grow));
    p.drawEllipse(c, 8, 8);
  }
  // The bars are 7 by 1 pixels crossing at (12, 12), the hotspot ZoomCursor uses. Antialiasing is
  // turned off so that the fills land on exact pixels.
  const QRect across(9, 12, 7, 1), down(12, 9, 1, 7);
  p.setRenderHint(QPainter::Antialiasing, false);
  BlackEdge(p, across);
  if (plus) BlackEdge(p, down);
  p.fillRect(across, Qt::white);
  if (plus) p.fillRect(down, Qt::white);
  return pixmap;
}

QPixmap CrosshairCursor() {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  // The ring is set pixel by pixel from the distance to the centre: a clean, symmetric ring that
  // smoothing would turn grey at this size.
  const qreal radius = 4.5;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // off is the distance from the ring's mid circle. For example, (15, 11) lies 4 from the
      // centre, so off is 0.5 and it turns white; (15, 12) lies 3 away, so off is 1.5 and it turns
      // black. Pixels farther off stay transparent.
      const qreal off = qAbs(qHypot(x - 15, y - 15) - radius);
      if (off < 0.75)
        image.setPixelColor(x, y, Qt::white);
      else if (off < 1.9)
        image.setPixelColor(x, y, Qt::black);
    }
  QPainter p(&image);
  // Four 7-pixel arms lie on row and column 15, matching the hotspot (15, 15) that ZoomCursor
  // gives.
  const std::array arms = {QRect(2, 15, 7, 1), QRect(23, 15, 7, 1), QRect(15, 2, 1, 7),
                           QRect(15, 23, 1, 7)};
  for (const QRect& arm : arms) BlackEdge(p, arm);
  for (const QRect& arm : arms) p.fillRect(arm, Qt::white);
  p.end();
  return QPixmap::fromImage(image);
}

// The application icon on a 256-unit canvas; data/icons/tesmar.svg repeats the same shapes.
// The plot is a 12 x 12 grid of 16-unit cells, so at 16, 32 and 48 pixels every block edge
// falls on a whole pixel and even the smallest icon stays sharp.
void DrawApplication(QPainter& p) {
  const QColor navy(0x1E, 0x2A, 0x44);
  p.setPen(Qt::NoPen);
  p.setBrush(navy);
  p.drawRoundedRect(QRectF(0, 0, 256, 256), 44, 44);
  p.setBrush(QColor(0xFB, 0xF6, 0xEC));
  p.drawRect(QRectF(32, 32, 192, 192));
  // Cells [i0, i1) x [j0, j1) counted from the lower left like the plot's time axes; every
  // block off the diagonal has its mirror image across it.
  struct Block {
    int i0, i1, j0, j1;
    QColor color;
  };
  const QColor orange(0xE8, 0x74, 0x3B), blue(0x3B, 0x7D, 0xD8), amber(0xF2, 0xB3, 0x3D),
      teal(0x2A, 0x9D, 0x8F), red(0xC8, 0x42, 0x3A);
  const Block blocks[] = {
      {1, 4, 1, 4, orange}, {7, 10, 7, 10, blue}, {10, 12, 10, 12, amber}, {1, 4, 7, 10, teal},
      {7, 10, 1, 4, teal},  {5, 6, 8, 11, red},   {8, 11, 5, 6, red},
  };
  for (const Block& b : blocks) {
    p.setBrush(b.color);
    // A cell's top is 224 - 16·j1 because j counts up from the plot's bottom edge at 224. For
    // example, the orange block {1, 4, 1, 4} becomes the rectangle (48, 160, 48, 48).
    p.drawRect(QRectF(32 + 16 * b.i0, 224 - 16 * b.j1, 16 * (b.i1 - b.i0), 16 * (b.j1 - b.j0)));
  }
  p.setPen(QPen(navy, 14, Qt::SolidLine, Qt::FlatCap));
  // Drawn last, from the plot's lower-left to its upper-right corner, so the diagonal lies over
  // any block it crosses.
  p.drawLine(QPointF(32, 224), QPointF(224, 32));
}

}  // namespace

QIcon ToolButtonIcon(const QString& objectName) {
  for (const NamedIcon& entry : kToolIcons) {
    if (objectName != QLatin1String(entry.name)) continue;
    QIcon icon;
    icon.addPixmap(Render(entry.draw, kIconSize, 1));
    icon.addPixmap(Render(entry.draw, kIconSize, 2));
    return icon;
  }
  return {};
}

QCursor ZoomCursor(int number) {
  // Cursors 1 and 2 are the magnifiers with their hotspot at the lens centre, and 3 is the
  // crosshair with its hotspot at the centre of its ring. Any other number gives the ordinary
  // arrow.
  switch (number) {
    case 1:
      return QCursor(MagnifierCursor(true), 12, 12);
    case 2:
      return QCursor(MagnifierCursor(false), 12, 12);
    case 3:
      return QCursor(CrosshairCursor(), 15, 15);
    default:
      return QCursor(Qt::ArrowCursor);
  }
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Every size is painted from the same 256-unit design scaled by size/256. At 16 pixels the
    // scale is 1/16, so a 16-unit cell is exactly one pixel.
    p.scale(size / 256.0, size / 256.0);
    DrawApplication(p);
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace tesmar::ui
