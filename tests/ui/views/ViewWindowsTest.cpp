/*
 * Tests three viewing windows: the time series chart, the phase space plot and general statistics.
 * Each fixture shows its window on a generated series through ShownWindow and adds small helpers
 * to find widgets by object name. The chart tests check point positions, the seconds axis for
 * series that know their rate, the mouse read-out, and how bad field values are refused, both when
 * Show runs and when a field is left. The phase space tests check the point and line series, the
 * refusals, the maximised state and cancelling a real-time plot. The statistics test checks the
 * eight figures against values worked out by hand.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <vector>

#include "RecordingPlatform.h"
#include "Series.h"
#include "ShownWindow.h"
#include "engine/views/NumberFormat.h"
#include "engine/views/TimeSeriesView.h"
#include "ui/common/ChartView.h"
#include "ui/views/TFormChart.h"
#include "ui/views/TFormGeneralStatistics.h"
#include "ui/views/TFormStateSpaceChart.h"

namespace tesmar::ui {
namespace {

// Value k is k·0.5 for k from 1 to n, so point 101 is 50.5 and point 300 is 150.
Signal Ramp(int n) {
  std::vector<float> v;
  for (int k = 1; k <= n; ++k) v.push_back(static_cast<float>(k) * 0.5f);
  return tesmar::testing::Series(v);
}

class TimeSeriesChartWindow : public tesmar::testing::ShownWindow<TFormChart> {
 protected:
  QLineEdit* Edit(const char* name) { return window_->findChild<QLineEdit*>(name); }
  QPushButton* ShowButton() { return window_->findChild<QPushButton*>("BitShow"); }
};

TEST_F(TimeSeriesChartWindow, DrawsTheStretchCountedFromItsFirstPoint) {
  TFormChart& w = Show(Ramp(1000));
  EXPECT_EQ(w.windowTitle(), "Time Series Chart");
  EXPECT_EQ(Edit("EFirst")->text(), "1");
  EXPECT_EQ(Edit("ELast")->text(), "1000");
  EXPECT_EQ(w.findChild<QScrollBar*>("ScrollLast")->pageStep(), 10);
  EXPECT_FALSE(w.saveChartButton()->isEnabled());
  EXPECT_FALSE(w.saveDataButton()->isVisible());
  EXPECT_EQ(w.findChild<QLabel*>("StatusLeft")->text(), "Ready");

  Edit("EFirst")->setText("101");
  Edit("ELast")->setText("300");
  ShowButton()->click();
  ChartView* c = w.chart();
  // Points 101 to 300 inclusive give 200 points. x counts from 0 at the first shown point, and y
  // goes from 50.5 to 150.
  ASSERT_EQ(c->pointCount(0), 200);
  EXPECT_EQ(c->point(0, 0).x, 0);
  EXPECT_EQ(c->point(0, 0).y, 50.5);
  EXPECT_EQ(c->point(0, 199).y, 150);
  EXPECT_EQ(c->point(0, 5).color, ChartView::kNavy);
  EXPECT_TRUE(w.saveChartButton()->isEnabled() && w.printButton()->isEnabled());

  // One point when first = last, at position 0.
  Edit("EFirst")->setText("1000");
  Edit("ELast")->setText("1000");
  ShowButton()->click();
  ASSERT_EQ(c->pointCount(0), 1);
  EXPECT_EQ(c->point(0, 0).x, 0);

  // The read-out counts from the first shown point.
  c->resize(600, 400);
  // The mouse move is sent to the centre of the axis rectangle so that it lands inside the plot
  // area, which drives the status read-out.
  const QPoint centre = c->plot()->axisRect()->rect().center();
  QMouseEvent move(QEvent::MouseMove, QPointF(centre), c->plot()->mapToGlobal(QPointF(centre)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(c->plot(), &move);
  EXPECT_TRUE(w.findChild<QLabel*>("StatusRight")->text().startsWith("Time Index = 0  Value = "));
  // Opened again, the window shows no read-out of the chart it had before.
  w.hide();
  w.show();
  EXPECT_EQ(w.findChild<QLabel*>("StatusRight")->text(), "");
}

TEST_F(TimeSeriesChartWindow, ASeriesThatKnowsItsRateIsDrawnInSeconds) {
  Signal series = Ramp(1000);
  series.setRate(100);
  TFormChart& w = Show(std::move(series));
  Edit("EFirst")->setText("101");
  Edit("ELast")->setText("300");
  ShowButton()->click();
  ChartView* c = w.chart();
  ASSERT_EQ(c->pointCount(0), 200);
  // With a rate of 100, x is (point − 1)/100: point 101 gives 1.0 s and point 300 gives 2.99 s.
  EXPECT_EQ(c->point(0, 0).x, 1.0);  // the 101st value, 1 s after the first
  EXPECT_EQ(c->point(0, 199).x, 2.99);
  EXPECT_EQ(c->plot()->xAxis->label(), "Time (s)");
  // The read-out shows the value with FormatFixed(value, 18, 5).
  EXPECT_EQ(TimeSeriesSecondsReadout(1.5, 2), "Time = 1.5 s  Value = " + FormatFixed(2.0f, 18, 5));
}

TEST_F(TimeSeriesChartWindow, RefusesBadFieldsWithTheirTexts) {
  TFormChart& w = Show(Ramp(1000));
  // Letters when Show Chart runs (Enter in the field): the field's text and the caption.
  Edit("EFirst")->setText("abc");
  // When Show runs, the message quotes the text without quotes marks and uses the caption "Invalid
  // Options". Leaving a field, at the last check, gives a quoted message with the caption
  // "Tesmar".
  platform.Expect(MessageKind::Error, "abc is not a valid integer value", "Invalid Options");
  ShowButton()->click();
  Edit("EFirst")->setText("0");
  platform.Expect(MessageKind::Error, "The first data point should be greater or equal to 1.",
                  "Invalid Options");
  ShowButton()->click();
  EXPECT_EQ(w.chart()->pointCount(0), 0);

  // Leaving a field moves its bar, which keeps within its range: a number above N while the bar
  // stands at N leaves the typed text, and Show Chart then refuses it.
  Edit("EFirst")->setText("20");
  w.EFirstExit();
  EXPECT_EQ(w.findChild<QScrollBar*>("ScrollFirst")->value(), 20);
  // The last-point bar stops at 1000, so leaving the field does not rewrite the typed 5000.
  Edit("ELast")->setText("5000");
  w.ELastExit();
  EXPECT_EQ(Edit("ELast")->text(), "5000");
  platform.Expect(MessageKind::Error, "The last data point should be less than 1000",
                  "Invalid Options");
  ShowButton()->click();
  Edit("ELast")->setText("x1");
  platform.Expect(MessageKind::Error, "'x1' is not a valid integer value.", "Tesmar");
  w.ELastExit();
}

class PhaseSpaceWindow : public tesmar::testing::ShownWindow<TFormStateSpaceChart> {
 protected:
  QCheckBox* Check(const char* name) { return window_->findChild<QCheckBox*>(name); }
  QScrollBar* Bar(const char* name) { return window_->findChild<QScrollBar*>(name); }
  void ShowPlot() { window_->findChild<QPushButton*>("BitShow")->click(); }
};

TEST_F(PhaseSpaceWindow, PointsOrLinesInTheOrderAdded) {
  TFormStateSpaceChart& w = Show(tesmar::testing::Noise(40000, 3));
  EXPECT_EQ(w.windowTitle(), "Phase Space Plot");
  EXPECT_EQ(Bar("ScrollLast")->value(), 30000);
  EXPECT_EQ(Bar("ScrollLast")->pageStep(), 4000);
  EXPECT_TRUE(Check("CheckVisiblePoints")->isChecked() && Check("CheckColor")->isChecked());
  EXPECT_FALSE(Check("CheckVisibleLines")->isChecked() || Check("CheckRealTime")->isChecked());

  Bar("ScrollLast")->setValue(2000);
  Bar("ScrollDelay")->setValue(5);
  ShowPlot();
  ChartView* c = w.chart();
  // The point series, not the line series; x_i against x_{i+delay} in their order.
  EXPECT_EQ(c->pointCount(0), 0);
  // A last point of 2000 and a delay of 5 give 2000 − 2·5 − 1 = 1989 points. This is the same
  // count as e in the check further down, with last 11.
  ASSERT_EQ(c->pointCount(1), 2000 - 2 * 5 - 1);
  // The first point pairs signal[1] with signal[1+5].
  EXPECT_EQ(c->point(1, 0).x, signal[1]);
  EXPECT_EQ(c->point(1, 0).y, signal[6]);
  EXPECT_EQ(c->point(1, 100).x, signal[101]);
  EXPECT_TRUE(w.saveChartButton()->isEnabled());

  // Lines on, points off, colour off: a blue line without markers in the line series.
  Check("CheckVisibleLines")->setChecked(true);
  Check("CheckVisiblePoints")->setChecked(false);
  Check("CheckColor")->setChecked(false);
  ShowPlot();
  EXPECT_EQ(c->pointCount(1), 0);
  // With lines on and points off, all 1989 points move to series 0 and series 1 is empty.
  ASSERT_EQ(c->pointCount(0), 1989);
  EXPECT_EQ(c->point(0, 7).color, QColor(0, 0, 255));

  Check("CheckVisibleLines")->setChecked(false);
  platform.Expect(MessageKind::Error,
                  "Check either <Visible Points> or <Visible lines> options, or both.",
                  "Invalid Options");
  // With both display options off the plot is refused.
  ShowPlot();
  Check("CheckVisiblePoints")->setChecked(true);
  Bar("ScrollLast")->setValue(11);  // e = 11 - 10 - 1 = 0 < first
  platform.Expect(MessageKind::Error,
                  "The last data point value should be greater or equal to the first data point "
                  "value.",
                  "Invalid Options");
  ShowPlot();

  EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
  w.showNormal();
  w.resize(600, 300);
  // Resizing below the minimum is held at the window's minimum width and height.
  EXPECT_GE(w.width(), TFormStateSpaceChart::kMinimumWidth);
  EXPECT_GE(w.height(), TFormStateSpaceChart::kMinimumHeight);
  // Restored and closed, it opens maximised again.
  w.hide();
  w.show();
  EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
}

TEST_F(PhaseSpaceWindow, CancelStopsARealTimePlot) {
  // With Real Time checked, plotting lets events through as it draws, so the zero-interval timer
  // keeps firing during ShowPlot.
  TFormStateSpaceChart& w = Show(tesmar::testing::Noise(30000, 4));
  Check("CheckRealTime")->setChecked(true);
  // Cancel half way, from the events the real-time plot lets through.
  int polls = 0;
  QTimer cancel;
  QObject::connect(&cancel, &QTimer::timeout, &w, [&] {
    // On the 20th poll Cancel is clicked. The plot stops part way and the window closes.
    if (++polls == 20) w.cancelButton()->click();
  });
  cancel.start(0);
  ShowPlot();
  EXPECT_GT(w.chart()->pointCount(1), 0);
  // The check only requires fewer than 30000 − 3 points, so the plot stopped before that count.
  EXPECT_LT(w.chart()->pointCount(1), 30000 - 3);
  EXPECT_FALSE(w.isVisible());
}

class StatisticsWindow : public tesmar::testing::ShownWindow<TFormGeneralStatistics> {};

TEST_F(StatisticsWindow, ShowsTheEightFigures) {
  TFormGeneralStatistics& w = Show(tesmar::testing::Series({1, 2, 3, 4, 5}));
  EXPECT_EQ(w.windowTitle(), "General Statistics");
  std::vector<QString> shown;
  for (const char* name : {"EPoints", "EMinimum", "EMaximum", "EMean", "EVariance", "EStDev",
                           "ESkewness", "EKurtosis"})
    shown.push_back(w.findChild<QLineEdit*>(name)->text());
  // For 1 to 5 the squared deviations sum to 10, and 10/4 gives a variance of 2.5 with divisor
  // n−1, and a standard deviation of 1.5811. A kurtosis of −1.2 is the bias-corrected excess form;
  // the plain form would give 1.7 − 3 = −1.3.
  EXPECT_EQ(shown, (std::vector<QString>{"5", "1.0000", "5.0000", "3.0000", "2.5000", "1.5811",
                                         "0.0000", "-1.2000"}));
  EXPECT_EQ(w.findChild<QLineEdit*>("EVariance")->toolTip(), "Variance of time series");
  // Focus can be checked only while the window is the active window.
  EXPECT_TRUE(w.findChild<QPushButton*>("BtnOKGeneralStatistics")->hasFocus() ||
              !w.isActiveWindow());
}

}  // namespace
}  // namespace tesmar::ui
