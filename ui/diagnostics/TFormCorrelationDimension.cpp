/*
 * Builds the correlation dimension window: scroll-edit options for the minimum and maximum
 * embedding dimension and the time delay, two sliders for speed and radius, a results chart and a
 * Calculate button. The constructor sets each bar to the engine's range and to defaults derived
 * from the signal. Each showing then clears the chart and result without touching the options.
 * Calculate reads the three edits and both sliders into one settings value and runs the analysis
 * through Execute. Its start callback clears the chart, and each step plots one estimate.
 */
#include "ui/diagnostics/TFormCorrelationDimension.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <tuple>

#include "engine/diagnostics/CorrelationDimension.h"
#include "ui/common/ChartView.h"

namespace tesmar::ui {

namespace {

// Lays a slider over two grid rows: the caption centred across four columns on row, then the left
// label, slider, right label and value readout on row + 1. Callers therefore step rows by two (0
// and 2).
QSlider* AddTrack(QGridLayout* grid, int row, QWidget* parent, const QString& caption,
                  const QString& name, const QString& left, const QString& right,
                  const QString& hint, IntRange range, int value) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(name);
  bar->setRange(range.min, range.max);
  bar->setValue(value);
  bar->setPageStep(5);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setToolTip(hint);
  grid->addWidget(new QLabel(caption, parent), row, 0, 1, 4, Qt::AlignHCenter);
  grid->addWidget(new QLabel(left, parent), row + 1, 0);
  grid->addWidget(bar, row + 1, 1);
  grid->addWidget(new QLabel(right, parent), row + 1, 2);
  grid->addWidget(AddTrackValue(bar), row + 1, 3);
  return bar;
}

}  // namespace

TFormCorrelationDimension::TFormCorrelationDimension(const Signal& signal, Platform& platform,
                                                     HelpTopics* help, QWidget* parent)
    : AnalysisWindow(platform, help, parent), signal_(signal) {
  setObjectName("TFormCorrelationDimension");
  setWindowTitle("Correlation Dimension");
  setHelpTopic("CorrelationDimension.htm");
  setChartFileDialog("Save Correlation Dimension Chart", "CDChart");
  setDataFile({"Save Correlation Dimension Results",
               {{"CSV (Comma delimited)", {"*.csv"}}},
               0,
               "CorrelationDimension",
               "csv"},
              "Correlation dimension");
  helpButton()->setToolTip("Help on correlation dimension");
  progressBar()->setToolTip("Progress bar");

  auto* row = new QHBoxLayout(contentArea());
  auto* optionsBox = new QGroupBox("Options", contentArea());
  auto* grid = new QGridLayout(optionsBox);
  minDimension_ = AddScrollEdit(grid, 0, "Min emb. dimension", "ScrollMinDimension",
                                "EMinDimension", "Change minimum embedding dimension", true);
  maxDimension_ = AddScrollEdit(grid, 1, "Max emb. dimension", "ScrollMaxDimension",
                                "EMaxDimension", "Change maximum embedding dimension", true);
  delay_ = AddScrollEdit(grid, 2, "Time delay", "ScrollDelay", "EDelay", "Change time delay", true);
  // A new window's settings; showing the window keeps whatever the user set since.
  const diagnostics::CdRanges& ranges = diagnostics::kCdRanges;
  const diagnostics::CdSettings d = diagnostics::CdAnalysis::Defaults(signal);
  // Each bar gets the engine's range before its value, so the default is applied against that
  // range rather than the bar's earlier one.
  for (auto [control, range, value] :
       {std::tuple{minDimension_, ranges.minDimension, d.minDimension},
        {maxDimension_, ranges.maxDimension, d.maxDimension},
        {delay_, ranges.delay, d.delay}}) {
    control.bar->setRange(range.min, range.max);
    SetScrollValue(control, value);
  }
  auto* tracks = new QGridLayout;
  // The slider grid spans the first three columns beneath the three scroll-edit rows, 0 to 2.
  grid->addLayout(tracks, 3, 0, 1, 3);
  trackSpeed_ = AddTrack(tracks, 0, optionsBox, "Accuracy vs Speed", "TrackSpeed", "more accurate",
                         "faster", "Change time vs. accuracy setting", ranges.speed, d.speed);
  trackRadius_ =
      AddTrack(tracks, 2, optionsBox, "Max radius", "TrackRadius", "better saturation", "smoother",
               "Change saturation vs. smoothness setting", ranges.radius, d.radius);
  auto* left = new QVBoxLayout;
  left->addWidget(optionsBox);
  left->addStretch(1);
  row->addLayout(left);

  auto* results = new QGroupBox("Results", contentArea());
  auto* rl = new QVBoxLayout(results);
  auto* chart = new ChartView(results);
  chart->setObjectName("ChartCD");
  chart->setMinimumSize(480, 360);
  // Points are placed at offsets from the minimum dimension but carry the dimension as their
  // label, so the bottom axis reads in dimensions: with a minimum of 2, dimension 2 sits at x = 0
  // labelled "2".
  chart->setBottomLabelsFromPoints();
  chart->setSeriesKind(0, ChartView::SeriesKind::LineAndPoints);
  chart->setSeriesMarker(0, ChartView::MarkerShape::Circle, 4, 4);
  chart->setSeriesValueLabels(0, "#,##0.##");  // each estimate written above its point
  chart->setSeriesName(0, "Correlation Dimension");
  chart->setLegendVisible(false);
  chart->setAxisTitle(ChartAxis::Bottom, "Embedding Dimension");
  chart->setAxisTitle(ChartAxis::Left, "Correlation Dimension");
  chart->setAxisTitle(ChartAxis::Right, "Slope");
  chart->setLabelFormat(ChartAxis::Bottom, "##0.##");
  chart->setLabelFormat(ChartAxis::Left, "###0.##");
  chart->setDesiredIncrement(ChartAxis::Bottom, 1);
  rl->addWidget(chart);
  // One pass over the pairs serves every dimension, so no estimate is known before it ends.
  auto* note = new QLabel(
      "All dimensions are computed in one pass; their estimates appear together when it ends.",
      results);
  note->setObjectName("LabelOnePass");
  note->setWordWrap(true);
  rl->addWidget(note);
  row->addWidget(results, 1);
  setChart(chart);

  calculate_ = new QPushButton("&Calculate CD", this);
  calculate_->setObjectName("BitCalculateCD");
  calculate_->setToolTip("Calculate correlation dimension");
  addButton(calculate_);
  setCalculateButton(calculate_);
  connect(calculate_, &QPushButton::clicked, this, &TFormCorrelationDimension::BitCalculateCDClick);
  // The guard skips the size constraint when the window has no top-level layout.
  if (layout()) layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog border
}

// Runs on every showing, so each reopening starts with an empty chart and result.
void TFormCorrelationDimension::showEvent(QShowEvent* event) {
  AnalysisWindow::showEvent(event);
  FormShow();
}

void TFormCorrelationDimension::FormShow() {
  ClearChart();
  clearResult();
  setExportsEnabled(false);
  progressBar()->setValue(0);
  calculate_->setEnabled(true);
  calculate_->setFocus();
}

// AddEstimate pins the bottom axis, so it is handed back to automatic scaling here before the next
// run, and any zoom is undone.
void TFormCorrelationDimension::ClearChart() {
  chart()->clear();
  chart()->setAxisAutomatic(ChartAxis::Bottom);
  chart()->undoZoom();
}

// The range grows with each point, half a unit past both ends: at k = 3 the axis runs from -0.5 to
// 3.5, leaving points 0 to 3 room for their labels.
void TFormCorrelationDimension::AddEstimate(int k, double slope, int dimension) {
  ChartView* c = chart();
  c->addPoint(0, k, slope, QString::number(dimension), ChartView::kNavy);
  c->setAxisRange(ChartAxis::Bottom, -0.5, k + 0.5);  // room for the end points' labels
}

void TFormCorrelationDimension::BitCalculateCDClick() {
  diagnostics::CdSettings s;
  // If any edit fails to read as an integer, nothing runs and the chart keeps its previous
  // contents.
  if (!ReadEditIntegers(platform_, {{minDimension_.edit, &s.minDimension},
                                    {maxDimension_.edit, &s.maxDimension},
                                    {delay_.edit, &s.delay}}))
    return;
  s.radius = trackRadius_->value();
  s.speed = trackSpeed_->value();
  const auto started = [this] {
    ClearChart();
    progressBar()->setValue(0);
  };
  // A run that stops at a too-short or flat dimension keeps the estimates before it, with no
  // result to export.
  const auto step = [this, first = s.minDimension](const diagnostics::CdStep& step) {
    AddEstimate(step.dimension - first, step.slope, step.dimension);
  };
  Execute<diagnostics::CdAnalysis>(signal_, s, started, step);
}

}  // namespace tesmar::ui
