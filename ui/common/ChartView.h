#pragma once
// The chart of the analysis windows: a QCustomPlot with a few series whose points are kept in
// the order added, each with its own label and colour; axes labelled through Delphi-style format
// patterns ("###0.##") with an optional desired increment; zoom by dragging a rectangle
// down-right and back to the automatic ranges by dragging up-left.

#include <qcustomplot.h>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <limits>
#include <vector>

class QRubberBand;

namespace tesmar::ui {

// A value written with a Delphi-style pattern: '0' is a digit that is always shown, '#' one that
// is shown only when significant, ',' in the integer part groups thousands. The number of
// placeholders after '.' is the number of decimals; trailing zeros fill only the '0' places
// ("###0.##": 2.5 -> "2.5", "0.00": 2.5 -> "2.50", "#####": 0 -> ""). Decimals are rounded half
// away from zero; the decimal and group separators are those of the default QLocale.
QString FormatPattern(double value, const QString& pattern);

struct ChartPoint {
  double x = 0;
  double y = 0;
  QString label;
  QColor color;
};

enum class ChartAxis { Bottom, Left, Right };

// Ticks every `increment` (0: a 1-2-5 step of its own choosing), widened to the next multiple 2,
// 5, 10, 20, ... of it when the labels would not fit along the axis; labels through a pattern.
class PatternTicker : public QCPAxisTicker {
 public:
  explicit PatternTicker(QCPAxis* axis) : axis_(axis) {}
  void setPattern(const QString& pattern) { pattern_ = pattern; }
  const QString& pattern() const { return pattern_; }
  void setIncrement(double increment) { increment_ = increment > 0 ? increment : 0; }
  double increment() const { return increment_; }
  void setMinorCount(int count) { minorCount_ = count; }  // < 0: QCustomPlot's own choice

 protected:
  double getTickStep(const QCPRange& range) override;
  int getSubTickCount(double tickStep) override;
  QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                       int precision) override;

 private:
  QCPAxis* axis_;
  QString pattern_ = QStringLiteral("#,##0.###");
  double increment_ = 0;
  int minorCount_ = -1;
};

class ChartSeries;

class ChartView : public QWidget {
  Q_OBJECT
 public:
  enum class SeriesKind { Line, Points, LineAndPoints };
  enum class MarkerShape { Circle, Square };

  static inline const QColor kNavy{0, 0, 128};

  explicit ChartView(QWidget* parent = nullptr, int seriesCount = 1);
  ~ChartView() override;

  QCustomPlot* plot() const { return plot_; }
  int seriesCount() const { return static_cast<int>(series_.size()); }

  // Series: a navy line 2 pixels wide without markers unless set otherwise. Points keep the
  // order in which they were added; a line segment is drawn in the colour of the point it ends
  // at, a marker in its point's colour.
  void setSeriesKind(int series, SeriesKind kind);
  void setSeriesLineWidth(int series, int width);
  // Marker extent from its centre to each side, in pixels (0.5: a marker one pixel wide).
  void setSeriesMarker(int series, MarkerShape shape, double halfWidth, double halfHeight);
  // Markers that fill a cell of width x height axis units around their point, edges on whole
  // pixels so that neighbouring cells meet without a seam whatever the chart's size.
  void setSeriesCells(int series, double width, double height);
  void setSeriesName(int series, const QString& name);  // shown in the legend
  // Whether the series has an entry in the legend (every series has one at first).
  void setSeriesInLegend(int series, bool shown);
  // The series' colour in the legend, before any point arrives; without it the legend takes the
  // first point's colour.
  void setSeriesColor(int series, const QColor& color);
  // Each point's value written above its marker through a pattern (empty: none). The value axis
  // leaves room for the labels at the top; a label that would still leave the plot area goes
  // below its point, and one at a side moves in.
  void setSeriesValueLabels(int series, const QString& pattern);
  // Where a point's value label is drawn, in widget pixels of plot(); empty without a label.
  QRectF valueLabelRect(int series, int index) const;
  void setSeriesValueAxis(int series, ChartAxis axis);  // Left (default) or Right
  void setSeriesVisible(int series, bool visible);
  bool seriesVisible(int series) const;

  void clear();  // every series
  void clearSeries(int series);
  void addPoint(int series, double x, double y, const QString& label = {},
                const QColor& color = kNavy);
  // Many points at once: the ranges are found and the chart repainted once, not per point.
  void addPoints(int series, std::vector<ChartPoint> points);
  int pointCount(int series) const;
  ChartPoint point(int series, int index) const;
  // Smallest and largest y (x) of a series; 0 for an empty series.
  double minY(int series) const;
  double maxY(int series) const;
  double minX(int series) const;
  double maxX(int series) const;

  // Axes. The right axis is a plain line until a series or a title is put on it.
  void setAxisTitle(ChartAxis axis, const QString& title);
  void setLabelFormat(ChartAxis axis, const QString& pattern);
  // A value axis's labels with the decimals the spread of its data needs (3 to 9): values that
  // differ only in their fifth decimal still get a scale, not one label or none.
  void fitLabelDecimals(ChartAxis axis);
  // The bottom axis shows one tick per point of the first series, labelled with the point's
  // label (the embedding dimension charts); the pattern's labels while the chart is empty.
  void setBottomLabelsFromPoints();
  void setDesiredIncrement(ChartAxis axis, double increment);  // 0: automatic spacing
  void setMinorTickCount(ChartAxis axis, int count);
  // A fixed range; setAxisAutomatic goes back to following the data.
  void setAxisRange(ChartAxis axis, double minimum, double maximum);
  void setAxisAutomatic(ChartAxis axis);
  QCPAxis* axis(ChartAxis axis) const;
  void setLegendVisible(bool visible);  // at the top of the plot area
  // The legend in a row of its own above the plot area, its entries side by side, so that it
  // covers no data.
  void setLegendAbove();

  // Zoom: a rectangle of the plot area in widget pixels, or back to the automatic ranges.
  void zoomTo(const QRect& rect);
  void undoZoom();
  bool zoomed() const { return zoomed_; }

  // Bottom-axis and left-axis values at a pixel of the widget.
  QPointF pixelToValue(const QPoint& pixel) const;

  // The read-out the chart shows as a tooltip while the pointer rests near a point: the nearest
  // point's x (its label when it has one) and y after their axes' titles, one a line, under the
  // series' name when more than one series is drawn; empty when no point is within reach of the
  // pixel (a pixel of the widget). A series may add a line of its own about the point.
  QString readoutAt(const QPoint& pixel) const;
  void setSeriesReadout(int series, std::function<QString(int index)> line);

  // The chart as the window shows it: the widget's size, the current zoom.
  QImage render() const;
  // Lays the chart out at width x height and draws it through painter (printing).
  void renderTo(QCPPainter* painter, int width, int height) const;

 signals:
  void zoomChanged();
  // The pointer moved over the chart: the bottom-axis and left-axis values under it.
  void pointerMoved(QPointF value);

 private:
  void ApplyRanges();
  // The extent of the visible data along an axis (low > high without data), and whether any of
  // it has markers.
  struct DataExtent {
    double low = std::numeric_limits<double>::infinity(), high = -low;
    bool markers = false;
  };
  DataExtent ExtentOf(ChartAxis which) const;
  void Refresh();
  void EnsureLaidOut() const;
  void RestoreScreenLayout() const;
  void ShowRightAxis();
  double LabelHeadroom(const QCPAxis* axis, double low, double high) const;
  PatternTicker* Ticker(ChartAxis which) const;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ShowReadout(const QPoint& at);
  void HideReadout();

  QCustomPlot* plot_;
  std::vector<ChartSeries*> series_;
  struct AxisState {
    bool automatic = true;
    double minimum = 0, maximum = 1;
  };
  AxisState axes_[3];
  bool zoomed_ = false;
  bool layoutStale_ = true;
  mutable double headroomHeight_ = 0;  // the plot-area height the label headroom was computed for
  QRubberBand* band_ = nullptr;
  QPoint dragStart_;
  bool dragging_ = false;
  // Right-drag pans: the pixel it started at and the ranges then.
  bool panning_ = false;
  QPoint panStart_;
  QCPRange panX_, panY_, panY2_;
  std::vector<std::function<QString(int)>> readoutLines_;
  bool readoutShown_ = false;
  QTimer* repaint_ = nullptr;  // at most one repaint per frame while points stream in
};

}  // namespace tesmar::ui
