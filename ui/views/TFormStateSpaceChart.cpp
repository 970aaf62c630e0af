/*
 * Builds and runs the phase space plot window. The constructor lays out the option controls, a
 * chart with two series and the Show Plot button. FormShow resets the point and delay controls
 * from the signal each time the window is shown. BitShowClick reads the controls through
 * settings(), validates them, runs the analysis and hands the points to Draw. The options and Show
 * are disabled during a plot, and the inherited cancelRequested flag is cleared by BitShowClick
 * and polled by Draw between slices.
 */
#include "ui/views/TFormStateSpaceChart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "ui/common/ChartView.h"
#include "ui/common/OverrideCursor.h"

namespace tesmar::ui {

namespace {

// Chart series indexes: kLines draws a line with optional points, kPoints draws bare points; each
// plot uses one of them.
enum Series { kLines = 0, kPoints = 1 };

// The parent owns the checkbox through Qt's object tree; the name makes it findable by objectName.
QCheckBox* AddCheck(QWidget* parent, const char* name, const QString& text, const QString& hint,
                    bool on) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(name);
  c->setToolTip(hint);
  c->setChecked(on);
  return c;
}

}  // namespace

TFormStateSpaceChart::TFormStateSpaceChart(const Signal& signal, Platform& platform,
                                           HelpTopics* help, QWidget* parent)
    : AnalysisWindow(platform, help, parent), signal_(signal) {
  setObjectName("TFormStateSpaceChart");
  setWindowTitle("Phase Space Plot");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setHelpTopic("PhaseSpacePlot.htm");
  setChartFileDialog("Save Chart", "StateSpaceChart");
  helpButton()->setToolTip("Help on state space chart");
  saveDataButton()->hide();  // a picture of the series, nothing new to save as numbers
  progressBar()->hide();
  setMinimumSize(kMinimumWidth, kMinimumHeight);

  auto* column = new QVBoxLayout(contentArea());
  column->setContentsMargins(0, 0, 0, 0);
  auto* options = new QGroupBox("Options", contentArea());
  options_ = options;
  auto* og = new QGridLayout(options);
  first_ =
      AddScrollEdit(og, 0, "First data point", "ScrollFirst", "EFirst", "First data point", true);
  last_ = AddScrollEdit(og, 1, "Last data point", "ScrollLast", "ELast", "Last data point", true);
  delay_ = AddScrollEdit(og, 2, "Time delay", "ScrollDelay", "EDelay", "Change time delay", true);
  thickness_ =
      AddScrollEdit(og, 3, "Thickness", "ScrollThickness", "EThickness", "Change time delay", true);
  thickness_.edit->setToolTip("Time delay");
  for (const ScrollEdit& c : {first_, last_, delay_, thickness_}) FitDigits(c.edit, 8);
  // Delay and thickness ranges do not depend on the series length, so they are set once here from
  // the ranges for a count of 1; the first and last ranges do depend on it and are set in
  // FormShow.
  const PhaseSpaceRanges fixed = PhaseSpaceRangesFor(1);
  SetControlRange(delay_.bar, fixed.delay);
  delay_.bar->setPageStep(10);
  SetControlRange(thickness_.bar, fixed.thickness);
  // FormShow never resets thickness, so the value chosen here or by the user survives reopening.
  SetScrollValue(thickness_, 1);
  og->setColumnStretch(1, 1);

  // Default settings give only the initial checkbox states; FormShow leaves the checkboxes alone,
  // so the user's choices persist between showings.
  const PhaseSpaceSettings d;
  points_ = AddCheck(options, "CheckVisiblePoints", "Visible points", {}, d.visiblePoints);
  lines_ = AddCheck(options, "CheckVisibleLines", "Visible lines", {}, d.visibleLines);
  realTime_ = AddCheck(options, "CheckRealTime", "Real time plot",
                       "Plots much slower, but useful for visualization", d.realTime);
  color_ = AddCheck(options, "CheckColor", "Color as dimension",
                    "Color designates the extra (3rd) dimension", d.colorAsDimension);
  auto* checks = new QGridLayout;
  checks->addWidget(points_, 0, 0);
  checks->addWidget(lines_, 1, 0);
  checks->addWidget(realTime_, 0, 1);
  checks->addWidget(color_, 1, 1);
  // The checkbox grid sits in column 3, spanning the four scroll-edit rows.
  og->addLayout(checks, 0, 3, 4, 1);
  column->addWidget(options);

  auto* group = new QGroupBox("Phase Space Plot", contentArea());
  auto* gl = new QVBoxLayout(group);
  // Two series, matching kLines and kPoints.
  auto* chart = new ChartView(group, 2);
  chart->setObjectName("ChartStateSpace");
  chart->setAxisTitle(ChartAxis::Bottom, "X(t)");
  chart->setAxisTitle(ChartAxis::Left, "X(t+delay)");
  for (ChartAxis a : {ChartAxis::Bottom, ChartAxis::Left}) {
    chart->setLabelFormat(a, "#####0.##");
    chart->setMinorTickCount(a, 4);
  }
  chart->setSeriesKind(kLines, ChartView::SeriesKind::LineAndPoints);
  chart->setSeriesKind(kPoints, ChartView::SeriesKind::Points);
  gl->addWidget(chart, 1);
  column->addWidget(group, 1);
  setChart(chart);

  show_ = new QPushButton("&Show Plot", this);
  show_->setObjectName("BitShow");
  show_->setToolTip("Show chart");
  addButton(show_);
  setCalculateButton(show_);
  connect(show_, &QPushButton::clicked, this, &TFormStateSpaceChart::BitShowClick);
}

void TFormStateSpaceChart::showEvent(QShowEvent* event) {
  AnalysisWindow::showEvent(event);
  // Every showing opens maximised: restored, the window keeps only its minimum size, where the
  // axis labels crowd each other.
  setWindowState(windowState() | Qt::WindowMaximized);
  // Runs on every showing, so the ranges follow the signal as it is loaded at that moment.
  FormShow();
}

void TFormStateSpaceChart::resizeEvent(QResizeEvent* event) {
  // The minimum size holds also against window managers that ignore size hints.
  if (event->size().width() < kMinimumWidth || event->size().height() < kMinimumHeight) {
    // Only the undersized dimension grows: 500x400 becomes 650x400. The base handler is skipped
    // because resize() raises a fresh event with the corrected size.
    resize(std::max(event->size().width(), kMinimumWidth),
           std::max(event->size().height(), kMinimumHeight));
    return;
  }
  AnalysisWindow::resizeEvent(event);
}

void TFormStateSpaceChart::FormShow() {
  const PhaseSpaceSettings d = PhaseSpaceAnalysis::Defaults(signal_);
  const PhaseSpaceRanges r = PhaseSpaceRangesFor(signal_.count());
  for (const ScrollEdit& c : {first_, last_}) {
    SetControlRange(c.bar, r.first);
    // A tenth of the upper bound, at least 1: a maximum of 25 gives 2, and a maximum of 5 gives 1
    // instead of 0.
    c.bar->setPageStep(std::max(1, r.first.max / 10));
  }
  SetScrollValue(first_, d.first);
  SetScrollValue(last_, d.last);
  SetScrollValue(delay_, d.delay);
  // The chart is emptied, so exports stay off until a new plot exists.
  setExportsEnabled(false);
  chart()->clear();
  chart()->undoZoom();
  SetOptionsEnabled(true);
  show_->setEnabled(true);
  show_->setFocus();
}

PhaseSpaceSettings TFormStateSpaceChart::settings() const {
  PhaseSpaceSettings s;
  s.first = first_.bar->value();
  s.last = last_.bar->value();
  s.delay = delay_.bar->value();
  s.thickness = thickness_.bar->value();
  s.visiblePoints = points_->isChecked();
  s.visibleLines = lines_->isChecked();
  s.realTime = realTime_->isChecked();
  s.colorAsDimension = color_->isChecked();
  return s;
}

void TFormStateSpaceChart::SetOptionsEnabled(bool enabled) {
  // Every descendant of the group box is switched, including the widgets in the nested checkbox
  // grid; the box itself stays enabled.
  for (QWidget* w : options_->findChildren<QWidget*>()) w->setEnabled(enabled);
}

void TFormStateSpaceChart::BitShowClick() {
  // Cleared before the run so that a cancel left over from an earlier plot does not stop this one.
  cancelRequested = false;
  const PhaseSpaceSettings s = settings();
  if (const auto invalid = PhaseSpaceAnalysis::Validate(signal_, s)) {
    platform_.ShowMessage(invalid->kind, invalid->text, invalid->caption);
    return;
  }
  const OverrideCursor busy(Qt::WaitCursor);
  SetOptionsEnabled(false);
  show_->setEnabled(false);
  ChartView* c = chart();
  c->clear();
  // Lines take precedence: with Visible lines checked, kLines is used, and Visible points then
  // only selects whether markers are drawn on the line.
  const int series = s.visibleLines ? kLines : kPoints;
  c->undoZoom();
  setExportsEnabled(false);
  // In real time only the chosen series is visible while the points arrive. Otherwise both are
  // hidden until the setSeriesVisible call after the run.
  c->setSeriesVisible(kLines, series == kLines && s.realTime);
  c->setSeriesVisible(kPoints, series == kPoints && s.realTime);
  // Both marker sizes get half the thickness, so a thickness of 3 gives 1.5.
  const double half = s.thickness / 2.0;
  c->setSeriesMarker(series, ChartView::MarkerShape::Circle, half, half);
  c->setSeriesKind(series, series == kPoints ? ChartView::SeriesKind::Points
                           : s.visiblePoints ? ChartView::SeriesKind::LineAndPoints
                                             : ChartView::SeriesKind::Line);
  c->setSeriesLineWidth(series, s.thickness);

  Feedback feedback;
  const auto outcome = PhaseSpaceAnalysis::Run(signal_, s, feedback);
  bool drawn = false;
  if (outcome.result) {
    drawn = Draw(series, s, outcome.result->points);
  } else if (outcome.error) {
    platform_.ShowMessage(outcome.error->kind, outcome.error->text, outcome.error->caption);
  }
  // Shown even after an error or a cancel, so a partial real-time plot stays on screen.
  c->setSeriesVisible(series, true);
  QCoreApplication::processEvents();
  SetOptionsEnabled(true);
  show_->setEnabled(true);
  // Exports are also enabled when a cancelled real-time plot has already left points on the chart.
  setExportsEnabled(drawn || c->pointCount(series) > 0);
}

bool TFormStateSpaceChart::Draw(int series, const PhaseSpaceSettings& s,
                                const std::vector<PhasePoint>& points) {
  ChartView* c = chart();
  auto point = [](const PhasePoint& p) { return ChartPoint{p.x, p.y, {}, QColor::fromRgb(p.rgb)}; };
  // Without real time, all points go to the chart in a single call.
  if (!s.realTime) {
    std::vector<ChartPoint> all;
    all.reserve(points.size());
    for (const PhasePoint& p : points) all.push_back(point(p));
    c->addPoints(series, std::move(all));
    return true;
  }
  // A slice per frame: the chart repaints between slices and Cancel is clicked there.
  constexpr int kSliceMs = 15;
  std::size_t k = 0;
  QElapsedTimer frame;
  while (k < points.size()) {
    if (cancelRequested) return false;
    frame.start();
    std::vector<ChartPoint> slice;
    // Each slice holds at least 8 points and at most 64, and between those bounds it grows until
    // 15 ms have passed. With cheap points, 100 points usually form slices of 64 and 36.
    do {
      slice.push_back(point(points[k++]));
    } while (k < points.size() && (slice.size() < 8 || frame.elapsed() < kSliceMs) &&
             slice.size() < 64);
    c->addPoints(series, std::move(slice));
    // The immediate replot shows the slice, and processing events lets a Cancel click set
    // cancelRequested before the next check.
    c->plot()->replot(QCustomPlot::rpImmediateRefresh);
    QCoreApplication::processEvents();
  }
  // A cancel that arrives during the events of the last slice still reports false.
  return !cancelRequested;
}

}  // namespace tesmar::ui
