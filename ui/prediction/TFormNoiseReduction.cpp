/*
 * Runs the noise reduction analysis over the signal. It plots the original values (series 0, navy)
 * and the corrected ones (series 1, red) against time, then shows the size of the noise change,
 * labelled as a reduction or an increase. Dimension, delay and neighbours are scroll bars with
 * edits beside them. The neighbour count's maximum depends on the current dimension and delay, so
 * a change to either bar recomputes it. Every show applies defaults from the signal and forgets
 * any result, and so does Reset To Defaults when no run is going. BitReduceNoiseClick checks that
 * some points can be corrected, streams each step into the chart, and then fills in the percentage
 * row.
 */
#include "ui/prediction/TFormNoiseReduction.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/prediction/NoiseReduction.h"
#include "engine/views/NumberFormat.h"
#include "ui/common/ChartView.h"

namespace tesmar::ui {

namespace {

constexpr QColor kRed{255, 0, 0};

// Names the label that AddScrollEdit put in front of a scroll bar.
void NameRowLabel(QGridLayout* grid, int row, const QString& name, const QString& hint) {
  // A missing cell, or one that holds a layout rather than a widget, leaves the row label unnamed.
  if (auto* item = grid->itemAtPosition(row, 0); item && item->widget()) {
    item->widget()->setObjectName(name);
    item->widget()->setToolTip(hint);
  }
}

}  // namespace

TFormNoiseReduction::TFormNoiseReduction(const Signal& signal, Platform& platform, HelpTopics* help,
                                         QWidget* parent)
    : AnalysisWindow(platform, help, parent), signal_(signal) {
  setObjectName("TFormNoiseReduction");
  setWindowTitle("Noise Reduction");
  setHelpTopic("NoiseReduction.htm");
  setChartFileDialog("Save Chart", "NoiseReductionChart");
  setDataFile({"Save Noise Reduction Results",
               {{"CSV (Comma delimited)", {"*.csv"}}},
               0,
               "NoiseReductionResults",
               "csv"},
              "Noise reduction");
  helpButton()->setToolTip("Help on nonlinear noise reduction");
  progressBar()->setObjectName("ProgressBar");
  progressBar()->setToolTip("Progress bar");
  saveChartButton()->setObjectName("BitSaveChart");
  saveChartButton()->setText("Save Chart");
  saveChartButton()->setToolTip("Save chart");
  printButton()->setObjectName("BitPrintChart");
  printButton()->setText("&Print Chart");
  printButton()->setToolTip("Print chart");
  saveDataButton()->setText("Save Data");
  saveDataButton()->setToolTip("Save data");
  // The window keeps one fixed size, so the layout must fit within 752 × 543.
  setFixedSize(752, 543);

  auto* row = new QHBoxLayout(contentArea());
  row->setContentsMargins(0, 0, 0, 0);
  auto* options = new QVBoxLayout;
  row->addLayout(options);

  auto* space = new QGroupBox("State Space Reconstruction", contentArea());
  auto* sg = new QGridLayout(space);
  dimension_ = AddScrollEdit(sg, 0, "Dimension", "ScrollDimension", "EDimension",
                             "Change embedding dimension", true);
  dimension_.edit->setToolTip("Embedding dimension for phase space reconstruction");
  NameRowLabel(sg, 0, "LDimension", "");
  delay_ = AddScrollEdit(sg, 1, "Delay", "ScrollDelay", "EDelay", "Change time delay", true);
  delay_.edit->setToolTip("Time delay for phase space reconstruction");
  NameRowLabel(sg, 1, "LDelay", "Time delay for state space reconstruction");
  // These first ranges assume dimension 1 and delay 1. The neighbour maximum is recomputed from
  // the real values in UpdateNeighborsMaximum, while the dimension and delay ranges stay as set
  // here.
  const auto ranges = prediction::NoiseReductionRangesFor(signal.count(), 1, 1);
  dimension_.bar->setRange(ranges.dimension.min, ranges.dimension.max);
  delay_.bar->setRange(ranges.delay.min, ranges.delay.max);
  for (const ScrollEdit& c : {dimension_, delay_}) {
    c.bar->setPageStep(10);
    c.bar->setMinimumWidth(100);
  }
  // Moving either bar, by hand or through SetScrollValue, recomputes the neighbour maximum.
  connect(dimension_.bar, &QScrollBar::valueChanged, this,
          &TFormNoiseReduction::ScrollDimensionChange);
  connect(delay_.bar, &QScrollBar::valueChanged, this, &TFormNoiseReduction::ScrollDelayChange);
  // These texts are replaced by ApplyDefaults on every show.
  dimension_.edit->setText("2");
  delay_.edit->setText("10");
  options->addWidget(space);

  auto* model = new QGroupBox("Model Options", contentArea());
  auto* mg = new QGridLayout(model);
  auto* lKernel = new QLabel("Kernel", model);
  lKernel->setObjectName("LKernel");
  comboKernel_ = new QComboBox(model);
  comboKernel_->setObjectName("ComboKernel");
  // The items' order must match prediction::KernelType, because the index is cast to it in
  // BitReduceNoiseClick and set from d.kernel in ApplyDefaults. The distance combo follows the
  // same rule with DistanceType.
  for (const char* item : prediction::kNoiseKernelItems) comboKernel_->addItem(item);
  comboKernel_->setToolTip("Kernel type");
  mg->addWidget(lKernel, 0, 0);
  mg->addWidget(comboKernel_, 0, 1, 1, 2);
  auto* lDistance = new QLabel("Distance", model);
  lDistance->setObjectName("LDistance");
  comboDistance_ = new QComboBox(model);
  comboDistance_->setObjectName("ComboDistance");
  for (const char* item : prediction::kNoiseDistanceItems) comboDistance_->addItem(item);
  comboDistance_->setToolTip("Distance type");
  mg->addWidget(lDistance, 1, 0);
  mg->addWidget(comboDistance_, 1, 1, 1, 2);
  neighbors_ =
      AddScrollEdit(mg, 2, "Neighbors", "ScrollNumberOfNeighbors", "ENumberOfNeighbors",
                    "Change the number of nearest neighbors to determine the neighborhood", true);
  neighbors_.edit->setToolTip("Number of nearest neighbors to determine the neighborhood");
  NameRowLabel(mg, 2, "LNumberOfNeighbors", "");
  neighbors_.bar->setRange(ranges.neighbors.min, ranges.neighbors.max);
  neighbors_.bar->setPageStep(10);
  // The bar clamps this value to the range just set.
  neighbors_.bar->setValue(10);
  neighbors_.bar->setMinimumWidth(100);
  checkSingleOrbit_ = new QCheckBox("Single neighbor form each orbit", model);
  checkSingleOrbit_->setObjectName("CheckExcludeSameOrbit");
  checkSingleOrbit_->setToolTip("Include only one neighbor from every orbit");
  mg->addWidget(checkSingleOrbit_, 3, 0, 1, 3);
  options->addWidget(model);
  options->addStretch(1);

  auto* results = new QGroupBox("Results", contentArea());
  auto* rl = new QVBoxLayout(results);
  auto* chart = new ChartView(results, 2);
  chart->setObjectName("ChartNoiseReduction");
  chart->setToolTip("To zoom in (out), click and drag toward down/right (up/left) ");
  chart->setLegendAbove();
  chart->setAxisTitle(ChartAxis::Bottom, "Time");
  chart->setLabelFormat(ChartAxis::Bottom, "######");
  chart->setAxisTitle(ChartAxis::Left, "Time Series Values");
  chart->setLabelFormat(ChartAxis::Left, "######0.##");
  chart->setAxisTitle(ChartAxis::Right, "Normalized Error");
  chart->setSeriesName(0, "Before noise reduction");
  chart->setSeriesColor(0, ChartView::kNavy);
  chart->setSeriesLineWidth(0, 2);
  chart->setSeriesName(1, "After noise reduction");
  chart->setSeriesColor(1, kRed);
  chart->setSeriesLineWidth(1, 1);
  rl->addWidget(chart, 1);
  auto* noiseRow = new QHBoxLayout;
  labelNoise_ = new QLabel("Noise reduced by", results);
  labelNoise_->setObjectName("LabelNoise");
  eNoiseReduced_ = new QLineEdit(results);
  eNoiseReduced_->setObjectName("ENoiseReduced");
  eNoiseReduced_->setReadOnly(true);
  // Two decimals after up to five digits, or the scientific form beyond them.
  FitSamples(eNoiseReduced_, {"99999.99", "8.8889E+308"});
  eNoiseReduced_->setAlignment(Qt::AlignRight);
  eNoiseReduced_->setStyleSheet("background-color: silver;");
  eNoiseReduced_->setToolTip("Percent decrease in noise");
  auto* label2 = new QLabel("%", results);
  label2->setObjectName("Label2");
  noiseRow->addWidget(labelNoise_);
  noiseRow->addWidget(eNoiseReduced_);
  noiseRow->addWidget(label2);
  noiseRow->addStretch(1);
  rl->addLayout(noiseRow);
  row->addWidget(results, 1);
  setChart(chart);

  reduce_ = new QPushButton("&Reduce Noise", this);
  reduce_->setObjectName("BitReduceNoise");
  reduce_->setToolTip("Reduce noise");
  defaults_ = new QPushButton("Reset To &Defaults", this);
  defaults_->setObjectName("BitDefaults");
  defaults_->setToolTip("Reset default parameters");
  addButton(reduce_);
  addButton(defaults_);
  setCalculateButton(reduce_);
  connect(reduce_, &QPushButton::clicked, this, &TFormNoiseReduction::BitReduceNoiseClick);
  connect(defaults_, &QPushButton::clicked, this, &TFormNoiseReduction::BitDefaultsClick);
}

void TFormNoiseReduction::showEvent(QShowEvent* event) {
  AnalysisWindow::showEvent(event);
  FormShow();
}

void TFormNoiseReduction::FormShow() {
  ApplyDefaults();
}

// The maximum comes from the series length and the current dimension and delay. Lowering it makes
// the bar clamp its value, so the edit is rewritten afterwards. A bar at 30 whose maximum drops to
// 20 moves to 20, and the edit then reads "20".
void TFormNoiseReduction::UpdateNeighborsMaximum() {
  neighbors_.bar->setMaximum(prediction::NoiseReductionRangesFor(
                                 signal_.count(), dimension_.bar->value(), delay_.bar->value())
                                 .neighbors.max);
  neighbors_.edit->setText(QString::number(neighbors_.bar->value()));
}

void TFormNoiseReduction::ScrollDimensionChange() {
  UpdateNeighborsMaximum();
}

void TFormNoiseReduction::ScrollDelayChange() {
  UpdateNeighborsMaximum();
}

void TFormNoiseReduction::BitDefaultsClick() {
  if (running()) return;  // the run would refill the chart that the defaults just cleared
  ApplyDefaults();
}

void TFormNoiseReduction::ApplyDefaults() {
  const auto d = prediction::NoiseReductionAnalysis::Defaults(signal_);
  // Dimension and delay are set before the neighbour count, so K is clamped against their maximum
  // rather than an old one. The explicit update covers values that did not change, since an
  // unchanged bar emits no valueChanged.
  SetScrollValue(dimension_, d.m);
  SetScrollValue(delay_, d.tau);
  UpdateNeighborsMaximum();
  SetScrollValue(neighbors_, d.K);
  comboKernel_->setCurrentIndex(static_cast<int>(d.kernel));
  comboDistance_->setCurrentIndex(static_cast<int>(d.distance));
  checkSingleOrbit_->setChecked(d.singleOrbit);
  // Progress, result and zoom go back to the state of a fresh window, and the reduce button is
  // enabled again.
  progressBar()->setValue(0);
  ForgetResult();
  reduce_->setEnabled(true);
  reduce_->setFocus();
  chart()->undoZoom();
}

void TFormNoiseReduction::BitReduceNoiseClick() {
  prediction::NoiseReductionSettings s;
  // A typed whole number takes precedence over its bar. Text that does not read as an integer
  // falls back to the bar's position.
  s.tau = EditInteger(delay_.edit).value_or(delay_.bar->value());
  s.m = EditInteger(dimension_.edit).value_or(dimension_.bar->value());
  s.K = EditInteger(neighbors_.edit).value_or(neighbors_.bar->value());
  s.kernel = static_cast<prediction::KernelType>(comboKernel_->currentIndex());
  s.distance = static_cast<prediction::DistanceType>(comboDistance_->currentIndex());
  s.singleOrbit = checkSingleOrbit_->isChecked();
  // The pre-check runs only when no analysis is running, and a setting that leaves zero points to
  // correct is reported instead of run.
  if (!running() && prediction::NoiseReductionPoints(signal_, s) == 0) {
    // A run would end at once with an empty chart and no percentage: say why instead.
    ForgetResult();
    platform_.ShowMessage(MessageKind::Warning,
                          prediction::NothingToCorrectText(s, signal_.count()),
                          prediction::kNoiseReductionCaption);
    return;
  }

  // Called as the run starts, so stale progress, points and percentage never mix with the new
  // run's.
  const auto started = [this] {
    progressBar()->setValue(0);
    chart()->clear();
    eNoiseReduced_->clear();
  };
  // A step carries consecutive times from firstT, and c must hold at least as many values as x.
  // With firstT = 11 and three values, both series get points at t = 11, 12 and 13, each labelled
  // by its time.
  const auto step = [this](const prediction::NoiseReductionStep& step) {
    for (std::size_t k = 0; k < step.x.size(); ++k) {
      const int t = step.firstT + static_cast<int>(k);
      const QString label = QString::number(t);
      chart()->addPoint(0, t, step.x[k], label, ChartView::kNavy);
      chart()->addPoint(1, t, step.c[k], label, kRed);
    }
  };
  const auto result = Execute<prediction::NoiseReductionAnalysis>(signal_, s, started, step);
  if (!result) {
    // Without a cancel, a failed run keeps the points already drawn.
    if (cancelRequested) ForgetResult();  // Cancel clears both series
    return;
  }
  // A missing change counts as 0 here, which selects the neutral "reduced" label in black.
  const double change = result->change.value_or(0);
  // A positive change means the noise grew, and the box then shows its absolute value. A change of
  // 12.5 gives "Noise increased by" in red with 12.50. A change of -8 gives "Noise reduced by"
  // with 8.00, using the locale's decimal point and five integer digits.
  if (change > 0) {
    labelNoise_->setText("Noise increased by");
    labelNoise_->setStyleSheet("color: red;");
  } else {
    labelNoise_->setText("Noise reduced by");
    labelNoise_->setStyleSheet("color: black;");
  }
  // A series with fewer than two differences, or with all of them equal, has no percentage.
  if (result->change)
    ShowValue(eNoiseReduced_,
              QString::fromStdString(
                  FormatFixed(std::abs(change), 5, 2, QLocale().decimalPoint().at(0).toLatin1())));
  else
    platform_.ShowMessage(MessageKind::Information,
                          prediction::NoPercentageText(*result, signal_.count()),
                          prediction::kNoiseReductionCaption);
}

// Returns the percentage row to its neutral form: empty box and "reduced" in black.
void TFormNoiseReduction::ClearShownResult() {
  eNoiseReduced_->clear();
  labelNoise_->setText("Noise reduced by");
  labelNoise_->setStyleSheet("color: black;");
}

// The result is dropped after the base class has run its reject.
void TFormNoiseReduction::reject() {
  AnalysisWindow::reject();
  ForgetResult();  // Cancel clears both series
}

}  // namespace tesmar::ui
