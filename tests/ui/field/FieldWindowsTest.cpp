/*
 * Drives the correlation-sum and space-time-separation windows through their widgets and checks
 * each chart, list and saved file against a direct engine run on the fixture's signal. Each test
 * shows a window on a series from tesmar::testing::Henon, sets controls by object name and clicks
 * Calculate. It then reruns the engine with matching settings and a NullFeedback, so the window's
 * output can be compared value for value. The correlation test also drags the fit region and saves
 * through the recording platform.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>

#include "RecordingPlatform.h"
#include "Series.h"
#include "ShownWindow.h"
#include "TempDir.h"
#include "engine/field/CorrelationSum.h"
#include "engine/field/SpaceTimeSeparation.h"
#include "engine/views/ResultsFile.h"
#include "ui/common/ChartView.h"
#include "ui/field/TFormCorrelationSums.h"
#include "ui/field/TFormSpaceTimeSeparation.h"

namespace tesmar::ui {
namespace {

using tesmar::testing::TempDir;

// Fixture that shows a TFormCorrelationSums and gives the tests its signal and recording platform.
class CorrelationSumsWindow : public tesmar::testing::ShownWindow<TFormCorrelationSums> {};

TEST_F(CorrelationSumsWindow, ChartsEachDimensionAndFollowsTheDraggedRegion) {
  TFormCorrelationSums& window = Show(tesmar::testing::Henon(1500));
  // These default bounds are the 1e-4 and 1e-2 that the expected estimates below are computed
  // with.
  EXPECT_EQ(window.findChild<QLineEdit*>("EFitFrom")->text(), "0.0001");
  EXPECT_EQ(window.findChild<QLineEdit*>("EFitTo")->text(), "0.01");
  window.findChild<QSpinBox*>("SpinMaxDimension")->setValue(3);
  window.findChild<QPushButton*>("BitCalculate")->click();

  field::CorrelationSumSettings s;
  s.maxDimension = 3;
  NullFeedback quiet;
  // Only maxDimension is changed from the defaults, so the window's other defaults must match
  // CorrelationSumSettings' own for the comparison to hold.
  const auto expected = field::CorrelationSumAnalysis::Run(signal, s, quiet).result;
  ASSERT_TRUE(expected.has_value());
  auto* list = window.findChild<QListWidget*>("ListEstimates");
  ASSERT_EQ(list->count(), 3);
  for (int k = 0; k < 3; ++k) {
    const field::CorrelationCurve& c = expected->curves[k];
    // Series k holds dimension k + 1 on both the sums chart and the slope chart.
    EXPECT_GT(window.chart()->pointCount(k), 0);
    EXPECT_GT(window.slopeChart()->pointCount(k), 0);
    EXPECT_EQ(
        list->item(k)->text(),
        QString("m = %1:  %2").arg(k + 1).arg(field::ScalingEstimate(c, 1e-4, 1e-2), 0, 'f', 3));
  }
  // With maxDimension 3 only series 0 to 2 are filled, so index 3 stays empty.
  EXPECT_EQ(window.chart()->pointCount(3), 0);
  // The legend names the dimensions charted, and no other series.
  const QCPLegend* legend = window.chart()->plot()->legend;
  EXPECT_TRUE(legend->visible());
  ASSERT_EQ(legend->itemCount(), 3);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(static_cast<QCPPlottableLegendItem*>(legend->item(k))->plottable()->name(),
              QString("m = %1").arg(k + 1));

  // Dragging the upper edge widens the region without a new run.
  window.MoveRegionEdge(true, std::log(0.1));
  // The edge is placed at ln 0.1 and the box reads 0.1, so the region lives in natural-log
  // coordinates of the bound.
  EXPECT_EQ(window.findChild<QLineEdit*>("EFitTo")->text(), "0.1");
  EXPECT_EQ(
      list->item(1)->text(),
      QString("m = 2:  %1").arg(field::ScalingEstimate(expected->curves[1], 1e-4, 0.1), 0, 'f', 3));

  TempDir dir;
  const std::string path = (dir.path() / "sums.csv").string();
  // The save answer and the confirmation message are queued before the click that asks for them.
  platform.AnswerSaveFile(path);
  platform.Expect(MessageKind::Information, ResultsSavedText("Correlation Sums"),
                  "Correlation Sums results saved");
  window.saveDataButton()->click();
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Byte for byte the file equals the engine's own ResultFile for the same settings and result.
  EXPECT_EQ(file.readAll().toStdString(), field::CorrelationSumAnalysis::ResultFile(s, *expected));
}

// Fixture that shows a TFormSpaceTimeSeparation on the fixture signal.
class SpaceTimeWindow : public tesmar::testing::ShownWindow<TFormSpaceTimeSeparation> {};

TEST_F(SpaceTimeWindow, DrawsTheLevelsAndMovesTheTheilerMark) {
  TFormSpaceTimeSeparation& window = Show(tesmar::testing::Henon(800));
  window.findChild<QSpinBox*>("SpinMaxSeparation")->setValue(50);
  window.findChild<QPushButton*>("BitCalculate")->click();
  field::SpaceTimeSettings s;
  s.maxSeparation = 50;
  NullFeedback quiet;
  const auto expected = field::SpaceTimeAnalysis::Run(signal, s, quiet).result;
  ASSERT_TRUE(expected.has_value());
  // Series 0 and 9 are the first and tenth levels, which are checked at the last separation.
  for (int q : {0, 9}) {
    ASSERT_EQ(window.chart()->pointCount(q), 50);
    // Point 49 sits at x = 50, so x is the separation and index k is separation k + 1.
    EXPECT_EQ(window.chart()->point(q, 49).x, 50);
    EXPECT_EQ(window.chart()->point(q, 49).y, expected->rows[49].level[q]);
  }
  EXPECT_TRUE(window.saveDataButton()->isEnabled());
  // Moving the Theiler spin box shifts the marked separation with no new Calculate.
  window.findChild<QSpinBox*>("SpinTheiler")->setValue(12);
  EXPECT_EQ(window.markedSeparation(), 12);
}

}  // namespace
}  // namespace tesmar::ui
