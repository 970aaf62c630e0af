#pragma once
// A chart series whose points stay in the order added, each with its own label and colour; the
// plottable behind every ChartView series.

#include <qcustomplot.h>

#include <QFontMetricsF>
#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "ui/common/ChartView.h"

namespace tesmar::ui {

// A series whose points stay in the order added, each with its own label and colour.
class ChartSeries : public QCPAbstractPlottable {
 public:
  ChartSeries(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPAbstractPlottable(keyAxis, valueAxis) {
    setSelectable(QCP::stNone);
  }

  void add(const ChartPoint& p) {
    if (points_.empty()) {
      minX_ = maxX_ = p.x;
      minY_ = maxY_ = p.y;
      if (!colorSet) setPen(QPen(p.color));  // the legend shows the first point's colour
    } else {
      minX_ = std::min(minX_, p.x);
      maxX_ = std::max(maxX_, p.x);
      minY_ = std::min(minY_, p.y);
      maxY_ = std::max(maxY_, p.y);
      xSorted_ = xSorted_ && p.x >= points_.back().x;
    }
    points_.push_back(p);
  }
  void reserve(std::size_t n) { points_.reserve(points_.size() + n); }
  void clearPoints() {
    points_.clear();
    xSorted_ = true;
  }
  const std::vector<ChartPoint>& points() const { return points_; }
  double minX() const { return points_.empty() ? 0 : minX_; }
  double maxX() const { return points_.empty() ? 0 : maxX_; }
  double minY() const { return points_.empty() ? 0 : minY_; }
  double maxY() const { return points_.empty() ? 0 : maxY_; }

  ChartView::SeriesKind kind = ChartView::SeriesKind::Line;
  int lineWidth = 2;
  ChartView::MarkerShape shape = ChartView::MarkerShape::Circle;
  double halfWidth = 3, halfHeight = 3;
  double cellWidth = 0, cellHeight = 0;  // > 0: markers fill cells of this size in axis units
  bool colorSet = false;
  QString labelPattern;  // the value labels' pattern; empty: no labels

  bool hasLine() const { return kind != ChartView::SeriesKind::Points; }
  bool hasMarkers() const { return kind != ChartView::SeriesKind::Line; }
  bool cells() const { return cellWidth > 0 && cellHeight > 0; }
  bool hasLabels() const { return !labelPattern.isEmpty(); }

  // Pixels a value label needs above its point: the gap over the marker and the text.
  double LabelReach() const { return LabelGap() + QFontMetricsF(LabelFont()).height() + 1; }
  QRectF LabelRect(const ChartPoint& p) const;

  // The point drawn nearest to a pixel of the plot and its distance in pixels, among the points
  // within `reach` pixels of it (a cell counts when the pixel lies inside it); nullopt when none.
  struct Hit {
    std::size_t index;
    double distance;
  };
  std::optional<Hit> Nearest(const QPointF& pixel, double reach) const;

  double selectTest(const QPointF&, bool, QVariant*) const override { return -1; }

  QCPRange getKeyRange(bool& found, QCP::SignDomain domain) const override {
    return Extent(found, domain, [](const ChartPoint& p) { return p.x; });
  }
  QCPRange getValueRange(bool& found, QCP::SignDomain domain, const QCPRange&) const override {
    return Extent(found, domain, [](const ChartPoint& p) { return p.y; });
  }

 protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

 private:
  template <typename Coordinate>
  QCPRange Extent(bool& found, QCP::SignDomain domain, Coordinate coordinate) const {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const ChartPoint& p : points_) {
      const double v = coordinate(p);
      if ((domain == QCP::sdPositive && v <= 0) || (domain == QCP::sdNegative && v >= 0)) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    found = lo <= hi;
    return found ? QCPRange(lo, hi) : QCPRange();
  }
  void DrawMarker(QCPPainter* painter, const QPointF& at, const QColor& color) const;
  QImage MarkerSprite(const QColor& color, bool antialias) const;
  QRectF CellRect(const ChartPoint& p) const;
  void DrawLabels(QCPPainter* painter) const;
  double LabelGap() const { return (hasMarkers() ? halfHeight : 0) + 2.0; }
  QFont LabelFont() const { return parentPlot() ? parentPlot()->font() : QFont(); }

  // The points a repaint must look at: of a series in time order only those in the shown key
  // range and one on each side, so that a zoomed long series repaints in the time of its view.
  std::pair<std::size_t, std::size_t> VisibleSpan() const;

  std::vector<ChartPoint> points_;
  double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
  bool xSorted_ = true;
};

}  // namespace tesmar::ui
