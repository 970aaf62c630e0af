/*
 * Exercises the noise-reduction window: its defaults and dependent ranges, a full run compared
 * point by point with NoiseReductionRun, and byte-exact Save Data. It also covers legend colours,
 * the messages for runs that cannot correct or measure anything, and Cancel during a long run.
 * Signals come from seeded generators wrapped by Make, and Controls looks up the widgets once by
 * object name. Each engine comparison reruns with settings matching the controls and a
 * NullFeedback. Each expected dialog or message is queued on the recording platform before the
 * click that raises it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <cmath>
#include <random>

#include "ChartPixels.h"
#include "RecordingPlatform.h"
#include "ShownWindow.h"
#include "TempDir.h"
#include "engine/prediction/NoiseReduction.h"
#include "engine/views/NumberFormat.h"
#include "ui/common/ChartView.h"
#include "ui/prediction/TFormNoiseReduction.h"

namespace tesmar::ui {
namespace {

using tesmar::testing::RecordingPlatform;
using tesmar::testing::TempDir;

// Narrows the doubles to float, the element type Assign takes, and marks the series as read from a
// data file.
Signal Make(const std::vector<double>& values) {
  std::vector<float> v(values.begin(), values.end());
  Signal s;
  s.Assign(v.data(), static_cast<int>(v.size()), SignalSource::DataFile);
  return s;
}

// Hénon x with Gaussian noise.
Signal NoisyHenon(int n) {
  std::vector<double> v;
  // The fixed seed makes the series the same in every run, so results such as the sign of the
  // change are repeatable.
  std::mt19937 gen(5);
  std::normal_distribution<double> noise(0.0, 0.036);
  double x = 0.1, y = 0;
  // The first 100 iterations are dropped as transient, leaving exactly n values.
  for (int k = 0; k < 100 + n; ++k) {
    // One step of the map: x' = 1 − 1.4 x² + y and y' = 0.3 x, both from the old x.
    const double nx = 1 - 1.4 * x * x + y;
    y = 0.3 * x;
    x = nx;
    if (k >= 100) v.push_back(x + noise(gen));
  }
  return Make(v);
}

// Two sines with 5 % noise: the one-step forecasts from its noisy past are rougher than it.
Signal NoisySines(int n) {
  std::vector<double> v;
  std::mt19937 gen(11);
  std::normal_distribution<double> noise(0.0, 0.04);
  for (int k = 0; k < n; ++k)
    v.push_back(std::sin(2 * M_PI * k / 50) + 0.5 * std::sin(2 * M_PI * k / 50 * 2.7) + noise(gen));
  return Make(v);
}

QByteArray ReadFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  // A file that cannot be opened gives an empty array, so the content checks fail instead of the
  // test stopping.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each pointer is null if no child has that object name; the first test asserts them all before
// use.
struct Controls {
  explicit Controls(TFormNoiseReduction& w)
      : dimension(w.findChild<QScrollBar*>("ScrollDimension")),
        delay(w.findChild<QScrollBar*>("ScrollDelay")),
        neighbors(w.findChild<QScrollBar*>("ScrollNumberOfNeighbors")),
        eDimension(w.findChild<QLineEdit*>("EDimension")),
        eDelay(w.findChild<QLineEdit*>("EDelay")),
        eNeighbors(w.findChild<QLineEdit*>("ENumberOfNeighbors")),
        eNoise(w.findChild<QLineEdit*>("ENoiseReduced")),
        kernel(w.findChild<QComboBox*>("ComboKernel")),
        distance(w.findChild<QComboBox*>("ComboDistance")),
        orbit(w.findChild<QCheckBox*>("CheckExcludeSameOrbit")),
        labelNoise(w.findChild<QLabel*>("LabelNoise")),
        reduce(w.findChild<QPushButton*>("BitReduceNoise")),
        defaults(w.findChild<QPushButton*>("BitDefaults")) {}
  QScrollBar *dimension, *delay, *neighbors;
  QLineEdit *eDimension, *eDelay, *eNeighbors, *eNoise;
  QComboBox *kernel, *distance;
  QCheckBox* orbit;
  QLabel* labelNoise;
  QPushButton *reduce, *defaults;
};

class NoiseReductionWindow : public tesmar::testing::ShownWindow<TFormNoiseReduction> {};

TEST_F(NoiseReductionWindow, DefaultsRunChartAndSaveData) {
  TFormNoiseReduction& window = Show(NoisyHenon(600));
  Controls c(window);
  ASSERT_TRUE(c.dimension && c.delay && c.neighbors && c.eNoise && c.kernel && c.distance &&
              c.orbit && c.labelNoise && c.reduce && c.defaults);
  EXPECT_EQ(window.windowTitle(), "Noise Reduction");
  EXPECT_EQ(window.size(), QSize(752, 543));
  EXPECT_EQ(c.eDimension->text(), "3");
  EXPECT_EQ(c.eDelay->text(), "10");
  EXPECT_EQ(c.eNeighbors->text(), "10");
  // With dimension 3 and delay 10 the first query needs (3 − 1) · 10 = 20 values before it, so 600
  // − 20 − 1 = 579 candidates remain.
  EXPECT_EQ(c.neighbors->maximum(), 600 - 21);
  EXPECT_EQ(c.kernel->currentText(), "Uniform");
  EXPECT_EQ(c.distance->currentText(), "Euclidean");
  EXPECT_EQ(c.distance->count(), 5);
  EXPECT_FALSE(c.orbit->isChecked());
  EXPECT_EQ(c.orbit->text(), "Single neighbor form each orbit");
  EXPECT_TRUE(c.reduce->isDefault());
  for (const char* name : {"BitSaveChart", "BitPrintChart", "BitSaveData"})
    EXPECT_FALSE(window.findChild<QPushButton*>(name)->isEnabled()) << name;
  EXPECT_EQ(window.findChild<QPushButton*>("BitPrintChart")->text(), "&Print Chart");

  c.dimension->setValue(5);  // the neighbours' maximum follows dimension and delay
  EXPECT_EQ(c.eDimension->text(), "5");
  // Dimension 5 gives (5 − 1) · 10 + 1 = 41, so the maximum falls to 559.
  EXPECT_EQ(c.neighbors->maximum(), 600 - 41);
  c.kernel->setCurrentIndex(1);
  c.orbit->setChecked(true);
  // Defaults undoes each change above: dimension, neighbour range, kernel and the orbit box.
  c.defaults->click();
  EXPECT_EQ(c.eDimension->text(), "3");
  EXPECT_EQ(c.neighbors->maximum(), 600 - 21);
  EXPECT_EQ(c.kernel->currentIndex(), 7);
  EXPECT_FALSE(c.orbit->isChecked());

  c.reduce->click();
  NullFeedback quiet;
  // Empty braces give the default settings, which are what the window holds after Defaults.
  const auto expected = prediction::NoiseReductionRun(signal, {}, quiet).result;
  ASSERT_TRUE(expected && expected->change);
  ChartView* chart = window.chart();
  ASSERT_EQ(chart->pointCount(0), 600 - 21);  // t = 22..600: index 21 has no query
  ASSERT_EQ(chart->pointCount(1), 600 - 21);
  for (int k = 0; k < chart->pointCount(0); ++k) {
    // Point k is the value at index 22 + k, the first index that has a query.
    const int t = 22 + k;
    EXPECT_EQ(chart->point(0, k).x, t);
    EXPECT_EQ(chart->point(0, k).y, signal[t]);
    EXPECT_EQ(chart->point(1, k).y, expected->clean[t]);
    EXPECT_EQ(chart->point(1, k).label, QString::number(t));
    EXPECT_EQ(chart->point(1, k).color, QColor(Qt::red));
    EXPECT_EQ(chart->point(0, k).color, ChartView::kNavy);
  }
  // A negative change means the corrected series is smoother; the box then shows its negation in
  // black under "reduced".
  EXPECT_LT(*expected->change, 0);
  EXPECT_EQ(c.labelNoise->text(), "Noise reduced by");
  EXPECT_EQ(c.labelNoise->palette().color(QPalette::WindowText), QColor(Qt::black));
  EXPECT_EQ(c.eNoise->text().toStdString(), FormatFixed(-*expected->change, 5, 2));
  EXPECT_TRUE(window.saveDataButton()->isEnabled());
  // The progress bar is back at zero once the run ends.
  EXPECT_EQ(window.progressBar()->value(), 0);

  // Save Data byte for byte: the finished run's options and series, whatever the controls show
  // now (a larger dimension set afterwards does not move the corrected column).
  TempDir dir;
  for (int dimension : {3, 4}) {
    c.dimension->setValue(dimension);
    const std::string path = (dir.path() / ("nr" + std::to_string(dimension) + ".csv")).string();
    platform.AnswerSaveFile(path);
    platform.Expect(MessageKind::Information,
                    "Noise reduction results have been saved successfully. It is recommended "
                    "that you use MS Excel or any other spreadsheet reader to view the results "
                    "that you've just saved in a file.",
                    "Noise reduction results saved");
    window.saveDataButton()->click();
    const QByteArray text = ReadFile(path);
    EXPECT_EQ(text.toStdString(), prediction::NoiseReductionAnalysis::ResultFile({}, *expected));
    // Both files carry the run's dimension 3 even after the bar was moved to 4.
    EXPECT_TRUE(text.contains("Dimension:, 3\r\nDelay:, 10\r\n")) << dimension;
    // Each data row is the index, the original value and the corrected value, with six decimals
    // and CRLF line ends.
    const std::string row25 = "\r\n25," + FormatFixed(signal[25], 15, 6) + "," +
                              FormatFixed(expected->clean[25], 15, 6) + "\r\n";
    EXPECT_TRUE(text.contains(QByteArray::fromStdString(row25))) << dimension;
  }
  // One save dialog is recorded per Save Data click.
  ASSERT_EQ(platform.dialogs.size(), 2u);
  EXPECT_EQ(platform.dialogs[0].title, "Save Noise Reduction Results");
  EXPECT_EQ(platform.dialogs[0].initialName, "NoiseReductionResults");

  // Showing again starts from the defaults.
  window.hide();
  // Showing the window again resets the controls, empties the chart and disables Save Data.
  window.show();
  EXPECT_EQ(c.eDimension->text(), "3");
  EXPECT_EQ(c.eNoise->text(), "");
  EXPECT_EQ(chart->pointCount(0), 0);
  EXPECT_FALSE(window.saveDataButton()->isEnabled());
}

TEST_F(NoiseReductionWindow, LegendAboveThePlotShowsEachSeriesColourFromTheStart) {
  TFormNoiseReduction& window = Show(NoisyHenon(600));
  ChartView* chart = window.chart();
  // Legend icon colours are taken before any run, when no points exist yet.
  EXPECT_TRUE(tesmar::testing::LegendAbovePlot(*chart));
  const QColor before[2] = {tesmar::testing::LegendIconColor(*chart, 0),
                            tesmar::testing::LegendIconColor(*chart, 1)};
  Controls(window).reduce->click();
  for (int k = 0; k < 2; ++k) {
    ASSERT_GT(chart->pointCount(k), 0) << k;
    // The icons already have the colours the run's points get, and keep them afterwards.
    EXPECT_EQ(before[k], chart->point(k, 0).color) << k;
    EXPECT_EQ(tesmar::testing::LegendIconColor(*chart, k), before[k]) << k;
  }
}

TEST_F(NoiseReductionWindow, RougherResultAndTooFewNeighbours) {
  TFormNoiseReduction& window = Show(NoisySines(1500));
  Controls c(window);
  // Delay 1 on the sines, with the default dimension 3 and 10 neighbours, which the engine call
  // below repeats as {3, 1, 10}.
  c.delay->setValue(1);
  c.reduce->click();
  NullFeedback quiet;
  const auto rough = prediction::NoiseReductionRun(signal, {3, 1, 10}, quiet).result;
  ASSERT_TRUE(rough && rough->change);
  // A positive change means the forecasts are rougher than the series, shown under "increased" in
  // red.
  ASSERT_GT(*rough->change, 0);
  EXPECT_EQ(c.labelNoise->text(), "Noise increased by");
  EXPECT_EQ(c.labelNoise->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_EQ(c.eNoise->text().toStdString(), FormatFixed(*rough->change, 5, 2));

  // As many neighbours as the bar allows is one more than there are candidates.
  c.delay->setValue(10);
  c.neighbors->setValue(c.neighbors->maximum());
  // The warning must come from this run, whose neighbour count has no matching set of candidates.
  platform.Expect(MessageKind::Warning, prediction::kTooFewNeighborsText, "Prediction stopped");
  c.reduce->click();
  EXPECT_EQ(window.chart()->pointCount(0), 0);
  EXPECT_EQ(c.labelNoise->text(), "Noise reduced by");
  EXPECT_EQ(c.labelNoise->palette().color(QPalette::WindowText), QColor(Qt::black));
  // The stopped run leaves the chart empty and the box at 0.00 under the black "reduced" label.
  EXPECT_EQ(c.eNoise->text(), "0.00");
  EXPECT_TRUE(window.saveDataButton()->isEnabled());
}

// A run with nothing to show says why; with no corrected value there is nothing to export.
TEST_F(NoiseReductionWindow, RunsWithNothingToShowSayWhy) {
  // Ten values cannot give any query at the defaults, as the expected text spells out.
  TFormNoiseReduction& window = Show(Make({1, 4, 2, 8, 5, 7, 3, 6, 9, 0}));
  Controls c(window);
  platform.Expect(MessageKind::Warning,
                  "There is nothing to correct: with dimension 3 and delay 10 a value needs 21 "
                  "values before it, and the series has 10. Choose a smaller dimension or delay.",
                  "Noise Reduction");
  c.reduce->click();
  EXPECT_EQ(window.chart()->pointCount(0), 0);
  EXPECT_TRUE(c.eNoise->text().isEmpty());
  // No corrected value, so none of the export buttons is enabled.
  for (QPushButton* b : {window.saveDataButton(), window.saveChartButton(), window.printButton()})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

  // A ramp is corrected exactly, but differences that are all equal have no noise level.
  std::vector<double> ramp(200);
  // A ramp 0, 1, ..., 199 has every successive difference equal to 1.
  for (std::size_t k = 0; k < ramp.size(); ++k) ramp[k] = static_cast<double>(k);
  // The window is closed before the fixture signal is replaced, so showing it again reads the
  // ramp.
  window.reject();
  signal = Make(ramp);
  window.show();
  // Showing again restored dimension 3, so it is set to 1 after the show.
  c.dimension->setValue(1);
  platform.Expect(MessageKind::Information,
                  "The successive differences of the series are all equal, so its noise level is "
                  "zero and no percentage of it can be given.",
                  "Noise Reduction");
  c.reduce->click();
  // The corrected series is drawn even though no percentage can be shown.
  EXPECT_GT(window.chart()->pointCount(1), 0);
  EXPECT_TRUE(c.eNoise->text().isEmpty());
  EXPECT_TRUE(window.saveDataButton()->isEnabled());
}

TEST_F(NoiseReductionWindow, CancelStopsARunThatKeepsTheWindowAlive) {
  // Sixty thousand values make the run long enough to report several progress values before it
  // ends.
  TFormNoiseReduction& window = Show(NoisyHenon(60000));
  Controls c(window);
  std::vector<int> seen;
  // The handler runs during the reduction and presses Cancel once progress reaches 2.
  QObject::connect(window.progressBar(), &QProgressBar::valueChanged, &window, [&](int v) {
    seen.push_back(v);
    if (v >= 2) window.cancelButton()->click();
  });
  c.reduce->click();
  ASSERT_GE(seen.size(), 2u);
  // The second-to-last value is the one that triggered Cancel, so it lies between 2 and 99.
  EXPECT_GE(seen[seen.size() - 2], 2);
  EXPECT_LT(seen[seen.size() - 2], 100);
  EXPECT_EQ(seen.back(), 0);  // the bar is emptied, so that the window reopens without it
  // Cancel also closes the window.
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.chart()->pointCount(0), 0);  // Cancel clears both series
  EXPECT_EQ(window.chart()->pointCount(1), 0);
  EXPECT_FALSE(window.saveDataButton()->isEnabled());
}

}  // namespace
}  // namespace tesmar::ui
