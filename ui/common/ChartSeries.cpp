#include "ui/common/ChartSeries.h"

#include <algorithm>
#include <cmath>

namespace tesmar::ui {

namespace {

// Liang-Barsky: clips the segment a-b to box; false when nothing of it is inside.
bool ClipSegment(const QRectF& box, QPointF& a, QPointF& b) {
  double t0 = 0, t1 = 1;
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(),
                       box.bottom() - a.y()};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const QPointF start = a;
  a = start + t0 * QPointF(dx, dy);
  b = start + t1 * QPointF(dx, dy);
  return true;
}

// Collects one colour's polyline, keeping of consecutive vertices that fall into the same pixel
// column only the first, the lowest, the highest and the last: a long series draws as fast as
// the plot is wide and looks the same.
class PolylineBuilder {
 public:
  // dense: the line is drawn in pieces, see Flush.
  PolylineBuilder(QCPPainter* painter, bool dense) : painter_(painter), dense_(dense) {}

  void Segment(QPointF a, QPointF b, const QColor& color, const QPen& pen) {
    if (color != color_ || line_.isEmpty() || !Continues(a)) {
      Flush();
      color_ = color;
      pen_ = pen;
      Add(a);
    }
    Add(b);
  }
  void Flush() {
    FlushColumn();
    if (line_.size() >= 2) {
      QPen pen = pen_;
      pen.setColor(color_);
      painter_->setPen(pen);
      painter_->setBrush(Qt::NoBrush);
      // A dense line goes in short pieces that share their end vertices: a wide pen turns one
      // long polyline into one path whose filling costs the square of its length where the line
      // crosses itself, as a dense series does on every scan line. Unsmoothed, the seams do not
      // show; a sparse, smoothed line is drawn whole, so that no seam darkens it.
      const qsizetype kPiece = dense_ ? 32 : line_.size();
      for (qsizetype start = 0; start + 1 < line_.size(); start += kPiece)
        painter_->drawPolyline(line_.constData() + start,
                               static_cast<int>(std::min(kPiece + 1, line_.size() - start)));
    }
    line_.clear();
    count_ = 0;
  }

 private:
  bool Continues(const QPointF& a) const {
    const QPointF& end = count_ > 0 ? last_ : line_.back();
    return std::abs(end.x() - a.x()) < 1e-6 && std::abs(end.y() - a.y()) < 1e-6;
  }
  void Add(const QPointF& p) {
    const int column = static_cast<int>(std::floor(p.x()));
    if (count_ > 0 && column == column_) {
      if (p.y() < low_.y()) low_ = p;
      if (p.y() > high_.y()) high_ = p;
      last_ = p;
      ++count_;
      return;
    }
    FlushColumn();
    column_ = column;
    low_ = high_ = last_ = p;
    count_ = 1;
    line_ << p;  // the first vertex of a column goes out at once
  }
  void FlushColumn() {
    if (count_ > 1) {
      line_ << low_ << high_ << last_;
    }
    count_ = 0;
  }

  QCPPainter* painter_;
  bool dense_;
  QPolygonF line_;
  QColor color_;
  QPen pen_;
  int column_ = 0, count_ = 0;
  QPointF low_, high_, last_;
};

}  // namespace

void ChartSeries::draw(QCPPainter* painter) {
  if (points_.empty() || !keyAxis() || !valueAxis()) return;
  const QRectF box =
      QRectF(clipRect())
          .adjusted(-lineWidth - 8.0, -lineWidth - 8.0, lineWidth + 8.0, lineWidth + 8.0);
  auto pixel = [&](const ChartPoint& p) { return coordsToPixels(p.x, p.y); };

  // Labels first: their white ground hides the grid under them, and the series stays whole.
  if (hasLabels()) DrawLabels(painter);

  if (hasLine() && points_.size() >= 2) {
    const auto [first, end] = VisibleSpan();
    // Smooth edges where the line is sparse; where many points share each pixel column the
    // line is a dense band whose smoothing would cost far more than it shows.
    const bool dense = end - first > 2 * static_cast<std::size_t>(std::max(1, clipRect().width()));
    if (dense)
      painter->setAntialiasing(false);
    else
      applyDefaultAntialiasingHint(painter);
    QPen pen(Qt::black, lineWidth, Qt::SolidLine, dense ? Qt::SquareCap : Qt::RoundCap,
             dense ? Qt::BevelJoin : Qt::RoundJoin);
    PolylineBuilder lines(painter, dense);
    QPointF previous = pixel(points_[first]);
    for (std::size_t k = first + 1; k < end; ++k) {
      const QPointF current = pixel(points_[k]);
      QPointF a = previous, b = current;
      previous = current;
      if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) ||
          !std::isfinite(b.y()))
        continue;
      if (!box.contains(a) || !box.contains(b)) {
        if (!ClipSegment(box, a, b)) continue;
      }
      lines.Segment(a, b, points_[k].color, pen);
    }
    lines.Flush();
  }

  if (hasLine() && !hasMarkers() && points_.size() == 1) {
    // A lone point has no segment to draw it: a dot a little wider than the line shows it.
    const QPointF at = pixel(points_[0]);
    if (box.contains(at)) {
      applyDefaultAntialiasingHint(painter);
      painter->setPen(Qt::NoPen);
      painter->setBrush(points_[0].color);
      const double r = lineWidth + 1.0;
      painter->drawEllipse(at, r, r);
    }
  }

  if (hasMarkers() && cells()) {
    // Cells meet on whole pixels; smoothing their edges would show the background between them.
    painter->setAntialiasing(false);
    painter->setPen(Qt::NoPen);
    const QRectF area = clipRect();
    for (const ChartPoint& p : points_) {
      const QRectF r = CellRect(p);
      if (!r.intersects(area)) continue;
      painter->setBrush(p.color);
      painter->drawRect(r);
    }
  } else if (hasMarkers()) {
    applyScattersAntialiasingHint(painter);
    // On screen and in pictures each colour's marker is drawn once and then copied: tens of
    // thousands of smoothed circles would take seconds. A printer gets real shapes.
    const bool raster =
        painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster;
    QHash<QRgb, QImage> sprites;
    QPointF last(-1e9, -1e9);
    QColor lastColor;
    for (const ChartPoint& p : points_) {
      const QPointF at = pixel(p);
      if (!box.contains(at)) continue;
      // A marker exactly on the previous one in the same colour would change nothing.
      if (std::abs(at.x() - last.x()) < 0.5 && std::abs(at.y() - last.y()) < 0.5 &&
          p.color == lastColor)
        continue;
      last = at;
      lastColor = p.color;
      if (!raster) {
        DrawMarker(painter, at, p.color);
        continue;
      }
      QImage& sprite = sprites[p.color.rgba()];
      if (sprite.isNull()) sprite = MarkerSprite(p.color, painter->antialiasing());
      painter->drawImage(QPointF(std::round(at.x() - sprite.width() / 2.0),
                                 std::round(at.y() - sprite.height() / 2.0)),
                         sprite);
    }
  }
}

QImage ChartSeries::MarkerSprite(const QColor& color, bool antialias) const {
  // A pixel of room on each side for the smoothed edge; odd sizes keep the centre on a pixel.
  const int w = 2 * static_cast<int>(std::ceil(halfWidth)) + 3;
  const int h = 2 * static_cast<int>(std::ceil(halfHeight)) + 3;
  QImage sprite(w, h, QImage::Format_ARGB32_Premultiplied);
  sprite.fill(Qt::transparent);
  QPainter painter(&sprite);
  painter.setRenderHint(QPainter::Antialiasing, antialias);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  const QRectF r(w / 2.0 - halfWidth, h / 2.0 - halfHeight, 2.0 * halfWidth, 2.0 * halfHeight);
  if (shape == ChartView::MarkerShape::Square)
    painter.drawRect(r);
  else
    painter.drawEllipse(r);
  return sprite;
}

std::optional<ChartSeries::Hit> ChartSeries::Nearest(const QPointF& pixel, double reach) const {
  if (points_.empty() || !keyAxis() || !valueAxis()) return std::nullopt;
  std::optional<Hit> best;
  auto consider = [&](std::size_t k) {
    const QPointF at = coordsToPixels(points_[k].x, points_[k].y);
    const double d = std::hypot(at.x() - pixel.x(), at.y() - pixel.y());
    if (d <= reach && (!best || d < best->distance)) best = Hit{k, d};
    return at;
  };
  if (hasMarkers() && cells()) {
    for (std::size_t k = 0; k < points_.size(); ++k)
      if (CellRect(points_[k]).contains(pixel)) return Hit{k, 0};
    return std::nullopt;
  }
  if (!xSorted_) {
    // Only points in the box of axis values within reach need the exact pixel distance.
    const double k0 = keyAxis()->pixelToCoord(pixel.x() - reach);
    const double k1 = keyAxis()->pixelToCoord(pixel.x() + reach);
    const double v0 = valueAxis()->pixelToCoord(pixel.y() - reach);
    const double v1 = valueAxis()->pixelToCoord(pixel.y() + reach);
    const double keyLow = std::min(k0, k1), keyHigh = std::max(k0, k1);
    const double valueLow = std::min(v0, v1), valueHigh = std::max(v0, v1);
    for (std::size_t k = 0; k < points_.size(); ++k) {
      const ChartPoint& p = points_[k];
      if (p.x >= keyLow && p.x <= keyHigh && p.y >= valueLow && p.y <= valueHigh) consider(k);
    }
    return best;
  }
  // In time order only the points within reach of the pixel's column need a look: walk out
  // from it both ways until the columns are farther than the best distance found.
  const double key = keyAxis()->pixelToCoord(pixel.x());
  const auto start = static_cast<std::size_t>(
      std::lower_bound(points_.begin(), points_.end(), key,
                       [](const ChartPoint& p, double x) { return p.x < x; }) -
      points_.begin());
  auto farther = [&](const QPointF& at) {
    return std::abs(at.x() - pixel.x()) > (best ? best->distance : reach);
  };
  for (std::size_t k = start; k < points_.size(); ++k)
    if (farther(consider(k))) break;
  for (std::size_t k = start; k-- > 0;)
    if (farther(consider(k))) break;
  return best;
}

std::pair<std::size_t, std::size_t> ChartSeries::VisibleSpan() const {
  const std::size_t n = points_.size();
  if (!xSorted_ || n < 3) return {0, n};
  const QCPRange shown = keyAxis()->range();
  auto lower = std::lower_bound(points_.begin(), points_.end(), shown.lower,
                                [](const ChartPoint& p, double x) { return p.x < x; });
  auto upper = std::upper_bound(points_.begin(), points_.end(), shown.upper,
                                [](double x, const ChartPoint& p) { return x < p.x; });
  const auto first = static_cast<std::size_t>(
      std::max<std::ptrdiff_t>(0, std::distance(points_.begin(), lower) - 1));
  const auto end = std::min(n, static_cast<std::size_t>(std::distance(points_.begin(), upper)) + 1);
  return first < end ? std::pair{first, end} : std::pair{first, first};
}

void ChartSeries::DrawMarker(QCPPainter* painter, const QPointF& at, const QColor& color) const {
  painter->setPen(Qt::NoPen);
  painter->setBrush(color);
  const QRectF r(at.x() - halfWidth, at.y() - halfHeight, 2.0 * halfWidth, 2.0 * halfHeight);
  if (shape == ChartView::MarkerShape::Square)
    painter->drawRect(r);
  else
    painter->drawEllipse(r);
}

QRectF ChartSeries::CellRect(const ChartPoint& p) const {
  const QPointF a = coordsToPixels(p.x - cellWidth / 2, p.y - cellHeight / 2);
  const QPointF b = coordsToPixels(p.x + cellWidth / 2, p.y + cellHeight / 2);
  return QRectF(QPointF(std::round(std::min(a.x(), b.x())), std::round(std::min(a.y(), b.y()))),
                QPointF(std::round(std::max(a.x(), b.x())), std::round(std::max(a.y(), b.y()))));
}

QRectF ChartSeries::LabelRect(const ChartPoint& p) const {
  if (!hasLabels() || !keyAxis() || !valueAxis()) return {};
  const QRectF area = keyAxis()->axisRect()->rect();
  const QPointF at = coordsToPixels(p.x, p.y);
  if (!area.contains(at)) return {};
  const QFontMetricsF metrics(LabelFont());
  const QString text = FormatPattern(p.y, labelPattern);
  QRectF r(0, 0, std::ceil(metrics.horizontalAdvance(text)) + 2, std::ceil(metrics.height()));
  r.moveCenter(at);
  r.moveBottom(at.y() - LabelGap());
  if (r.top() < area.top()) r.moveTop(at.y() + LabelGap());  // no room above: below the point
  if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
  if (r.top() < area.top()) r.moveTop(area.top());
  if (r.left() < area.left() + 1) r.moveLeft(area.left() + 1);
  if (r.right() > area.right() - 1) r.moveRight(area.right() - 1);
  return r;
}

void ChartSeries::DrawLabels(QCPPainter* painter) const {
  painter->setFont(LabelFont());
  for (const ChartPoint& p : points_) {
    const QRectF r = LabelRect(p);
    if (r.isEmpty()) continue;
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawRect(r);
    painter->setPen(Qt::black);
    painter->drawText(r, Qt::AlignCenter, FormatPattern(p.y, labelPattern));
  }
}

void ChartSeries::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
  const QColor color = pen().color();
  painter->setAntialiasing(false);  // a crisp sample of the series' colour
  if (hasLine()) {
    painter->setPen(QPen(color, lineWidth));
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
  }
  if (hasMarkers()) DrawMarker(painter, rect.center(), color);
}

}  // namespace tesmar::ui
