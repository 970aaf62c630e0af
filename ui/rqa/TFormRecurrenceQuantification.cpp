/*
 * Builds the recurrence quantification window: evolution, phase-space and distance options, a tab
 * bar with one tab per measure plus "All", and a stack showing either the results grid or a chart.
 * Moving a scroll bar writes into settings_, and the range rules recompute every range;
 * ShowSettings puts the ranges back on the bars with their signals blocked. A run takes settings_
 * plus the combo choices and the parsed radius. It fills one grid column per epoch as steps arrive
 * and keeps the epoch results in results_. Choosing a measure tab charts that measure across
 * epochs from results_.
 */
#include "ui/rqa/TFormRecurrenceQuantification.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QVBoxLayout>
#include <limits>

#include "engine/views/NumberFormat.h"
#include "engine/views/ResultsFile.h"
#include "ui/common/ChartView.h"

namespace tesmar::ui {

namespace {

// One measure tab: its label, its tooltip, the chart's left axis title, and a pointer to the float
// member of an epoch result it reads.
struct Measure {
  const char* tab;
  const char* hint;
  const char* axisTitle;
  float rqa::RqaEpochResult::*field;
};

// The order here fixes the tab index, the grid row (index + 2) and the field charted. Index 9 is
// MaxLine, which the grid writes as an integer. The empty hints give those two tabs no tooltip
// text.
const Measure kMeasures[] = {
    {"Mean", "Mean value", "Mean of input points", &rqa::RqaEpochResult::mean},
    {"StDev", "Standard deviation", "Standard deviation of input points",
     &rqa::RqaEpochResult::stdev},
    {"MeanDist", "Mean distance between vectors in state space", "Mean of rescaled distances",
     &rqa::RqaEpochResult::meanDist},
    {"Recurrence", "Percent recurrence", "Percent recurrence", &rqa::RqaEpochResult::recurrence},
    {"Determ", "Percent Determinism", "Percent determinism", &rqa::RqaEpochResult::determinism},
    {"Laminarity", "", "Percent laminarity", &rqa::RqaEpochResult::laminarity},
    {"Trap Time", "", "Trapping Time", &rqa::RqaEpochResult::trappingTime},
    {"Ratio", "Ratio", "Ratio", &rqa::RqaEpochResult::ratio},
    {"Entropy", "Entropy of diagonal line lengths", "Entropy of line distribution",
     &rqa::RqaEpochResult::entropy},
    {"MaxLine", "Length of the longest diagonal line", "Longest diagonal line segment",
     &rqa::RqaEpochResult::maxLine},
    {"Trend", "Trend", "Trend", &rqa::RqaEpochResult::trend},
};
// Must equal the number of kMeasures entries, because the "All" tab is added right after them and
// so gets this index.
constexpr int kAllTab = 11;

// Row 0 holds epoch numbers and row 1 start points. Rows 2 to 12 follow kMeasures order, which is
// what WriteGridColumn's k + 2 relies on.
const char* const kRowTitles[13] = {"Epoch number",
                                    "Start point",
                                    "Mean",
                                    "Standard deviation",
                                    "Mean rescaled dist",
                                    "Percent recurrence",
                                    "Percent determinism",
                                    "Percent laminarity",
                                    "Trapping Time",
                                    "Ratio",
                                    "Entropy (bits)",
                                    "MaxLine",
                                    "Trend"};

// Formats a value with three decimals, using the first character of the current locale's decimal
// point as the separator.
QString Cell(float v) {
  return QString::fromStdString(FormatFixed(v, 10, 3, QLocale().decimalPoint().at(0).toLatin1()));
}

}  // namespace

TFormRecurrenceQuantification::TFormRecurrenceQuantification(const Signal& signal,
                                                             Platform& platform, HelpTopics* help,
                                                             QWidget* parent)
    : AnalysisWindow(platform, help, parent), signal_(signal) {
  setObjectName("TFormRecurrenceQuantification");
  setWindowTitle("Recurrence Quantification Analysis");
  setHelpTopic("RQA.htm");
  helpButton()->setToolTip("Help on Recurrence Quantification Analysis (RQA)");
  progressBar()->setToolTip("Progress indicator");
  setChartFileDialog("Save Chart", "RQAChart",
                     "RQA chart has been saved. You can edit it in any image viewer that "
                     "supports .bmp format, such as MS Paint.");
  setDataFile(
      {"Save RQA Measurements", {{"CSV (Comma delimited)", {"*.csv"}}}, 0, "RQA Results", "csv"},
      {MessageKind::Information,
       "RQA Measurements have been saved successfully. It is recommended that you use MS "
       "Excel or any other spreadsheet reader to view the results that you've just saved in "
       "a file.",
       "RQA Results Saved"},
      "Tesmar File Save Error");
  // This window names its buttons after what they save: the results file is "BitSave".
  saveChartButton()->setObjectName("BitSaveChart");
  saveChartButton()->setText("Save Chart");
  saveChartButton()->setToolTip("Save RQA Chart");
  printButton()->setObjectName("BitPrintChart");
  printButton()->setText("Print Chart");
  printButton()->setToolTip("Print RQA Chart");
  saveDataButton()->setObjectName("BitSave");
  saveDataButton()->setText("&Save Results");
  saveDataButton()->setToolTip("Save all variables in a file");

  auto* row = new QHBoxLayout(contentArea());
  auto* options = new QVBoxLayout;
  BuildOptions(contentArea(), options);
  row->addLayout(options);

  auto* results = new QVBoxLayout;
  pages_ = new QTabBar(contentArea());
  pages_->setObjectName("PageRQAVariables");
  pages_->setToolTip("All variables tabulated");
  pages_->setExpanding(false);
  // Twelve tabs side by side, all visible: a slightly smaller font than the window's.
  QFont tabFont = pages_->font();
  tabFont.setPixelSize(11);
  pages_->setFont(tabFont);
  pages_->setUsesScrollButtons(false);
  for (const auto& m : kMeasures) {
    const int index = pages_->addTab(m.tab);
    pages_->setTabToolTip(index, m.hint);
  }
  // Added last, so its index is kAllTab.
  pages_->setTabToolTip(pages_->addTab("All"), "All variables tabulated");
  results->addWidget(pages_);
  stack_ = new QStackedWidget(contentArea());
  // Thirteen rows, one per kRowTitles entry. It has a single column until PrepareGrid or a run
  // widens it to one column per epoch.
  grid_ = new QTableWidget(13, 1, stack_);
  grid_->setObjectName("Grid");
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setDefaultSectionSize(60);
  grid_->verticalHeader()->setDefaultSectionSize(18);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid_->installEventFilter(this);  // Ctrl+C copies the whole selection, not one cell
  auto* chart = new ChartView(stack_);
  chart->setObjectName("ChartRQA");
  chart->setAxisTitle(ChartAxis::Bottom, "Epoch Number");
  chart->setLabelFormat(ChartAxis::Bottom, "#####");
  chart->setDesiredIncrement(ChartAxis::Bottom, 1);
  chart->setLabelFormat(ChartAxis::Left, "###0.##");
  chart->setDesiredIncrement(ChartAxis::Left, 0.05);
  chart->setToolTip("To zoom in/out, left-click and drag; to pan, right-click and drag");
  setChart(chart);
  // The grid and the chart share the stack, and PageRQAVariablesChange picks between them with
  // setCurrentWidget.
  stack_->addWidget(grid_);
  stack_->addWidget(chart);
  stack_->setMinimumSize(720, 360);
  results->addWidget(stack_, 1);
  row->addLayout(results, 1);
  connect(pages_, &QTabBar::currentChanged, this,
          &TFormRecurrenceQuantification::PageRQAVariablesChange);

  auto* defaults = new QPushButton("Set &Defaults", this);
  defaults->setObjectName("BitDefaults");
  defaults->setToolTip("Set input parameters to defaults");
  connect(defaults, &QPushButton::clicked, this, &TFormRecurrenceQuantification::BitDefaultsClick);
  addButton(defaults);
  calculate_ = new QPushButton("Start &RQA", this);
  calculate_->setObjectName("BtnCalculateRQA");
  calculate_->setToolTip("(Re)calculate all RQA variables");
  connect(calculate_, &QPushButton::clicked, this,
          &TFormRecurrenceQuantification::BtnCalculateRQAClick);
  addButton(calculate_);
  setCalculateButton(calculate_);
  layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog border
}

// Creates the option controls and connects the scroll bars. The range rules are wired here, so
// they are active from the first value ShowSettings sets.
void TFormRecurrenceQuantification::BuildOptions(QWidget* parent, QVBoxLayout* column) {
  auto* evolution = new QGroupBox("Evolution", parent);
  auto* eg = new QGridLayout(evolution);
  first_ = AddScrollEdit(eg, 0, "First epoch start", "ScrollFirst", "EFirst",
                         "Change the first point of the first epoch", true);
  last_ = AddScrollEdit(eg, 1, "First epoch end", "ScrollLast", "ELast",
                        "Change the last point of the first epoch", true);
  shift_ = AddScrollEdit(eg, 2, "Data Shift", "ScrollShift", "EShift",
                         "Change shift between epochs", true);
  epochs_ =
      AddScrollEdit(eg, 3, "Epochs", "ScrollEpochs", "EEpochs", "Change number of epochs", true);
  column->addWidget(evolution);

  auto* space = new QGroupBox("Phase Space", parent);
  auto* sg = new QGridLayout(space);
  dimension_ = AddScrollEdit(sg, 0, "Dimension", "ScrollDimension", "EDimension",
                             "Change embedding dimension", true);
  delay_ = AddScrollEdit(sg, 1, "Delay", "ScrollDelay", "EDelay", "Change time delay", true);
  column->addWidget(space);

  auto* dist = new QGroupBox("Distances", parent);
  auto* dg = new QGridLayout(dist);
  comboMethod_ = new QComboBox(dist);
  comboMethod_->setObjectName("ComboMethod");
  comboMethod_->setToolTip("Distance metric");
  comboMethod_->addItems({"Euclidean", "Minimum", "Maximum"});
  comboRescaling_ = new QComboBox(dist);
  comboRescaling_->setObjectName("ComboRescaling");
  comboRescaling_->setToolTip("rescaling type");
  comboRescaling_->addItems({"Absolute", "Mean", "Maximum"});
  dg->addWidget(new QLabel("Method", dist), 0, 0);
  dg->addWidget(comboMethod_, 0, 1, 1, 2);
  dg->addWidget(new QLabel("Rescaling", dist), 1, 0);
  dg->addWidget(comboRescaling_, 1, 1, 1, 2);
  line_ = AddScrollEdit(dg, 2, "Line", "ScrollLine", "ELine",
                        "Change minimum number of points to define a diagonal line", true);
  eRadius_ = new QLineEdit(dist);
  eRadius_->setObjectName("ERadius");
  eRadius_->setToolTip("Maximum distance between the reconstructed vectors");
  eRadius_->setFixedWidth(64);
  dg->addWidget(new QLabel("Radius", dist), 3, 0);
  dg->addWidget(eRadius_, 3, 2);
  column->addWidget(dist);
  column->addStretch(1);

  // Every bar sets its value and runs the range rules from its own on; the line bar's range
  // already holds it.
  using rqa::RqaControl;
  using rqa::RqaSettings;
  // field is a lambda returning a reference into RqaSettings, so this one handler body serves all
  // six integer settings. The new value is stored before MoveRqaControl sees the settings.
  auto rule = [this](const ScrollEdit& c, RqaControl control, auto field) {
    connect(c.bar, &QScrollBar::valueChanged, this, [this, control, field](int v) {
      field(settings_) = v;
      ShowSettings(rqa::MoveRqaControl(settings_, signal_.count(), control));
    });
  };
  rule(dimension_, RqaControl::Dimension,
       [](RqaSettings& s) -> int& { return s.embedding.dimension; });
  rule(delay_, RqaControl::Delay, [](RqaSettings& s) -> int& { return s.embedding.delay; });
  rule(first_, RqaControl::FirstStart, [](RqaSettings& s) -> int& { return s.firstStart; });
  rule(last_, RqaControl::FirstEnd, [](RqaSettings& s) -> int& { return s.firstEnd; });
  rule(shift_, RqaControl::Shift, [](RqaSettings& s) -> int& { return s.shift; });
  rule(epochs_, RqaControl::Epochs, [](RqaSettings& s) -> int& { return s.epochs; });
  // The line bar only stores its value. It has no range rule, so moving it never changes the other
  // bars.
  connect(line_.bar, &QScrollBar::valueChanged, this, [this](int v) { settings_.minLine = v; });
}

// Each bar is updated with its valueChanged signal blocked. Otherwise a range change that clamps a
// value, or the value itself, would re-enter the rule handlers halfway through the update. The
// blocker is released at the end of each set call.
void TFormRecurrenceQuantification::ShowSettings(const rqa::RqaRanges& r) {
  auto set = [](const ScrollEdit& c, const IntRange& range, int v) {
    QSignalBlocker block(c.bar);
    SetControlRange(c.bar, range);
    SetScrollValue(c, v);
  };
  set(dimension_, r.dimension, settings_.embedding.dimension);
  set(delay_, r.delay, settings_.embedding.delay);
  set(first_, r.firstStart, settings_.firstStart);
  set(last_, r.firstEnd, settings_.firstEnd);
  set(shift_, r.shift, settings_.shift);
  set(epochs_, r.epochs, settings_.epochs);
  set(line_, r.line, settings_.minLine);
  // The ranges also decide whether delay and epochs can be edited at all.
  delay_.bar->setEnabled(r.delayEnabled);
  delay_.edit->setEnabled(r.delayEnabled);
  epochs_.bar->setEnabled(r.epochsEnabled);
  epochs_.edit->setEnabled(r.epochsEnabled);
}

void TFormRecurrenceQuantification::showEvent(QShowEvent* event) {
  AnalysisWindow::showEvent(event);
  FormShow();
}

// Drops the stored epoch results and resets the grid to its titles, epoch numbers and start points
// for the current settings.
void TFormRecurrenceQuantification::ClearShownResult() {
  results_.clear();
  PrepareGrid();
}

// The radius is written with the locale's number format, the same format the run later parses it
// with. setCurrentIndex emits currentChanged only when the index actually changes, so the page is
// refreshed directly as well.
void TFormRecurrenceQuantification::BitDefaultsClick() {
  settings_ = rqa::DefaultRqaSettings(signal_.count());
  ShowSettings(rqa::RqaRangesFor(settings_, signal_.count()));
  comboMethod_->setCurrentIndex(NormCode(settings_.embedding.norm));
  comboRescaling_->setCurrentIndex(rqa::RescalingCode(settings_.rescaling));
  eRadius_->setText(QLocale().toString(settings_.radius));
  progressBar()->setValue(0);
  setExportsEnabled(false);
  pages_->setCurrentIndex(kAllTab);
  PageRQAVariablesChange();
}

// clearContents keeps the column count, which is reset to one per epoch plus the title column.
// Start points follow firstStart + (e - 1) * shift; for example, firstStart 1 and shift 10 give 1,
// 11 and 21 for epochs 1 to 3.
void TFormRecurrenceQuantification::PrepareGrid() {
  grid_->clearContents();
  grid_->setColumnCount(settings_.epochs + 1);
  grid_->setColumnWidth(0, 140);
  for (int r = 0; r < 13; ++r) grid_->setItem(r, 0, new QTableWidgetItem(kRowTitles[r]));
  for (int e = 1; e <= settings_.epochs; ++e) {
    grid_->setItem(0, e, new QTableWidgetItem(QString::number(e)));
    grid_->setItem(
        1, e,
        new QTableWidgetItem(QString::number(settings_.firstStart + (e - 1) * settings_.shift)));
  }
}

// PrepareGrid runs after BitDefaultsClick, so the grid is laid out for the default epoch count.
void TFormRecurrenceQuantification::FormShow() {
  platform_.SetCursor(CursorKind::Hourglass);
  BitDefaultsClick();
  PrepareGrid();
  chart()->clear();
  setExportsEnabled(false);
  platform_.SetCursor(CursorKind::Default);
  cancelRequested = false;
  calculate_->setEnabled(true);
  calculate_->setFocus();
}

// The combo indices are cast straight to the enums. This relies on the item order matching the
// enum codes that BitDefaultsClick writes back with NormCode and RescalingCode.
rqa::RqaSettings TFormRecurrenceQuantification::ControlSettings() const {
  rqa::RqaSettings s = settings_;
  s.embedding.norm = static_cast<Norm>(comboMethod_->currentIndex());
  s.rescaling = static_cast<rqa::Rescaling>(comboRescaling_->currentIndex());
  return s;
}

// e is the 1-based grid column. Start points come from lastRun_ rather than settings_, so moving
// bars during or after a run does not change the starts shown for its columns.
void TFormRecurrenceQuantification::WriteGridColumn(int e, const rqa::RqaEpochResult& r) {
  auto put = [&](int row, const QString& text) {
    grid_->setItem(row, e, new QTableWidgetItem(text));
  };
  put(0, QString::number(e));
  put(1, QString::number(lastRun_.firstStart + (e - 1) * lastRun_.shift));
  for (int k = 0; k < 11; ++k) {
    const float v = r.*kMeasures[k].field;
    // MaxLine (index 9) is shown truncated to an integer; every other measure uses Cell's three
    // decimals.
    put(k + 2, k == 9 ? QString::number(static_cast<int>(v)) : Cell(v));
  }
}

void TFormRecurrenceQuantification::BtnCalculateRQAClick() {
  if (running()) return;
  rqa::RqaSettings s = ControlSettings();
  bool ok = false;
  // The radius box is read in the current locale, with surrounding spaces trimmed.
  s.radius = QLocale().toFloat(eRadius_->text().trimmed(), &ok);
  if (!ok) {
    eRadius_->setFocus();
    s.radius = std::numeric_limits<float>::quiet_NaN();  // refused with the radius box
  }
  // Captures s by reference, which is valid because Execute is called within this function.
  // lastRun_ records the settings that WriteGridColumn uses for start points.
  const auto started = [this, &s] {
    lastRun_ = s;
    results_.clear();
    grid_->setEnabled(false);
    grid_->setColumnCount(s.epochs + 1);
  };
  // epoch.epoch is zero-based, so it is shifted by one past the title column.
  const auto step = [this](const rqa::RqaStep& epoch) {
    results_.push_back(epoch.result);
    WriteGridColumn(epoch.epoch + 1, epoch.result);
  };
  const auto result = Execute<rqa::RqaAnalysis>(signal_, s, started, step);
  if (!result) return;
  // The final epoch list replaces the results collected step by step. The current tab is then
  // redrawn from it.
  results_ = result->epochs;
  grid_->setEnabled(true);
  PageRQAVariablesChange();
}

// Only the first range is read; ContiguousSelection keeps the selection to one rectangle. For a
// selection of rows 3 to 4 and columns 2 to 3, rows {0, 3, 4} and columns {0, 2, 3} are copied, so
// the first line holds epoch numbers and each line starts with its row title. Starting from at
// least 1 keeps row 0 and column 0 from appearing twice. Missing items give empty cells; cells are
// tab-separated and every line ends with a newline.
QString TFormRecurrenceQuantification::SelectionText() const {
  const QList<QTableWidgetSelectionRange> ranges = grid_->selectedRanges();
  if (ranges.isEmpty()) return {};
  const QTableWidgetSelectionRange& r = ranges.first();  // the selection is one rectangle
  // Row 0 and column 0 head the copy, whether selected or not.
  QList<int> rows{0}, columns{0};
  for (int row = std::max(r.topRow(), 1); row <= r.bottomRow(); ++row) rows << row;
  for (int column = std::max(r.leftColumn(), 1); column <= r.rightColumn(); ++column)
    columns << column;
  QStringList lines;
  for (int row : rows) {
    QStringList cells;
    for (int column : columns) {
      const QTableWidgetItem* item = grid_->item(row, column);
      cells << (item ? item->text() : QString());
    }
    lines << cells.join('\t');
  }
  return lines.join('\n') + '\n';
}

// A Copy key press on the grid is consumed even when nothing is selected, so the table's own
// single-cell copy never runs.
bool TFormRecurrenceQuantification::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
    if (const QString text = SelectionText(); !text.isEmpty())
      QGuiApplication::clipboard()->setText(text);
    return true;
  }
  return AnalysisWindow::eventFilter(watched, event);
}

void TFormRecurrenceQuantification::PageRQAVariablesChange() {
  const int tab = pages_->currentIndex();
  ChartView* c = chart();
  // currentIndex is -1 when no tab is current. The grid view has nothing to save or print as a
  // chart.
  if (tab == kAllTab || tab < 0) {
    stack_->setCurrentWidget(grid_);
    saveChartButton()->setEnabled(false);
    printButton()->setEnabled(false);
    return;
  }
  stack_->setCurrentWidget(c);
  // The axis title changes even before any run. Without results, the chart keeps its old points
  // and the chart buttons keep their state.
  c->setAxisTitle(ChartAxis::Left, kMeasures[tab].axisTitle);
  if (results_.empty()) return;
  c->undoZoom();
  c->clear();
  for (std::size_t e = 0; e < results_.size(); ++e) {
    // Charted as the grid shows it: rounded to three decimals.
    const float v = results_[e].*kMeasures[tab].field;
    // Epoch e is plotted at x = e + 1, matching the grid's epoch numbers.
    c->addPoint(0, static_cast<double>(e + 1), std::stod(FormatFixed(v, 10, 3)));
  }
  saveChartButton()->setEnabled(true);
  printButton()->setEnabled(true);
}

}  // namespace tesmar::ui
