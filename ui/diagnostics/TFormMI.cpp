/*
 * Builds the average mutual information window and runs its analysis over the shown signal. The
 * constructor lays out the options (first and last data point, maximum lag, a detail slider), a
 * chart of AMI against lag and a read-only edit for the first minimum, then wires the calculate
 * button. Every time the window is shown, FormShow resets the controls to defaults derived from
 * the signal length and clears earlier output. BitCalculateMIClick copies the controls into
 * settings and hands them to Execute with two callbacks: one clears the chart, the other plots
 * each lag as it arrives; the lag edit is filled only when a result comes back.
 */
#include "ui/diagnostics/TFormMI.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "engine/diagnostics/MutualInformation.h"
#include "engine/views/NiceAxis.h"
#include "ui/common/ChartView.h"

namespace tesmar::ui {

// Only a reference to the signal is kept, so the Signal passed in must outlive the window.
TFormMI::TFormMI(const Signal& signal, Platform& platform, HelpTopics* help, QWidget* parent)
    : AnalysisWindow(platform, help, parent), signal_(signal) {
  setObjectName("TFormMI");
  setWindowTitle("Average Mutual Information");
  setHelpTopic("AMI.htm");
  setChartFileDialog("Save Chart", "AMIChart");
  setDataFile({"Save Mutual Information",
               {{"CSV (Comma delimited)", {"*.csv"}}},
               0,
               "MutualInformation",
               "csv"},
              "Mutual Information");
  helpButton()->setToolTip("Help on mutual information");
  progressBar()->setToolTip("Progress bar");

  auto* row = new QHBoxLayout(contentArea());
  auto* options = new QGroupBox("Options", contentArea());
  auto* og = new QGridLayout(options);
  first_ =
      AddScrollEdit(og, 0, "First data point", "ScrollFirst", "EFirst", "First data point", true);
  last_ = AddScrollEdit(og, 1, "Last data point", "ScrollLast", "ELast", "Last data point", true);
  maxLag_ = AddScrollEdit(og, 2, "Max time lag", "ScrollMaxLag", "EMaxLag", "Max time lag", true);
  // The lag range stays fixed at 1 to 200 whatever the series length, unlike the point ranges set
  // in FormShow.
  maxLag_.bar->setRange(1, 200);
  maxLag_.bar->setPageStep(20);
  trackDetail_ = new QSlider(Qt::Horizontal, options);
  trackDetail_->setObjectName("TrackDetail");
  // Detail runs from 0 to 30; a page step of 1 makes a click beside the handle move one notch, the
  // same as an arrow key.
  trackDetail_->setRange(0, 30);
  trackDetail_->setSingleStep(1);
  trackDetail_->setPageStep(1);
  trackDetail_->setTickPosition(QSlider::TicksBelow);
  trackDetail_->setToolTip("Change detal level");
  auto* detailRow = new QHBoxLayout;
  detailRow->addWidget(new QLabel("less", options));
  detailRow->addWidget(trackDetail_, 1);
  detailRow->addWidget(new QLabel("more", options));
  detailRow->addWidget(AddTrackValue(trackDetail_));
  og->addWidget(new QLabel("Detail", options), 3, 0);
  og->addLayout(detailRow, 3, 1, 1, 2);
  og->setRowStretch(4, 1);
  row->addWidget(options);

  auto* results = new QGroupBox("Results", contentArea());
  auto* rl = new QVBoxLayout(results);
  auto* chart = new ChartView(results);
  chart->setObjectName("ChartAMI");
  chart->setMinimumSize(480, 340);
  chart->setAxisTitle(ChartAxis::Bottom, "Time Lag (units)");
  chart->setAxisTitle(ChartAxis::Left, "Average Mutual Information (bits)");
  chart->setLabelFormat(ChartAxis::Bottom, "##0");
  chart->setLabelFormat(ChartAxis::Left, "#0.##");
  rl->addWidget(chart, 1);
  auto* lagRow = new QHBoxLayout;
  lagRow->addWidget(new QLabel("The first AMI minimum was found at time lag ", results));
  eLag_ = new QLineEdit(results);
  eLag_->setObjectName("ELag");
  eLag_->setReadOnly(true);
  eLag_->setFixedWidth(64);
  eLag_->setAlignment(Qt::AlignRight);
  eLag_->setToolTip("The time lag where average mutual information reached its first minimum");
  lagRow->addWidget(eLag_);
  lagRow->addStretch(1);
  rl->addLayout(lagRow);
  row->addWidget(results, 1);
  setChart(chart);

  calculate_ = new QPushButton("Calculate mutual &information", this);
  calculate_->setObjectName("BitCalculateMI");
  calculate_->setToolTip("Calculate average mutual information");
  addButton(calculate_);
  setCalculateButton(calculate_);
  connect(calculate_, &QPushButton::clicked, this, &TFormMI::BitCalculateMIClick);
  layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog border
}

// Runs FormShow on every show, so reopening the window drops the previous settings and result.
void TFormMI::showEvent(QShowEvent* event) {
  AnalysisWindow::showEvent(event);
  FormShow();
}

void TFormMI::ClearShownResult() {
  eLag_->clear();
}

void TFormMI::FormShow() {
  // A count of at least 1 keeps the ranges 1..n valid on an empty signal (0 values gives 1..1).
  // The page step is a tenth of n, floored at 1: 250 points give 25, 5 points give 1.
  const int n = std::max(signal_.count(), 1);
  const diagnostics::AmiSettings d = diagnostics::DefaultAmiSettings(n);
  // The initializer list holds copies of the ScrollEdits, but bar is reached through ->, so the
  // ranges land on the window's own scroll bars.
  for (const ScrollEdit& c : {first_, last_}) {
    c.bar->setRange(1, n);
    c.bar->setPageStep(std::max(1, n / 10));
  }
  // The ranges are set before these values, so a default is clamped to this signal's length and
  // not to a previous one.
  SetScrollValue(first_, d.first);
  SetScrollValue(last_, d.last);
  SetScrollValue(maxLag_, d.maxLag);
  trackDetail_->setValue(d.detail);
  eLag_->clear();
  clearResult();
  chart()->clear();
  // The left axis goes back to automatic, because each plotted step overrides its increment.
  chart()->setAxisAutomatic(ChartAxis::Left);
  chart()->undoZoom();
  setExportsEnabled(false);
  progressBar()->setValue(0);
  calculate_->setEnabled(true);
  calculate_->setFocus();
}

void TFormMI::BitCalculateMIClick() {
  diagnostics::AmiSettings s;
  s.first = first_.bar->value();
  s.last = last_.bar->value();
  s.maxLag = maxLag_.bar->value();
  s.detail = trackDetail_->value();
  // Empties the chart, axis and lag edit so a new run draws on a clean chart.
  const auto started = [this] {
    ChartView* c = chart();
    c->clear();
    c->setAxisAutomatic(ChartAxis::Left);
    c->undoZoom();
    eLag_->clear();
  };
  // Adds the point (lag, ami) to series 0, labelled with the lag, then recomputes the left-axis
  // increment from the current min and max Y, so the tick spacing follows the range as it grows.
  const auto step = [this](const diagnostics::AmiStep& step) {
    ChartView* c = chart();
    c->addPoint(0, step.lag, step.ami, QString::number(step.lag));
    c->setDesiredIncrement(ChartAxis::Left, NiceAxisIncrement(static_cast<float>(c->minY(0)),
                                                              static_cast<float>(c->maxY(0)), 10));
  };
  const auto result = Execute<diagnostics::AmiAnalysis>(signal_, s, started, step);
  // When no result comes back, the lag edit stays as the start callback left it.
  if (result) eLag_->setText(QString::number(result->firstMinimum));
}

}  // namespace tesmar::ui
