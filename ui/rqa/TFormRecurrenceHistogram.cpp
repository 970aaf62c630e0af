/*
 * Builds the recurrence histogram window, with phase-space and distance options on the left, a
 * chart and an estimate label on the right, and a calculate button. Each time the window is shown,
 * FormShow derives every control's range and default from the signal's point count and clears any
 * earlier chart. A click reads the radio buttons, radius slider and integer boxes into histogram
 * settings and shows a time estimate when the clamped settings validate. It then runs the analysis
 * through Execute and charts each returned percentage against its lag, starting at lag 1.
 */
#include "ui/rqa/TFormRecurrenceHistogram.h"

#include <omp.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/rqa/RecurrenceHistogram.h"
#include "engine/views/NiceAxis.h"
#include "ui/common/ChartView.h"

namespace tesmar::ui {

TFormRecurrenceHistogram::TFormRecurrenceHistogram(const Signal& signal, Platform& platform,
                                                   HelpTopics* help, QWidget* parent)
    : AnalysisWindow(platform, help, parent), signal_(signal) {
  setObjectName("TFormRecurrenceHistogram");
  setWindowTitle("Recurrence Histogram");
  setHelpTopic("RecurrenceHistogram.htm");
  setChartFileDialog("Save Chart", "RecurrenceHistogramChart");
  setDataFile({"Save Recurrence Histogram",
               {{"CSV (Comma delimited)", {"*.csv"}}},
               0,
               "RecurrenceHistogram",
               "csv"},
              "Recurrence Histogram");
  helpButton()->setToolTip("Help on recurrence histogram");
  progressBar()->setToolTip("Progress bar");

  auto* row = new QHBoxLayout(contentArea());
  auto* options = new QVBoxLayout;
  row->addLayout(options);

  auto* space = new QGroupBox("Phase Space", contentArea());
  auto* sg = new QGridLayout(space);
  dimension_ = AddScrollEdit(sg, 0, "Dimension", "ScrollDimension", "EDimension",
                             "Change embedding dimension", false);
  delay_ = AddScrollEdit(sg, 1, "Delay", "ScrollDelay", "EDelay", "Change time delay", false);
  first_ = AddScrollEdit(sg, 2, "First Point", "ScrollFirst", "EFirst", "Change first data point",
                         false);
  last_ =
      AddScrollEdit(sg, 3, "Last Point", "ScrollLast", "ELast", "Change last data point", false);
  options->addWidget(space);

  auto* dist = new QGroupBox("Distances", contentArea());
  auto* dg = new QGridLayout(dist);
  radioEuclid_ = AddRadio(dist, "RadioEuclid", "Euclidean");
  radioMin_ = AddRadio(dist, "RadioMin", "Min");
  radioMax_ = AddRadio(dist, "RadioMax", "Max");
  // Euclidean starts checked. The click handler also falls back to Euclidean when neither Min nor
  // Max is checked, so the initial look and the fallback agree.
  radioEuclid_->setChecked(true);
  // Both radio sets are children of the same group box, so without separate button groups Qt's
  // auto-exclusivity would merge all six into one set.
  auto* methods = new QButtonGroup(dist);
  auto* methodRow = new QHBoxLayout;
  for (auto* r : {radioEuclid_, radioMin_, radioMax_}) {
    methods->addButton(r);
    methodRow->addWidget(r);
  }
  dg->addWidget(new QLabel("Method", dist), 0, 0);
  dg->addLayout(methodRow, 0, 1, 1, 2);
  // The slider holds a radius step rather than a distance. FormShow sets its range and default
  // from the histogram ranges and defaults.
  trackRadius_ = new QSlider(Qt::Horizontal, dist);
  trackRadius_->setObjectName("TrackRadius");
  trackRadius_->setPageStep(10);
  trackRadius_->setToolTip("Change minimum distance between vectors in state space");
  auto* radiusRow = new QHBoxLayout;
  radiusRow->addWidget(new QLabel("Smaller", dist));
  radiusRow->addWidget(trackRadius_, 1);
  radiusRow->addWidget(new QLabel("Larger", dist));
  radiusRow->addWidget(AddTrackValue(trackRadius_));
  dg->addWidget(new QLabel("Radius", dist), 1, 0);
  dg->addLayout(radiusRow, 1, 1, 1, 2);
  rescaleAbsolute_ = AddRadio(dist, "RadioRescaleAbsolute", "Absolute", "Absolute (no rescaling)");
  rescaleMean_ = AddRadio(dist, "RadioRescaleMean", "Mean", "Rescale to mean distance");
  rescaleMax_ = AddRadio(dist, "RadioRescaleMax", "Max", "Rescale to max distance");
  rescaleAbsolute_->setChecked(true);
  // A second group keeps the rescaling choice independent of the method choice above.
  auto* rescalings = new QButtonGroup(dist);
  auto* rescaleRow = new QHBoxLayout;
  for (auto* r : {rescaleAbsolute_, rescaleMean_, rescaleMax_}) {
    rescalings->addButton(r);
    rescaleRow->addWidget(r);
  }
  dg->addWidget(new QLabel("Rescaling", dist), 2, 0);
  dg->addLayout(rescaleRow, 2, 1, 1, 2);
  auto* lagGrid = new QGridLayout;
  dg->addLayout(lagGrid, 3, 0, 1, 3);
  maxLag_ = AddScrollEdit(lagGrid, 0, "Max lag", "ScrollMaxLag", "EMaxLag",
                          "Change maximum time lag", false);
  options->addWidget(dist);
  options->addStretch(1);

  auto* results = new QGroupBox("Results", contentArea());
  auto* rl = new QVBoxLayout(results);
  auto* chart = new ChartView(results);
  chart->setObjectName("ChartRecurrenceHistogram");
  chart->setMinimumSize(460, 340);
  chart->setAxisTitle(ChartAxis::Bottom, "Time Lag");
  chart->setAxisTitle(ChartAxis::Left, "Percent Recurrence");
  chart->setLabelFormat(ChartAxis::Bottom, "###0");
  chart->setLabelFormat(ChartAxis::Left, "##0.##");
  chart->setDesiredIncrement(ChartAxis::Bottom, 1);
  chart->setDesiredIncrement(ChartAxis::Left, 0.5);
  rl->addWidget(chart);
  estimate_ = new QLabel(results);
  estimate_->setObjectName("HistogramEstimate");
  estimate_->setWordWrap(true);
  // The label stays hidden until a click produces a non-empty estimate.
  estimate_->hide();
  rl->addWidget(estimate_);
  row->addWidget(results, 1);
  setChart(chart);

  calculate_ = new QPushButton("Calculate recurrence &histogram", this);
  calculate_->setObjectName("BitCalculateRecurrenceHistogram");
  calculate_->setToolTip("Calculate recurrence histogram");
  addButton(calculate_);
  setCalculateButton(calculate_);
  connect(calculate_, &QPushButton::clicked, this,
          &TFormRecurrenceHistogram::BitCalculateRecurrenceHistogramClick);
  layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog border
}

// FormShow runs on every show, so reopening the window resets every option to the defaults for the
// current signal and drops the old chart.
void TFormRecurrenceHistogram::showEvent(QShowEvent* event) {
  AnalysisWindow::showEvent(event);
  FormShow();
}

void TFormRecurrenceHistogram::FormShow() {
  // Both defaults and ranges depend only on the point count. The ranges go in first because a
  // scroll bar clamps any value to its current range.
  const rqa::HistogramSettings d = rqa::DefaultHistogramSettings(signal_.count());
  const rqa::HistogramRanges r = rqa::HistogramRangesFor(signal_.count());
  SetControlRange(dimension_.bar, r.dimension);
  SetControlRange(delay_.bar, r.delay);
  SetControlRange(first_.bar, r.first);
  SetControlRange(last_.bar, r.last);
  SetControlRange(maxLag_.bar, r.maxLag);
  SetControlRange(trackRadius_, r.radiusStep);
  SetScrollValue(dimension_, d.embedding.dimension);
  SetScrollValue(delay_, d.embedding.delay);
  SetScrollValue(first_, d.first);
  SetScrollValue(last_, d.last);
  SetScrollValue(maxLag_, d.maxLag);
  trackRadius_->setValue(d.radiusStep);
  chart()->clear();
  chart()->setAxisAutomatic(ChartAxis::Left);
  chart()->undoZoom();
  clearResult();
  // Exports stay off until a new run has put a result on the chart.
  setExportsEnabled(false);
  calculate_->setEnabled(true);
  calculate_->setFocus();
}

void TFormRecurrenceHistogram::BitCalculateRecurrenceHistogramClick() {
  // A second click while a run is in progress is ignored.
  if (running()) return;
  rqa::HistogramSettings s;
  // Absolute is the fallback when neither Mean nor Max is checked.
  s.rescaling = rescaleMean_->isChecked()  ? rqa::Rescaling::Mean
                : rescaleMax_->isChecked() ? rqa::Rescaling::Maximum
                                           : rqa::Rescaling::Absolute;
  s.embedding.norm = radioMin_->isChecked()   ? Norm::Minimum
                     : radioMax_->isChecked() ? Norm::Maximum
                                              : Norm::Euclidean;
  s.radiusStep = trackRadius_->value();
  // The boxes are parsed in this order. The first box that is not an integer stops the click with
  // an error naming it, before anything is cleared or run, and the values already stored in s are
  // discarded.
  for (auto [edit, field] : {std::pair{first_.edit, &s.first},
                             {last_.edit, &s.last},
                             {dimension_.edit, &s.embedding.dimension},
                             {delay_.edit, &s.embedding.delay},
                             {maxLag_.edit, &s.maxLag}}) {
    const auto v = EditInteger(edit);
    if (!v) {
      platform_.ShowMessage(MessageKind::Error, NotAnIntegerText(edit).toStdString(), "Tesmar");
      return;
    }
    *field = *v;
  }
  // Handed to Execute, which decides when to call it. It empties the chart and resets the left
  // axis and zoom for the new series.
  const auto started = [this] {
    ChartView* c = chart();
    c->clear();
    c->setAxisAutomatic(ChartAxis::Left);
    c->undoZoom();
  };
  // Said before the run, while the user can still cancel it.
  const rqa::HistogramSettings clamped = rqa::HistogramAnalysis::Clamp(s, signal_);
  const std::string estimate =
      rqa::ValidateHistogram(clamped, signal_.count()).empty()
          ? rqa::HistogramEstimateText(clamped, std::max(1, omp_get_max_threads()))
          : std::string();
  estimate_->setText(QString::fromStdString(estimate));
  estimate_->setVisible(!estimate.empty());
  const auto result = Execute<rqa::HistogramAnalysis>(signal_, s, started);
  // An empty result leaves the chart as the started callback left it, and the estimate label stays
  // as set above.
  if (!result) return;
  ChartView* c = chart();
  // Lag k is plotted at x = k from percent[k - 1] and labelled with k. For example, three
  // percentages give points at lags 1, 2 and 3.
  for (std::size_t k = 1; k <= result->percent.size(); ++k)
    c->addPoint(0, static_cast<double>(k), result->percent[k - 1], QString::number(k));
  // Replaces the 0.5 left increment set in the constructor with one computed from the plotted
  // minimum and maximum of series 0.
  c->setDesiredIncrement(ChartAxis::Left, NiceAxisIncrement(static_cast<float>(c->minY(0)),
                                                            static_cast<float>(c->maxY(0)), 10));
}

}  // namespace tesmar::ui
