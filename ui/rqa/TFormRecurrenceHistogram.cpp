#include "ui/rqa/TFormRecurrenceHistogram.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/common/ChartView.h"
#include "engine/rqa/RecurrenceHistogram.h"
#include "engine/views/NiceAxis.h"
#include "engine/views/ResultsFile.h"

namespace tesmar::ui {

TFormRecurrenceHistogram::TFormRecurrenceHistogram(const Signal& signal, Platform& platform,
                                                   HelpSystem* help, QWidget* parent)
    : AnalysisWindow(platform, help, parent), signal_(signal) {
  setObjectName("TFormRecurrenceHistogram");
  setWindowTitle("Recurrence Histogram");
  setHelpTopic("RecurrenceHistogram.htm");
  setChartFileDialog("Save Chart", "RecurrenceHistogramChart");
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
  first_ = AddScrollEdit(sg, 2, "First Point", "ScrollFirst", "EFirst", "Change first data point", false);
  last_ = AddScrollEdit(sg, 3, "Last Point", "ScrollLast", "ELast", "Change last data point", false);
  dimension_.bar->setRange(1, 50);
  delay_.bar->setRange(1, 100);
  options->addWidget(space);

  auto* dist = new QGroupBox("Distances", contentArea());
  auto* dg = new QGridLayout(dist);
  radioEuclid_ = AddRadio(dist, "RadioEuclid", "Euclidean");
  radioMin_ = AddRadio(dist, "RadioMin", "Min");
  radioMax_ = AddRadio(dist, "RadioMax", "Max");
  radioEuclid_->setChecked(true);
  auto* methods = new QButtonGroup(dist);
  auto* methodRow = new QHBoxLayout;
  for (auto* r : {radioEuclid_, radioMin_, radioMax_}) {
    methods->addButton(r);
    methodRow->addWidget(r);
  }
  dg->addWidget(new QLabel("Method", dist), 0, 0);
  dg->addLayout(methodRow, 0, 1, 1, 2);
  trackRadius_ = new QSlider(Qt::Horizontal, dist);
  trackRadius_->setObjectName("TrackRadius");
  trackRadius_->setRange(1, 51);
  trackRadius_->setPageStep(10);
  trackRadius_->setToolTip("Change minimum distance between vectors in state space");
  auto* radiusRow = new QHBoxLayout;
  radiusRow->addWidget(new QLabel("Smaller", dist));
  radiusRow->addWidget(trackRadius_, 1);
  radiusRow->addWidget(new QLabel("Larger", dist));
  dg->addWidget(new QLabel("Radius", dist), 1, 0);
  dg->addLayout(radiusRow, 1, 1, 1, 2);
  rescaleAbsolute_ = AddRadio(dist, "RadioRescaleAbsolute", "Absolute", "Absolute (no rescaling)");
  rescaleMean_ = AddRadio(dist, "RadioRescaleMean", "Mean", "Rescale to mean distance");
  rescaleMax_ = AddRadio(dist, "RadioRescaleMax", "Max", "Rescale to max distance");
  rescaleAbsolute_->setChecked(true);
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
  row->addWidget(results, 1);
  setChart(chart);

  calculate_ = new QPushButton("Calculate recurrence &histogram", this);
  calculate_->setObjectName("BitCalculateRecurrenceHistogram");
  calculate_->setToolTip("Calculate recurrence histogram");
  addButton(calculate_);
  setCalculateButton(calculate_);
  connect(calculate_, &QPushButton::clicked, this,
          &TFormRecurrenceHistogram::BitCalculateRecurrenceHistogramClick);
}

void TFormRecurrenceHistogram::showEvent(QShowEvent* event) {
  AnalysisWindow::showEvent(event);
  FormShow();
}

void TFormRecurrenceHistogram::FormShow() {
  const rqa::HistogramSettings d = rqa::DefaultHistogramSettings(signal_.count());
  const int n = std::max(signal_.count(), 1);
  first_.bar->setRange(1, n);
  last_.bar->setRange(1, n);
  maxLag_.bar->setRange(2, std::max(2, std::min(n / 2, 500)));
  SetScrollValue(dimension_, d.dimension);
  SetScrollValue(delay_, d.delay);
  SetScrollValue(first_, d.first);
  SetScrollValue(last_, d.last);
  SetScrollValue(maxLag_, d.maxLag);
  trackRadius_->setValue(d.radiusStep);
  chart()->clear();
  chart()->setAxisAutomatic(ChartAxis::Left);
  chart()->undoZoom();
  setExportsEnabled(false);
  calculate_->setEnabled(true);
  calculate_->setFocus();
}

void TFormRecurrenceHistogram::BitCalculateRecurrenceHistogramClick() {
  if (running()) return;
  cancelRequested = false;
  ChartView* c = chart();
  c->clear();
  saveDataButton()->setEnabled(false);
  c->setAxisAutomatic(ChartAxis::Left);
  c->undoZoom();

  rqa::HistogramSettings s;
  s.rescaling = rescaleMean_->isChecked()  ? rqa::RescaleMean
                : rescaleMax_->isChecked() ? rqa::RescaleMaximum
                                           : rqa::RescaleAbsolute;
  s.norm = radioMin_->isChecked() ? 1 : radioMax_->isChecked() ? 2 : 0;
  s.radiusStep = trackRadius_->value();
  for (auto [edit, field] : {std::pair{first_.edit, &s.first}, {last_.edit, &s.last},
                             {dimension_.edit, &s.dimension}, {delay_.edit, &s.delay},
                             {maxLag_.edit, &s.maxLag}}) {
    const auto v = EditInteger(edit);
    if (!v) {
      platform_.ShowMessage(MessageKind::Error, NotAnIntegerText(edit).toStdString(), "Tesmar");
      return;
    }
    *field = *v;
  }
  const std::string invalid = rqa::ValidateHistogram(s, signal_.count());
  if (!invalid.empty()) {
    platform_.ShowMessage(MessageKind::Error, invalid, rqa::kInvalidOptionsCaption);
    return;
  }
  std::optional<rqa::HistogramResult> result;
  bool noMemory = false;
  RunCalculation([&](RunContext& run) {
    try {
      result = rqa::ComputeRecurrenceHistogram(signal_, s, [&run](int done, int total) {
        run.setProgress(total > 0 ? static_cast<int>(100LL * done / total) : 0);
        return !run.cancelled();
      });
    } catch (const std::bad_alloc&) {
      noMemory = true;
    }
  });
  if (noMemory) {
    setExportsEnabled(false);
    platform_.ShowMessage(MessageKind::Error, rqa::kHistogramNoMemoryText,
                          rqa::kHistogramNoMemoryCaption);
    return;
  }
  if (!result) return;
  for (std::size_t k = 1; k <= result->percent.size(); ++k)
    c->addPoint(0, static_cast<double>(k), result->percent[k - 1], QString::number(k));
  c->setDesiredIncrement(ChartAxis::Left,
                         NiceAxisIncrement(static_cast<float>(c->minY(0)),
                                           static_cast<float>(c->maxY(0)), 10));
  if (result->unscaled)
    platform_.ShowMessage(MessageKind::Information, rqa::kHistogramUnscaledText, "Tesmar");
}

void TFormRecurrenceHistogram::SaveData() {
  FileDialogSpec spec;
  spec.title = "Save Recurrence Histogram";
  spec.filters = {{"CSV (Comma delimited)", {"*.csv"}}};
  spec.initialName = "RecurrenceHistogram";
  spec.defaultSuffix = "csv";
  const auto path = platform_.ChooseSaveFile(spec);
  if (!path) return;
  std::vector<float> percent;
  for (int i = 0; i < chart()->pointCount(0); ++i)
    percent.push_back(static_cast<float>(chart()->point(0, i).y));
  const std::string text = rqa::HistogramResultFile(
      dimension_.edit->text().toStdString(), delay_.edit->text().toStdString(),
      first_.edit->text().toStdString(), last_.edit->text().toStdString(), percent);
  if (const auto error = WriteTextFile(*path, text)) {
    platform_.ShowMessage(MessageKind::Error, error->text, error->caption);
    return;
  }
  platform_.ShowMessage(MessageKind::Information, ResultsSavedText("Recurrence Histogram"),
                        ResultsSavedCaption("Recurrence Histogram"));
}

}  // namespace tesmar::ui
