#include "ui/common/ChartView.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QRubberBand>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/views/NumberFormat.h"
#include "ui/common/ChartSeries.h"

namespace tesmar::ui {

namespace {

constexpr int kAxisCount = 3;
constexpr int kMinimumDrag = 4;       // pixels: a shorter drag is a click, not a zoom gesture
constexpr double kReadoutReach = 12;  // pixels from a point within which the read-out names it

struct PatternParts {
  int minimumIntegerDigits = 0;
  bool grouped = false;
  int decimals = 0;          // placeholders after the point
  int requiredDecimals = 0;  // up to the last '0' after the point
};

PatternParts ParsePattern(const QString& pattern) {
  PatternParts p;
  const qsizetype point = pattern.indexOf('.');
  const QString integer = point < 0 ? pattern : pattern.left(point);
  p.minimumIntegerDigits = static_cast<int>(integer.count('0'));
  p.grouped = integer.contains(',');
  if (point >= 0) {
    for (const QChar c : pattern.mid(point + 1)) {
      if (c != '0' && c != '#') continue;
      ++p.decimals;
      if (c == '0') p.requiredDecimals = p.decimals;
    }
  }
  return p;
}

}  // namespace

QString FormatPattern(double value, const QString& pattern) {
  const PatternParts p = ParsePattern(pattern);
  const QLocale locale;
  const QString point = locale.decimalPoint();
  // A value too long for an axis (a diverging forecast) gets a compact scientific form, so that
  // its labels do not squeeze the plot into a strip.
  if (std::isfinite(value) && std::abs(value) >= 1e9) {
    QString text = QString::number(value, 'E', 3);  // "-1.235E+37"
    const qsizetype e = text.indexOf('E');
    QString mantissa = text.left(e);
    while (mantissa.endsWith('0')) mantissa.chop(1);
    if (mantissa.endsWith('.')) mantissa.chop(1);
    QString exponent = text.mid(e + 1);
    if (exponent.startsWith('+')) exponent.remove(0, 1);
    while (exponent.size() > 1 && exponent.startsWith('0')) exponent.remove(0, 1);
    return mantissa.replace('.', point) + "E" + exponent;
  }
  const std::string fixed = FormatFixed(value, 18, p.decimals, '.');
  if (fixed.find_first_of("EIN") != std::string::npos)  // exponent form, INF, NAN
    return QString::fromStdString(fixed).replace('.', point);

  QString text = QString::fromStdString(fixed);
  const bool negative = text.startsWith('-');
  if (negative) text.remove(0, 1);
  const qsizetype dot = text.indexOf('.');
  QString integer = dot < 0 ? text : text.left(dot);
  QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
  while (fraction.size() > p.requiredDecimals && fraction.endsWith('0')) fraction.chop(1);
  while (integer.startsWith('0')) integer.remove(0, 1);
  while (integer.size() < p.minimumIntegerDigits) integer.prepend('0');
  if (p.grouped)
    for (qsizetype k = integer.size() - 3; k > 0; k -= 3)
      integer.insert(k, locale.groupSeparator());
  QString result = negative ? QStringLiteral("-") : QString();
  result += integer;
  if (!fraction.isEmpty()) result += point + fraction;
  return result;
}

// ---------------------------------------------------------------------------------------------

double PatternTicker::getTickStep(const QCPRange& range) {
  const double span = range.size();
  if (!(span > 0) || !std::isfinite(span)) return 1;

  // How many labels fit along the axis decides the densest step allowed.
  bool horizontal = true;
  double length = 0;
  QFont font;
  if (axis_) {
    horizontal = axis_->orientation() == Qt::Horizontal;
    font = axis_->tickLabelFont();
    if (const QCPAxisRect* rect = axis_->axisRect())
      length = horizontal ? rect->width() : rect->height();
    // Before the first layout the axis rect has no size yet.
    if (length < 40 && axis_->parentPlot())
      length = 0.75 * (horizontal ? axis_->parentPlot()->width() : axis_->parentPlot()->height());
  }
  if (length <= 0) length = 400;
  const QFontMetricsF metrics(font);
  const int decimals = ParsePattern(pattern_).decimals;
  double spacing;
  if (horizontal) {
    const double widest =
        std::max(metrics.horizontalAdvance(FormatPattern(range.lower, pattern_)),
                 metrics.horizontalAdvance(FormatPattern(range.upper, pattern_))) +
        (decimals > 0 ? metrics.horizontalAdvance(QString(decimals + 1, '0')) : 0.0);
    spacing = widest + metrics.height();
  } else {
    spacing = 2.0 * metrics.height();
  }
  const double densest = span / std::max(1.0, std::floor(length / spacing));

  // First value of base * 1, 2, 5, 10, 20, 50, ... that is not below `least`.
  auto firstAtLeast = [](double base, double least) {
    static constexpr double kFactors[] = {1, 2, 5};
    double magnitude = 1;
    for (int k = 0; k < 60; ++k) {
      const double step = base * kFactors[k % 3] * magnitude;
      if (step >= least * (1 - 1e-9)) return step;
      if (k % 3 == 2) magnitude *= 10;
    }
    return least;
  };

  // The desired increment holds unless the whole range is narrower than two of its steps: then
  // it would leave the data without a readable scale, and the automatic spacing takes over.
  if (increment_ > 0 && span >= 2 * increment_) return firstAtLeast(increment_, densest);
  // A step finer than the pattern's last decimal would repeat labels.
  const double finest = decimals < 15 ? std::pow(10.0, -decimals) : 0.0;
  const double least = std::max(densest, finest);
  return firstAtLeast(std::pow(10.0, std::floor(std::log10(least))), least);
}

int PatternTicker::getSubTickCount(double tickStep) {
  return minorCount_ >= 0 ? minorCount_ : QCPAxisTicker::getSubTickCount(tickStep);
}

QString PatternTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
  // A pattern of '#' alone writes zero as nothing, but an axis needs its origin labelled.
  const QString label = FormatPattern(tick, pattern_);
  return label.isEmpty() || label == QStringLiteral("-") ? QStringLiteral("0") : label;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Bottom-axis labels taken from the points: a point's label stands at its x.
class PointLabelTicker : public PatternTicker {
 public:
  PointLabelTicker(QCPAxis* axis, const ChartView* chart) : PatternTicker(axis), chart_(chart) {}

 protected:
  // One tick per point: the charts that use it have at most a few dozen points.
  double getTickStep(const QCPRange& range) override {
    return chart_->pointCount(0) > 0 ? 1.0 : PatternTicker::getTickStep(range);
  }
  QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                       int precision) override {
    const int n = chart_->pointCount(0);
    if (n == 0) return PatternTicker::getTickLabel(tick, locale, formatChar, precision);
    for (int k = 0; k < n; ++k) {
      const ChartPoint p = chart_->point(0, k);
      if (std::abs(p.x - tick) < 1e-9) return p.label;
    }
    return {};
  }

 private:
  const ChartView* chart_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

ChartView::ChartView(QWidget* parent, int seriesCount) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  plot_ = new QCustomPlot(this);
  plot_->setObjectName("plot");
  layout->addWidget(plot_);
  plot_->setBackground(Qt::white);
  plot_->setInteractions(QCP::Interactions());  // our own gestures; no wheel zoom, no selection
  setToolTip("To zoom in (out), click and drag toward down/right (up/left) ");
  repaint_ = new QTimer(this);
  repaint_->setSingleShot(true);
  repaint_->setInterval(33);
  connect(repaint_, &QTimer::timeout, this, [this] { plot_->replot(QCustomPlot::rpQueuedReplot); });

  for (int k = 0; k < kAxisCount; ++k) {
    QCPAxis* a = axis(static_cast<ChartAxis>(k));
    a->setTicker(QSharedPointer<QCPAxisTicker>(new PatternTicker(a)));
    a->setRange(0, 1);
  }
  // The top and right axes close the plot area into a box; the right one gets ticks and labels
  // once a series or a title is put on it.
  for (QCPAxis* a : {plot_->xAxis2, plot_->yAxis2}) {
    a->setVisible(true);
    a->setTicks(false);
    a->setTickLabels(false);
  }
  plot_->legend->setVisible(false);
  plot_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignHCenter);

  for (int k = 0; k < std::max(1, seriesCount); ++k)
    series_.push_back(new ChartSeries(plot_->xAxis, plot_->yAxis));
  readoutLines_.resize(series_.size());

  band_ = new QRubberBand(QRubberBand::Rectangle, plot_);
  band_->hide();
  plot_->installEventFilter(this);
  plot_->setMouseTracking(true);  // the pointer read-out follows moves without a button
  connect(plot_, &QCustomPlot::afterLayout, this, [this] {
    layoutStale_ = false;
    // The labels' headroom is in pixels: a plot area of another height needs other ranges.
    const bool labels = std::any_of(series_.begin(), series_.end(), [](const ChartSeries* s) {
      return s->hasLabels() && !s->points().empty();
    });
    if (labels && !zoomed_ &&
        std::abs(plot_->axisRect()->rect().height() - headroomHeight_) > 0.5) {
      ApplyRanges();
      plot_->axisRect()->update(QCPLayoutElement::upPreparation);  // ticks for the new ranges
      Refresh();  // and the margins for their labels
    }
  });
}

ChartView::~ChartView() = default;

QCPAxis* ChartView::axis(ChartAxis which) const {
  switch (which) {
    case ChartAxis::Bottom:
      return plot_->xAxis;
    case ChartAxis::Left:
      return plot_->yAxis;
    case ChartAxis::Right:
      return plot_->yAxis2;
  }
  return plot_->yAxis;
}

PatternTicker* ChartView::Ticker(ChartAxis which) const {
  return static_cast<PatternTicker*>(axis(which)->ticker().data());
}

void ChartView::setSeriesKind(int series, SeriesKind kind) {
  series_.at(series)->kind = kind;
  ApplyRanges();
  Refresh();
}

void ChartView::setSeriesLineWidth(int series, int width) {
  series_.at(series)->lineWidth = std::max(1, width);
  Refresh();
}

void ChartView::setSeriesMarker(int series, MarkerShape shape, double halfWidth,
                                double halfHeight) {
  ChartSeries* s = series_.at(series);
  s->shape = shape;
  s->halfWidth = std::max(0.0, halfWidth);
  s->halfHeight = std::max(0.0, halfHeight);
  Refresh();
}

void ChartView::setSeriesCells(int series, double width, double height) {
  ChartSeries* s = series_.at(series);
  s->cellWidth = std::max(0.0, width);
  s->cellHeight = std::max(0.0, height);
  Refresh();
}

void ChartView::setSeriesColor(int series, const QColor& color) {
  ChartSeries* s = series_.at(series);
  s->setPen(QPen(color));
  s->colorSet = true;
  Refresh();
}

void ChartView::setSeriesValueLabels(int series, const QString& pattern) {
  series_.at(series)->labelPattern = pattern;
  ApplyRanges();
  Refresh();
}

QRectF ChartView::valueLabelRect(int series, int index) const {
  EnsureLaidOut();
  return series_.at(series)->LabelRect(point(series, index));
}

void ChartView::setSeriesName(int series, const QString& name) {
  series_.at(series)->setName(name);
  Refresh();
}

void ChartView::setSeriesInLegend(int series, bool shown) {
  if (shown)
    series_.at(series)->addToLegend();
  else
    series_.at(series)->removeFromLegend();
  Refresh();
}

void ChartView::setSeriesValueAxis(int series, ChartAxis which) {
  QCPAxis* a = which == ChartAxis::Right ? plot_->yAxis2 : plot_->yAxis;
  series_.at(series)->setValueAxis(a);
  if (which == ChartAxis::Right) ShowRightAxis();
  ApplyRanges();
  Refresh();
}

void ChartView::ShowRightAxis() {
  plot_->yAxis2->setTicks(true);
  plot_->yAxis2->setTickLabels(true);
}

void ChartView::setSeriesVisible(int series, bool visible) {
  series_.at(series)->setVisible(visible);
  ApplyRanges();
  Refresh();
}

bool ChartView::seriesVisible(int series) const {
  return series_.at(series)->visible();
}

void ChartView::clear() {
  for (ChartSeries* s : series_) s->clearPoints();
  ApplyRanges();
  Refresh();
}

void ChartView::clearSeries(int series) {
  series_.at(series)->clearPoints();
  ApplyRanges();
  Refresh();
}

void ChartView::addPoint(int series, double x, double y, const QString& label,
                         const QColor& color) {
  series_.at(series)->add({x, y, label, color});
  ApplyRanges();
  Refresh();
}

void ChartView::addPoints(int series, std::vector<ChartPoint> points) {
  ChartSeries* s = series_.at(series);
  s->reserve(points.size());
  for (ChartPoint& p : points) s->add(std::move(p));
  ApplyRanges();
  Refresh();
}

int ChartView::pointCount(int series) const {
  return static_cast<int>(series_.at(series)->points().size());
}

ChartPoint ChartView::point(int series, int index) const {
  return series_.at(series)->points().at(static_cast<std::size_t>(index));
}

double ChartView::minY(int series) const {
  return series_.at(series)->minY();
}
double ChartView::maxY(int series) const {
  return series_.at(series)->maxY();
}
double ChartView::minX(int series) const {
  return series_.at(series)->minX();
}
double ChartView::maxX(int series) const {
  return series_.at(series)->maxX();
}

void ChartView::setAxisTitle(ChartAxis which, const QString& title) {
  axis(which)->setLabel(title);
  if (which == ChartAxis::Right && !title.isEmpty()) ShowRightAxis();
  Refresh();
}

void ChartView::setLabelFormat(ChartAxis which, const QString& pattern) {
  Ticker(which)->setPattern(pattern);
  Refresh();
}

void ChartView::fitLabelDecimals(ChartAxis which) {
  const DataExtent e = ExtentOf(which);
  const int decimals =
      e.high > e.low
          ? std::clamp(static_cast<int>(std::ceil(-std::log10(e.high - e.low))) + 1, 3, 9)
          : 3;
  setLabelFormat(which, "#,##0." + QString(decimals, '#'));
}

void ChartView::setBottomLabelsFromPoints() {
  auto* ticker = new PointLabelTicker(plot_->xAxis, this);
  ticker->setPattern(Ticker(ChartAxis::Bottom)->pattern());
  ticker->setIncrement(Ticker(ChartAxis::Bottom)->increment());
  plot_->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(ticker));
  // The axis counts points: its 0 is only the first point, and a solid zero line there would run
  // through that point's value label.
  plot_->xAxis->grid()->setZeroLinePen(Qt::NoPen);
  Refresh();
}

void ChartView::setDesiredIncrement(ChartAxis which, double increment) {
  Ticker(which)->setIncrement(increment);
  Refresh();
}

void ChartView::setMinorTickCount(ChartAxis which, int count) {
  Ticker(which)->setMinorCount(count);
  Refresh();
}

void ChartView::setAxisRange(ChartAxis which, double minimum, double maximum) {
  AxisState& a = axes_[static_cast<int>(which)];
  a.automatic = false;
  a.minimum = minimum;
  a.maximum = maximum;
  ApplyRanges();
  Refresh();
}

void ChartView::setAxisAutomatic(ChartAxis which) {
  axes_[static_cast<int>(which)].automatic = true;
  ApplyRanges();
  Refresh();
}

void ChartView::setLegendVisible(bool visible) {
  plot_->legend->setVisible(visible);
  Refresh();
}

void ChartView::setLegendAbove() {
  QCPLegend* legend = plot_->legend;
  if (legend->layout() == plot_->axisRect()->insetLayout()) {
    plot_->axisRect()->insetLayout()->take(legend);
    // The legend takes its own width, centred between two spacers, and stands a little below
    // the top: spanning the row, its frame fell on the chart's edges and was cut there.
    auto* row = new QCPLayoutGrid;
    plot_->plotLayout()->insertRow(0);
    plot_->plotLayout()->addElement(0, 0, row);
    plot_->plotLayout()->setRowStretchFactor(0, 0.001);  // the row takes only what it needs
    row->addElement(0, 0, new QCPLayoutElement(plot_));
    row->addElement(0, 1, legend);
    row->addElement(0, 2, new QCPLayoutElement(plot_));
    row->setColumnStretchFactors({1, 0.001, 1});
    row->setMargins(QMargins(0, 4, 0, 0));
    legend->setFillOrder(QCPLegend::foColumnsFirst);
    legend->setMargins(QMargins(4, 2, 4, 2));
  }
  legend->setVisible(true);
  Refresh();
}

// The share of the value axis a labelled series needs above its highest point, as the amount
// to add to the top of [low, high]; 0 when no visible series has labels.
double ChartView::LabelHeadroom(const QCPAxis* axis, double low, double high) const {
  double reach = 0;
  for (const ChartSeries* s : series_)
    if (s->visible() && s->hasLabels() && !s->points().empty() && s->valueAxis() == axis)
      reach = std::max(reach, s->LabelReach());
  if (reach <= 0) return 0;
  double height = plot_->axisRect()->rect().height();
  if (height < 40) height = 0.75 * plot_->height();  // not laid out yet
  headroomHeight_ = plot_->axisRect()->rect().height();
  if (height < 40) return 0;
  const double share = reach / height;
  if (share >= 0.5) return 0;  // too small a chart: labels go below their points instead
  // high' - high = share * (high' - low)
  return share * (high - low) / (1 - share);
}

ChartView::DataExtent ChartView::ExtentOf(ChartAxis which) const {
  DataExtent e;
  const QCPAxis* a = axis(which);
  for (const ChartSeries* s : series_) {
    if (!s->visible() || s->points().empty()) continue;
    if (which == ChartAxis::Bottom) {
      e.low = std::min(e.low, s->minX());
      e.high = std::max(e.high, s->maxX());
    } else {
      if (s->valueAxis() != a) continue;
      e.low = std::min(e.low, s->minY());
      e.high = std::max(e.high, s->maxY());
    }
    e.markers = e.markers || s->hasMarkers();
  }
  return e;
}

void ChartView::ApplyRanges() {
  if (zoomed_) return;
  for (int k = 0; k < kAxisCount; ++k) {
    const auto which = static_cast<ChartAxis>(k);
    QCPAxis* a = axis(which);
    const AxisState& state = axes_[k];
    if (!state.automatic) {
      a->setRange(state.minimum, state.maximum);
      continue;
    }
    // The data's extent, and room for markers and half the line width at the value extremes.
    const DataExtent extent = ExtentOf(which);
    double lo = extent.low, hi = extent.high;
    const bool markers = extent.markers;
    if (!(lo <= hi)) {  // no data: neutral axes, nothing left of a previous run
      a->setRange(0, 1);
      continue;
    }
    if (hi - lo <= std::abs(lo) * 1e-12) {
      const double pad = lo != 0 ? std::abs(lo) * 0.1 : 1.0;
      lo -= pad;
      hi += pad;
    } else if (which != ChartAxis::Bottom || markers) {
      const double pad = (hi - lo) * 0.03;
      lo -= pad;
      hi += pad;
    }
    if (which != ChartAxis::Bottom) hi += LabelHeadroom(a, lo, hi);
    a->setRange(lo, hi);
  }
}

void ChartView::Refresh() {
  layoutStale_ = true;
  if (!repaint_->isActive()) repaint_->start();
}

void ChartView::EnsureLaidOut() const {
  if (layoutStale_) plot_->replot(QCustomPlot::rpImmediateRefresh);
}

void ChartView::zoomTo(const QRect& rect) {
  EnsureLaidOut();
  const QRect r = rect.normalized();
  QCPAxis* x = plot_->xAxis;
  x->setRange(x->pixelToCoord(r.left()), x->pixelToCoord(r.right()));
  for (QCPAxis* y : {plot_->yAxis, plot_->yAxis2})
    y->setRange(y->pixelToCoord(r.bottom()), y->pixelToCoord(r.top()));
  zoomed_ = true;
  Refresh();
  emit zoomChanged();
}

void ChartView::undoZoom() {
  zoomed_ = false;
  ApplyRanges();
  Refresh();
  emit zoomChanged();
}

QPointF ChartView::pixelToValue(const QPoint& pixel) const {
  EnsureLaidOut();
  const QPoint p = plot_->mapFrom(this, pixel);
  return {plot_->xAxis->pixelToCoord(p.x()), plot_->yAxis->pixelToCoord(p.y())};
}

QString ChartView::readoutAt(const QPoint& pixel) const {
  EnsureLaidOut();
  const QPointF at = plot_->mapFrom(this, pixel);
  if (!plot_->axisRect()->rect().contains(at.toPoint())) return {};
  const ChartSeries* nearest = nullptr;
  std::optional<ChartSeries::Hit> hit;
  int drawn = 0;
  for (const ChartSeries* s : series_) {
    if (!s->visible() || s->points().empty()) continue;
    ++drawn;
    const double reach =
        std::max({kReadoutReach, s->hasMarkers() ? std::max(s->halfWidth, s->halfHeight) + 2 : 0.0,
                  s->lineWidth / 2.0 + 2});
    const auto h = s->Nearest(at, reach);
    if (h && (!hit || h->distance < hit->distance)) {
      hit = h;
      nearest = s;
    }
  }
  if (!hit) return {};
  const ChartPoint& p = nearest->points()[hit->index];
  const QLocale locale;
  // Seven significant digits: all a sample stored in single precision carries.
  auto number = [&](double v) { return locale.toString(v, 'g', 7); };
  auto titled = [](const QCPAxis* a, const QString& fallback) {
    return (a->label().isEmpty() ? fallback : a->label()) + ": ";
  };
  QStringList lines;
  if (drawn > 1 && !nearest->name().isEmpty()) lines << nearest->name();
  lines << titled(plot_->xAxis, "x") + (p.label.isEmpty() ? number(p.x) : p.label);
  lines << titled(nearest->valueAxis(), "y") + number(p.y);
  const auto index = static_cast<std::size_t>(std::find(series_.begin(), series_.end(), nearest) -
                                              series_.begin());
  if (readoutLines_[index]) {
    const QString extra = readoutLines_[index](static_cast<int>(hit->index));
    if (!extra.isEmpty()) lines << extra;
  }
  return lines.join('\n');
}

void ChartView::setSeriesReadout(int series, std::function<QString(int index)> line) {
  readoutLines_.at(static_cast<std::size_t>(series)) = std::move(line);
}

void ChartView::ShowReadout(const QPoint& at) {
  const QString text = readoutAt(plot_->mapTo(this, at));
  if (!text.isEmpty()) {
    QToolTip::showText(plot_->mapToGlobal(at), text, plot_);
    readoutShown_ = true;
  } else {
    HideReadout();
  }
}

void ChartView::HideReadout() {
  if (readoutShown_) QToolTip::hideText();
  readoutShown_ = false;
}

QImage ChartView::render() const {
  const QImage image = plot_->toPixmap(width(), height(), 1.0).toImage();
  RestoreScreenLayout();
  return image;
}

void ChartView::renderTo(QCPPainter* painter, int width, int height) const {
  plot_->toPainter(painter, width, height);
  RestoreScreenLayout();
}

void ChartView::RestoreScreenLayout() const {
  // Drawing at another size leaves the layout at that size, and the next replot would choose its
  // ticks for it (a printed page's many labels crowded on the screen): put the screen's sizes
  // back first.
  QCPLayoutGrid* layout = plot_->plotLayout();
  layout->setOuterRect(plot_->viewport());
  layout->update(QCPLayoutElement::upLayout);
  const_cast<ChartView*>(this)->Refresh();
}

bool ChartView::eventFilter(QObject* watched, QEvent* event) {
  if (watched != plot_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Resize:
      layoutStale_ = true;
      break;
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      const QPoint at = e->position().toPoint();
      HideReadout();  // out of the way of a zoom or pan
      if (e->button() == Qt::RightButton && plot_->axisRect()->rect().contains(at)) {
        EnsureLaidOut();
        panning_ = true;
        panStart_ = at;
        panX_ = plot_->xAxis->range();
        panY_ = plot_->yAxis->range();
        panY2_ = plot_->yAxis2->range();
        return true;
      }
      if (e->button() == Qt::LeftButton && plot_->axisRect()->rect().contains(at)) {
        dragging_ = true;
        dragStart_ = at;
        band_->setGeometry(QRect(at, QSize()));
        band_->show();
        return true;
      }
      break;
    }
    case QEvent::ToolTip:
      // Resting near a point shows its read-out; elsewhere the chart's hint shows as before.
      if (const QString text =
              readoutAt(plot_->mapTo(this, static_cast<QHelpEvent*>(event)->pos()));
          !text.isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, plot_);
        readoutShown_ = true;
        return true;
      }
      break;
    case QEvent::Leave:
      HideReadout();
      break;
    case QEvent::MouseMove:
      emit pointerMoved(pixelToValue(static_cast<QMouseEvent*>(event)->position().toPoint()));
      if (!panning_ && !dragging_)
        ShowReadout(static_cast<QMouseEvent*>(event)->position().toPoint());
      if (panning_) {
        const QPoint now = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QCPAxisRect* r = plot_->axisRect();
        const double dx = (now.x() - panStart_.x()) * panX_.size() / std::max(1, r->width());
        const double fy = (now.y() - panStart_.y()) / static_cast<double>(std::max(1, r->height()));
        plot_->xAxis->setRange(panX_ - dx);
        plot_->yAxis->setRange(panY_ + fy * panY_.size());
        plot_->yAxis2->setRange(panY2_ + fy * panY2_.size());
        zoomed_ = true;  // the view is the user's now; undo returns to the data
        Refresh();
        return true;
      }
      if (dragging_) {
        band_->setGeometry(
            QRect(dragStart_, static_cast<QMouseEvent*>(event)->position().toPoint()).normalized());
        return true;
      }
      break;
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (panning_ && e->button() == Qt::RightButton) {
        panning_ = false;
        emit zoomChanged();
        return true;
      }
      if (!dragging_ || e->button() != Qt::LeftButton) break;
      dragging_ = false;
      band_->hide();
      const QPoint end = e->position().toPoint();
      const int dx = end.x() - dragStart_.x(), dy = end.y() - dragStart_.y();
      if (dx >= kMinimumDrag && dy >= kMinimumDrag)
        zoomTo(QRect(dragStart_, end));
      else if ((dx < 0 || dy < 0) && std::max(std::abs(dx), std::abs(dy)) >= kMinimumDrag)
        undoZoom();
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tesmar::ui
