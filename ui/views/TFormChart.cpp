/*
 * Shows a chosen stretch of the loaded series as a chart: two bar-and-edit pairs pick the first
 * and last data point, and Show Chart validates them, runs TimeSeriesView and draws the returned
 * values as series 0. Every showing resets the bars to the whole series and clears the chart, so
 * an earlier drawing never survives reopening. Leaving either edit for another control of the
 * window pushes its integer into the bar, and pointer moves over the chart fill the right status
 * label with a read-out in seconds or in units, depending on whether the series has a sampling
 * rate.
 */
#include "ui/views/TFormChart.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "engine/views/TimeSeriesView.h"
#include "ui/common/ChartView.h"
#include "ui/common/OverrideCursor.h"

namespace tesmar::ui {

TFormChart::TFormChart(const Signal& signal, Platform& platform, HelpTopics* help, QWidget* parent)
    : AnalysisWindow(platform, help, parent), signal_(signal) {
  setObjectName("TFormChart");
  setWindowTitle("Time Series Chart");
  // A dialog with a maximize button, so the chart can be enlarged.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setHelpTopic("TimeSeriesChart.htm");
  setChartFileDialog("Save Chart", "TimeSeriesChart");
  helpButton()->setToolTip("Help on time series chart");
  saveDataButton()->hide();  // the chart is the series itself: nothing else to save
  progressBar()->hide();     // loading is quick; the status line says what is going on

  auto* column = new QVBoxLayout(contentArea());
  column->setContentsMargins(0, 0, 0, 0);
  auto* options = new QGroupBox("Options", contentArea());
  auto* og = new QGridLayout(options);
  first_ = AddScrollEdit(og, 0, "First data point", "ScrollFirst", "EFirst",
                         "Change first data point", false);
  last_ = AddScrollEdit(og, 1, "Last data point", "ScrollLast", "ELast", "Change last data point",
                        false);
  first_.edit->setToolTip("First data point");
  last_.edit->setToolTip("Last data point");
  for (QLineEdit* e : {first_.edit, last_.edit}) {
    FitDigits(e, 8);
    // The filter lets eventFilter see these edits lose focus.
    e->installEventFilter(this);
  }
  og->setColumnStretch(1, 1);
  column->addWidget(options);

  auto* group = new QGroupBox("Time Series Chart", contentArea());
  auto* gl = new QVBoxLayout(group);
  auto* chart = new ChartView(group);
  chart->setObjectName("Chart");
  chart->setMinimumSize(560, 300);
  chart->setAxisTitle(ChartAxis::Bottom, "Time (units)");
  chart->setAxisTitle(ChartAxis::Left, "Value");
  chart->setLabelFormat(ChartAxis::Bottom, "######");
  chart->setLabelFormat(ChartAxis::Left, "###0.##");
  chart->setMinorTickCount(ChartAxis::Left, 4);
  gl->addWidget(chart, 1);
  column->addWidget(group, 1);
  setChart(chart);
  connect(chart, &ChartView::pointerMoved, this, &TFormChart::ChartMouseMove);

  show_ = new QPushButton("Sho&w Chart", this);
  show_->setObjectName("BitShow");
  show_->setToolTip("Show chart");
  addButton(show_);
  setCalculateButton(show_);
  connect(show_, &QPushButton::clicked, this, &TFormChart::BitShowClick);

  auto* status = new QHBoxLayout;
  statusLeft_ = new QLabel(this);
  statusLeft_->setObjectName("StatusLeft");
  statusRight_ = new QLabel(this);
  statusRight_->setObjectName("StatusRight");
  statusRight_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (QLabel* l : {statusLeft_, statusRight_}) l->setFrameShape(QFrame::StyledPanel);
  status->addWidget(statusLeft_, 1);
  status->addWidget(statusRight_, 1);
  // The status row goes into the window's own top layout, below the content area, not into the
  // options-and-chart column.
  static_cast<QVBoxLayout*>(layout())->addLayout(status);
  resize(760, 560);
}

void TFormChart::showEvent(QShowEvent* event) {
  AnalysisWindow::showEvent(event);
  FormShow();
}

void TFormChart::FormShow() {
  // An empty series still gets the range 1 to 1. The page step is a hundredth of the points, at
  // least 1: 25000 points give a page of 250.
  const int n = std::max(signal_.count(), 1);
  for (const ScrollEdit& c : {first_, last_}) {
    c.bar->setRange(1, n);
    c.bar->setPageStep(std::max(1, n / 100));
    c.bar->setSingleStep(1);
  }
  // First at 1 and last at n select the whole series.
  SetScrollValue(first_, 1);
  SetScrollValue(last_, n);
  // Exports stay off until a chart has been drawn.
  setExportsEnabled(false);
  chart()->clear();
  chart()->setAxisAutomatic(ChartAxis::Left);
  chart()->undoZoom();
  statusLeft_->setText("Ready");
  statusRight_->clear();  // the last showing's read-out means nothing over the empty chart
  show_->setEnabled(true);
  show_->setFocus();
}

bool TFormChart::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    // Only a move to another control of this window is leaving the field; switching to another
    // window or opening a menu is not.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      if (watched == first_.edit) EFirstExit();
      if (watched == last_.edit) ELastExit();
    }
  }
  // The event is passed on in every case, so the edit keeps its normal focus handling.
  return AnalysisWindow::eventFilter(watched, event);
}

void TFormChart::EditExit(const ScrollEdit& control) {
  // An empty or non-numeric field brings up the error box and leaves both bar and field as they
  // were.
  const auto v = EditInteger(control.edit);
  if (!v) {
    platform_.ShowMessage(MessageKind::Error, NotAnIntegerText(control.edit).toStdString(),
                          "Tesmar");
    return;
  }
  // The bar keeps within its range; only a real move rewrites the field.
  control.bar->setValue(*v);
}

// Same parse as EditExit but with its own wording and caption, used when the chart is requested.
std::optional<int> TFormChart::ReadEdit(const QLineEdit* edit) {
  const auto v = EditInteger(edit);
  if (!v)
    platform_.ShowMessage(MessageKind::Error,
                          (edit->text() + " is not a valid integer value").toStdString(),
                          messages::kInvalidOptionsTitle);
  return v;
}

void TFormChart::BitShowClick() {
  // The last field is read only when the first is valid, so one click shows at most one box.
  const auto first = ReadEdit(first_.edit);
  if (!first) return;
  const auto last = ReadEdit(last_.edit);
  if (!last) return;
  const TimeSeriesSettings s{*first, *last};
  if (const auto invalid = TimeSeriesView::Validate(signal_, s)) {
    platform_.ShowMessage(invalid->kind, invalid->text, invalid->caption);
    return;
  }
  // The wait cursor lasts until busy goes out of scope, including on the early returns below.
  const OverrideCursor busy(Qt::WaitCursor);
  ChartView* c = chart();
  c->clear();
  c->setAxisAutomatic(ChartAxis::Left);
  c->undoZoom();
  setExportsEnabled(false);
  c->setSeriesVisible(0, false);  // drawn once, at the end
  statusLeft_->setText("Loading data, please wait...");
  // Lets the status text paint before the run, which may take a while.
  QCoreApplication::processEvents();

  // The run reports into a local Feedback that nothing here reads.
  Feedback quiet;
  const auto outcome = TimeSeriesView::Run(signal_, s, quiet);
  // Without a result the error, if any, is shown and the chart stays empty with exports off.
  if (!outcome.result) {
    if (outcome.error)
      platform_.ShowMessage(outcome.error->kind, outcome.error->text, outcome.error->caption);
    statusLeft_->setText("Ready");
    return;
  }
  // A series that knows its sampling rate is drawn in seconds from its start; otherwise the
  // positions count from the first shown point.
  const double rate = signal_.rate();
  c->setAxisTitle(ChartAxis::Bottom, rate > 0 ? "Time (s)" : "Time (units)");
  c->setLabelFormat(ChartAxis::Bottom, rate > 0 ? "###0.###" : "######");
  std::vector<ChartPoint> points(outcome.result->values.size());
  for (std::size_t k = 0; k < points.size(); ++k) {
    // With rate 100 and first 201, point k = 0 sits at 200 / 100 = 2 s and k = 50 at 2.5 s;
    // without a rate x is k, so the first shown point is at 0 whichever first was chosen.
    const double x =
        rate > 0 ? (*first - 1 + static_cast<double>(k)) / rate : static_cast<double>(k);
    points[k] = {x, outcome.result->values[k], {}, ChartView::kNavy};
  }
  c->addPoints(0, std::move(points));

  statusLeft_->setText("Displaying chart, please wait...");
  QCoreApplication::processEvents();
  c->setSeriesVisible(0, true);
  // The immediate refresh repaints now rather than on a later event-loop pass, so the finished
  // chart is on screen before the status says Ready.
  c->plot()->replot(QCustomPlot::rpImmediateRefresh);
  QCoreApplication::processEvents();
  statusLeft_->setText("Ready");
  setExportsEnabled(true);
}

void TFormChart::ChartMouseMove(QPointF value) {
  const QCustomPlot* p = chart()->plot();
  // A plot with no size reads out the origin.
  if (p->width() <= 0 || p->height() <= 0) value = {};
  // The read-out's units follow the same rate test that chose the bottom axis in BitShowClick.
  statusRight_->setText(QString::fromStdString(signal_.rate() > 0
                                                   ? TimeSeriesSecondsReadout(value.x(), value.y())
                                                   : TimeSeriesReadout(value.x(), value.y())));
}

}  // namespace tesmar::ui
