#include "ui/diagnostics/TFormMI.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <new>

#include "ui/common/ChartView.h"
#include "engine/diagnostics/MutualInformation.h"
#include "engine/views/NiceAxis.h"
#include "engine/views/ResultsFile.h"

namespace tesmar::ui {

TFormMI::TFormMI(const Signal& signal, Platform& platform, HelpSystem* help, QWidget* parent)
    : AnalysisWindow(platform, help, parent), signal_(signal) {
  setObjectName("TFormMI");
  setWindowTitle("Average Mutual Information");
  setHelpTopic("AMI.htm");
  setChartFileDialog("Save Chart", "AMIChart");
  helpButton()->setToolTip("Help on mutual information");
  progressBar()->setToolTip("Progress bar");

  auto* row = new QHBoxLayout(contentArea());
  auto* options = new QGroupBox("Options", contentArea());
  auto* og = new QGridLayout(options);
  first_ = AddScrollEdit(og, 0, "First data point", "ScrollFirst", "EFirst", "First data point",
                         true);
  last_ = AddScrollEdit(og, 1, "Last data point", "ScrollLast", "ELast", "Last data point", true);
  maxLag_ = AddScrollEdit(og, 2, "Max time lag", "ScrollMaxLag", "EMaxLag", "Max time lag", true);
  maxLag_.bar->setRange(1, 200);
  maxLag_.bar->setPageStep(20);
  trackDetail_ = new QSlider(Qt::Horizontal, options);
  trackDetail_->setObjectName("TrackDetail");
  trackDetail_->setRange(0, 30);
  trackDetail_->setSingleStep(1);
  trackDetail_->setPageStep(1);
  trackDetail_->setTickPosition(QSlider::TicksBelow);
  trackDetail_->setToolTip("Change detal level");
  auto* detailRow = new QHBoxLayout;
  detailRow->addWidget(new QLabel("less", options));
  detailRow->addWidget(trackDetail_, 1);
  detailRow->addWidget(new QLabel("more", options));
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
}

void TFormMI::showEvent(QShowEvent* event) {
  AnalysisWindow::showEvent(event);
  FormShow();
}

void TFormMI::FormShow() {
  const int n = std::max(signal_.count(), 1);
  const diagnostics::AmiSettings d = diagnostics::DefaultAmiSettings(n);
  for (const ScrollEdit& c : {first_, last_}) {
    c.bar->setRange(1, n);
    c.bar->setPageStep(std::max(1, n / 10));
  }
  SetScrollValue(first_, d.first);
  SetScrollValue(last_, d.last);
  SetScrollValue(maxLag_, d.maxLag);
  trackDetail_->setValue(d.detail);
  eLag_->clear();
  chart()->clear();
  chart()->setAxisAutomatic(ChartAxis::Left);
  chart()->undoZoom();
  setExportsEnabled(false);
  progressBar()->setValue(0);
  calculate_->setEnabled(true);
  calculate_->setFocus();
}

void TFormMI::BitCalculateMIClick() {
  if (running()) return;  // a second click during a run is ignored
  diagnostics::AmiSettings s;
  s.first = first_.bar->value();
  s.last = last_.bar->value();
  s.maxLag = maxLag_.bar->value();
  s.detail = trackDetail_->value();
  const std::string invalid = diagnostics::ValidateAmi(signal_, s);
  if (!invalid.empty()) {
    platform_.ShowMessage(MessageKind::Error, invalid, diagnostics::kAmiInvalidOptionsCaption);
    return;
  }
  ChartView* c = chart();
  c->clear();
  c->setAxisAutomatic(ChartAxis::Left);
  c->undoZoom();
  eLag_->clear();
  setExportsEnabled(false);

  std::optional<diagnostics::AmiResult> result;
  bool noMemory = false;
  const int lags = s.maxLag + 1;
  const bool done = RunCalculation([&](RunContext& run) {
    try {
      result = diagnostics::ComputeAmi(signal_, s, [&](int lag, double value) {
        if (run.cancelled()) return false;
        run.post([this, lag, value] {
          ChartView* c = chart();
          c->addPoint(0, lag, value, QString::number(lag));
          c->setDesiredIncrement(ChartAxis::Left,
                                 NiceAxisIncrement(static_cast<float>(c->minY(0)),
                                                   static_cast<float>(c->maxY(0)), 10));
        });
        run.setProgress(static_cast<int>(static_cast<long long>(lag) * 100 / lags));
        return true;
      });
    } catch (const std::bad_alloc&) {
      noMemory = true;
    }
  });
  if (noMemory) {
    setExportsEnabled(false);
    platform_.ShowMessage(MessageKind::Error, diagnostics::kAmiNoMemoryText,
                          diagnostics::kAmiNoMemoryCaption);
    return;
  }
  if (!done || !result) {
    setExportsEnabled(false);
    return;
  }
  eLag_->setText(QString::number(result->firstMinimum));
}

void TFormMI::SaveData() {
  FileDialogSpec spec;
  spec.title = "Save Mutual Information";
  spec.filters = {{"CSV (Comma delimited)", {"*.csv"}}};
  spec.initialName = "MutualInformation";
  spec.defaultSuffix = "csv";
  const auto path = platform_.ChooseSaveFile(spec);
  if (!path) return;
  // The rows come from the chart, the parameters from the controls as they are now.
  std::vector<double> ami;
  for (int i = 0; i < chart()->pointCount(0); ++i) ami.push_back(chart()->point(0, i).y);
  const std::string text = diagnostics::AmiResultFile(
      first_.edit->text().toStdString(), last_.edit->text().toStdString(),
      maxLag_.edit->text().toStdString(), std::to_string(trackDetail_->value()), ami);
  if (const auto error = WriteTextFile(*path, text)) {
    platform_.ShowMessage(MessageKind::Error, error->text, error->caption);
    return;
  }
  platform_.ShowMessage(MessageKind::Information, ResultsSavedText("Mutual Information"),
                        ResultsSavedCaption("Mutual Information"));
}

}  // namespace tesmar::ui
