/*
 * Builds the global false nearest neighbours window. It has options for the dimension range, delay
 * and speed, a results box, a criterion box with the Kennel settings, a chart and a Calculate
 * button. Each showing resets every option to the defaults the engine derives from the signal,
 * then clears the results. Calculate gathers all the controls into one settings value and runs the
 * analysis through Execute. Its start callback clears the results, and each step plots a
 * percentage against the dimension's offset. A run that returns a result fills the two fields with
 * the best dimension and its percentage, or writes "none" when no dimension qualifies.
 */
#include "ui/diagnostics/TFormFNN.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/diagnostics/FalseNearestNeighbors.h"
#include "engine/views/NumberFormat.h"
#include "ui/common/ChartView.h"

namespace tesmar::ui {

namespace {

// Serves both as the window title and as the description passed with the data file settings.
constexpr const char* kAnalysisName = "Global False Nearest Neighbors";

// Shown while the combo's first item is chosen; both texts are also measured to fix the label's
// height.
constexpr const char* kNextSampleText =
    "False when the next samples of a vector and of its nearest neighbour differ by more than "
    "the vector's own last step. The program's own test, not Kennel's.";
constexpr const char* kKennelText =
    "Kennel, Brown and Abarbanel (1992): the nearest neighbour outside the Theiler window is "
    "false when one more coordinate moves it over Rtol times its distance away, or beyond Atol "
    "standard deviations.";

}  // namespace

TFormFNN::TFormFNN(const Signal& signal, Platform& platform, HelpTopics* help, QWidget* parent)
    : AnalysisWindow(platform, help, parent), signal_(signal) {
  setObjectName("TFormFNN");
  setWindowTitle(kAnalysisName);
  setHelpTopic("FNN.htm");
  setChartFileDialog("Save Chart", "FNNChart");
  setDataFile({"Save Global False Nearest Neighbors",
               {{"CSV (Comma delimited)", {"*.csv"}}},
               0,
               "GlobalFalseNearestNeighbors",
               "csv"},
              kAnalysisName);
  helpButton()->setToolTip("Help on global false nearest neighbors");
  progressBar()->setToolTip("Progress bar");

  auto* row = new QHBoxLayout(contentArea());
  auto* left = new QVBoxLayout;
  row->addLayout(left);

  auto* options = new QGroupBox("Options", contentArea());
  auto* og = new QGridLayout(options);
  minDimension_ = AddScrollEdit(og, 0, "Min dimension", "ScrollMinDimension", "EMinDimension",
                                "Change minimum embedding dimension", true);
  maxDimension_ = AddScrollEdit(og, 1, "Max dimension", "ScrollMaxDimension", "EMaxDimension",
                                "Change maximum embedding dimension", true);
  delay_ = AddScrollEdit(og, 2, "Time delay", "ScrollDelay", "EDelay", "Change time delay", true);
  const diagnostics::FnnRanges& ranges = diagnostics::kFnnRanges;
  // Only the ranges are set here; the values arrive in FormShow on every showing.
  for (auto [bar, range] : {std::pair{minDimension_.bar, ranges.minDimension},
                            {maxDimension_.bar, ranges.maxDimension},
                            {delay_.bar, ranges.delay}})
    bar->setRange(range.min, range.max);

  // The speed block takes three rows: caption on row 3, slider with its readout on row 4 and the
  // two end labels on row 5, each spanning three columns.
  og->addWidget(new QLabel("Speed vs. Accuracy", options), 3, 0, 1, 3);
  trackSpeed_ = new QSlider(Qt::Horizontal, options);
  trackSpeed_->setObjectName("TrackSpeed");
  trackSpeed_->setRange(ranges.speed.min, ranges.speed.max);
  trackSpeed_->setPageStep(5);
  trackSpeed_->setTickPosition(QSlider::TicksBelow);
  trackSpeed_->setToolTip("Change time vs. accuracy setting");
  auto* speedRow = new QHBoxLayout;
  speedRow->addWidget(trackSpeed_, 1);
  speedRow->addWidget(AddTrackValue(trackSpeed_));
  og->addLayout(speedRow, 4, 0, 1, 3);
  auto* ends = new QHBoxLayout;
  ends->addWidget(new QLabel("more accurate", options));
  ends->addStretch(1);
  ends->addWidget(new QLabel("faster", options));
  og->addLayout(ends, 5, 0, 1, 3);
  left->addWidget(options);

  auto* found = new QGroupBox("Results", contentArea());
  auto* fg = new QGridLayout(found);
  optimalLabel_ = new QLabel("Optimal Global Embedding Dimension", found);
  fg->addWidget(optimalLabel_, 0, 0, 1, 3);
  optimalEmbedding_ = new QLineEdit(found);
  optimalEmbedding_->setObjectName("EOptimalEmbedding");
  optimalEmbedding_->setToolTip("Optimal global embedding dimension found");
  fg->addWidget(optimalEmbedding_, 1, 0);
  fg->addWidget(new QLabel("Corresponding percent false neighbors", found), 2, 0, 1, 3);
  bestPredictability_ = new QLineEdit(found);
  bestPredictability_->setObjectName("EBestPredictability");
  bestPredictability_->setToolTip("Percent of global false neighbors at optimal embedding");
  fg->addWidget(bestPredictability_, 3, 0);
  fg->addWidget(new QLabel("%", found), 3, 1);
  fg->setColumnStretch(2, 1);
  // Both result fields are output only: read-only, right-aligned and 80 pixels wide.
  for (auto* e : {optimalEmbedding_, bestPredictability_}) {
    e->setReadOnly(true);
    e->setFixedWidth(80);
    e->setAlignment(Qt::AlignRight);
  }
  left->addWidget(found);
  // Must come after optimalLabel_ exists, because AddCriterion ends by calling ShowCriterion,
  // which rewrites that label.
  left->addWidget(AddCriterion(contentArea()));
  left->addStretch(1);

  auto* chart = new ChartView(contentArea());
  chart->setObjectName("ChartOptimalEmbedding");
  chart->setMinimumSize(460, 340);
  chart->setSeriesKind(0, ChartView::SeriesKind::LineAndPoints);
  chart->setSeriesLineWidth(0, 2);
  chart->setSeriesMarker(0, ChartView::MarkerShape::Circle, 4, 4);
  chart->setLegendVisible(false);
  chart->setBottomLabelsFromPoints();
  chart->setDesiredIncrement(ChartAxis::Bottom, 1);
  chart->setMinorTickCount(ChartAxis::Bottom, 0);
  chart->setAxisTitle(ChartAxis::Bottom, "Embedding Dimension");
  chart->setAxisTitle(ChartAxis::Left, "Percent Of False Neighbors");
  chart->setLabelFormat(ChartAxis::Left, "###");
  chart->setDesiredIncrement(ChartAxis::Left, 1);
  row->addWidget(chart, 1);
  setChart(chart);

  calculate_ = new QPushButton("Calculate F&NN", this);
  calculate_->setObjectName("BitCalculateFNN");
  calculate_->setToolTip("Calculate false nearest neighbors");
  addButton(calculate_);
  setCalculateButton(calculate_);
  connect(calculate_, &QPushButton::clicked, this, &TFormFNN::BitCalculateFNNClick);
  if (layout()) layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog border
}

// The combo's item order has to follow FnnCriterion's values. FormShow and BitCalculateFNNClick
// cast between the index and the enum, and ShowCriterion treats index 1 as Kennel's test.
QWidget* TFormFNN::AddCriterion(QWidget* parent) {
  auto* box = new QGroupBox("Criterion", parent);
  auto* grid = new QGridLayout(box);
  criterion_ = new QComboBox(box);
  criterion_->setObjectName("ComboCriterion");
  criterion_->addItems({"Next-sample test", "Kennel's test"});
  criterion_->setToolTip("Choose how a false neighbour is judged");
  grid->addWidget(criterion_, 0, 0, 1, 4);
  criterionText_ = new QLabel(box);
  criterionText_->setObjectName("LabelCriterion");
  criterionText_->setWordWrap(true);
  criterionText_->setFixedWidth(260);
  // Room for the longer of the two texts, so switching never clips one.
  int textHeight = 0;
  // Each text is measured word-wrapped at 260 pixels, the label's fixed width, and the taller
  // height is kept.
  for (const char* text : {kNextSampleText, kKennelText})
    textHeight = std::max(textHeight, criterionText_->fontMetrics()
                                          .boundingRect(QRect(0, 0, 260, 0), Qt::TextWordWrap, text)
                                          .height());
  criterionText_->setFixedHeight(textHeight);
  grid->addWidget(criterionText_, 1, 0, 1, 4);

  kennelOptions_ = new QWidget(box);
  auto* kg = new QGridLayout(kennelOptions_);
  kg->setContentsMargins(0, 0, 0, 0);
  // Plain default settings only seed the spin boxes here; FormShow replaces them with the defaults
  // derived from the signal.
  const diagnostics::FnnSettings d;
  theiler_ = new QSpinBox(kennelOptions_);
  theiler_->setObjectName("SpinTheiler");
  theiler_->setRange(diagnostics::kFnnRanges.theiler.min, diagnostics::kFnnRanges.theiler.max);
  theiler_->setToolTip("Neighbours must lie at least this many samples apart in time");
  // Every real-valued box shows two decimals with a floor of 0.01, so zero cannot be entered. The
  // maximum is 1000 for the two ratios and 100 for the threshold percentage.
  const auto real = [&](const char* name, double value, double max, const char* hint) {
    auto* spin = new QDoubleSpinBox(kennelOptions_);
    spin->setObjectName(name);
    spin->setDecimals(2);
    spin->setRange(0.01, max);
    spin->setValue(value);
    spin->setToolTip(hint);
    return spin;
  };
  rtol_ = real("SpinRtol", d.rtol, 1000,
               "False when the next coordinate's step exceeds this "
               "many times the distance");
  atol_ = real("SpinAtol", d.atol, 1000,
               "False when the distance exceeds this many standard "
               "deviations of the series");
  threshold_ = real("SpinThreshold", d.threshold, 100,
                    "The suggested dimension is the first whose percentage is below this");
  kg->addWidget(new QLabel("Theiler window", kennelOptions_), 0, 0);
  kg->addWidget(theiler_, 0, 1);
  kg->addWidget(new QLabel("Threshold %", kennelOptions_), 0, 2);
  kg->addWidget(threshold_, 0, 3);
  kg->addWidget(new QLabel("Rtol", kennelOptions_), 1, 0);
  kg->addWidget(rtol_, 1, 1);
  kg->addWidget(new QLabel("Atol", kennelOptions_), 1, 2);
  kg->addWidget(atol_, 1, 3);
  grid->addWidget(kennelOptions_, 2, 0, 1, 4);
  // The connection is made after addItems has already selected the first item, so the direct call
  // below brings text, options and label in line with that initial choice.
  connect(criterion_, &QComboBox::currentIndexChanged, this, &TFormFNN::ShowCriterion);
  ShowCriterion();
  return box;
}

// The text and options of the chosen criterion; the dialog keeps a fixed border, so it takes
// the size of what is shown.
void TFormFNN::ShowCriterion() {
  const bool kennel = criterion_->currentIndex() == 1;
  criterionText_->setText(kennel ? kKennelText : kNextSampleText);
  kennelOptions_->setVisible(kennel);
  optimalLabel_->setText(kennel ? "First Dimension Below the Threshold"
                                : "Optimal Global Embedding Dimension");
}

void TFormFNN::showEvent(QShowEvent* event) {
  AnalysisWindow::showEvent(event);
  // Moves the window so that its centre sits at the centre of the screen's available area on every
  // showing.
  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
  FormShow();
}

// Serves both as the run's start callback and as the end of FormShow. The left axis returns to
// automatic scaling, any zoom is undone, and exports stay off.
void TFormFNN::ClearResults() {
  chart()->clear();
  chart()->setAxisAutomatic(ChartAxis::Left);
  chart()->undoZoom();
  optimalEmbedding_->clear();
  bestPredictability_->clear();
  clearResult();
  setExportsEnabled(false);
}

// Empties only the two result fields; the chart is left as drawn.
void TFormFNN::ClearShownResult() {
  optimalEmbedding_->clear();
  bestPredictability_->clear();
}

// Unlike the correlation dimension window, every showing overwrites the user's options with the
// signal's defaults. If the criterion index changes, ShowCriterion runs through the connected
// signal.
void TFormFNN::FormShow() {
  const diagnostics::FnnSettings d = diagnostics::FnnAnalysis::Defaults(signal_);
  SetScrollValue(minDimension_, d.minDimension);
  SetScrollValue(maxDimension_, d.maxDimension);
  SetScrollValue(delay_, d.delay);
  trackSpeed_->setValue(d.speed);
  criterion_->setCurrentIndex(static_cast<int>(d.criterion));
  theiler_->setValue(d.theiler);
  rtol_->setValue(d.rtol);
  atol_->setValue(d.atol);
  threshold_->setValue(d.threshold);
  ClearResults();
  calculate_->setEnabled(true);
  calculate_->setFocus();
}

void TFormFNN::BitCalculateFNNClick() {
  diagnostics::FnnSettings s;
  // The edits are read-only; only a program could put something else than a number there.
  if (!ReadEditIntegers(platform_, {{minDimension_.edit, &s.minDimension},
                                    {maxDimension_.edit, &s.maxDimension},
                                    {delay_.edit, &s.delay}}))
    return;
  s.speed = trackSpeed_->value();
  // The index maps straight onto the enum, relying on the combo's item order.
  s.criterion = static_cast<diagnostics::FnnCriterion>(criterion_->currentIndex());
  s.theiler = theiler_->value();
  s.rtol = rtol_->value();
  s.atol = atol_->value();
  s.threshold = threshold_->value();
  // As in the chart's other windows, x is the offset from the minimum and the label is the
  // dimension: with a minimum of 1, dimension 4 is plotted at x = 3 labelled "4".
  const auto step = [this, first = s.minDimension](const diagnostics::FnnStep& step) {
    chart()->addPoint(0, step.dimension - first, step.percent, QString::number(step.dimension),
                      ChartView::kNavy);
  };
  const auto result = Execute<diagnostics::FnnAnalysis>(
      signal_, s, [this] { ClearResults(); }, step);
  // Without a result both fields stay empty, as ClearResults left them, while the points already
  // plotted remain.
  if (!result) return;
  if (result->bestDimension < 0) {  // Kennel's: no dimension below the threshold
    optimalEmbedding_->setText("none");
    return;
  }
  // The percentage is written using the first character of the locale's decimal point.
  optimalEmbedding_->setText(QString::number(result->bestDimension));
  bestPredictability_->setText(QString::fromStdString(
      FormatFixed(result->bestPercent, 15, 2, QLocale().decimalPoint().at(0).toLatin1())));
}

}  // namespace tesmar::ui
