/*
 * Shows the mean log divergence of nearest neighbours against step, and fits a straight line over
 * a step range the user chooses; the line's slope is the exponent. The constructor builds the
 * option spin boxes, the read-only result boxes and a two-series chart, plus two hidden dashed
 * vertical markers for the ends of the range. BitCalculateClick runs LyapunovAnalysis and keeps
 * its result in result_, and every later change of range or rate goes through Refit, which refits
 * that stored result without running the analysis again. The range lives in the fitFrom_ and
 * fitTo_ spin boxes; spin edits and drags caught by eventFilter both end in MoveMarker, which
 * keeps the two ends at least one step apart.
 */
#include "ui/complexity/TFormLyapunovExponent.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <cmath>

#include "ui/common/ChartView.h"
#include "ui/complexity/ComplexityControls.h"

namespace tesmar::ui {

using namespace complexity;

namespace {

// The same distance decides when hovering turns the cursor into a horizontal resize arrow.
constexpr int kGrab = 6;  // pixels either side of a marker that pick it up

}  // namespace

TFormLyapunovExponent::TFormLyapunovExponent(const Signal& signal, Platform& platform,
                                             HelpTopics* help, QWidget* parent)
    : AnalysisWindow(platform, help, parent), signal_(signal) {
  setObjectName("TFormLyapunovExponent");
  setWindowTitle("Lyapunov Exponent");
  setHelpTopic("LyapunovExponent.htm");
  setChartFileDialog("Save Chart", "LyapunovChart");
  setDataFile(CsvDialog("Save Divergence Curve", "Lyapunov"), "Lyapunov Exponent");
  helpButton()->setToolTip("Help on the Lyapunov exponent");

  auto* row = new QHBoxLayout(contentArea());
  auto* options = new QGroupBox("Options", contentArea());
  auto* og = new QGridLayout(options);
  // Default-constructed settings give the first spin values; FormShow later replaces them with
  // defaults clamped to the signal.
  const LyapunovSettings d;
  dimension_ = AddSpin(og, 0, "Embedding dimension", "SpinDimension", LyapunovAnalysis::kDimension,
                       d.dimension, "Embedding dimension m");
  delay_ = AddSpin(og, 1, "Time delay", "SpinDelay", {1, 1}, d.delay, "Time delay");
  theiler_ = AddSpin(og, 2, "Theiler window", "SpinTheiler", {1, 1}, d.theiler,
                     "A neighbour is at least this many samples away in time");
  steps_ = AddSpin(og, 3, "Steps followed", "SpinSteps", {1, 1}, d.steps,
                   "Steps the neighbours are followed");
  fitFrom_ = AddSpin(og, 4, "Fit from step", "SpinFitFrom", {0, 1}, d.fitFrom,
                     "First step of the fit (or drag the left marker)");
  fitTo_ = AddSpin(og, 5, "Fit to step", "SpinFitTo", {0, 1}, d.fitTo,
                   "Last step of the fit (or drag the right marker)");
  rate_ = AddEdit(og, 6, "Sampling rate (Hz)", "ESamplingRate",
                  "Samples per second; empty when unknown", false);
  // Alt+U: Alt+C is Cancel's.
  auto* go = new QPushButton("Calc&ulate", options);
  go->setObjectName("BitCalculate");
  go->setToolTip("Calculate the divergence curve and the exponent");
  perSample_ = AddEdit(og, 8, "Exponent per sample", "EPerSample",
                       "Slope of the curve over the fit range", true);
  perSecond_ = AddEdit(og, 9, "Exponent per second", "EPerSecond",
                       "The exponent times the sampling rate", true);
  pairs_ = AddEdit(og, 10, "Pairs", "EPairs", "Reference vectors with a neighbour", true);
  // Row 11 takes the spare height, so the options stay packed at the top of the group.
  og->setRowStretch(11, 1);
  row->addWidget(options);

  auto* results = new QGroupBox("Divergence", contentArea());
  auto* rl = new QVBoxLayout(results);
  // Series 0 holds the divergence curve and series 1 holds the two-point fit line that Refit
  // draws.
  auto* chart = new ChartView(results, 2);
  chart->setObjectName("ChartLyapunov");
  chart->setMinimumSize(520, 380);
  chart->setAxisTitle(ChartAxis::Bottom, "Step k");
  chart->setAxisTitle(ChartAxis::Left, "Mean ln divergence y(k)");
  chart->setLabelFormat(ChartAxis::Bottom, "##0");
  chart->setLabelFormat(ChartAxis::Left, "#0.0#");
  chart->setSeriesKind(0, ChartView::SeriesKind::LineAndPoints);
  chart->setSeriesMarker(0, ChartView::MarkerShape::Circle, 2.5, 2.5);
  chart->setSeriesName(0, "y(k)");
  chart->setSeriesColor(1, Qt::red);
  chart->setSeriesName(1, "fit");
  chart->setLegendAbove();
  rl->addWidget(chart, 1);
  row->addWidget(results, 1);
  setChart(chart);
  // The markers are created once, hidden, and reused by every run; ShowMarkers positions them and
  // shows them only while a result exists.
  for (auto*& m : markers_) {
    m = new QCPItemStraightLine(chart->plot());
    m->setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
    m->setVisible(false);
  }
  // Before the chart's own zoom: a press on a marker drags it.
  chart->plot()->installEventFilter(this);

  addButton(go);
  setCalculateButton(go);
  connect(go, &QPushButton::clicked, this, &TFormLyapunovExponent::BitCalculateClick);
  // A value typed into a range spin goes through MoveMarker just as a drag does, so the same
  // separation rule applies to it.
  connect(fitFrom_, &QSpinBox::valueChanged, this, [this](int k) { MoveMarker(0, k); });
  connect(fitTo_, &QSpinBox::valueChanged, this, [this](int k) { MoveMarker(1, k); });
  connect(rate_, &QLineEdit::textChanged, this, [this] { Refit(); });
  // Steps followed bounds both ends of the fit range; for example, 20 steps caps Fit from and Fit
  // to at 20.
  connect(steps_, &QSpinBox::valueChanged, this, [this](int k) {
    fitFrom_->setMaximum(k);
    fitTo_->setMaximum(k);
  });
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

int TFormLyapunovExponent::fitFrom() const {
  return fitFrom_->value();
}

int TFormLyapunovExponent::fitTo() const {
  return fitTo_->value();
}

// Every show resets the options to defaults for the current signal and drops any earlier result.
void TFormLyapunovExponent::showEvent(QShowEvent* event) {
  AnalysisWindow::showEvent(event);
  FormShow();
}

// Clearing result_ as well as the boxes stops eventFilter from starting drags, and Refit draws
// nothing until the next run.
void TFormLyapunovExponent::ClearShownResult() {
  result_.reset();
  for (QLineEdit* e : {perSample_, perSecond_, pairs_}) e->clear();
  for (auto* m : markers_) m->setVisible(false);
}

void TFormLyapunovExponent::FormShow() {
  // n is at least 1, so the spin maxima stay valid for an empty signal.
  const int n = std::max(signal_.count(), 1);
  const LyapunovSettings d = LyapunovAnalysis::Clamp({}, signal_);
  for (QSpinBox* b : {delay_, theiler_, steps_}) b->setMaximum(n);
  dimension_->setValue(d.dimension);
  delay_->setValue(d.delay);
  theiler_->setValue(d.theiler);
  // steps_ is set before the fit spins because its valueChanged handler raises their maxima;
  // otherwise setValue would cut the fit defaults down to the old maximum.
  steps_->setValue(d.steps);
  fitFrom_->setValue(d.fitFrom);
  fitTo_->setValue(d.fitTo);
  // A series that knows its rate (imported sound, EDF, --rate) fills it in; otherwise the
  // user's own entry stays.
  if (signal_.rate() > 0) rate_->setText(QString::number(signal_.rate(), 'g', 10));
  ClearShownResult();
  clearResult();
  chart()->clear();
  setExportsEnabled(false);
  progressBar()->setValue(0);
}

void TFormLyapunovExponent::BitCalculateClick() {
  LyapunovSettings s;
  s.dimension = dimension_->value();
  s.delay = delay_->value();
  s.theiler = theiler_->value();
  s.steps = steps_->value();
  s.fitFrom = fitFrom_->value();
  s.fitTo = fitTo_->value();
  // Execute gets a callback that wipes the old curve, fit and boxes; when it returns no result,
  // nothing more is shown.
  const auto r = Execute<LyapunovAnalysis>(signal_, s, [this] {
    ClearShownResult();
    chart()->clear();
    chart()->undoZoom();
  });
  if (!r) return;
  result_ = *r;
  std::vector<ChartPoint> points;
  // Steps without pairs are left off the curve, so its x values are the step numbers themselves
  // and may have gaps; each point is labelled with its step.
  for (std::size_t k = 0; k < r->divergence.size(); ++k)
    if (r->pairs[k] > 0)
      points.push_back(
          {static_cast<double>(k), r->divergence[k], QString::number(k), ChartView::kNavy});
  chart()->addPoints(0, points);
  pairs_->setText(QString::number(r->neighbors));
  // Refit draws the markers and the fit for the current range.
  Refit();
}

// Example: with Fit to at 10, dragging the left marker to step 12 stops it at 9; with Fit from at
// 4, typing 3 into Fit to gives 5.
void TFormLyapunovExponent::MoveMarker(int marker, int k) {
  QSpinBox* own = marker == 0 ? fitFrom_ : fitTo_;
  QSpinBox* other = marker == 0 ? fitTo_ : fitFrom_;
  k = std::clamp(k, own->minimum(), own->maximum());
  // The range keeps at least two points: a marker stops a step short of the other.
  if (marker == 0 && k >= other->value()) k = other->value() - 1;
  if (marker == 1 && k <= other->value()) k = other->value() + 1;
  // Clamping a second time keeps the shifted step inside the spin's range.
  k = std::clamp(k, own->minimum(), own->maximum());
  if (own->value() != k) {
    // Blocking the spin's signals stops its valueChanged handler from calling MoveMarker again for
    // the same step, so the Refit below is the only refit.
    const QSignalBlocker quiet(own);
    own->setValue(k);
  }
  Refit();
}

void TFormLyapunovExponent::ShowMarkers() {
  for (int m = 0; m < 2; ++m) {
    const double x = m == 0 ? fitFrom_->value() : fitTo_->value();
    // A straight line through (x, 0) and (x, 1) is the vertical line at step x, across the whole
    // plot.
    markers_[m]->point1->setCoords(x, 0);
    markers_[m]->point2->setCoords(x, 1);
    markers_[m]->setVisible(result_.has_value());
  }
}

// Refits on a copy of the stored result, so the analysis's own curve is never overwritten, and
// replaces only series 1.
void TFormLyapunovExponent::Refit() {
  ChartView* c = chart();
  c->clearSeries(1);
  // Without a result, the fit series stays empty and the markers keep their current visibility.
  if (!result_) return;
  ShowMarkers();
  LyapunovResult fit = *result_;
  const int a = fitFrom_->value(), b = fitTo_->value();
  // When FitLyapunov returns true there is no fit: the boxes are emptied and the plain legend name
  // is restored.
  if (FitLyapunov(fit, a, b)) {
    // A range over steps without pairs: no exponent until the markers leave them.
    perSample_->clear();
    perSecond_->clear();
    c->setSeriesName(1, "fit");
    c->plot()->replot();
    return;
  }
  perSample_->setText(NumberText(fit.lyapunov));
  // Example: a slope of 0.02 per sample at 250 Hz gives 5 per second; when EditNumber gives no
  // number, or a non-positive one, the per-second box is left empty.
  const auto rate = EditNumber(rate_);
  perSecond_->setText(rate && *rate > 0 ? NumberText(fit.lyapunov * *rate) : QString());
  c->setSeriesName(1, "fit, \u03bb = " + NumberText(fit.lyapunov) + " per sample");
  // The fit line is drawn as two points, at steps a and b, on intercept + slope × k.
  c->addPoints(1, {{static_cast<double>(a), fit.intercept + fit.lyapunov * a, {}, Qt::red},
                   {static_cast<double>(b), fit.intercept + fit.lyapunov * b, {}, Qt::red}});
}

bool TFormLyapunovExponent::eventFilter(QObject* watched, QEvent* event) {
  QCustomPlot* plot = chart()->plot();
  // Only the plot's events are handled, and only once a result exists; everything else goes to the
  // base filter.
  if (watched != plot || !result_) return AnalysisWindow::eventFilter(watched, event);
  const auto pixelX = [&](int m) {
    return plot->xAxis->coordToPixel(m == 0 ? fitFrom_->value() : fitTo_->value());
  };
  const auto stepAt = [&](const QMouseEvent* e) {
    // Converts the mouse's x pixel to the nearest whole step.
    return static_cast<int>(std::lround(plot->xAxis->pixelToCoord(e->position().x())));
  };
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) break;
      // Marker 1 is tried first, so when both markers are within reach the right-hand one is
      // picked up.
      for (int m : {1, 0}) {
        if (std::abs(e->position().x() - pixelX(m)) <= kGrab) {
          dragging_ = m;
          // Returning true swallows the press, so the chart does not start its own zoom.
          return true;
        }
      }
      break;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (dragging_ >= 0) {
        MoveMarker(dragging_, stepAt(e));
        return true;
      }
      // When no drag is under way, the cursor only hints at which positions grab a marker.
      const bool near = std::abs(e->position().x() - pixelX(0)) <= kGrab ||
                        std::abs(e->position().x() - pixelX(1)) <= kGrab;
      plot->setCursor(near ? Qt::SizeHorCursor : Qt::ArrowCursor);
      break;
    }
    case QEvent::MouseButtonRelease:
      // Only a left-button release ends a drag, matching the press that began it.
      if (dragging_ >= 0 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        dragging_ = -1;
        return true;
      }
      break;
    default:
      break;
  }
  return AnalysisWindow::eventFilter(watched, event);
}

}  // namespace tesmar::ui
