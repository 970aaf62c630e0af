/*
 * Builds the recurrence measures window and runs recurrence quantification over the main signal,
 * optionally against a second loaded series. Settings turns the controls into
 * field::RecurrenceSettings. BtnCalculateClick clamps those settings against the signal and runs
 * the analysis; DrawPicture then renders the first window's matrix as an image, and ShowMeasure
 * plots the chosen measure against each window's start. The second series comes from the Open
 * button or from a file dropped on that button or its label; loading one switches an
 * auto-recurrence choice to cross recurrence. result_ and picture_ hold the last run until
 * ClearShownResult drops them.
 */
#include "ui/field/TFormRecurrenceMeasures.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/input/OpenSignal.h"
#include "ui/common/ChartView.h"
#include "ui/common/FileDrops.h"

namespace tesmar::ui {

namespace {

// The measures the chart can show, as the result file names them.
const char* const kMeasures[] = {
    "RR",   "DET",    "L",   "Lmax",   "DIV",     "ENTR",         "LAM",        "TT",
    "Vmax", "RTmean", "RTE", "radius", "density", "transitivity", "clustering", "path_length"};

// k follows the order of kMeasures and of the measure combo, 0 to 15; for example, index 11 is
// radius.
double MeasureOf(const field::RecurrenceMeasures& m, int k) {
  const double v[] = {m.rr,      m.det,          m.l,          m.lmax,      m.div, m.entr,
                      m.lam,     m.tt,           m.vmax,       m.rtMean,    m.rte, m.radius,
                      m.density, m.transitivity, m.clustering, m.pathLength};
  return v[k];
}

// The largest first window drawn: its matrix is held whole, one byte a pair.
constexpr long long kMaxDrawn = 4000;
// The label is 320 pixels square; the image is scaled to 318 so it fits inside the label's box
// frame.
constexpr int kPictureSize = 320;

// The range is set before the value so the value is clamped to the new range, not to QSpinBox's
// default range.
QSpinBox* Spin(const char* name, int low, int high, int value, QWidget* parent) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(low, high);
  s->setValue(value);
  return s;
}

}  // namespace

TFormRecurrenceMeasures::TFormRecurrenceMeasures(const Signal& signal, Platform& platform,
                                                 HelpTopics* help, QWidget* parent)
    : AnalysisWindow(platform, help, parent), signal_(signal) {
  setObjectName("TFormRecurrenceMeasures");
  setWindowTitle("Recurrence Measures");
  setHelpTopic("RecurrenceMeasures.htm");
  setChartFileDialog("Save Chart", "RecurrenceMeasuresChart");
  setDataFile({"Save Recurrence Measures",
               {{"CSV (Comma delimited)", {"*.csv"}}},
               0,
               "RecurrenceMeasures",
               "csv"},
              "Recurrence Measures");

  auto* row = new QHBoxLayout(contentArea());
  auto* options = new QGroupBox("Options", contentArea());
  auto* form = new QFormLayout(options);
  kind_ = new QComboBox(options);
  kind_->setObjectName("ComboKind");
  kind_->addItems({"Recurrence of the series", "Cross recurrence with a second series",
                   "Joint recurrence with a second series"});
  form->addRow("Matrix", kind_);
  auto* secondRow = new QHBoxLayout;
  auto* open = new QPushButton("&Open...", options);
  open->setObjectName("BtnOpenSecond");
  open->setToolTip("Open the second series for cross or joint recurrence");
  connect(open, &QPushButton::clicked, this, &TFormRecurrenceMeasures::BtnOpenSecondClick);
  secondName_ = new QLabel("(none)", options);
  secondName_->setObjectName("LabelSecond");
  // The casts give the braced list one element type. Both widgets accept dropped files, and each
  // dropped path goes through OpenSecond.
  for (QWidget* w : {static_cast<QWidget*>(open), static_cast<QWidget*>(secondName_)})
    TakeDroppedFiles(w, [this](const QString& path) { OpenSecond(path); });
  secondRow->addWidget(open);
  secondRow->addWidget(secondName_, 1);
  form->addRow("Second series", secondRow);
  // These defaults are fixed. No show handler derives them from the signal, so they keep their
  // values between calculations.
  dimension_ = Spin("SpinDimension", 1, 100, 1, options);
  form->addRow("Embedding dimension", dimension_);
  delay_ = Spin("SpinDelay", 1, 1000, 1, options);
  form->addRow("Time delay", delay_);
  norm_ = new QComboBox(options);
  norm_->setObjectName("ComboNorm");
  norm_->addItems({"Euclidean", "Maximum", "Minimum"});
  form->addRow("Norm", norm_);
  auto* thresholdRow = new QHBoxLayout;
  threshold_ = new QComboBox(options);
  threshold_->setObjectName("ComboThreshold");
  threshold_->addItems({"Recurrence rate", "Radius"});
  // One box holds either a recurrence rate or a radius, as threshold_ selects; Settings writes it
  // to only one of the two fields.
  value_ = new QDoubleSpinBox(options);
  value_->setObjectName("EThreshold");
  value_->setDecimals(6);
  value_->setRange(0, 1e9);
  value_->setValue(0.05);
  thresholdRow->addWidget(threshold_);
  thresholdRow->addWidget(value_, 1);
  form->addRow("Threshold", thresholdRow);
  theiler_ = Spin("SpinTheiler", 0, 1000000, 1, options);
  theiler_->setToolTip("Pairs closer in time than this are left out (1: the line of identity)");
  form->addRow("Theiler window", theiler_);
  minLine_ = Spin("SpinLine", 1, 1000000, 2, options);
  form->addRow("Minimum diagonal line", minLine_);
  minVertical_ = Spin("SpinVertical", 1, 1000000, 2, options);
  form->addRow("Minimum vertical line", minVertical_);
  // The special text appears at the minimum, 0, so window 0 reads "whole series" and step 0 reads
  // "the window".
  window_ = Spin("SpinWindow", 0, 100000000, 0, options);
  window_->setSpecialValueText("whole series");
  form->addRow("Window (vectors)", window_);
  step_ = Spin("SpinStep", 0, 100000000, 0, options);
  step_->setSpecialValueText("the window");
  form->addRow("Step (vectors)", step_);
  network_ = new QCheckBox("Recurrence-network measures", options);
  network_->setObjectName("CheckNetwork");
  form->addRow(network_);
  row->addWidget(options);
  // Cross recurrence leaves no pair out by default, as the command does.
  connect(kind_, &QComboBox::currentIndexChanged, this, [this](int kind) {
    theiler_->setValue(kind == static_cast<int>(field::RecurrenceKind::Cross) ? 0 : 1);
  });
  // The argument is the new index: choosing Radius (1) resets the value to 1.0, and choosing
  // Recurrence rate (0) resets it to 0.05.
  connect(threshold_, &QComboBox::currentIndexChanged, this,
          [this](int radius) { value_->setValue(radius ? 1.0 : 0.05); });

  auto* results = new QGroupBox("Results", contentArea());
  auto* rl = new QHBoxLayout(results);
  plot_ = new QLabel(results);
  plot_->setObjectName("PicturePlot");
  plot_->setFixedSize(kPictureSize, kPictureSize);
  plot_->setAlignment(Qt::AlignCenter);
  plot_->setFrameShape(QFrame::Box);
  plot_->setToolTip("The recurrence plot of the first window; the Theiler band is shaded");
  rl->addWidget(plot_, 0, Qt::AlignTop);
  auto* chartColumn = new QVBoxLayout;
  measure_ = new QComboBox(results);
  measure_->setObjectName("ComboMeasure");
  for (const char* m : kMeasures) measure_->addItem(m);
  // Changing the measure replots from the kept result without recalculating.
  connect(measure_, &QComboBox::currentIndexChanged, this, &TFormRecurrenceMeasures::ShowMeasure);
  auto* measureRow = new QHBoxLayout;
  measureRow->addWidget(new QLabel("Measure", results));
  measureRow->addWidget(measure_, 1);
  chartColumn->addLayout(measureRow);
  auto* chart = new ChartView(results);
  chart->setObjectName("ChartMeasures");
  chart->setMinimumSize(420, 300);
  chart->setAxisTitle(ChartAxis::Bottom, "First vector of the window");
  chart->setAxisTitle(ChartAxis::Left, "RR");
  chartColumn->addWidget(chart, 1);
  rl->addLayout(chartColumn, 1);
  row->addWidget(results, 1);
  setChart(chart);

  // Alt+U: Alt+C is Cancel's.
  calculate_ = new QPushButton("Calc&ulate", this);
  calculate_->setObjectName("BtnCalculate");
  calculate_->setToolTip("Calculate the recurrence measures");
  addButton(calculate_);
  setCalculateButton(calculate_);
  connect(calculate_, &QPushButton::clicked, this, &TFormRecurrenceMeasures::BtnCalculateClick);
}

// The kind is cast straight from the combo index, so the combo's order must match
// field::RecurrenceKind. The norm goes through a table of its own.
field::RecurrenceSettings TFormRecurrenceMeasures::Settings() const {
  field::RecurrenceSettings s;
  s.kind = static_cast<field::RecurrenceKind>(kind_->currentIndex());
  s.embedding.dimension = dimension_->value();
  s.embedding.delay = delay_->value();
  constexpr Norm norms[] = {Norm::Euclidean, Norm::Maximum, Norm::Minimum};
  s.embedding.norm = norms[norm_->currentIndex()];
  s.byRate = threshold_->currentIndex() == 0;
  (s.byRate ? s.rate : s.radius) = value_->value();
  s.theiler = theiler_->value();
  s.minLine = minLine_->value();
  s.minVertical = minVertical_->value();
  s.window = window_->value();
  s.step = step_->value();
  s.network = network_->isChecked();
  // The second series is attached only for cross or joint recurrence. Its second_.count() values
  // are copied starting one past values(), so values()[0] is not copied.
  if (s.kind != field::RecurrenceKind::Auto && !second_.empty())
    s.other = std::make_shared<std::vector<float>>(second_.values() + 1,
                                                   second_.values() + 1 + second_.count());
  return s;
}

// Reads into a local Signal, so a failed read leaves the current second series in place. The
// status line is reset whether or not the read worked.
bool TFormRecurrenceMeasures::OpenSecond(const QString& path) {
  Signal loaded;
  const bool ok = OpenSignalFile(path.toStdString(), loaded, platform_, {}) == OpenOutcome::Loaded;
  platform_.ShowStatus(" Status: Ready");  // the reader said "Loading file..."
  if (ok) TakeSecond(std::move(loaded), path);
  return ok;
}

// Reuses the series open dialog spec and changes only its title; a cancelled dialog gives no path,
// and nothing happens.
void TFormRecurrenceMeasures::BtnOpenSecondClick() {
  // The open dialog of a series, under a title that says which series it opens.
  FileDialogSpec dialog = OpenSignalDialog();
  dialog.title = "Open the second series";
  if (const auto path = platform_.ChooseOpenFile(dialog)) OpenSecond(QString::fromStdString(*path));
}

// The label shows the file name and value count, for example "a.txt (1000 values)", with the full
// path as its tooltip. Moving the kind from index 0 to 1 also fires the Theiler reset connected in
// the constructor.
void TFormRecurrenceMeasures::TakeSecond(Signal loaded, const QString& path) {
  second_ = std::move(loaded);
  secondName_->setText(QFileInfo(path).fileName() + QString(" (%1 values)").arg(second_.count()));
  secondName_->setToolTip(path);
  if (kind_->currentIndex() == 0) kind_->setCurrentIndex(1);
}

// Drops the kept result and the picture, so picture() returns a null image until the next drawing.
void TFormRecurrenceMeasures::ClearShownResult() {
  result_.reset();
  plot_->clear();
  picture_ = QImage();
}

// Rows are the first window's length. Columns match it, except for cross recurrence over the whole
// series, where ws.cols is used.
void TFormRecurrenceMeasures::DrawPicture(const field::RecurrenceSettings& s) {
  const field::RecurrenceWindows ws = field::WindowsOf(signal_, s);
  const long long rows = ws.length;
  const long long cols =
      s.kind == field::RecurrenceKind::Cross && s.window == 0 ? ws.cols : ws.length;
  // The matrix is held at one byte a pair, so the 4000 limit caps it at 4000 × 4000 = 16,000,000
  // bytes. Past that, the label shows a message instead of a picture.
  if (rows > kMaxDrawn || cols > kMaxDrawn) {
    plot_->setText(QString("The first window has %1 vectors:\ntoo many to draw.\nChoose a window "
                           "of at most %2.")
                       .arg(std::max(rows, cols))
                       .arg(kMaxDrawn));
    return;
  }
  // The matrix of window 0 is read row-major: entry (i, j) is at i * cols + j.
  const std::vector<unsigned char> m = field::RecurrenceMatrix(signal_, s, 0);
  const int w = field::TheilerOf(s);
  QImage image(static_cast<int>(cols), static_cast<int>(rows), QImage::Format_RGB32);
  for (long long i = 0; i < rows; ++i) {
    // Row 0 at the bottom, as recurrence plots are drawn.
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(rows - 1 - i)));
    for (long long j = 0; j < cols; ++j) {
      // Pairs with |i - j| < w are shaded grey unless they recur: with w = 1 only the diagonal is
      // grey, and with w = 0 nothing is. Recurrent pairs are black and the rest white.
      const bool band = std::llabs(i - j) < w;
      line[j] = m[static_cast<std::size_t>(i * cols + j)] ? qRgb(0, 0, 0)
                : band                                    ? qRgb(200, 200, 200)
                                                          : qRgb(255, 255, 255);
    }
  }
  // Keeps the aspect ratio inside 318 pixels. Smooth scaling is used only when there are more rows
  // than the label has pixels; otherwise fast scaling keeps each cell a sharp block.
  picture_ = image.scaled(kPictureSize - 2, kPictureSize - 2, Qt::KeepAspectRatio,
                          rows > kPictureSize ? Qt::SmoothTransformation : Qt::FastTransformation);
  plot_->setPixmap(QPixmap::fromImage(picture_));
}

// Clears the chart and titles the left axis with the measure's name first, so the axis label
// follows the combo even before any run.
void TFormRecurrenceMeasures::ShowMeasure() {
  ChartView* c = chart();
  c->clear();
  c->setAxisTitle(ChartAxis::Left, measure_->currentText());
  if (!result_) return;
  const int k = measure_->currentIndex();
  for (const field::RecurrenceMeasures& m : result_->windows) {
    const double v = MeasureOf(m, k);
    // One point per window at its start vector. Windows whose value equals -1 are left out, except
    // for radius (index 11), which is plotted whatever its value.
    if (v != -1 || k == 11) c->addPoint(0, static_cast<double>(m.start), v);
  }
  // A measure can vary in its fifth decimal between windows (DET near 1).
  c->fitLabelDecimals(ChartAxis::Left);
  c->setAxisAutomatic(ChartAxis::Left);
  c->undoZoom();
}

// The second-series check runs on the clamped settings, before Execute, so a cross or joint run
// without a second series never starts.
void TFormRecurrenceMeasures::BtnCalculateClick() {
  const field::RecurrenceSettings s = field::RecurrenceAnalysis::Clamp(Settings(), signal_);
  if (s.kind != field::RecurrenceKind::Auto && second_.empty()) {
    platform_.ShowMessage(MessageKind::Error,
                          "Open the second series first (the Open button beside it).",
                          "Recurrence Measures");
    return;
  }
  const auto started = [this] {
    ClearShownResult();
    chart()->clear();
  };
  result_ = Execute<field::RecurrenceAnalysis>(signal_, s, started);
  if (!result_) return;
  // The picture is drawn from the same clamped settings the analysis used.
  DrawPicture(s);
  ShowMeasure();
}

}  // namespace tesmar::ui
