/*
 * Drives the recurrence histogram window on a sine of period 20, where recurrences are strongest
 * at multiples of the period. The first test runs a calculation, reads the chart and then saves
 * the results to a CSV file. The second test feeds the window two kinds of bad input and checks
 * that each is refused. Each message is registered with the recording platform before the click
 * that should raise it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "RecordingPlatform.h"
#include "ShownWindow.h"
#include "TempDir.h"
#include "engine/rqa/RecurrenceHistogram.h"
#include "engine/views/ResultsFile.h"
#include "ui/common/ChartView.h"
#include "ui/rqa/TFormRecurrenceHistogram.h"

namespace tesmar::ui {
namespace {

using tesmar::testing::RecordingPlatform;
using tesmar::testing::TempDir;

// Builds a signal of n samples of sin(2πk/period), with k counting from 0. For period 20, samples
// k and k+20 are one full turn apart.
Signal Sine(int n, int period) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) v[k] = static_cast<float>(std::sin(2 * M_PI * k / period));
  Signal s;
  s.Assign(v.data(), n, SignalSource::DataFile);
  return s;
}

// Show comes from the ShownWindow base, which shows the window on the given signal and gives the
// test a platform to record against.
class RecurrenceHistogramWindow : public tesmar::testing::ShownWindow<TFormRecurrenceHistogram> {};

TEST_F(RecurrenceHistogramWindow, ChartsPeaksAtThePeriodAndSavesThem) {
  // The defaults follow from the series length: the last point is 1000, and the maximum lag is
  // 500, which is half of 1000.
  TFormRecurrenceHistogram& window = Show(Sine(1000, 20));
  EXPECT_EQ(window.findChild<QLineEdit*>("ELast")->text(), "1000");
  EXPECT_EQ(window.findChild<QLineEdit*>("EMaxLag")->text(), "500");
  EXPECT_FALSE(window.saveDataButton()->isEnabled());

  window.findChild<QPushButton*>("BitCalculateRecurrenceHistogram")->click();
  ChartView* chart = window.chart();
  // The chart holds one point for each lag from 1 to EMaxLag, so point index i stands for lag i+1.
  ASSERT_EQ(chart->pointCount(0), 500);
  EXPECT_EQ(chart->point(0, 19).y, 100.0);  // lag 20: every pair recurs
  EXPECT_EQ(chart->point(0, 39).y, 100.0);
  // Index 9 is lag 10, where the sine is half a turn out of phase.
  EXPECT_LT(chart->point(0, 9).y, 50.0);  // half a period away
  EXPECT_TRUE(window.saveDataButton()->isEnabled());
  EXPECT_TRUE(window.saveChartButton()->isEnabled());

  // Save Data writes the finished run: its options, whatever the controls show now.
  window.findChild<QLineEdit*>("ELast")->setText("900");
  // ELast was changed to 900 just before saving. The file must still show Last Point 1000, taken
  // from the run rather than from the edit box.
  TempDir dir;
  const std::string path = (dir.path() / "h.csv").string();
  platform.AnswerSaveFile(path);
  platform.Expect(MessageKind::Information, ResultsSavedText("Recurrence Histogram"),
                  "Recurrence Histogram results saved");
  window.saveDataButton()->click();
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.startsWith("Parameters\r\n"));
  EXPECT_TRUE(
      text.contains("Dimension:, 3\r\nDelay:, 10\r\nFirst Point:, 1\r\nLast Point:, 1000\r\n"));
  // This is the row for lag 20: the lag, then the percentage with two decimals.
  EXPECT_TRUE(text.contains("\r\n20,100.00\r\n"));
}

TEST_F(RecurrenceHistogramWindow, RefusesBadOptionsWithAnEmptyChart) {
  TFormRecurrenceHistogram& window = Show(Sine(1000, 20));
  // With dimension 3, delay 10 and points 1 to 120 there is too little data, so the run is refused
  // before any point is charted.
  window.findChild<QLineEdit*>("ELast")->setText("120");
  platform.Expect(MessageKind::Error,
                  "There is not enough data for analysis. Either your signal is too short, or you "
                  "selected a too narrow range between the first and the last data point, or the "
                  "time delay and embedding dimension are too high.",
                  "Invalid Options");
  window.findChild<QPushButton*>("BitCalculateRecurrenceHistogram")->click();
  EXPECT_EQ(window.chart()->pointCount(0), 0);
  // A value that does not parse fails in a different place, with its own text and the caption
  // "Tesmar".
  window.findChild<QLineEdit*>("ELast")->setText("12x");
  platform.Expect(MessageKind::Error, "'12x' is not a valid integer value.", "Tesmar");
  window.findChild<QPushButton*>("BitCalculateRecurrenceHistogram")->click();
  // Neither refused run produced results, so there is still nothing to save.
  EXPECT_FALSE(window.saveDataButton()->isEnabled());
}

}  // namespace
}  // namespace tesmar::ui
