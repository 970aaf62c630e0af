/*
 * Runs nonparametric prediction over the signal. It plots actual values, predictions and their
 * normalized error on the right axis, and shows the RMSE and normalized error as each step
 * arrives. The user chooses a static training interval or a dynamic trailing window, the
 * prediction interval, the predictor and its kernel, RBF and distance, the embedding, and a
 * neighbourhood given as a count or a fixed size. SetValidOptions keeps these consistent: it
 * refits the dimension, delay and neighbour bars for the predictor and training interval, and
 * blanks the combos the predictor does not use. SetValidOptions does nothing until SetDefaults
 * sets optionsReady_. The first show applies every default, and later shows reset only the
 * interval bars.
 */
#include "ui/prediction/TFormPrediction.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "engine/input/TextReader.h"
#include "engine/prediction/PredictionOptions.h"
#include "engine/views/NumberFormat.h"
#include "engine/views/ResultsFile.h"
#include "ui/common/ChartView.h"

namespace tesmar::ui {

namespace p = tesmar::prediction;

namespace {

const QColor kActualColor{0, 0, 128};           // navy
const QColor kPlaceholderColor{255, 255, 255};  // forecasts standing in beyond the series
const QColor kPredictedColor{255, 0, 0};
const QColor kErrorColor{0, 128, 128};  // teal

// Digits of the largest point index of the longest series a file may hold.
const int kLongestIndex = static_cast<int>(QString::number(input::kCountCap + 1).size());

// A scroll bar with its edit and its row label, so that the label can be enabled or disabled along
// with them.
struct Row {
  ScrollEdit control;
  QLabel* label;
};

// Each row's edit takes no keyboard focus, and its bar starts at the range 1..1 until defaults or
// fitting replace it. The label is the one that AddScrollEdit put in column 0 of the row.
Row AddRow(QGridLayout* grid, int row, const QString& caption, const QString& labelName,
           const QString& barName, const QString& editName, const QString& editHint,
           const QString& barHint) {
  Row r;
  r.control = AddScrollEdit(grid, row, caption, barName, editName, barHint, true);
  r.control.edit->setToolTip(editHint);
  r.control.edit->setFocusPolicy(Qt::NoFocus);
  r.control.bar->setRange(1, 1);
  r.label = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
  r.label->setObjectName(labelName);
  return r;
}

void SetEnabled(std::initializer_list<QWidget*> widgets, bool enabled) {
  for (QWidget* w : widgets) w->setEnabled(enabled);
}

QStringList Items(const std::vector<std::string>& names) {
  QStringList l;
  for (const auto& n : names) l << QString::fromStdString(n);
  return l;
}

// The placeholder shows whenever the index is -1, which is how ApplyCombo marks an option that
// does not apply.
QComboBox* Combo(QWidget* parent, const QString& name, const std::vector<std::string>& items,
                 const QString& hint) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->addItems(Items(items));
  c->setToolTip(hint);
  c->setPlaceholderText(p::kNotApplicable);
  return c;
}

// Moves a bar to a fitted range and position without running its handlers.
void ApplyBar(const ScrollEdit& c, const p::Bar& b) {
  {
    // The blocker keeps SetValidOptions and the other valueChanged handlers from running on a
    // half-changed bar. It ends at the brace, before the edit is updated.
    const QSignalBlocker block(c.bar);
    c.bar->setRange(b.minimum, b.maximum);
    c.bar->setValue(b.position);
  }
  // The edit shows the value after the bar's clamp. A range of 1..5 with position 8 leaves 5 on
  // the bar and "5" in the edit.
  c.edit->setText(QString::number(c.bar->value()));
}

// Reads a bar as {minimum, maximum, position}, the same order that ApplyBar reads back.
p::Bar ReadBar(const ScrollEdit& c) {
  return {c.bar->minimum(), c.bar->maximum(), c.bar->value()};
}

}  // namespace

// Every section of the window is a group box with a bold navy title.
QGroupBox* TFormPrediction::Group(const QString& title) {
  auto* g = new QGroupBox(title, contentArea());
  g->setStyleSheet("QGroupBox { font-weight: bold; } QGroupBox::title { color: navy; }");
  return g;
}

TFormPrediction::TFormPrediction(const Signal& signal, Platform& platform, HelpTopics* help,
                                 QWidget* parent)
    : AnalysisWindow(platform, help, parent), signal_(signal) {
  setObjectName("TFormPrediction");
  setWindowTitle("Nonparametric Time Series Prediction");
  setHelpTopic("Prediction.htm");
  setChartFileDialog("Save Chart", "PredictionChart");
  setDataFile(
      {"Save Predictions", {{"CSV (Comma delimited)", {"*.csv"}}}, 0, "PredictionResults", "csv"},
      {MessageKind::Information, p::kPredictionSavedText, p::kPredictionSavedCaption});
  helpButton()->setToolTip("Help on nonparametric time series prediction");
  saveChartButton()->setText("Save &Chart");  // Alt+S is the start button's
  saveChartButton()->setToolTip("Save Chart");
  printButton()->setToolTip("Print Chart");
  saveDataButton()->setToolTip("Save data");
  cancelButton()->setToolTip("Close this dialog");

  auto* columns = new QHBoxLayout(contentArea());
  auto* left = new QVBoxLayout;
  columns->addLayout(left);

  // Training & prediction intervals.
  auto* intervals = Group("Training && Prediction Intervals");
  auto* ig = new QGridLayout(intervals);
  auto* lTraining = new QLabel("Training set", intervals);
  lTraining->setObjectName("LTrainingSet");
  lTraining->setToolTip("Type of training set");
  radioStatic_ = AddRadio(intervals, "RadioStatic", "Static", "static training set");
  radioDynamic_ = AddRadio(intervals, "RadioDynamic", "Dynamic", "Dynamic training set");
  // Only the first state; SetDefaults later picks static or dynamic from the signal's defaults.
  radioStatic_->setChecked(true);
  auto* setRow = new QHBoxLayout;
  setRow->addWidget(radioStatic_);
  setRow->addWidget(radioDynamic_);
  ig->addWidget(lTraining, 0, 0);
  ig->addLayout(setRow, 0, 1, 1, 2);
  Row r = AddRow(ig, 1, "Train from", "LTrainingFrom", "ScrollTrainingFrom", "ETrainingFrom",
                 "First training point", "Change first training point");
  // The comma operator stores the pair and its label in one statement. Labels are kept only for
  // rows whose enabling changes later.
  trainFrom_ = r.control, lTrainFrom_ = r.label;
  r = AddRow(ig, 2, "Train To", "LTrainingTo", "ScrollTrainingTo", "ETrainingTo",
             "Last training point", "Change last training point");
  trainTo_ = r.control, lTrainTo_ = r.label;
  r = AddRow(ig, 3, "Trail size", "LTrail", "ScrollTrail", "ETrail", "Size of trailing window",
             "Change size of trailing window");
  trail_ = r.control, lTrail_ = r.label;
  r = AddRow(ig, 4, "Predict from", "LPredictFrom", "ScrollPredictingFrom", "EPredictingFrom",
             "First prediction point", "Change first prediction point");
  // The prediction rows keep no label, because the training choice never disables them.
  predictFrom_ = r.control;
  r = AddRow(ig, 5, "Predict to", "LPredictTo", "ScrollPredictingTo", "EPredictingTo",
             "Last prediction point", "Change last prediction point");
  predictTo_ = r.control;
  left->addWidget(intervals);

  // Model options.
  auto* model = Group("Model Options");
  auto* mg = new QGridLayout(model);
  auto* lType = new QLabel("Type", model);
  lType->setObjectName("LType");
  radioOneStep_ = AddRadio(model, "RadioOneStep", "One step", "One step ahead prediction");
  radioManySteps_ = AddRadio(model, "RadioManySteps", "Multi-step", "Multi-step ahead prediction");
  radioManySteps_->setChecked(true);
  auto* typeRow = new QHBoxLayout;
  typeRow->addWidget(radioOneStep_);
  typeRow->addWidget(radioManySteps_);
  mg->addWidget(lType, 0, 0);
  mg->addLayout(typeRow, 0, 1);
  // Returns the label so that the kernel and RBF labels can be disabled with their combos.
  const auto comboRow = [&](int row, const QString& caption, const QString& labelName,
                            QComboBox* combo, const QString& labelHint) {
    auto* l = new QLabel(caption, model);
    l->setObjectName(labelName);
    l->setToolTip(labelHint);
    mg->addWidget(l, row, 0);
    mg->addWidget(combo, row, 1);
    return l;
  };
  // The names come from the engine in enum order. ReadSettings and SetDefaults cast between index
  // and enum, so the order of each list must match its enum.
  comboPredictor_ = Combo(model, "ComboPredictor", p::PredictorNames(), "Predictor type");
  comboKernel_ = Combo(model, "ComboKernel", p::KernelNames(), "Kernel type");
  comboRbf_ = Combo(model, "ComboRbf", p::RbfNames(), "Choose radial basis function");
  comboDistance_ = Combo(model, "ComboDistance", p::DistanceNames(), "Distance type");
  comboRow(1, "Predictor", "LPredictor", comboPredictor_, "Predictor type");
  lKernel_ = comboRow(2, "Kernel", "LKernel", comboKernel_, "Kernel type");
  lRbf_ = comboRow(3, "RBF", "LRbf", comboRbf_, "Radial basis function");
  comboRow(4, "Distance", "LDistance", comboDistance_, "Distance type");
  checkExclude_ = new QCheckBox("Single neighbor from each orbit", model);
  checkExclude_->setObjectName("CheckExcludeSameOrbit");
  checkExclude_->setToolTip("Include only one neighbor from every orbit");
  mg->addWidget(checkExclude_, 5, 0, 1, 2);
  left->addWidget(model);

  // State space reconstruction and neighbourhood side by side.
  auto* lower = new QHBoxLayout;
  auto* space = Group("State Space Reconstruction");
  auto* sg = new QGridLayout(space);
  dimension_ =
      AddRow(sg, 0, "Dimension", "LDimension", "ScrollDimension", "EDimension",
             "Embedding dimension for phase space reconstruction", "Change embedding dimension")
          .control;
  delay_ = AddRow(sg, 1, "Delay", "LDelay", "ScrollDelay", "EDelay",
                  "Time delay for phase space reconstruction", "Change time delay")
               .control;
  lower->addWidget(space);
  auto* hood = Group("Neighborhood");
  auto* hg = new QGridLayout(hood);
  radioNumber_ = AddRadio(hood, "RadioNumberOfNeighbors", "# of neighbors");
  radioPercent_ = AddRadio(hood, "RadioPercentOfMaxSize", "% of mean size");
  radioNumber_->setChecked(true);
  hg->addWidget(radioNumber_, 0, 0, 1, 2);
  hg->addWidget(radioPercent_, 0, 2);
  const QString nHint = "Number of nearest neighbors to determine the neighborhood";
  const QString nBarHint = "Change the number of nearest neighbors to determine the neighborhood";
  r = AddRow(hg, 1, "Neighbors", "LNumberOfNeighbors", "ScrollNumberOfNeighbors",
             "ENumberOfNeighbors", nHint, nBarHint);
  neighbors_ = r.control, lNeighbors_ = r.label;
  r = AddRow(hg, 2, "Fixed size", "LFixedSize", "ScrollFixedSize", "EFixedSize", nHint, nBarHint);
  fixedSize_ = r.control, lFixedSize_ = r.label;
  fixedSize_.bar->setRange(p::kFixedSizeRange.min, p::kFixedSizeRange.max);
  // Every pair gets the same width and starts at "1", matching its 1..1 placeholder range. The
  // edits are wide enough for the digits of kCountCap + 1, the largest index a series can have.
  for (const ScrollEdit& c : {trainFrom_, trainTo_, trail_, predictFrom_, predictTo_, dimension_,
                              delay_, neighbors_, fixedSize_}) {
    c.bar->setMinimumWidth(50);
    FitDigits(c.edit, kLongestIndex);
    c.edit->setText("1");
  }
  lower->addWidget(hood);
  left->addLayout(lower);
  left->addStretch(1);

  // Chart and numbers.
  auto* right = new QVBoxLayout;
  columns->addLayout(right, 1);
  auto* graph = Group("Graphical Results");
  auto* gl = new QVBoxLayout(graph);
  auto* chart = new ChartView(graph, 3);
  chart->setObjectName("ChartPrediction");
  chart->setToolTip("To zoom in (out), click and drag toward down/right (up/left) ");
  chart->setMinimumSize(320, 260);
  chart->setStyleSheet("font-weight: normal;");
  chart->setLegendAbove();
  chart->setLabelFormat(ChartAxis::Bottom, "######");
  chart->setAxisTitle(ChartAxis::Left, "Actual & Predicted");
  chart->setLabelFormat(ChartAxis::Left, "######0.##");
  chart->setAxisTitle(ChartAxis::Right, "Normalized Error");
  chart->setLabelFormat(ChartAxis::Right, "######0.####");
  // The normalized error gets its own right axis with finer steps and labels, since its scale
  // differs from that of the values.
  chart->setDesiredIncrement(ChartAxis::Right, 0.0001);
  chart->setSeriesName(0, "Actual Values");
  chart->setSeriesColor(0, kActualColor);
  chart->setSeriesLineWidth(0, 2);
  chart->setSeriesName(1, "Predicted Values");
  chart->setSeriesColor(1, kPredictedColor);
  chart->setSeriesLineWidth(1, 1);
  chart->setSeriesName(2, "Normalized Error");
  chart->setSeriesColor(2, kErrorColor);
  chart->setSeriesLineWidth(2, 1);
  // Series 2, the error, is drawn against the right axis; series 0 and 1 use the left.
  chart->setSeriesValueAxis(2, ChartAxis::Right);
  gl->addWidget(chart);
  right->addWidget(graph, 1);
  setChart(chart);

  auto* numbers = Group("Numerical Results");
  auto* ng = new QGridLayout(numbers);
  checkRealTime_ = new QCheckBox("Real time chart (much slower)", numbers);
  checkRealTime_->setObjectName("CheckRealTimeChart");
  checkRealTime_->setToolTip(
      "If this option is enabled, the values are plotted as they are  calculated");
  checkShowNMSE_ = new QCheckBox("Show error on chart", numbers);
  checkShowNMSE_->setObjectName("CheckShowNMSE");
  checkShowNMSE_->setToolTip("Show normalized error on the chart");
  // Each result box is read-only, right-aligned and sized for the longest number that
  // FormatFixed(x, 15, 6) can produce.
  const auto box = [&](const QString& name, const QString& hint) {
    auto* e = new QLineEdit(numbers);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setToolTip(hint);
    e->setAlignment(Qt::AlignRight);
    // The longest forms of a fixed value with six decimals: fifteen integer digits, or the
    // scientific form that takes over beyond them.
    FitSamples(e, {"999999999999999.999999", "8.88888888888888E+308"});
    return e;
  };
  eRmse_ = box("ERMSE", "Root mean squared error");
  eNormalizedError_ = box("ENormalizedError", "Normalized error");
  auto* label1 = new QLabel("RMSE", numbers);
  label1->setObjectName("Label1");
  auto* label6 = new QLabel("Normalized error", numbers);
  label6->setObjectName("Label6");
  ng->addWidget(checkRealTime_, 0, 0, 1, 2);
  ng->addWidget(checkShowNMSE_, 1, 0, 1, 2);
  ng->addWidget(label1, 0, 2);
  ng->addWidget(eRmse_, 0, 3);
  ng->addWidget(label6, 1, 2);
  ng->addWidget(eNormalizedError_, 1, 3);
  right->addWidget(numbers);

  bitPredict_ = new QPushButton("&Start Predictions", this);
  bitPredict_->setObjectName("BitPredict");
  bitPredict_->setToolTip("Start predictions");
  addButton(bitPredict_);
  setCalculateButton(bitPredict_);
  // Nothing can be exported until a run has produced a result.
  setExportsEnabled(false);

  connect(bitPredict_, &QPushButton::clicked, this, &TFormPrediction::BitPredictClick);
  // The real-time checkbox also applies the error checkbox, so toggling it re-applies the error
  // series' visibility.
  const auto showNmse = [this] { this->chart()->setSeriesVisible(2, checkShowNMSE_->isChecked()); };
  connect(checkShowNMSE_, &QCheckBox::clicked, this, showNmse);
  connect(checkRealTime_, &QCheckBox::clicked, this, showNmse);
  // Nearest Neighbor forces K to 1 with the bar blocked, so the refit runs only once, afterwards.
  // There UpdateNeighborsBar disables the count bar.
  connect(comboPredictor_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index == static_cast<int>(p::PredictorType::NearestNeighbor)) {
      const QSignalBlocker block(neighbors_.bar);
      neighbors_.bar->setMinimum(1);
      neighbors_.bar->setValue(1);
      neighbors_.edit->setText(QString::number(neighbors_.bar->value()));
    }
    SetValidOptions();
  });
  connect(comboKernel_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // A blank selection (-1) never replaces the remembered kernel, so the last real choice comes
    // back when a predictor uses kernels again.
    if (index >= 0) kernelIndex_ = index;
  });
  connect(comboRbf_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) rbfIndex_ = index;
  });
  // Changes to the training and prediction bars, or to the delay, refit the model bars; the trail
  // bar triggers no refit.
  for (QScrollBar* bar :
       {trainFrom_.bar, trainTo_.bar, predictFrom_.bar, predictTo_.bar, delay_.bar})
    connect(bar, &QScrollBar::valueChanged, this, &TFormPrediction::SetValidOptions);
  connect(dimension_.bar, &QScrollBar::valueChanged, this, [this](int m) {
    // With dimension 1, the delay bar is disabled.
    delay_.bar->setEnabled(m != 1);
    SetValidOptions();
  });
  connect(neighbors_.bar, &QScrollBar::valueChanged, this, [this] {
    // A disabled count bar, in Nearest Neighbor or percent mode, triggers no refit when it is
    // moved from code.
    if (neighbors_.bar->isEnabled()) SetValidOptions();
  });
  // BitPredictClick gives the run a pointer to this field, so the analysis receives the field's
  // current value rather than a copy made at the start.
  connect(fixedSize_.bar, &QScrollBar::valueChanged, this, [this](int v) { fixedSizeNow_ = v; });
  // Static training enables the from and to rows, and dynamic training enables the trail row. Both
  // radios report a switch, so this runs twice, with the same outcome.
  const auto training = [this] {
    const bool fixed = radioStatic_->isChecked();
    SetEnabled(
        {lTrainFrom_, trainFrom_.edit, trainFrom_.bar, lTrainTo_, trainTo_.edit, trainTo_.bar},
        fixed);
    SetEnabled({lTrail_, trail_.edit, trail_.bar}, !fixed);
  };
  connect(radioStatic_, &QRadioButton::toggled, this, training);
  connect(radioDynamic_, &QRadioButton::toggled, this, training);
  // The count bar is not in either list, because its state also depends on the predictor and is
  // left to UpdateNeighborsBar.
  const auto hoodMode = [this] {
    const bool number = radioNumber_->isChecked();
    SetEnabled({lNeighbors_, neighbors_.edit}, number);
    SetEnabled({lFixedSize_, fixedSize_.edit, fixedSize_.bar}, !number);
    UpdateNeighborsBar();
  };
  connect(radioNumber_, &QRadioButton::toggled, this, hoodMode);
  connect(radioPercent_, &QRadioButton::toggled, this, hoodMode);

  adjustSize();
  // The window is fixed at its layout's size, and never smaller than 771 × 567.
  setFixedSize(sizeHint().expandedTo(QSize(771, 567)));
}

void TFormPrediction::showEvent(QShowEvent* event) {
  AnalysisWindow::showEvent(event);
  FormShow();
}

void TFormPrediction::FormShow() {
  // Only the first show applies every default. Later shows reset just the interval bars, keeping
  // the model choices.
  if (!defaultsApplied_) {
    SetDefaults();
    defaultsApplied_ = true;
  } else {
    ResetTrainingDefaults();
  }
}

void TFormPrediction::SetDefaults() {
  const p::PredictionSettings d = p::PredictionAnalysis::Defaults(signal_);
  // With optionsReady_ false, the many bar and combo changes below cannot trigger refits from a
  // half-set state. SetValidOptions runs once at the end.
  optionsReady_ = false;
  (d.dynamic ? radioDynamic_ : radioStatic_)->setChecked(true);
  SetEnabled({lTrainFrom_, trainFrom_.edit, trainFrom_.bar, lTrainTo_, trainTo_.edit, trainTo_.bar},
             !d.dynamic);
  SetEnabled({lTrail_, trail_.edit, trail_.bar}, d.dynamic);
  // Its own SetValidOptions call returns at once here, because optionsReady_ is still false.
  ResetTrainingDefaults();
  dimension_.bar->setRange(1, p::kMaxDimension);
  dimension_.bar->setValue(d.m);
  dimension_.edit->setText(QString::number(dimension_.bar->value()));
  // The maximum is raised before setValue, so the default delay is not clamped by a smaller old
  // range. SetValidOptions fits it later.
  delay_.bar->setMaximum(std::max(delay_.bar->maximum(), d.tau));
  delay_.bar->setValue(d.tau);
  delay_.edit->setText(QString::number(delay_.bar->value()));
  delay_.bar->setEnabled(dimension_.bar->value() != 1);
  (d.oneStep ? radioOneStep_ : radioManySteps_)->setChecked(true);
  // The remembered indices are set first, since a blanked combo reports -1 and SetValidOptions
  // restores from these fields.
  kernelIndex_ = static_cast<int>(d.kernel);
  comboKernel_->setCurrentIndex(kernelIndex_);
  comboDistance_->setCurrentIndex(static_cast<int>(d.distance));
  rbfIndex_ = static_cast<int>(d.rbf);
  comboRbf_->setCurrentIndex(rbfIndex_);
  checkShowNMSE_->setChecked(false);
  chart()->setSeriesVisible(2, false);
  fixedSize_.bar->setValue(d.fixedSize);
  fixedSize_.edit->setText(QString::number(fixedSize_.bar->value()));
  (d.percentMode ? radioPercent_ : radioNumber_)->setChecked(true);
  SetEnabled({lFixedSize_, fixedSize_.edit, fixedSize_.bar}, d.percentMode);
  {
    // Blocking keeps the predictor handler from forcing K to 1. The neighbour count is set
    // explicitly just below.
    const QSignalBlocker block(comboPredictor_);
    comboPredictor_->setCurrentIndex(static_cast<int>(d.predictor));
  }
  neighbors_.bar->setMinimum(1);
  neighbors_.bar->setValue(d.K);
  neighbors_.edit->setText(QString::number(neighbors_.bar->value()));
  checkExclude_->setChecked(d.singleOrbit);
  checkRealTime_->setChecked(d.realTime);
  ForgetResult();
  optionsReady_ = true;
  SetValidOptions();
  chart()->undoZoom();
  bitPredict_->setEnabled(true);
  bitPredict_->setFocus();
}

void TFormPrediction::ResetTrainingDefaults() {
  // Each bar is moved with its signals blocked. The one refit comes at the end, and it does
  // nothing while optionsReady_ is false.
  const p::IntervalBars b = p::TrainingDefaults(signal_.count());
  ApplyBar(trainFrom_, b.trainFrom);
  ApplyBar(trainTo_, b.trainTo);
  ApplyBar(predictFrom_, b.predictFrom);
  ApplyBar(predictTo_, b.predictTo);
  ApplyBar(trail_, b.trail);
  {
    const QSignalBlocker block(neighbors_.bar);
    neighbors_.bar->setMinimum(1);
  }
  SetValidOptions();
}

void TFormPrediction::ApplyCombo(QComboBox* combo, QLabel* label, int selected, bool applicable) {
  const QSignalBlocker block(combo);
  // An option that does not apply shows as the blank placeholder, disabled together with its
  // label. One that applies gets back the remembered selection. Blocking keeps the index handlers
  // from seeing either change.
  combo->setCurrentIndex(applicable ? selected : -1);
  combo->setEnabled(applicable);
  label->setEnabled(applicable);
}

void TFormPrediction::UpdateNeighborsBar() {
  // Nearest Neighbor always uses one neighbour; in percent mode the count is not used.
  neighbors_.bar->setEnabled(radioNumber_->isChecked() &&
                             comboPredictor_->currentIndex() !=
                                 static_cast<int>(p::PredictorType::NearestNeighbor));
}

// The predictor and the training interval decide the fitted dimension, delay and neighbour ranges.
// Because ApplyBar blocks signals, the dimension handler that toggles the delay bar does not run,
// so the last line repeats that step.
void TFormPrediction::SetValidOptions() {
  if (!optionsReady_) return;
  const auto predictor = static_cast<p::PredictorType>(comboPredictor_->currentIndex());
  UpdateNeighborsBar();
  ApplyCombo(comboKernel_, lKernel_, kernelIndex_, p::UsesKernel(predictor));
  ApplyCombo(comboRbf_, lRbf_, rbfIndex_, p::UsesRbf(predictor));
  // The fit starts from each bar's current minimum, maximum and position.
  p::ModelBars bars{ReadBar(dimension_), ReadBar(delay_), ReadBar(neighbors_)};
  p::FitModelBars(predictor, trainFrom_.bar->value(), trainTo_.bar->value(), bars);
  ApplyBar(dimension_, bars.dimension);
  ApplyBar(delay_, bars.delay);
  ApplyBar(neighbors_, bars.neighbors);
  delay_.bar->setEnabled(dimension_.bar->value() != 1);
}

p::PredictionSettings TFormPrediction::ReadSettings() const {
  // Numbers come from the edits, not the bars, and text that does not read as an integer gives 0.
  // Kernel and RBF come from the remembered indices, so a blanked combo still yields the last real
  // choice.
  const auto number = [](const QLineEdit* e) { return e->text().toInt(); };
  p::PredictionSettings s;
  s.m = number(dimension_.edit);
  s.tau = number(delay_.edit);
  s.trail = number(trail_.edit);
  s.oneStep = radioOneStep_->isChecked();
  s.kernel = static_cast<p::KernelType>(kernelIndex_);
  s.distance = static_cast<p::DistanceType>(comboDistance_->currentIndex());
  s.trainFrom = number(trainFrom_.edit);
  s.trainTo = number(trainTo_.edit);
  s.predictFrom = number(predictFrom_.edit);
  s.predictTo = number(predictTo_.edit);
  s.K = number(neighbors_.edit);
  s.singleOrbit = checkExclude_->isChecked();
  s.realTime = checkRealTime_->isChecked();
  s.predictor = static_cast<p::PredictorType>(comboPredictor_->currentIndex());
  s.rbf = static_cast<p::RbfType>(rbfIndex_);
  s.percentMode = radioPercent_->isChecked();
  s.dynamic = radioDynamic_->isChecked();
  s.fixedSize = number(fixedSize_.edit);
  return s;
}

void TFormPrediction::BitPredictClick() {
  p::PredictionSettings s = ReadSettings();
  s.liveFixedSize = &fixedSizeNow_;
  // s is captured by reference. That holds only because Execute calls this start callback before
  // BitPredictClick returns.
  const auto started = [this, &s] {
    // The live fixed size starts from the bar's current value.
    fixedSizeNow_ = fixedSize_.bar->value();
    ChartView* c = chart();
    c->clear();
    c->undoZoom();
    // During a run, series are shown only in real time, and the error series also needs its
    // checkbox. With real time off, all three stay hidden until the run ends.
    for (int k = 0; k < 3; ++k)
      c->setSeriesVisible(k, s.realTime && (k < 2 || checkShowNMSE_->isChecked()));
  };
  const auto step = [this](const p::PredictionStep& step) {
    ChartView* c = chart();
    const QString label = QString::number(step.t);
    // Actual values that are only placeholders are drawn in white.
    c->addPoint(0, step.t, step.actual, label, step.placeholder ? kPlaceholderColor : kActualColor);
    // Only steps that carry errors add an error point and update both boxes, so the boxes end by
    // showing the last such step.
    if (step.hasErrors) {
      c->addPoint(2, step.t, step.normalizedError, label, kErrorColor);
      ShowValue(eRmse_, QString::fromStdString(FormatFixed(step.rmse, 15, 6)));
      ShowValue(eNormalizedError_,
                QString::fromStdString(FormatFixed(step.normalizedError, 15, 6)));
    }
    c->addPoint(1, step.t, step.predicted, label, kPredictedColor);
  };
  const auto result = Execute<p::PredictionAnalysis>(signal_, s, started, step);
  if (!result) {
    if (cancelRequested) ForgetResult();  // Cancel closes the window with an empty chart
    return;
  }
  // Without real time, the actual and predicted series appear only after a successful run.
  if (!s.realTime) {
    chart()->setSeriesVisible(0, true);
    chart()->setSeriesVisible(1, true);
  }
  chart()->setSeriesVisible(2, checkShowNMSE_->isChecked());
}

// Empties both number boxes.
void TFormPrediction::ClearShownResult() {
  eRmse_->clear();
  eNormalizedError_->clear();
}

void TFormPrediction::reject() {
  AnalysisWindow::reject();
  // Closing clears the chart, and the run goes with it: nothing is left to export.
  ForgetResult();
  QApplication::processEvents();
}

}  // namespace tesmar::ui
