#include "ui/diagnostics/TFormCorrelationDimension.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <new>

#include "ui/common/ChartView.h"
#include "engine/diagnostics/CorrelationDimension.h"
#include "engine/views/ResultsFile.h"

namespace tesmar::ui {

namespace {

// Bottom-axis labels taken from the points: a point's label stands at its x.
class PointLabelTicker : public PatternTicker {
 public:
  PointLabelTicker(QCPAxis* axis, const ChartView* chart) : PatternTicker(axis), chart_(chart) {}

 protected:
  // One tick per point: at most 20 dimensions, so every label fits.
  double getTickStep(const QCPRange& range) override {
    return chart_->pointCount(0) > 0 ? 1.0 : PatternTicker::getTickStep(range);
  }
  QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                       int precision) override {
    const int n = chart_->pointCount(0);
    if (n == 0) return PatternTicker::getTickLabel(tick, locale, formatChar, precision);
    for (int k = 0; k < n; ++k) {
      const ChartPoint p = chart_->point(0, k);
      if (std::abs(p.x - tick) < 1e-9) return p.label;
    }
    return {};
  }

 private:
  const ChartView* chart_;
};

QSlider* AddTrack(QGridLayout* grid, int row, QWidget* parent, const QString& caption,
                  const QString& name, const QString& left, const QString& right,
                  const QString& hint, int maximum) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(name);
  bar->setRange(1, maximum);
  bar->setValue(1);
  bar->setPageStep(5);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setToolTip(hint);
  grid->addWidget(new QLabel(caption, parent), row, 0, 1, 3, Qt::AlignHCenter);
  grid->addWidget(new QLabel(left, parent), row + 1, 0);
  grid->addWidget(bar, row + 1, 1);
  grid->addWidget(new QLabel(right, parent), row + 1, 2);
  return bar;
}

}  // namespace

TFormCorrelationDimension::TFormCorrelationDimension(const Signal& signal, Platform& platform,
                                                     HelpSystem* help, QWidget* parent)
    : AnalysisWindow(platform, help, parent), signal_(signal) {
  setObjectName("TFormCorrelationDimension");
  setWindowTitle("Correlation Dimension");
  setHelpTopic("CorrelationDimension.htm");
  setChartFileDialog("Save Correlation Dimension Chart", "CDChart");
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
  minDimension_.bar->setRange(1, 20);
  maxDimension_.bar->setRange(1, 20);
  delay_.bar->setRange(1, 100);
  // A new window's settings; showing the window keeps whatever the user set since.
  SetScrollValue(minDimension_, 1);
  SetScrollValue(maxDimension_, 10);
  SetScrollValue(delay_, 17);
  auto* tracks = new QGridLayout;
  grid->addLayout(tracks, 3, 0, 1, 3);
  trackSpeed_ = AddTrack(tracks, 0, optionsBox, "Accuracy vs Speed", "TrackSpeed", "more accurate",
                         "faster", "Change time vs. accuracy setting", 25);
  trackRadius_ = AddTrack(tracks, 2, optionsBox, "Max radius", "TrackRadius", "better saturation",
                          "smoother", "Change saturation vs. smoothness setting", 30);
  auto* left = new QVBoxLayout;
  left->addWidget(optionsBox);
  left->addStretch(1);
  row->addLayout(left);

  auto* results = new QGroupBox("Results", contentArea());
  auto* rl = new QVBoxLayout(results);
  auto* chart = new ChartView(results);
  chart->setObjectName("ChartCD");
  chart->setMinimumSize(480, 360);
  chart->axis(ChartAxis::Bottom)
      ->setTicker(QSharedPointer<QCPAxisTicker>(
          new PointLabelTicker(chart->axis(ChartAxis::Bottom), chart)));
  chart->setSeriesKind(0, ChartView::SeriesKind::LineAndPoints);
  chart->setSeriesMarker(0, ChartView::MarkerShape::Circle, 4, 4);
  chart->setSeriesName(0, "Correlation Dimension");
  chart->setLegendVisible(false);
  chart->setAxisTitle(ChartAxis::Bottom, "Embedding Dimension");
  chart->setAxisTitle(ChartAxis::Left, "Correlation Dimension");
  chart->setAxisTitle(ChartAxis::Right, "Slope");
  chart->setLabelFormat(ChartAxis::Bottom, "##0.##");
  chart->setLabelFormat(ChartAxis::Left, "###0.##");
  chart->setDesiredIncrement(ChartAxis::Bottom, 1);
  rl->addWidget(chart);
  row->addWidget(results, 1);
  setChart(chart);

  calculate_ = new QPushButton("&Calculate CD", this);
  calculate_->setObjectName("BitCalculateCD");
  calculate_->setToolTip("Calculate correlation dimension");
  addButton(calculate_);
  setCalculateButton(calculate_);
  connect(calculate_, &QPushButton::clicked, this,
          &TFormCorrelationDimension::BitCalculateCDClick);
  if (layout()) layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog border
}

void TFormCorrelationDimension::showEvent(QShowEvent* event) {
  AnalysisWindow::showEvent(event);
  FormShow();
}

void TFormCorrelationDimension::FormShow() {
  ClearChart();
  setExportsEnabled(false);
  progressBar()->setValue(0);
  calculate_->setEnabled(true);
  calculate_->setFocus();
}

void TFormCorrelationDimension::ClearChart() {
  chart()->plot()->clearItems();  // the value marks above the points
  chart()->clear();
  chart()->setAxisAutomatic(ChartAxis::Bottom);
  chart()->undoZoom();
}

void TFormCorrelationDimension::AddEstimate(int k, double slope, int dimension) {
  ChartView* c = chart();
  c->addPoint(0, k, slope, QString::number(dimension), ChartView::kNavy);
  c->setAxisRange(ChartAxis::Bottom, -0.5, k + 0.5);  // room for the end points' marks
  auto* mark = new QCPItemText(c->plot());
  mark->setClipToAxisRect(false);
  mark->position->setCoords(k, slope);
  mark->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  mark->setPadding(QMargins(0, 0, 0, 6));
  mark->setText(FormatPattern(slope, "#,##0.##"));
  c->plot()->replot();
}

void TFormCorrelationDimension::BitCalculateCDClick() {
  if (running()) return;
  cancelRequested = false;
  ClearChart();
  setExportsEnabled(false);

  diagnostics::CdSettings s;
  for (auto [edit, field] : {std::pair{minDimension_.edit, &s.minDimension},
                             {maxDimension_.edit, &s.maxDimension}, {delay_.edit, &s.delay}}) {
    const auto v = EditInteger(edit);
    if (!v) {
      platform_.ShowMessage(MessageKind::Error, NotAnIntegerText(edit).toStdString(), "Tesmar");
      return;
    }
    *field = *v;
  }
  s.radius = trackRadius_->value();
  s.speed = trackSpeed_->value();
  if (const std::string invalid = diagnostics::ValidateCd(s, signal_.count()); !invalid.empty()) {
    platform_.ShowMessage(MessageKind::Error, invalid, diagnostics::kCdInvalidCaption);
    return;
  }
  progressBar()->setValue(0);
  std::optional<diagnostics::CdResult> result;
  bool noMemory = false;
  RunCalculation([&](RunContext& run) {
    try {
      result = diagnostics::ComputeCorrelationDimension(
          signal_, s, [&run](double done, double total) {
            run.setProgress(static_cast<int>(done / total * 100));
            return !run.cancelled();
          });
    } catch (const std::bad_alloc&) {
      noMemory = true;
    }
  });
  if (noMemory) {
    setExportsEnabled(false);
    platform_.ShowMessage(MessageKind::Error, diagnostics::kCdNoMemoryText,
                          diagnostics::kCdNoMemoryCaption);
    return;
  }
  if (!result) return;  // cancelled: the window is closing
  for (std::size_t k = 0; k < result->slopes.size(); ++k)
    AddEstimate(static_cast<int>(k), result->slopes[k], s.minDimension + static_cast<int>(k));
  if (result->stop == diagnostics::CdFit::Slope) return;
  // The estimates before the failing dimension stay; there is no complete result to export.
  setExportsEnabled(false);
  if (result->stop == diagnostics::CdFit::TooShort)
    platform_.ShowMessage(MessageKind::Error, diagnostics::kCdTooShortText,
                          diagnostics::kCdTooShortCaption);
  else
    platform_.ShowMessage(MessageKind::Error, diagnostics::kCdFlatText,
                          diagnostics::kCdFlatCaption);
}

void TFormCorrelationDimension::SaveData() {
  FileDialogSpec spec;
  spec.title = "Save Correlation Dimension Results";
  spec.filters = {{"CSV (Comma delimited)", {"*.csv"}}};
  spec.initialName = "CorrelationDimension";
  spec.defaultSuffix = "csv";
  const auto path = platform_.ChooseSaveFile(spec);
  if (!path) return;
  std::vector<double> slopes;
  for (int i = 0; i < chart()->pointCount(0); ++i) slopes.push_back(chart()->point(0, i).y);
  // The option texts as they read now, and the labels counted from the minimum shown now.
  const std::string text = diagnostics::CdResultFile(
      minDimension_.edit->text().toStdString(), maxDimension_.edit->text().toStdString(),
      delay_.edit->text().toStdString(), std::to_string(trackRadius_->value()),
      std::to_string(trackSpeed_->value()), EditInteger(minDimension_.edit).value_or(0), slopes);
  if (const auto error = WriteTextFile(*path, text)) {
    platform_.ShowMessage(MessageKind::Error, error->text, error->caption);
    return;
  }
  platform_.ShowMessage(MessageKind::Information, ResultsSavedText(diagnostics::kCdAnalysisName),
                        ResultsSavedCaption(diagnostics::kCdAnalysisName));
}

}  // namespace tesmar::ui
