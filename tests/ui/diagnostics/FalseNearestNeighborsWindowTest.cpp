/*
 * Exercises the global false nearest neighbours window on Henon series. It covers defaults and
 * focus, a charted run compared with ComputeFalseNearestNeighbors, the saved file and its dialog,
 * refusals, cancelling mid-run and the Kennel criterion through FnnAnalysis. Each test sets scroll
 * bars, sliders or the criterion box, clicks Calculate, then reads the chart, the result edits and
 * the export buttons. Message boxes are declared on the fixture's recording platform before the
 * click that shows them.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include "RecordingPlatform.h"
#include "Series.h"
#include "ShownWindow.h"
#include "TempDir.h"
#include "engine/diagnostics/FalseNearestNeighbors.h"
#include "engine/views/NumberFormat.h"
#include "engine/views/ResultsFile.h"
#include "ui/common/ChartView.h"
#include "ui/diagnostics/TFormFNN.h"

namespace tesmar::ui {
namespace {

using tesmar::testing::RecordingPlatform;
using tesmar::testing::TempDir;

// A Henon series of n points from fixed arguments, so every run gives the same results.
Signal Henon(int n) {
  return tesmar::testing::Henon(n, 0.1, 0.1, 1000);
}

// This helper and Calculate look widgets up by object name and return null if the name is absent.
QString Text(const TFormFNN& w, const char* name) {
  return w.findChild<QLineEdit*>(name)->text();
}

QPushButton* Calculate(const TFormFNN& w) {
  return w.findChild<QPushButton*>("BitCalculateFNN");
}

class FalseNearestNeighborsWindow : public tesmar::testing::ShownWindow<TFormFNN> {};

TEST_F(FalseNearestNeighborsWindow, ChartsTheRunAndSavesIt) {
  TFormFNN& window = Show(Henon(3000));
  EXPECT_EQ(window.windowTitle(), "Global False Nearest Neighbors");
  EXPECT_EQ(Text(window, "EMinDimension"), "1");
  EXPECT_EQ(Text(window, "EMaxDimension"), "10");
  EXPECT_EQ(Text(window, "EDelay"), "10");
  EXPECT_EQ(window.findChild<QSlider*>("TrackSpeed")->value(), 10);
  EXPECT_FALSE(window.saveDataButton()->isEnabled());
  // Calculate holds keyboard focus when the window is shown.
  EXPECT_EQ(window.focusWidget(), Calculate(window));

  window.findChild<QScrollBar*>("ScrollDelay")->setValue(1);
  window.findChild<QScrollBar*>("ScrollMaxDimension")->setValue(5);
  window.findChild<QSlider*>("TrackSpeed")->setValue(1);
  Calculate(window)->click();
  ChartView* chart = window.chart();
  // Matches the controls as set above: dimensions 1 to 5, delay 1, speed 1; five dimensions chart
  // five points labelled 1 to 5.
  diagnostics::FnnSettings s{1, 5, 1, 1};
  const auto expected = diagnostics::ComputeFalseNearestNeighbors(signal, s);
  ASSERT_EQ(chart->pointCount(0), 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(chart->point(0, k).x, k);
    // The chart's y is narrowed to float before the exact comparison with the engine's percentage.
    EXPECT_EQ(static_cast<float>(chart->point(0, k).y), expected->percent[k]);
    EXPECT_EQ(chart->point(0, k).label, QString::number(k + 1));
  }
  EXPECT_EQ(Text(window, "EOptimalEmbedding"), QString::number(expected->bestDimension));
  EXPECT_EQ(Text(window, "EBestPredictability"),
            QString::fromStdString(FormatFixed(expected->bestPercent, 15, 2)));
  EXPECT_TRUE(window.saveDataButton()->isEnabled());
  EXPECT_TRUE(window.printButton()->isEnabled());
  EXPECT_EQ(window.progressBar()->value(), 0);

  // The file names the options of the run, whatever the controls show now.
  window.findChild<QScrollBar*>("ScrollMinDimension")->setValue(3);
  TempDir dir;
  const std::string path = (dir.path() / "fnn.csv").string();
  platform.AnswerSaveFile(path);
  platform.Expect(MessageKind::Information, ResultsSavedText("Global False Nearest Neighbors"),
                  "Global False Nearest Neighbors results saved");
  window.saveDataButton()->click();
  // The dialog record holds the title and suggested file name that Save Data asked with.
  ASSERT_FALSE(platform.dialogs.empty());
  EXPECT_EQ(platform.dialogs.back().title, "Save Global False Nearest Neighbors");
  EXPECT_EQ(platform.dialogs.back().initialName, "GlobalFalseNearestNeighbors");
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file carries the run's minimum 1, not the 3 now on the bar.
  EXPECT_EQ(file.readAll().toStdString(),
            diagnostics::FnnResultFile("1", "5", "1", "1", 1, expected->percent));

  // A new showing resets the options and clears the results.
  window.hide();
  window.show();
  // Unlike the correlation dimension window, this one puts its options back to the defaults.
  EXPECT_EQ(Text(window, "EMaxDimension"), "10");
  EXPECT_EQ(Text(window, "EOptimalEmbedding"), "");
  EXPECT_EQ(chart->pointCount(0), 0);
  EXPECT_FALSE(window.saveChartButton()->isEnabled());
}

// Each refusal leaves Calculate enabled so the options can be corrected and run again.
TEST_F(FalseNearestNeighborsWindow, RefusesBadOptionsAndKeepsCalculateUsable) {
  TFormFNN& window = Show(Henon(52));
  window.findChild<QScrollBar*>("ScrollMinDimension")->setValue(6);
  window.findChild<QScrollBar*>("ScrollMaxDimension")->setValue(5);
  platform.Expect(MessageKind::Error, diagnostics::kFnnOrderText, "Invalid options");
  Calculate(window)->click();
  EXPECT_TRUE(Calculate(window)->isEnabled());

  // 52 - 6 * 10 < 2; with 5 dimensions 52 - 50 = 2 runs and charts one point.
  window.findChild<QScrollBar*>("ScrollMaxDimension")->setValue(6);
  platform.Expect(MessageKind::Error, diagnostics::kFnnTooShortText, "Invalid options");
  Calculate(window)->click();
  EXPECT_EQ(window.chart()->pointCount(0), 0);
  EXPECT_FALSE(window.saveDataButton()->isEnabled());
  EXPECT_TRUE(Calculate(window)->isEnabled());

  // Minimum and maximum 5 is the longest embedding 52 points allow with delay 10; its single point
  // becomes the optimal embedding.
  window.findChild<QScrollBar*>("ScrollMinDimension")->setValue(5);
  window.findChild<QScrollBar*>("ScrollMaxDimension")->setValue(5);
  Calculate(window)->click();
  ASSERT_EQ(window.chart()->pointCount(0), 1);
  EXPECT_EQ(Text(window, "EOptimalEmbedding"), "5");
}

TEST_F(FalseNearestNeighborsWindow, CancelKeepsFinishedDimensionsAndCloses) {
  TFormFNN& window = Show(Henon(20000));
  window.findChild<QScrollBar*>("ScrollDelay")->setValue(1);
  // Maximum dimension 100 on 20000 points makes a long run; the poll timer fires only because the
  // click's run processes events.
  window.findChild<QScrollBar*>("ScrollMaxDimension")->setValue(100);
  window.findChild<QSlider*>("TrackSpeed")->setValue(1);
  // Cancel once the first point is in the chart.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // Cancels as soon as one point is charted, so at least one and fewer than 100 remain.
    if (window.chart()->pointCount(0) > 0) window.cancelButton()->click();
  });
  poll.start(5);
  Calculate(window)->click();
  poll.stop();
  EXPECT_GE(window.chart()->pointCount(0), 1);
  EXPECT_LT(window.chart()->pointCount(0), 100);
  EXPECT_FALSE(window.saveDataButton()->isEnabled());
  EXPECT_FALSE(window.saveChartButton()->isEnabled());
  // A cancelled run reports no optimal embedding and keeps exports off even though its points stay
  // charted.
  EXPECT_EQ(Text(window, "EOptimalEmbedding"), "");
  EXPECT_FALSE(window.isVisible());
}

TEST_F(FalseNearestNeighborsWindow, RunsKennelsTestWithItsOptions) {
  TFormFNN& window = Show(Henon(2000));
  auto* criterion = window.findChild<QComboBox*>("ComboCriterion");
  // The Kennel options are the group that holds the Theiler spin box, found as that box's parent.
  auto* kennelOptions = window.findChild<QSpinBox*>("SpinTheiler")->parentWidget();
  EXPECT_EQ(criterion->currentText(), "Next-sample test");
  EXPECT_FALSE(kennelOptions->isVisible());
  EXPECT_TRUE(window.findChild<QLabel*>("LabelCriterion")->text().contains("not Kennel's"));

  // Index 1 selects Kennel's test and shows its options.
  criterion->setCurrentIndex(1);
  EXPECT_TRUE(kennelOptions->isVisible());
  window.findChild<QSpinBox*>("SpinTheiler")->setValue(5);
  window.findChild<QScrollBar*>("ScrollDelay")->setValue(1);
  window.findChild<QScrollBar*>("ScrollMaxDimension")->setValue(4);
  window.findChild<QSlider*>("TrackSpeed")->setValue(1);
  Calculate(window)->click();
  diagnostics::FnnSettings s{1, 4, 1, 1};
  s.criterion = diagnostics::FnnCriterion::Kennel;
  s.theiler = 5;
  NullFeedback quiet;
  // The expected result adds the Kennel criterion and Theiler 5 to the same settings and runs
  // FnnAnalysis::Run with a NullFeedback.
  const auto expected = diagnostics::FnnAnalysis::Run(signal, s, quiet).result;
  ASSERT_EQ(window.chart()->pointCount(0), 4);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(static_cast<float>(window.chart()->point(0, k).y), expected->percent[k]);
  EXPECT_EQ(Text(window, "EOptimalEmbedding"), "2");

  TempDir dir;
  const std::string path = (dir.path() / "kennel.csv").string();
  platform.AnswerSaveFile(path);
  platform.Expect(MessageKind::Information, ResultsSavedText("Global False Nearest Neighbors"),
                  "Global False Nearest Neighbors results saved");
  window.saveDataButton()->click();
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Matching FnnAnalysis::ResultFile for the Kennel settings shows the criterion options reach the
  // saved file.
  EXPECT_EQ(file.readAll().toStdString(), diagnostics::FnnAnalysis::ResultFile(s, *expected));
}

}  // namespace
}  // namespace tesmar::ui
