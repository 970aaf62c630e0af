/*
 * Builds the correlation sums window: options for the dimension range, delay, norm, Theiler window
 * and number of radii, a scaling region given as two fractions of pairs, a list of per-dimension
 * estimates, and two charts that share colours (ln C against ln r above, local slopes below).
 * CalculateClick gathers the settings and runs the analysis; AddCurve plots each curve as it
 * arrives, and the finished result is kept in result_ so the estimates can be recomputed without
 * another run. The region edges are stored as text in the two edits. ShowRegion draws them as
 * dashed lines at the log of each fraction, and eventFilter lets the user drag those lines,
 * writing back through MoveRegionEdge.
 */
#include "ui/field/TFormCorrelationSums.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <cmath>

#include "ui/common/ChartView.h"
#include "ui/field/FieldControls.h"

namespace tesmar::ui {

namespace {

constexpr const char* kAnalysisName = "Correlation Sums";

// A fraction of the pairs in its edit: three significant digits, a decimal point.
QString Fraction(double v) {
  // The C locale always gives a decimal point whatever the system locale, and fitFrom/fitTo parse
  // the text back in that locale. Three significant digits: 0.0123456 becomes "0.0123" and 0.5
  // stays "0.5".
  return QLocale::c().toString(v, 'g', 3);
}

// Sizes the chart from the upper bound of the max-dimension range, so every curve a run can
// produce has a series slot. Each series gets a thin line with small circle markers.
ChartView* MakeChart(QWidget* parent, const char* name, const QString& left) {
  auto* chart = new ChartView(parent, field::kCorrelationSumRanges.maxDimension.max);
  chart->setObjectName(name);
  chart->setMinimumSize(520, 230);
  chart->setLegendVisible(false);
  chart->setAxisTitle(ChartAxis::Bottom, "ln r");
  chart->setAxisTitle(ChartAxis::Left, left);
  for (int k = 0; k < chart->seriesCount(); ++k) {
    chart->setSeriesKind(k, ChartView::SeriesKind::LineAndPoints);
    chart->setSeriesLineWidth(k, 1);
    chart->setSeriesMarker(k, ChartView::MarkerShape::Circle, 2, 2);
  }
  return chart;
}

}  // namespace

TFormCorrelationSums::TFormCorrelationSums(const Signal& signal, Platform& platform,
                                           HelpTopics* help, QWidget* parent)
    : AnalysisWindow(platform, help, parent), signal_(signal) {
  setObjectName("TFormCorrelationSums");
  setWindowTitle(kAnalysisName);
  setHelpTopic("CorrelationSums.htm");
  setChartFileDialog("Save Chart", "CorrelationSumsChart");
  setDataFile({"Save Correlation Sums",
               {{"CSV (Comma delimited)", {"*.csv"}}},
               0,
               "CorrelationSums",
               "csv"},
              kAnalysisName);
  helpButton()->setToolTip("Help on correlation sums");

  auto* row = new QHBoxLayout(contentArea());
  auto* left = new QVBoxLayout;
  row->addLayout(left);
  const field::CorrelationSumRanges& r = field::kCorrelationSumRanges;
  // Default-constructed settings only fill the spin boxes at construction; FormShow replaces them
  // with defaults derived from the signal.
  const field::CorrelationSumSettings d;
  auto* options = new QGroupBox("Options", contentArea());
  auto* og = new QGridLayout(options);
  minDimension_ = AddSpin(og, 0, "Min dimension", "SpinMinDimension", r.minDimension,
                          d.minDimension, "Smallest embedding dimension");
  maxDimension_ = AddSpin(og, 1, "Max dimension", "SpinMaxDimension", r.maxDimension,
                          d.maxDimension, "Largest embedding dimension");
  delay_ = AddSpin(og, 2, "Time delay", "SpinDelay", r.delay, d.delay, "Time delay");
  norm_ = AddNormBox(og, 3, d.norm);
  theiler_ = AddSpin(og, 4, "Theiler window", "SpinTheiler", r.theiler, d.theiler,
                     "Only pairs at least this many samples apart count");
  radii_ = AddSpin(og, 5, "Radii", "SpinRadii", r.radii, d.radii,
                   "How many radii, spaced logarithmically over the pair distances");
  left->addWidget(options);

  auto* region = new QGroupBox("Scaling region (fraction of pairs)", contentArea());
  auto* rg = new QGridLayout(region);
  fitFrom_ = new QLineEdit(region);
  fitFrom_->setObjectName("EFitFrom");
  fitTo_ = new QLineEdit(region);
  fitTo_->setObjectName("EFitTo");
  rg->addWidget(new QLabel("C from", region), 0, 0);
  rg->addWidget(fitFrom_, 0, 1);
  rg->addWidget(new QLabel("to", region), 0, 2);
  rg->addWidget(fitTo_, 0, 3);
  rg->addWidget(new QLabel("Drag the dashed lines to move it.", region), 1, 0, 1, 4);
  // Finishing an edit in either box moves the dashed lines and recomputes the estimates from the
  // kept result, without rerunning the analysis.
  for (QLineEdit* e : {fitFrom_, fitTo_}) {
    e->setFixedWidth(70);
    e->setToolTip("C at an edge of the scaling region, between 0 and 1");
    connect(e, &QLineEdit::editingFinished, this, [this] {
      ShowRegion();
      ShowEstimates();
    });
  }
  left->addWidget(region);

  auto* found = new QGroupBox("Median local slope in the region", contentArea());
  auto* fg = new QVBoxLayout(found);
  estimates_ = new QListWidget(found);
  estimates_->setObjectName("ListEstimates");
  estimates_->setToolTip("The estimate d2 of each embedding dimension");
  fg->addWidget(estimates_);
  left->addWidget(found, 1);

  auto* charts = new QVBoxLayout;
  auto* sums = MakeChart(contentArea(), "ChartCorrelationSums", "ln C");
  slopes_ = MakeChart(contentArea(), "ChartLocalSlopes", "local slope d ln C / d ln r");
  // One legend for both charts, whose colours are the same: above the sums, five entries a row.
  sums->setLegendAbove();
  sums->plot()->legend->setWrap(5);
  charts->addWidget(sums, 3);
  charts->addWidget(slopes_, 2);
  row->addLayout(charts, 1);
  setChart(sums);
  // The two edge lines are not selectable, so clicking one does not select it; their position and
  // visibility are set in ShowRegion.
  for (auto*& line : lines_) {
    line = new QCPItemStraightLine(sums->plot());
    line->setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
    line->setSelectable(false);
  }
  sums->plot()->installEventFilter(this);  // after the chart's own: the drag is seen first

  calculate_ = new QPushButton("Calc&ulate", this);
  calculate_->setObjectName("BitCalculate");
  calculate_->setToolTip("Calculate the correlation sums");
  addButton(calculate_);
  setCalculateButton(calculate_);
  connect(calculate_, &QPushButton::clicked, this, &TFormCorrelationSums::CalculateClick);
}

void TFormCorrelationSums::showEvent(QShowEvent* event) {
  AnalysisWindow::showEvent(event);
  FormShow();
}

// Parses the trimmed text in the C locale. Text that does not parse gives NaN, which ShowRegion
// hides (NaN > 0 is false) and which is passed on to ScalingEstimate and the settings unchanged.
double TFormCorrelationSums::fitFrom() const {
  bool ok = false;
  const double v = QLocale::c().toDouble(fitFrom_->text().trimmed(), &ok);
  return ok ? v : std::nan("");
}

double TFormCorrelationSums::fitTo() const {
  bool ok = false;
  const double v = QLocale::c().toDouble(fitTo_->text().trimmed(), &ok);
  return ok ? v : std::nan("");
}

// Resets every control, including the region fractions formatted by Fraction, to the defaults for
// this signal, then clears the output of any earlier run.
void TFormCorrelationSums::FormShow() {
  const field::CorrelationSumSettings d = field::CorrelationSumAnalysis::Defaults(signal_);
  minDimension_->setValue(d.minDimension);
  maxDimension_->setValue(d.maxDimension);
  delay_->setValue(d.delay);
  norm_->setCurrentIndex(static_cast<int>(d.norm));
  theiler_->setValue(d.theiler);
  radii_->setValue(d.radii);
  fitFrom_->setText(Fraction(d.fitFrom));
  fitTo_->setText(Fraction(d.fitTo));
  ClearResults();
  calculate_->setFocus();
}

// Clears and unzooms both charts, hides the legend, drops the kept result and the estimates, and
// disables exports. It then redraws the edge lines so they match the edits even on empty charts.
void TFormCorrelationSums::ClearResults() {
  for (ChartView* c : {chart(), slopes_}) {
    c->clear();
    c->undoZoom();
  }
  // The legend names the dimensions of the curves shown, and is hidden without one.
  for (int k = 0; k < chart()->seriesCount(); ++k) chart()->setSeriesInLegend(k, false);
  chart()->setLegendVisible(false);
  ClearShownResult();
  clearResult();
  setExportsEnabled(false);
  ShowRegion();
}

void TFormCorrelationSums::ClearShownResult() {
  estimates_->clear();
  result_.reset();
}

// The colour comes from the curve's place in the run: with 4 curves, index 1 gets hue 1*300/4 = 75
// and index 3 gets 225. Hues span only 0 to 300, so the first and last curves never share a
// colour. Radii that are not positive (NaN included) are skipped because their log is undefined. A
// sums point needs closer[k] > 0, and a slope point needs a finite slope.
void TFormCorrelationSums::AddCurve(const field::CorrelationCurve& curve, int index, int count) {
  const QColor color = CurveColor(index, count);
  const std::vector<double> slope = field::LocalSlopes(curve);
  std::vector<ChartPoint> sums, slopes;
  const QString label = "m = " + QString::number(curve.dimension);
  for (std::size_t k = 0; k < curve.radius.size(); ++k) {
    if (!(curve.radius[k] > 0)) continue;
    const double x = std::log(curve.radius[k]);
    if (curve.closer[k] > 0) sums.push_back({x, std::log(curve.C(k)), label, color});
    if (std::isfinite(slope[k])) slopes.push_back({x, slope[k], label, color});
  }
  // Only the upper chart names the curve in its legend; the slope chart takes just the matching
  // colour, so one legend serves both.
  chart()->setSeriesColor(index, color);
  chart()->setSeriesName(index, label);
  chart()->setSeriesInLegend(index, true);
  chart()->setLegendVisible(true);
  chart()->addPoints(index, std::move(sums));
  slopes_->setSeriesColor(index, color);
  slopes_->addPoints(index, std::move(slopes));
}

// An edge that is zero, negative or NaN hides its line. Otherwise the line passes through (0, y)
// and (1, y), a horizontal line at y = ln C: 0.01 gives y ≈ -4.605.
void TFormCorrelationSums::ShowRegion() {
  const double edges[2] = {fitFrom(), fitTo()};
  for (int k = 0; k < 2; ++k) {
    const bool shown = edges[k] > 0;
    lines_[k]->setVisible(shown);
    if (!shown) continue;
    const double y = std::log(edges[k]);
    lines_[k]->point1->setCoords(0, y);
    lines_[k]->point2->setCoords(1, y);
  }
  chart()->plot()->replot();
}

// Writes one line per curve in the kept result, using the edges now in the edits, for example "m =
// 3:  2.051". A non-finite estimate shows as "no slope in the region".
void TFormCorrelationSums::ShowEstimates() {
  estimates_->clear();
  if (!result_) return;
  for (const field::CorrelationCurve& c : result_->curves) {
    const double d2 = field::ScalingEstimate(c, fitFrom(), fitTo());
    estimates_->addItem(QString("m = %1:  %2")
                            .arg(c.dimension)
                            .arg(std::isfinite(d2) ? QString::number(d2, 'f', 3)
                                                   : QString("no slope in the region")));
  }
}

// Turns the dragged ln C back into a fraction capped at 1: dragging above ln C = 0 writes 1. upper
// selects the "to" edit.
void TFormCorrelationSums::MoveRegionEdge(bool upper, double lnC) {
  const double c = std::min(1.0, std::exp(lnC));
  (upper ? fitTo_ : fitFrom_)->setText(Fraction(c));
  ShowRegion();
  ShowEstimates();
}

bool TFormCorrelationSums::eventFilter(QObject* watched, QEvent* event) {
  QCPAxis* axis = chart()->axis(ChartAxis::Left);
  const auto* mouse = dynamic_cast<QMouseEvent*>(event);
  // The dynamic_cast sends anything that is not a mouse event straight to the base filter.
  if (watched != chart()->plot() || !mouse) return AnalysisWindow::eventFilter(watched, event);
  const double y = mouse->position().y();
  if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
    for (int k = 0; k < 2; ++k)
      if (lines_[k]->visible() &&
          std::abs(axis->coordToPixel(lines_[k]->point1->coords().y()) - y) <= 4) {
        dragging_ = k;
        chart()->plot()->setCursor(Qt::SizeVerCursor);
        return true;
      }
  } else if (event->type() == QEvent::MouseMove && dragging_ >= 0) {
    // Maps the pixel row to ln C on the left axis; dragging_ == 1 moves the upper edge.
    MoveRegionEdge(dragging_ == 1, axis->pixelToCoord(y));
    return true;
  } else if (event->type() == QEvent::MouseButtonRelease && dragging_ >= 0) {
    dragging_ = -1;
    chart()->plot()->unsetCursor();
    return true;
  }
  return AnalysisWindow::eventFilter(watched, event);
}

// count is the number of curves the run makes: dimensions 2 to 6 give 5. index is captured by
// reference and increases once per curve, so curve i gets series i and the i-th of count colours.
// ClearResults runs as the start callback.
void TFormCorrelationSums::CalculateClick() {
  field::CorrelationSumSettings s;
  s.minDimension = minDimension_->value();
  s.maxDimension = maxDimension_->value();
  s.delay = delay_->value();
  s.norm = static_cast<field::Metric>(norm_->currentIndex());
  s.theiler = theiler_->value();
  s.radii = radii_->value();
  s.fitFrom = fitFrom();
  s.fitTo = fitTo();
  const int count = s.maxDimension - s.minDimension + 1;
  int index = 0;
  const auto step = [&](const field::CorrelationCurve& curve) { AddCurve(curve, index++, count); };
  const auto result = Execute<field::CorrelationSumAnalysis>(
      signal_, s, [this] { ClearResults(); }, step);
  if (!result) return;
  // Keeps a copy of the result so later region edits and drags can recompute estimates.
  result_ = *result;
  ShowRegion();
  ShowEstimates();
}

}  // namespace tesmar::ui
