#include "ui/diagnostics/TFormEntropy.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "engine/diagnostics/SpatioTemporalEntropy.h"
#include "ui/common/ChartView.h"

namespace tesmar::ui {

namespace {

using diagnostics::SteRanges;
using diagnostics::SteSettings;

const QString kFieldHint = "Embedding dimension for phase space reconstruction";
const QString kBarHint = "Change embedding dimension";

// The entropy the grey rule draws white (2.55 * E = 255); the scale beside the map ends there.
constexpr double kWhiteEntropy = 100;

// The positions every showing puts the scroll bars to.
constexpr SteSettings kShown{};

ScrollEdit AddOption(QGridLayout* grid, int row, const QString& label, const QString& name,
                     IntRange range, int value) {
  ScrollEdit c = AddScrollEdit(grid, row, label, "Scroll" + name, "E" + name, kBarHint, false);
  c.edit->setToolTip(kFieldHint);
  grid->itemAtPosition(row, 0)->widget()->setToolTip(kFieldHint);
  c.bar->setRange(range.min, range.max);
  SetScrollValue(c, value);
  return c;
}

// Cells are a unit wide around each dimension and delay from 1 to the largest: the axis runs
// from the first cell's edge to the last one's, so the edge cells show whole.
void SetCellAxis(ChartView* chart, ChartAxis axis, int maximum) {
  chart->setAxisRange(axis, 0.5, std::max(1, maximum) + 0.5);
}

}  // namespace

TFormEntropy::TFormEntropy(const Signal& signal, Platform& platform, HelpTopics* help,
                           QWidget* parent)
    : AnalysisWindow(platform, help, parent), signal_(signal) {
  setObjectName("TFormEntropy");
  setWindowTitle("Spatio-Temporal Entropy");
  setHelpTopic("STE.htm");
  helpButton()->setObjectName("BitHelp");
  helpButton()->setToolTip("Help on Spatio-Temporal Entropy");
  cancelButton()->setObjectName("BitCancel");
  progressBar()->setToolTip("Progress indicator");
  // This window has nothing to export.
  for (QPushButton* b : {saveChartButton(), printButton(), saveDataButton()}) b->hide();

  auto* row = new QHBoxLayout(contentArea());
  auto* left = new QVBoxLayout;
  row->addLayout(left);

  auto* options = new QGroupBox("Options", contentArea());
  auto* og = new QGridLayout(options);
  const SteRanges& ranges = diagnostics::kSteRanges;
  first_ = AddOption(og, 0, "First point", "First", ranges.first, kShown.first);
  last_ = AddOption(og, 1, "Last Point", "Last", ranges.last, kShown.last);
  maxDim_ = AddOption(og, 2, "Max dimension", "MaxDim", ranges.maxDim, kShown.maxDim);
  maxDelay_ = AddOption(og, 3, "Max delay", "MaxDelay", ranges.maxDelay, kShown.maxDelay);
  left->addWidget(options);

  auto* optimal = new QGridLayout;
  optDim_ = new QLineEdit(contentArea());
  optDim_->setObjectName("EOptDim");
  optDelay_ = new QLineEdit(contentArea());
  optDelay_->setObjectName("EOptDelay");
  int r = 0;
  for (auto [label, edit] :
       {std::pair{"Optimal dimension", optDim_}, {"Optimal delay", optDelay_}}) {
    edit->setReadOnly(true);
    edit->setFixedWidth(64);
    optimal->addWidget(new QLabel(label, contentArea()), r, 0);
    optimal->addWidget(edit, r++, 1);
  }
  optimal->setColumnStretch(2, 1);
  left->addLayout(optimal);
  // Ordinary series score well below the grey rule's white: their map is near black unless its
  // range is spread over the whole grey scale.
  stretch_ = new QCheckBox("Stretch contrast", contentArea());
  stretch_->setObjectName("CheckStretch");
  stretch_->setToolTip("Spread the grey scale over the range of this map's entropies");
  connect(stretch_, &QCheckBox::toggled, this, &TFormEntropy::CheckStretchClick);
  left->addWidget(stretch_);
  left->addStretch(1);

  auto* chart = new ChartView(contentArea());
  chart->setObjectName("ChartEntropy");
  chart->setFixedSize(520, 400);
  chart->setSeriesKind(0, ChartView::SeriesKind::Points);
  chart->setSeriesCells(0, 1, 1);
  chart->setAxisTitle(ChartAxis::Bottom, "Embedding Dimension");
  chart->setAxisTitle(ChartAxis::Left, "Time Delay");
  for (ChartAxis a : {ChartAxis::Bottom, ChartAxis::Left}) {
    chart->setLabelFormat(a, "##0");
    chart->setDesiredIncrement(a, 1);
    chart->setMinorTickCount(a, 0);
  }
  SetCellAxis(chart, ChartAxis::Bottom, kShown.maxDim);
  SetCellAxis(chart, ChartAxis::Left, kShown.maxDelay);
  chart->setLegendVisible(false);
  chart->setSeriesReadout(0, [this](int k) {
    return "Entropy: " + QLocale().toString(cells_.at(static_cast<std::size_t>(k)).entropy, 'g', 7);
  });
  // The grey scale beside the map, with the entropies its greys stand for.
  scale_ = new QCPColorScale(chart->plot());
  chart->plot()->plotLayout()->addElement(0, 1, scale_);
  scale_->setGradient(QCPColorGradient(QCPColorGradient::gpGrayscale));
  scale_->setBarWidth(14);
  scale_->axis()->setLabel("Entropy");
  auto* ticker = new PatternTicker(scale_->axis());
  ticker->setPattern("##0.##");
  scale_->axis()->setTicker(QSharedPointer<QCPAxisTicker>(ticker));
  scale_->setDataRange(QCPRange(0, kWhiteEntropy));
  // The bar runs along the map's height, not the chart's.
  auto* edges = new QCPMarginGroup(chart->plot());
  chart->plot()->axisRect()->setMarginGroup(QCP::msTop | QCP::msBottom, edges);
  scale_->setMarginGroup(QCP::msTop | QCP::msBottom, edges);
  row->addWidget(chart);
  setChart(chart);

  memo_ = new QPlainTextEdit(contentArea());
  memo_->setObjectName("MemoResults");
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setFixedWidth(360);
  row->addWidget(memo_);

  calculate_ = new QPushButton("&Calculate Entropy", this);
  calculate_->setObjectName("BitCalculateEntropy");
  calculate_->setToolTip("Calculate Spatio-Temporal Entropy");
  addButton(calculate_);
  setCalculateButton(calculate_);
  connect(calculate_, &QPushButton::clicked, this, &TFormEntropy::BitCalculateEntropyClick);

  layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog border
}

void TFormEntropy::showEvent(QShowEvent* event) {
  AnalysisWindow::showEvent(event);
  if (const QScreen* screen = this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  FormShow();
}

void TFormEntropy::ClearShownResult() {
  memo_->clear();
}

void TFormEntropy::FormShow() {
  progressBar()->setValue(0);
  memo_->clear();
  chart()->clear();
  cells_.clear();
  Recolor();
  // Plain setValue: a field is rewritten only when its bar moves, so a typed value whose bar
  // already stands at the shown position survives the showing.
  first_.bar->setValue(kShown.first);
  last_.bar->setValue(kShown.last);
  maxDim_.bar->setValue(kShown.maxDim);
  maxDelay_.bar->setValue(kShown.maxDelay);
  calculate_->setFocus();
}

void TFormEntropy::BitCalculateEntropyClick() {
  if (running()) return;  // one run at a time; the button is disabled meanwhile as well
  SteSettings s;
  if (!ReadEditIntegers(platform_, {{maxDim_.edit, &s.maxDim},
                                    {maxDelay_.edit, &s.maxDelay},
                                    {first_.edit, &s.first},
                                    {last_.edit, &s.last}}))
    return;
  ChartView* c = chart();
  const auto started = [this, c, s] {
    memo_->clear();
    c->clear();
    cells_.clear();
    Recolor();
    c->undoZoom();
    c->setSeriesVisible(0, true);
    SetCellAxis(c, ChartAxis::Bottom, s.maxDim);
    SetCellAxis(c, ChartAxis::Left, s.maxDelay);
  };
  const QString point = QLocale().decimalPoint();
  const char decimalPoint = point.isEmpty() ? '.' : point.at(0).toLatin1();
  const auto step = [this, c, decimalPoint](const diagnostics::SteCell& cell) {
    const bool widens = cells_.empty() || cell.entropy < lowest_ || cell.entropy > highest_;
    cells_.push_back(cell);
    if (widens)
      Recolor();  // a stretched map's every grey follows the new range
    else
      c->addPoint(0, cell.dimension, cell.delay, QString(), CellColor(cell.entropy));
    memo_->appendPlainText(QString::fromStdString(diagnostics::SteLine(cell, decimalPoint)));
  };
  // An overflow keeps the cells before it; the box comes after them.
  Execute<diagnostics::SteAnalysis>(signal_, s, started, step);
  progressBar()->setValue(0);
  setExportsEnabled(false);  // the export buttons are not part of this window
}

void TFormEntropy::CheckStretchClick() {
  Recolor();
}

QColor TFormEntropy::CellColor(double entropy) const {
  int g = 0;
  if (stretch_->isChecked() && highest_ > lowest_)
    g = static_cast<int>(std::lround(255 * (entropy - lowest_) / (highest_ - lowest_)));
  else
    g = diagnostics::SteGreyLevel(entropy);
  return QColor(g, g, g);
}

void TFormEntropy::Recolor() {
  lowest_ = highest_ = 0;
  if (!cells_.empty()) {
    const auto [low, high] =
        std::minmax_element(cells_.begin(), cells_.end(),
                            [](const auto& a, const auto& b) { return a.entropy < b.entropy; });
    lowest_ = low->entropy;
    highest_ = high->entropy;
  }
  const bool stretched = stretch_->isChecked() && highest_ > lowest_;
  scale_->setDataRange(stretched ? QCPRange(lowest_, highest_) : QCPRange(0, kWhiteEntropy));
  std::vector<ChartPoint> points;
  points.reserve(cells_.size());
  for (const diagnostics::SteCell& cell : cells_)
    points.push_back({static_cast<double>(cell.dimension),
                      static_cast<double>(cell.delay),
                      {},
                      CellColor(cell.entropy)});
  chart()->clearSeries(0);
  chart()->addPoints(0, std::move(points));
}

}  // namespace tesmar::ui
