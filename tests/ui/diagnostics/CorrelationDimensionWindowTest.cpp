/*
 * Drives the correlation dimension window through its scroll bars, sliders and buttons. It checks
 * what the window charts, saves and refuses against ComputeCorrelationDimension and CdResultFile
 * run on the same signal. The ShownWindow fixture shows the window for a signal and supplies the
 * `signal` and recording `platform` these tests use. Each expected message box is registered with
 * platform.Expect before the click that raises it. Cancellation is tested by clicking the cancel
 * button from a timer while a calculate click is still running.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <random>

#include "RecordingPlatform.h"
#include "ShownWindow.h"
#include "TempDir.h"
#include "engine/diagnostics/CorrelationDimension.h"
#include "engine/views/ResultsFile.h"
#include "ui/common/ChartView.h"
#include "ui/diagnostics/TFormCorrelationDimension.h"

namespace tesmar::ui {
namespace {

using tesmar::testing::RecordingPlatform;
using tesmar::testing::TempDir;

// Uniform values in [-1, 1) from a fixed seed, so every run sees the same series and the engine's
// expected results match the window's exactly.
Signal Noise(int n) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> dist(-1, 1);
  std::vector<float> v(static_cast<std::size_t>(n));
  for (auto& x : v) x = dist(gen);
  Signal s;
  s.Assign(v.data(), n, SignalSource::DataFile);
  return s;
}

// Finds the option controls by object name; a renamed widget leaves its pointer null here.
struct Controls {
  explicit Controls(TFormCorrelationDimension& w)
      : minDim(w.findChild<QScrollBar*>("ScrollMinDimension")),
        maxDim(w.findChild<QScrollBar*>("ScrollMaxDimension")),
        delay(w.findChild<QScrollBar*>("ScrollDelay")),
        speed(w.findChild<QSlider*>("TrackSpeed")),
        radius(w.findChild<QSlider*>("TrackRadius")),
        calculate(w.findChild<QPushButton*>("BitCalculateCD")) {}
  QScrollBar *minDim, *maxDim, *delay;
  QSlider *speed, *radius;
  QPushButton* calculate;
};

// After a failed open the expectation marks the test failed and readAll returns an empty array, so
// a missing file shows as a content mismatch.
QByteArray ReadAll(const std::string& path) {
  QFile f(QString::fromStdString(path));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

class CorrelationDimensionWindow : public tesmar::testing::ShownWindow<TFormCorrelationDimension> {
};

TEST_F(CorrelationDimensionWindow, RunsChartsSavesAndKeepsOptionsBetweenShowings) {
  TFormCorrelationDimension& window = Show(Noise(1500));
  Controls c(window);
  for (auto [name, text] :
       {std::pair{"EMinDimension", "1"}, {"EMaxDimension", "10"}, {"EDelay", "17"}})
    EXPECT_EQ(window.findChild<QLineEdit*>(name)->text(), text) << name;
  EXPECT_EQ(c.speed->value(), 1);
  EXPECT_EQ(c.radius->value(), 1);
  EXPECT_FALSE(window.saveDataButton()->isEnabled());

  // Each scroll bar rewrites its edit, as the delay check shows; these five values are the
  // settings the engine call below is given.
  c.minDim->setValue(2);
  c.maxDim->setValue(6);
  c.delay->setValue(3);
  c.speed->setValue(2);
  c.radius->setValue(4);
  EXPECT_EQ(window.findChild<QLineEdit*>("EDelay")->text(), "3");
  c.calculate->click();
  // Dimensions 2 through 6 give 6 - 2 + 1 = 5 slopes, one chart point each.
  const auto expected = diagnostics::ComputeCorrelationDimension(signal, {2, 6, 3, 2, 4});
  ASSERT_TRUE(expected);
  ASSERT_EQ(expected->slopes.size(), 5u);
  ChartView* chart = window.chart();
  ASSERT_EQ(chart->pointCount(0), 5);
  // Points are indexed from 0 while labels name the dimension, so the point at k = 2 is labelled
  // 4.
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(chart->point(0, k).x, k);
    EXPECT_EQ(chart->point(0, k).y, expected->slopes[static_cast<std::size_t>(k)]);
    EXPECT_EQ(chart->point(0, k).label, QString::number(2 + k));
    EXPECT_EQ(chart->point(0, k).color, ChartView::kNavy);
  }
  EXPECT_TRUE(window.saveDataButton()->isEnabled());
  EXPECT_TRUE(window.saveChartButton()->isEnabled());
  EXPECT_TRUE(window.printButton()->isEnabled());
  EXPECT_EQ(window.progressBar()->value(), 0);

  // The file names the options of the run, whatever the controls show now.
  c.minDim->setValue(3);
  TempDir dir;
  const std::string path = (dir.path() / "cd.csv").string();
  // The save dialog is answered with a path in a temporary directory, and the information box is
  // declared before the click that shows it.
  platform.AnswerSaveFile(path);
  platform.Expect(MessageKind::Information, ResultsSavedText("Correlation dimension"),
                  "Correlation dimension results saved");
  window.saveDataButton()->click();
  // CdResultFile takes the option strings with radius before speed; the contains check pins the
  // header lines and their CRLF endings, so a swap between the two is caught.
  EXPECT_EQ(ReadAll(path).toStdString(),
            diagnostics::CdResultFile("2", "6", "3", "4", "2", 2, expected->slopes));
  EXPECT_TRUE(ReadAll(path).contains(
      "Min Dimension:, 2\r\nMax Dimension:, 6\r\nTime Delay:, 3\r\nMax Radius:, 4\r\n"
      "Speed vs. Accuracy:, 2\r\n"));

  // A new showing keeps the options (minimum 3, radius 4) but clears the chart and disables the
  // exports.
  window.hide();
  window.show();
  EXPECT_EQ(window.findChild<QLineEdit*>("EMinDimension")->text(), "3");
  EXPECT_EQ(c.radius->value(), 4);
  EXPECT_EQ(chart->pointCount(0), 0);
  EXPECT_FALSE(window.saveDataButton()->isEnabled());
  EXPECT_FALSE(window.printButton()->isEnabled());
  EXPECT_TRUE(c.calculate->isEnabled());
}

TEST_F(CorrelationDimensionWindow, ValueLabelsStayInsideThePlotArea) {
  TFormCorrelationDimension& window = Show(Noise(1500));
  Controls c(window);
  c.maxDim->setValue(12);
  c.calculate->click();
  ChartView* chart = window.chart();
  // Raising the maximum from 1 to 12 gives up to 12 points, so labels near both edges of the plot
  // are checked.
  ASSERT_GE(chart->pointCount(0), 10);
  const QImage image = chart->render();  // as Save Chart writes it
  const QRect area = chart->plot()->axisRect()->rect();
  for (int k = 0; k < chart->pointCount(0); ++k) {
    const QRectF label = chart->valueLabelRect(0, k);
    ASSERT_FALSE(label.isEmpty()) << k;
    EXPECT_TRUE(QRectF(area).contains(label)) << k;
    // More than 5 pixels darker than grey 100 inside the label rectangle means text, not only
    // background.
    int ink = 0;  // the value is drawn there
    for (int y = int(label.top()); y < int(label.bottom()); ++y)
      for (int x = int(label.left()); x < int(label.right()); ++x)
        ink += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(ink, 5) << k;
  }
}

TEST_F(CorrelationDimensionWindow, RefusalsAndAShortSignal) {
  TFormCorrelationDimension& window = Show(Noise(40));
  Controls c(window);
  // A minimum above the maximum is refused with the order message.
  c.minDim->setValue(5);
  c.maxDim->setValue(4);
  platform.Expect(MessageKind::Error, diagnostics::kCdOrderText, "Invalid options");
  c.calculate->click();
  c.minDim->setValue(1);
  c.maxDim->setValue(20);
  c.delay->setValue(2);  // 40 - 20 * 2 = 0
  platform.Expect(MessageKind::Error, diagnostics::kCdNotEnoughDataText, "Invalid options");
  c.calculate->click();
  EXPECT_EQ(window.chart()->pointCount(0), 0);
  EXPECT_FALSE(window.saveDataButton()->isEnabled());

  // With a wide fit the higher dimensions' closest pairs lie too far out: the lower ones stay.
  c.maxDim->setValue(10);
  c.delay->setValue(1);
  c.radius->setValue(30);
  // Radius 30 makes the engine stop early with TooShort after some slopes; the window charts
  // those, shows the error and keeps every export off.
  const auto expected = diagnostics::ComputeCorrelationDimension(signal, {1, 10, 1, 1, 30});
  ASSERT_EQ(expected->stop, diagnostics::CdFit::TooShort);
  ASSERT_GT(expected->slopes.size(), 0u);
  platform.Expect(MessageKind::Error,
                  "The length of the signal is too short to calculate correlation dimension.",
                  "Signal too short");
  c.calculate->click();
  EXPECT_EQ(window.chart()->pointCount(0), static_cast<int>(expected->slopes.size()));
  EXPECT_FALSE(window.saveDataButton()->isEnabled());
  EXPECT_FALSE(window.saveChartButton()->isEnabled());
  EXPECT_TRUE(c.calculate->isEnabled());

  // All of x_1..x_{C-1} equal: the bin width is 0, reported instead of divided by.
  std::vector<float> flat(100, 1.0f);
  Signal constant;
  constant.Assign(flat.data(), 100, SignalSource::DataFile);
  // A second window on a constant 100-point series, built with the fixture's platform so its box
  // is recorded too.
  TFormCorrelationDimension flatWindow(constant, platform, nullptr);
  flatWindow.show();
  flatWindow.findChild<QScrollBar*>("ScrollDelay")->setValue(1);
  platform.Expect(MessageKind::Error, diagnostics::kCdFlatText, "Constant signal");
  bool exportsBehindTheBox = true;
  // whileShown runs while the error box is up, recording whether Save Data was already off at that
  // moment; it is reset afterwards so later boxes do not call into this lambda.
  platform.whileShown = [&] { exportsBehindTheBox = flatWindow.saveDataButton()->isEnabled(); };
  flatWindow.findChild<QPushButton*>("BitCalculateCD")->click();
  platform.whileShown = nullptr;
  EXPECT_EQ(flatWindow.chart()->pointCount(0), 0);
  EXPECT_FALSE(exportsBehindTheBox);
  EXPECT_FALSE(flatWindow.saveDataButton()->isEnabled());
}

TEST_F(CorrelationDimensionWindow, CancelStopsTheRunAndClosesTheWindow) {
  // 40000 points keep the run long enough for the 300 ms timer to fire, which needs the calculate
  // click to process events while it works.
  TFormCorrelationDimension& window = Show(Noise(40000));
  // A fit over most of the range takes the pass over all pairs: seconds, not a blink.
  Controls(window).radius->setValue(30);
  QTimer::singleShot(300, &window, [&] { window.cancelButton()->click(); });
  window.findChild<QPushButton*>("BitCalculateCD")->click();
  // Cancel hides the window and leaves fewer than the 10 points a full run over dimensions 1 to 10
  // would chart.
  EXPECT_FALSE(window.isVisible());
  EXPECT_LT(window.chart()->pointCount(0), 10);
  EXPECT_FALSE(window.saveDataButton()->isEnabled());
}

}  // namespace
}  // namespace tesmar::ui
