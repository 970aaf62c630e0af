/*
 * Builds the window that plots, for each level q, the distance reached by the pairs of delay
 * vectors against their separation in time, with a dashed vertical mark at a chosen Theiler
 * window. The constructor lays out the option spin boxes, the norm combo, the Theiler spin and a
 * chart with one series per level. Each show reloads defaults from the signal and clears the old
 * result. CalculateClick reads the controls into settings and gathers the analysis rows into
 * per-level point lists. The chart receives the points only after the run returns a result, and
 * ShowMark moves the mark whenever the Theiler spin changes.
 */
#include "ui/field/TFormSpaceTimeSeparation.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "engine/field/SpaceTimeSeparation.h"
#include "ui/common/ChartView.h"
#include "ui/field/FieldControls.h"

namespace tesmar::ui {

namespace {
constexpr const char* kAnalysisName = "Space-Time Separation";
}  // namespace

TFormSpaceTimeSeparation::TFormSpaceTimeSeparation(const Signal& signal, Platform& platform,
                                                   HelpTopics* help, QWidget* parent)
    : AnalysisWindow(platform, help, parent), signal_(signal) {
  setObjectName("TFormSpaceTimeSeparation");
  setWindowTitle(kAnalysisName);
  setHelpTopic("SpaceTimeSeparation.htm");
  setChartFileDialog("Save Chart", "SpaceTimeSeparationChart");
  setDataFile({"Save Space-Time Separation",
               {{"CSV (Comma delimited)", {"*.csv"}}},
               0,
               "SpaceTimeSeparation",
               "csv"},
              kAnalysisName);
  helpButton()->setToolTip("Help on the space-time separation plot");

  auto* row = new QHBoxLayout(contentArea());
  auto* left = new QVBoxLayout;
  row->addLayout(left);
  // The ranges bound the spin boxes for good. The default-built settings only seed the first
  // values, because every show reloads defaults derived from the signal.
  const field::SpaceTimeRanges& r = field::kSpaceTimeRanges;
  const field::SpaceTimeSettings d;
  auto* options = new QGroupBox("Options", contentArea());
  auto* og = new QGridLayout(options);
  dimension_ =
      AddSpin(og, 0, "Dimension", "SpinDimension", r.dimension, d.dimension, "Embedding dimension");
  delay_ = AddSpin(og, 1, "Time delay", "SpinDelay", r.delay, d.delay, "Time delay");
  norm_ = AddNormBox(og, 2, d.norm);
  maxSeparation_ = AddSpin(og, 3, "Max separation", "SpinMaxSeparation", r.maxSeparation,
                           d.maxSeparation, "The largest separation in time");
  left->addWidget(options);

  auto* window = new QGroupBox("Theiler window", contentArea());
  auto* wg = new QGridLayout(window);
  // The Theiler spin takes the max-separation range, so the mark can be set to any separation the
  // options allow. It starts at 1.
  theiler_ = AddSpin(wg, 0, "Mark at", "SpinTheiler", r.maxSeparation, 1,
                     "A Theiler window to try: pairs closer in time are left out");
  auto* hint = new QLabel(
      "Choose it where the curves stop\nrising: pairs farther apart in time\nare no closer "
      "for being near in time.",
      window);
  wg->addWidget(hint, 1, 0, 1, 2);
  left->addWidget(window);
  left->addStretch(1);

  auto* chart = new ChartView(contentArea(), field::kSpaceTimeLevels);
  chart->setObjectName("ChartSpaceTime");
  chart->setMinimumSize(560, 400);
  chart->setAxisTitle(ChartAxis::Bottom, "Time separation (samples)");
  chart->setAxisTitle(ChartAxis::Left, "Distance");
  chart->setLegendVisible(true);
  chart->setLegendAbove();
  for (int q = 0; q < field::kSpaceTimeLevels; ++q) {
    // Level q is named by its percentage, 10 × (q + 1): q = 0 gives "10 %" and q = 4 gives "50 %".
    // CalculateClick builds the same text for its points.
    chart->setSeriesName(q, QString::number(10 * (q + 1)) + " %");
    chart->setSeriesColor(q, CurveColor(q, field::kSpaceTimeLevels));
    chart->setSeriesLineWidth(q, 1);
  }
  row->addWidget(chart, 1);
  setChart(chart);
  mark_ = new QCPItemStraightLine(chart->plot());
  mark_->setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
  // Each change of the Theiler spin moves the mark at once, whether or not a result is shown.
  connect(theiler_, &QSpinBox::valueChanged, this, [this] { ShowMark(); });

  calculate_ = new QPushButton("Calc&ulate", this);
  calculate_->setObjectName("BitCalculate");
  calculate_->setToolTip("Calculate the space-time separation plot");
  addButton(calculate_);
  setCalculateButton(calculate_);
  connect(calculate_, &QPushButton::clicked, this, &TFormSpaceTimeSeparation::CalculateClick);
}

void TFormSpaceTimeSeparation::showEvent(QShowEvent* event) {
  AnalysisWindow::showEvent(event);
  FormShow();
}

void TFormSpaceTimeSeparation::FormShow() {
  // Every show replaces the option values with defaults computed from the signal, so choices made
  // before the window was hidden are not kept.
  const field::SpaceTimeSettings d = field::SpaceTimeAnalysis::Defaults(signal_);
  dimension_->setValue(d.dimension);
  delay_->setValue(d.delay);
  norm_->setCurrentIndex(static_cast<int>(d.norm));
  maxSeparation_->setValue(d.maxSeparation);
  chart()->clear();
  clearResult();
  setExportsEnabled(false);
  ShowMark();
  calculate_->setFocus();
}

double TFormSpaceTimeSeparation::markedSeparation() const {
  return mark_->point1->coords().x();
}

void TFormSpaceTimeSeparation::ShowMark() {
  // Both points take the Theiler value as x, which makes the straight line vertical; the two y
  // values only need to differ. With the spin at 5, the line runs through (5, 0) and (5, 1), and
  // markedSeparation reads back 5.
  mark_->point1->setCoords(theiler_->value(), 0);
  mark_->point2->setCoords(theiler_->value(), 1);
  // Without a replot, the moved line would appear only at the plot's next redraw.
  chart()->plot()->replot();
}

void TFormSpaceTimeSeparation::CalculateClick() {
  field::SpaceTimeSettings s;
  s.dimension = dimension_->value();
  s.delay = delay_->value();
  // The combo's index is taken as the metric. Its items must therefore follow the order of
  // field::Metric, just as FormShow sets the index from d.norm.
  s.norm = static_cast<field::Metric>(norm_->currentIndex());
  s.maxSeparation = maxSeparation_->value();
  std::vector<std::vector<ChartPoint>> curves(field::kSpaceTimeLevels);
  // Each row is one time separation with one distance per level. It adds one point to every curve,
  // at x = separation.
  const auto step = [&](const field::SpaceTimeRow& row) {
    for (int q = 0; q < field::kSpaceTimeLevels; ++q)
      curves[q].push_back({static_cast<double>(row.separation), row.level[q],
                           QString::number(10 * (q + 1)) + " %",
                           CurveColor(q, field::kSpaceTimeLevels)});
  };
  // The start callback clears the chart. Rows are only gathered during the run and are not drawn
  // one by one.
  const auto result = Execute<field::SpaceTimeAnalysis>(
      signal_, s, [this] { chart()->clear(); }, step);
  // Without a result, the gathered points are dropped and nothing is added to the chart.
  if (!result) return;
  // Each level's points are moved into its series in one call.
  for (int q = 0; q < field::kSpaceTimeLevels; ++q) chart()->addPoints(q, std::move(curves[q]));
  ShowMark();
}

}  // namespace tesmar::ui
