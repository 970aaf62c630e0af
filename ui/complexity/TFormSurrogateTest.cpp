/*
 * Tests one scalar measure of the signal against surrogate series: the user picks a batch command,
 * one of its fields and its options, then the surrogate method, count and seed. CommandBoxChange
 * fills the field list by running the chosen command on the start of the series. BtnCalculateClick
 * wraps command, field and options in a FieldMeasure and runs SurrogateTestAnalysis with it.
 * ShowResult turns the surrogates' values into a histogram binned by SurrogateBins, draws the
 * data's value as a red vertical line, and fills the data, rank, p and failed boxes.
 * BtnSaveSurrogateClick rebuilds surrogate k from the chosen method and seed and writes it as a
 * text file.
 */
#include "ui/complexity/TFormSurrogateTest.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "cli/FieldMeasure.h"
#include "engine/views/ResultsFile.h"
#include "ui/common/ChartView.h"
#include "ui/common/OverrideCursor.h"

namespace tesmar::ui {

namespace {

// The fields are found on at most this many values: enough for every analysis's defaults, quick
// for all of them.
constexpr int kProbeValues = 400;

// Starts one element past values() and takes count() elements, so the samples are read from index
// 1.
std::span<const float> Values(const Signal& s) {
  return {s.values() + 1, static_cast<std::size_t>(s.count())};
}

// A read-only, fixed-width box for one result number.
QLineEdit* ResultBox(QWidget* parent, const QString& name, const QString& tip) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setReadOnly(true);
  box->setToolTip(tip);
  box->setFixedWidth(110);
  return box;
}

}  // namespace

// Works on its own copy of values, sorted here, so the order of the caller's data does not matter.
HistogramBins SurrogateBins(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const double low = values.front(), high = values.back();
  // Written as !(high > low) so that all-equal values land here. With every value at 5, the single
  // bin is 0.1 wide and starts at 4.95; with every value at 0, it is 1 wide.
  if (!(high > low)) {
    const double width = low != 0 ? std::abs(low) * 0.02 : 1;
    return {low - width / 2, width, 1};
  }
  const auto n = static_cast<double>(values.size());
  // Interpolates linearly between sorted neighbours: with 99 values, p = 0.25 gives position 24.5,
  // halfway between values[24] and values[25].
  auto quantile = [&](double p) {
    const double at = p * (n - 1);
    const auto k = static_cast<std::size_t>(at);
    const double next = values[std::min(k + 1, values.size() - 1)];
    return values[k] + (at - static_cast<double>(k)) * (next - values[k]);
  };
  const double spread = quantile(0.75) - quantile(0.25);
  // The Freedman-Diaconis width is 2 × IQR / cbrt(n). For example, 99 values over a range of 1
  // with an IQR of 0.2 give a width of 0.0865 and 11.6 bins, rounded up to 12. A zero IQR falls
  // back to sqrt(n) bins.
  const double bins = spread > 0 ? (high - low) / (2 * spread / std::cbrt(n)) : std::sqrt(n);
  const int count = static_cast<int>(std::clamp(std::ceil(bins), 5.0, 50.0));
  // The width is range / count, so the last bin ends exactly at high; Of clamps that top value
  // into the last bin.
  return {low, (high - low) / count, count};
}

TFormSurrogateTest::TFormSurrogateTest(const Signal& signal, Platform& platform, HelpTopics* help,
                                       QWidget* parent)
    : AnalysisWindow(platform, help, parent), signal_(signal) {
  setObjectName("TFormSurrogateTest");
  setWindowTitle("Surrogate Test");
  setHelpTopic("SurrogateTest.htm");
  setChartFileDialog("Save Chart", "SurrogateChart");
  setDataFile(
      {"Save Surrogate Values", {{"CSV (Comma delimited)", {"*.csv"}}}, 0, "SurrogateTest", "csv"},
      "Surrogate Test");
  helpButton()->setToolTip("Help on surrogate tests");
  progressBar()->setToolTip("Progress bar");

  auto* row = new QHBoxLayout(contentArea());
  auto* options = new QGroupBox("Options", contentArea());
  auto* form = new QFormLayout(options);
  command_ = new QComboBox(options);
  command_->setObjectName("CommandBox");
  command_->setToolTip("The analysis whose result is tested");
  // Each item carries the command name as its data, which CommandBoxChange and BtnCalculateClick
  // look up with FindCommand.
  for (const cli::Command* c : cli::MeasurableCommands())
    command_->addItem(QString::fromStdString(c->name), QString::fromStdString(c->name));
  form->addRow("&Analysis", command_);
  field_ = new QComboBox(options);
  field_->setObjectName("FieldBox");
  // Editable, so a field can be typed when it is not in the probed list.
  field_->setEditable(true);
  field_->setMinimumContentsLength(18);
  field_->setToolTip("The number of the analysis that is tested (a field of tesmar-batch)");
  form->addRow("&Measure", field_);
  options_ = new QLineEdit(options);
  options_->setObjectName("OptionsEdit");
  options_->setPlaceholderText("defaults, or e.g. --max-dimension 4");
  options_->setToolTip("The analysis's options, as tesmar-batch takes them");
  form->addRow("Its &options", options_);
  method_ = new QComboBox(options);
  method_->setObjectName("MethodBox");
  // The order of these items must match SurrogateMethod, because SurrogateChoice casts the current
  // index straight to the enum.
  method_->addItems({"Random shuffle", "Random Fourier phases (FT)", "Amplitude-adjusted FT (AAFT)",
                     "Iterated AAFT (IAAFT)"});
  method_->setCurrentIndex(static_cast<int>(complexity::SurrogateMethod::Iaaft));
  method_->setToolTip("How the surrogates are made: the null hypothesis they stand for");
  form->addRow("Sur&rogates", method_);
  count_ = new QSpinBox(options);
  count_->setObjectName("CountEdit");
  count_->setRange(complexity::SurrogateTestAnalysis::kCount.min,
                   complexity::SurrogateTestAnalysis::kCount.max);
  count_->setValue(99);
  count_->setToolTip("The number of surrogates: 99 can reject at 2 % (two-sided)");
  form->addRow("&Number", count_);
  seed_ = new QSpinBox(options);
  seed_->setObjectName("SeedEdit");
  // Any int is accepted as a seed, negative ones included.
  seed_->setRange(INT_MIN, INT_MAX);
  seed_->setValue(1);
  seed_->setToolTip("Surrogate k of a seed is always the same series");
  form->addRow("&Seed", seed_);
  auto* saveRow = new QHBoxLayout;
  number_ = new QSpinBox(options);
  number_->setObjectName("SurrogateNumber");
  // Surrogates are numbered from 1, and the upper bound is the largest count allowed, not the
  // current Number value.
  number_->setRange(1, complexity::SurrogateTestAnalysis::kCount.max);
  number_->setToolTip("Which surrogate to save");
  saveRow->addWidget(number_);
  saveSurrogate_ = new QPushButton("Sa&ve surrogate", options);
  saveSurrogate_->setObjectName("BtnSaveSurrogate");
  saveSurrogate_->setToolTip("Save this surrogate of the method and seed as a data file");
  saveRow->addWidget(saveSurrogate_);
  form->addRow("Surrogate", saveRow);
  row->addWidget(options);

  auto* results = new QGroupBox("Results", contentArea());
  auto* rl = new QVBoxLayout(results);
  // Series 0 is the histogram outline and series 1 is the data's vertical line.
  auto* chart = new ChartView(results, 2);
  chart->setObjectName("ChartSurrogates");
  chart->setMinimumSize(480, 340);
  chart->setAxisTitle(ChartAxis::Bottom, "Measure");
  chart->setAxisTitle(ChartAxis::Left, "Surrogates");
  chart->setLabelFormat(ChartAxis::Left, "##0");
  chart->setLabelFormat(ChartAxis::Bottom, "#,##0.####");
  chart->setSeriesName(0, "Surrogates");
  chart->setSeriesName(1, "Data");
  chart->setSeriesColor(1, Qt::red);
  chart->setSeriesLineWidth(1, 3);
  chart->setLegendVisible(true);
  chart->setLegendAbove();  // clear of the tallest bars
  rl->addWidget(chart, 1);
  auto* boxes = new QHBoxLayout;
  value_ = ResultBox(results, "EValue", "The measure on the data");
  rank_ = ResultBox(results, "ERank", "1 + the surrogates below the data's value");
  pValue_ = ResultBox(results, "EPValue", "Two-sided p-value of the rank");
  failed_ = ResultBox(results, "EFailed", "Surrogates whose measure was undefined, left out");
  for (auto [label, box] :
       {std::pair{"Data", value_}, {"Rank", rank_}, {"p", pValue_}, {"Failed", failed_}}) {
    boxes->addWidget(new QLabel(label, results));
    boxes->addWidget(box);
  }
  boxes->addStretch(1);
  rl->addLayout(boxes);
  row->addWidget(results, 1);
  setChart(chart);

  // Alt+U: Alt+C is Cancel's.
  calculate_ = new QPushButton("Calc&ulate", this);
  calculate_->setObjectName("BtnCalculate");
  calculate_->setToolTip("Measure the data and its surrogates");
  addButton(calculate_);
  setCalculateButton(calculate_);
  connect(calculate_, &QPushButton::clicked, this, &TFormSurrogateTest::BtnCalculateClick);
  connect(saveSurrogate_, &QPushButton::clicked, this, &TFormSurrogateTest::BtnSaveSurrogateClick);
  connect(command_, &QComboBox::currentIndexChanged, this, &TFormSurrogateTest::CommandBoxChange);
}

void TFormSurrogateTest::showEvent(QShowEvent* event) {
  AnalysisWindow::showEvent(event);
  // The field list is built on the first show, and again on later shows for as long as it stays
  // empty, as it does for an empty signal.
  if (field_->count() == 0) CommandBoxChange();
}

void TFormSurrogateTest::ClearShownResult() {
  for (QLineEdit* box : {value_, rank_, pValue_, failed_}) box->clear();
}

void TFormSurrogateTest::CommandBoxChange() {
  field_->clear();
  const cli::Command* c = cli::FindCommand(command_->currentData().toString().toStdString());
  // With no command or an empty signal the list stays empty, though a field can still be typed.
  if (!c || signal_.empty()) return;
  const OverrideCursor busy(Qt::WaitCursor);
  const auto all = Values(signal_);
  // Only the first kProbeValues values are passed (the first 400 of 10 000, say), so choosing an
  // analysis stays quick on long series.
  for (const std::string& name :
       cli::FieldNames(*c, all.first(std::min<std::size_t>(all.size(), kProbeValues))))
    field_->addItem(QString::fromStdString(name));
}

complexity::SurrogateOptions TFormSurrogateTest::SurrogateChoice() const {
  complexity::SurrogateOptions o;
  o.method = static_cast<complexity::SurrogateMethod>(method_->currentIndex());
  o.seed = seed_->value();
  return o;
}

void TFormSurrogateTest::BtnCalculateClick() {
  using complexity::SurrogateTestAnalysis;
  const cli::Command* c = cli::FindCommand(command_->currentData().toString().toStdString());
  const std::string field = field_->currentText().trimmed().toStdString();
  // The typed field is trimmed first, so an entry of spaces only counts as empty.
  if (!c || field.empty()) {
    platform_.ShowMessage(MessageKind::Error, "Choose the measure to test.", "Surrogate Test");
    return;
  }
  std::vector<std::string> words;
  // The options text is split on runs of whitespace into separate arguments, and empty pieces are
  // dropped.
  for (const QString& w : options_->text().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
    words.push_back(w.toStdString());
  SurrogateTestAnalysis::Settings s;
  s.surrogates = SurrogateChoice();
  s.count = count_->value();
  // The FieldMeasure sits in a shared_ptr, so every copy of the lambda uses the same object.
  const auto measure = std::make_shared<cli::FieldMeasure>(*c, field, words);
  s.measure = [measure](std::span<const float> series) { return (*measure)(series); };
  // The chart names the run under way, not the last one shown.
  const QString measured = QString::fromStdString(c->name + ":" + field);
  // The callback handed to Execute resets the chart, names the axis after this run and clears the
  // boxes.
  const auto started = [this, measured] {
    chart()->clear();
    chart()->setSeriesName(0, "Surrogates");
    chart()->setAxisTitle(ChartAxis::Bottom, measured);
    chart()->setAxisAutomatic(ChartAxis::Bottom);
    chart()->undoZoom();
    ClearShownResult();
  };
  const auto result = Execute<SurrogateTestAnalysis>(signal_, s, started);
  if (!result) return;
  const auto summary = complexity::Summarize(result->value, result->surrogates);
  // When there is no summary, nothing is drawn and exports are switched off, so the cleared chart
  // cannot be saved.
  if (!summary) {
    setExportsEnabled(false);
    platform_.ShowMessage(MessageKind::Error,
                          "The measure is undefined for every surrogate; nothing to compare.",
                          "Surrogate Test");
    return;
  }
  ShowResult(*result, *summary);
}

void TFormSurrogateTest::ShowResult(const complexity::SurrogateTestResult& result,
                                    const complexity::SurrogateTestSummary& summary) {
  // Bins of equal width over the surrogates alone: the data's value, often far from them,
  // would otherwise stretch the bins until all the surrogates share one or two.
  std::vector<double> values;
  // Undefined surrogate measures are skipped here and in the counting below.
  for (const auto& v : result.surrogates)
    if (v) values.push_back(*v);
  const HistogramBins bins = SurrogateBins(std::move(values));
  const double width = bins.width;
  std::vector<int> counts(static_cast<std::size_t>(bins.count));
  for (const auto& v : result.surrogates)
    if (v) ++counts[static_cast<std::size_t>(bins.Of(*v))];
  std::vector<ChartPoint> outline;
  // Each bar becomes four outline points (bottom-left, top-left, top-right, bottom-right), all
  // labelled with the bar's count.
  for (int b = 0; b < bins.count; ++b) {
    const double left = bins.low + b * width, right = left + width, n = counts[b];
    const QString label = QString("%1 surrogates").arg(counts[b]);
    outline.push_back({left, 0, label, ChartView::kNavy});
    outline.push_back({left, n, label, ChartView::kNavy});
    outline.push_back({right, n, label, ChartView::kNavy});
    outline.push_back({right, 0, label, ChartView::kNavy});
  }
  chart()->addPoints(0, std::move(outline));
  // The data line reaches 5 % above the tallest bar, for example 21 for a top count of 20.
  const int top = *std::max_element(counts.begin(), counts.end());
  const QString data = QString("data %1").arg(summary.value, 0, 'g', 9);
  chart()->addPoints(
      1, {{summary.value, 0, data, Qt::red}, {summary.value, top * 1.05, data, Qt::red}});
  chart()->setSeriesName(0, QString("Surrogates (%1)").arg(summary.measured));
  // The data's line and the surrogates' bars, with a margin on both sides so that the line
  // never sits on the frame.
  const double low = std::min(bins.low, summary.value);
  const double high = std::max(bins.low + bins.count * width, summary.value);
  // Example: bars from 0 to 1 and data at 2 give a span of 2 and an axis from −0.1 to 2.1.
  const double margin = 0.05 * (high - low);
  chart()->setAxisRange(ChartAxis::Bottom, low - margin, high + margin);
  value_->setText(QString::number(summary.value, 'g', 9));
  // The rank is out of the measured surrogates plus the data, for example "37 of 100" with 99
  // surrogates and none failed.
  rank_->setText(QString("%1 of %2").arg(summary.rank).arg(summary.measured + 1));
  pValue_->setText(QString::number(summary.pValue, 'g', 4));
  failed_->setText(QString::number(summary.failed));
}

void TFormSurrogateTest::BtnSaveSurrogateClick() {
  // An empty signal gives nothing to make, so no dialog appears.
  if (signal_.empty()) return;
  const int k = number_->value();
  const auto path = platform_.ChooseSaveFile(
      {"Save Surrogate",
       {{"Data files", {"*.dat"}}, {"Text files", {"*.txt"}}},
       0,
       "surrogate-" + QString::number(k).rightJustified(4, '0').toStdString(),
       "dat"});
  if (!path) return;
  std::optional<complexity::Surrogate> s;
  {
    const OverrideCursor busy(Qt::WaitCursor);
    // Made from the method and seed chosen now; the file dialog comes first so a cancel costs no
    // computation, and the wait cursor covers only the computation.
    s = complexity::MakeSurrogate(Values(signal_), SurrogateChoice(), k);
  }
  // A returned error is shown in place of the success message.
  if (const auto error = WriteTextFile(*path, complexity::SurrogateFileText(s->values))) {
    platform_.ShowMessage(MessageKind::Error, error->text, error->caption);
    return;
  }
  platform_.ShowMessage(MessageKind::Information,
                        "Surrogate " + std::to_string(k) + " was saved to " + *path + ".",
                        "Surrogate Test");
}

}  // namespace tesmar::ui
