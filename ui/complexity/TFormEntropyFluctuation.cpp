/*
 * A window that runs three independent analyses on one signal: sample entropy, permutation entropy
 * and detrended fluctuation analysis. Each Calculate button reads only its own group's controls,
 * points Save Data at that analysis's CSV file and runs it through Execute. It then writes the
 * results into the group's read-only boxes. Only DFA draws the chart: series 0 holds the ln F(s)
 * points, series 1 the fitted line. Every time the window is shown, FormShow resets all options to
 * defaults sized to the signal and clears every result.
 */
#include "ui/complexity/TFormEntropyFluctuation.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "engine/complexity/Dfa.h"
#include "engine/complexity/PermutationEntropy.h"
#include "engine/complexity/SampleEntropy.h"
#include "ui/common/ChartView.h"
#include "ui/complexity/ComplexityControls.h"

namespace tesmar::ui {

using namespace complexity;

namespace {

// Each of the three "Calculate" buttons has an Alt key of its own, none of them Cancel's C.
QPushButton* CalculateButton(QWidget* parent, const QString& text, const QString& name,
                             const QString& hint) {
  // Auto-default is off, so focusing a button never makes it the dialog's default for the Enter
  // key.
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setToolTip(hint);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TFormEntropyFluctuation::TFormEntropyFluctuation(const Signal& signal, Platform& platform,
                                                 HelpTopics* help, QWidget* parent)
    : AnalysisWindow(platform, help, parent), signal_(signal) {
  setObjectName("TFormEntropyFluctuation");
  setWindowTitle("Entropy and Fluctuation");
  setHelpTopic("EntropyFluctuation.htm");
  // The data file set here belongs to sample entropy. Each Calculate click replaces it with its
  // own analysis's file.
  setChartFileDialog("Save Chart", "DFAChart");
  DataFileFor("Save Sample Entropy", "SampleEntropy", "Sample Entropy");
  helpButton()->setToolTip("Help on entropy and fluctuation");

  auto* row = new QHBoxLayout(contentArea());
  auto* left = new QVBoxLayout;
  row->addLayout(left);

  auto* sampEn = new QGroupBox("Sample Entropy", contentArea());
  auto* sg = new QGridLayout(sampEn);
  sampEnDimension_ = AddSpin(sg, 0, "Dimension", "SpinSampEnDimension",
                             {1, SampEnAnalysis::kMaxDimension}, 2, "Template length m");
  tolerance_ = AddEdit(sg, 1, "Tolerance", "ETolerance",
                       "The radius as a multiple of the standard deviation", false);
  radius_ = AddEdit(sg, 2, "Radius", "ERadius",
                    "The radius itself; empty: the tolerance times the standard deviation", false);
  auto* sampEnGo =
      CalculateButton(sampEn, "Calc&ulate", "BitCalculateSampEn", "Calculate sample entropy");
  sg->addWidget(sampEnGo, 3, 1);
  sampleEntropy_ = AddEdit(sg, 4, "Sample entropy", "ESampleEntropy", "-ln(A / B)", true);
  radiusUsed_ = AddEdit(sg, 5, "Radius used", "ERadiusUsed", "The radius of the run", true);
  matchesM_ = AddEdit(sg, 6, "Matches B (m)", "EMatchesM",
                      "Pairs of templates of m points within the radius", true);
  matchesM1_ = AddEdit(sg, 7, "Matches A (m + 1)", "EMatchesM1",
                       "Pairs of templates of m + 1 points within the radius", true);
  left->addWidget(sampEn);

  auto* permEn = new QGroupBox("Permutation Entropy", contentArea());
  auto* pg = new QGridLayout(permEn);
  permEnOrder_ =
      AddSpin(pg, 0, "Order", "SpinPermEnOrder", PermEnAnalysis::kOrder, 3, "Pattern length");
  // The range given here holds only 1. FormShow widens it to 1..signal length.
  permEnDelay_ = AddSpin(pg, 1, "Delay", "SpinPermEnDelay", {1, 1}, 1,
                         "Time delay between the values of a pattern");
  auto* permEnGo =
      CalculateButton(permEn, "Calcul&ate", "BitCalculatePermEn", "Calculate permutation entropy");
  pg->addWidget(permEnGo, 2, 1);
  permutationEntropy_ = AddEdit(pg, 3, "Permutation entropy", "EPermutationEntropy",
                                "-sum p ln p over the patterns seen", true);
  normalized_ = AddEdit(pg, 4, "Normalized", "ENormalizedPermutationEntropy",
                        "Permutation entropy divided by ln(order!)", true);
  patterns_ = AddEdit(pg, 5, "Patterns seen", "EPatterns", "Distinct patterns that occur", true);
  left->addWidget(permEn);
  left->addStretch(1);

  auto* dfa = new QGroupBox("Detrended Fluctuation Analysis", contentArea());
  auto* dl = new QVBoxLayout(dfa);
  auto* dg = new QGridLayout;
  dfaOrder_ = AddSpin(dg, 0, "Detrending order", "SpinDfaOrder", DfaAnalysis::kOrder, 1,
                      "Order of the polynomial taken away in each box");
  // The {3, 3} ranges clamp the start values to 3. FormShow later sets order + 2..max(n, 3) and
  // the clamped defaults.
  dfaMinBox_ = AddSpin(dg, 1, "Smallest box", "SpinDfaMinBox", {3, 3}, 4, "Smallest box size");
  dfaMaxBox_ = AddSpin(dg, 2, "Largest box", "SpinDfaMaxBox", {3, 3}, 3, "Largest box size");
  dfaBoxes_ = AddSpin(dg, 3, "Box sizes", "SpinDfaBoxes", DfaAnalysis::kBoxes, 20,
                      "Box sizes asked for, evenly spaced in ln s");
  auto* dfaGo =
      CalculateButton(dfa, "Calculat&e", "BitCalculateDfa", "Calculate detrended fluctuation");
  dg->addWidget(dfaGo, 4, 1);
  alpha_ = AddEdit(dg, 5, "Alpha", "EAlpha", "Slope of ln F against ln s", true);
  dg->setColumnStretch(2, 1);  // the controls keep their size beside the wide chart
  dl->addLayout(dg);
  auto* chart = new ChartView(dfa, 2);
  chart->setObjectName("ChartDFA");
  chart->setMinimumSize(480, 360);
  chart->setAxisTitle(ChartAxis::Bottom, "ln s");
  chart->setAxisTitle(ChartAxis::Left, "ln F(s)");
  chart->setLabelFormat(ChartAxis::Bottom, "#0.0#");
  chart->setLabelFormat(ChartAxis::Left, "#0.0#");
  // Series 0 is drawn as circles only. Series 1 keeps the default kind and carries the two-point
  // fit.
  chart->setSeriesKind(0, ChartView::SeriesKind::Points);
  chart->setSeriesMarker(0, ChartView::MarkerShape::Circle, 3, 3);
  chart->setSeriesName(0, "ln F(s)");
  chart->setSeriesColor(1, Qt::red);
  chart->setSeriesName(1, "fit");
  chart->setLegendAbove();
  dl->addWidget(chart, 1);
  row->addWidget(dfa, 1);
  setChart(chart);

  connect(sampEnGo, &QPushButton::clicked, this, &TFormEntropyFluctuation::BitCalculateSampEnClick);
  connect(permEnGo, &QPushButton::clicked, this, &TFormEntropyFluctuation::BitCalculatePermEnClick);
  connect(dfaGo, &QPushButton::clicked, this, &TFormEntropyFluctuation::BitCalculateDfaClick);
  // A box must hold at least order + 2 points. Order 1 allows boxes from 3, order 3 from 5, and
  // raising the minimum also raises any smaller value shown.
  connect(dfaOrder_, &QSpinBox::valueChanged, this, [this](int q) {
    dfaMinBox_->setMinimum(q + 2);
    dfaMaxBox_->setMinimum(q + 2);
  });
  // The window takes its layout's size and cannot be resized.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormEntropyFluctuation::DataFileFor(const char* title, const char* name,
                                          const char* analysis) {
  setDataFile(CsvDialog(title, name), analysis);
}

// FormShow runs on every show, so reopening the window discards earlier results and option
// changes.
void TFormEntropyFluctuation::showEvent(QShowEvent* event) {
  AnalysisWindow::showEvent(event);
  FormShow();
}

void TFormEntropyFluctuation::ClearShownResult() {
  for (QLineEdit* e : {sampleEntropy_, radiusUsed_, matchesM_, matchesM1_, permutationEntropy_,
                       normalized_, patterns_, alpha_})
    e->clear();
}

void TFormEntropyFluctuation::FormShow() {
  // At least 1, so an empty signal still gives valid ranges such as 1..1 for the delay.
  const int n = std::max(signal_.count(), 1);
  const SampEnSettings se;
  sampEnDimension_->setValue(se.dimension);
  tolerance_->setText(NumberText(se.tolerance));
  radius_->clear();
  permEnOrder_->setValue(PermEnSettings{}.order);
  permEnDelay_->setRange(1, n);
  permEnDelay_->setValue(PermEnSettings{}.delay);
  // DFA defaults are derived from the signal and clamped to it before they reach the spin boxes.
  const DfaSettings d = DfaAnalysis::Clamp(DfaAnalysis::Defaults(signal_), signal_);
  dfaOrder_->setValue(d.order);
  for (QSpinBox* box : {dfaMinBox_, dfaMaxBox_}) box->setRange(d.order + 2, std::max(n, 3));
  dfaMinBox_->setValue(d.minBox);
  dfaMaxBox_->setValue(d.maxBox);
  dfaBoxes_->setValue(d.boxes);
  ClearShownResult();
  clearResult();
  chart()->clear();
  // Exports stay off until a calculation succeeds.
  setExportsEnabled(false);
  progressBar()->setValue(0);
}

void TFormEntropyFluctuation::BitCalculateSampEnClick() {
  SampEnSettings s;
  s.dimension = sampEnDimension_->value();
  const auto tolerance = EditNumber(tolerance_);
  // A non-empty radius takes precedence and must parse. The tolerance has to parse only when the
  // radius is empty, so a radius of "0.2" beside a tolerance of "abc" is accepted.
  const bool radiusGiven = !radius_->text().trimmed().isEmpty();
  const auto radius = EditNumber(radius_);
  if ((!radiusGiven && !tolerance) || (radiusGiven && !radius)) {
    platform_.ShowMessage(MessageKind::Error,
                          "'" + (radiusGiven ? radius_ : tolerance_)->text().toStdString() +
                              "' is not a valid number.",
                          "Tesmar");
    return;
  }
  // A valid tolerance is passed on even beside a radius. An invalid one leaves the settings'
  // default.
  if (tolerance) s.tolerance = *tolerance;
  if (radiusGiven) s.radius = *radius;
  DataFileFor("Save Sample Entropy", "SampleEntropy", "Sample Entropy");
  // The callback clears only this group's result boxes, so the other analyses' results stay shown.
  const auto r = Execute<SampEnAnalysis>(signal_, s, [this] {
    for (QLineEdit* e : {sampleEntropy_, radiusUsed_, matchesM_, matchesM1_}) e->clear();
  });
  // Without a result the boxes are left as the callback made them.
  if (!r) return;
  sampleEntropy_->setText(NumberText(r->sampleEntropy));
  radiusUsed_->setText(NumberText(r->radius));
  matchesM_->setText(QString::number(r->matchesM));
  matchesM1_->setText(QString::number(r->matchesM1));
  // An entropy run turns exports on, but chart saving and printing must still depend on whether
  // DFA has drawn anything.
  KeepChartExportsForAChart();
}

void TFormEntropyFluctuation::BitCalculatePermEnClick() {
  const PermEnSettings s{permEnOrder_->value(), permEnDelay_->value()};
  DataFileFor("Save Permutation Entropy", "PermutationEntropy", "Permutation Entropy");
  const auto r = Execute<PermEnAnalysis>(signal_, s, [this] {
    for (QLineEdit* e : {permutationEntropy_, normalized_, patterns_}) e->clear();
  });
  if (!r) return;
  permutationEntropy_->setText(NumberText(r->entropy));
  normalized_->setText(NumberText(r->normalized));
  // The number of distinct patterns is the size of the count table, one entry per pattern seen.
  patterns_->setText(QString::number(r->counts.size()));
  KeepChartExportsForAChart();
}

void TFormEntropyFluctuation::KeepChartExportsForAChart() {
  // The entropies draw nothing: before any DFA run there is no chart to save or print.
  const bool drawn = chart()->pointCount(0) > 0;
  saveChartButton()->setEnabled(drawn);
  printButton()->setEnabled(drawn);
}

void TFormEntropyFluctuation::BitCalculateDfaClick() {
  DfaSettings s;
  s.order = dfaOrder_->value();
  s.minBox = dfaMinBox_->value();
  s.maxBox = dfaMaxBox_->value();
  s.boxes = dfaBoxes_->value();
  DataFileFor("Save Fluctuation Function", "DFA", "Detrended Fluctuation Analysis");
  // A DFA run also clears the chart and undoes any zoom, so a failed run leaves no stale curve.
  const auto r = Execute<DfaAnalysis>(signal_, s, [this] {
    alpha_->clear();
    chart()->clear();
    chart()->undoZoom();
  });
  if (!r) return;
  alpha_->setText(NumberText(r->alpha));
  ChartView* c = chart();
  std::vector<ChartPoint> points;
  // Each box size s becomes the point (ln s, ln F(s)), labelled with its size, e.g. "s = 16".
  for (std::size_t k = 0; k < r->sizes.size(); ++k)
    points.push_back({std::log(r->sizes[k]), std::log(r->fluctuation[k]),
                      "s = " + QString::number(r->sizes[k]), ChartView::kNavy});
  c->addPoints(0, points);
  // The fit line spans from the smallest to the largest box size shown.
  const double x0 = points.front().x, x1 = points.back().x;
  c->setSeriesName(1, "fit, \u03b1 = " + NumberText(r->alpha));
  // Both ends lie on ln F = intercept + alpha · ln s. With alpha 1.2, intercept -0.5 and s = 4, x0
  // ≈ 1.386 and y ≈ 1.163.
  c->addPoints(1, {{x0, r->intercept + r->alpha * x0, {}, Qt::red},
                   {x1, r->intercept + r->alpha * x1, {}, Qt::red}});
}

}  // namespace tesmar::ui
