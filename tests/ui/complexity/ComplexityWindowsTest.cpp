// The complexity windows driven through their widgets: the values, the charts, the fit markers
// and the files Save Data writes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>

#include "RecordingPlatform.h"
#include "Series.h"
#include "ShownWindow.h"
#include "TempDir.h"
#include "engine/complexity/Complexity.h"
#include "engine/complexity/Dfa.h"
#include "engine/complexity/Lyapunov.h"
#include "engine/complexity/PermutationEntropy.h"
#include "engine/complexity/SampleEntropy.h"
#include "engine/views/ResultsFile.h"
#include "ui/common/ChartView.h"
#include "ui/complexity/TFormEntropyFluctuation.h"
#include "ui/complexity/TFormLyapunovExponent.h"

namespace tesmar::ui {
namespace {

using namespace complexity;
using tesmar::testing::TempDir;

// Gives an empty string when the file cannot be opened, so a missing file fails the comparison
// instead of aborting the test.
std::string ReadFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Expected texts go through Number, so the comparison uses its formatting rather than QString's
// default.
QString Text(double v) {
  return QString::fromStdString(Number(v));
}

// The save path answer and the expected information message must be queued before the click,
// because the click prompts for a file and reports success before it returns.
template <class W>
void SaveDataTo(W& window, tesmar::testing::RecordingPlatform& platform, const std::string& path,
                const std::string& analysis) {
  platform.AnswerSaveFile(path);
  platform.Expect(MessageKind::Information, ResultsSavedText(analysis),
                  ResultsSavedCaption(analysis));
  window.saveDataButton()->click();
}

// Show builds and shows the window on the given series; signal, platform and window_ come from the
// ShownWindow fixture.
class EntropyFluctuationWindow : public tesmar::testing::ShownWindow<TFormEntropyFluctuation> {};

TEST_F(EntropyFluctuationWindow, EachMeasureShowsItsValuesAndSaveDataWritesTheLastOne) {
  TFormEntropyFluctuation& w = Show(tesmar::testing::Henon(3000));
  const auto edit = [&](const char* name) { return w.findChild<QLineEdit*>(name); };
  const auto spin = [&](const char* name) { return w.findChild<QSpinBox*>(name); };
  const auto click = [&](const char* name) { w.findChild<QPushButton*>(name)->click(); };
  EXPECT_EQ(w.windowTitle(), "Entropy and Fluctuation");
  EXPECT_EQ(spin("SpinDfaMaxBox")->value(), 750);  // N div 4
  EXPECT_FALSE(w.saveDataButton()->isEnabled());
  TempDir dir;
  NullFeedback quiet;

  click("BitCalculateSampEn");
  // Rerunning the engine with {} settings assumes the window's untouched fields match those
  // defaults.
  const auto se = SampEnAnalysis::Run(signal, {}, quiet).result.value();
  EXPECT_EQ(edit("ESampleEntropy")->text(), Text(se.sampleEntropy));
  EXPECT_EQ(edit("EMatchesM1")->text(), QString::number(se.matchesM1));
  // An entropy draws no chart: there is nothing to save or print as one yet.
  EXPECT_TRUE(w.saveDataButton()->isEnabled());
  EXPECT_FALSE(w.saveChartButton()->isEnabled());
  EXPECT_FALSE(w.printButton()->isEnabled());

  spin("SpinPermEnOrder")->setValue(4);
  click("BitCalculatePermEn");
  // The 4 matches the order set on the spin box just above.
  const auto pe = PermEnAnalysis::Run(signal, {4, 1}, quiet).result.value();
  EXPECT_EQ(edit("ENormalizedPermutationEntropy")->text(), Text(pe.normalized));
  EXPECT_EQ(edit("EPatterns")->text(), QString::number(pe.counts.size()));
  const std::string permFile = (dir.path() / "perm.csv").string();
  SaveDataTo(w, platform, permFile, "Permutation Entropy");
  EXPECT_EQ(ReadFile(permFile), PermEnAnalysis::ResultFile({4, 1}, pe));

  spin("SpinDfaOrder")->setValue(2);
  spin("SpinDfaBoxes")->setValue(10);
  click("BitCalculateDfa");
  // Starts from the defaults for this signal and applies the two spin-box values, mirroring what
  // the window was given.
  DfaSettings ds = DfaAnalysis::Defaults(signal);
  ds.order = 2;
  ds.boxes = 10;
  const auto dfa = DfaAnalysis::Run(signal, ds, quiet).result.value();
  EXPECT_EQ(edit("EAlpha")->text(), Text(dfa.alpha));
  ChartView* chart = w.chart();
  // Series 0 holds the log-log points: ln of each box size against ln of its fluctuation.
  ASSERT_EQ(chart->pointCount(0), static_cast<int>(dfa.sizes.size()));
  EXPECT_DOUBLE_EQ(chart->point(0, 0).x, std::log(dfa.sizes[0]));
  EXPECT_DOUBLE_EQ(chart->point(0, 0).y, std::log(dfa.fluctuation[0]));
  ASSERT_EQ(chart->pointCount(1), 2);  // the fitted line
  EXPECT_TRUE(w.saveChartButton()->isEnabled());
  // The fitted line's slope between its two points must equal alpha to within 1e-12.
  EXPECT_NEAR(chart->point(1, 1).y - chart->point(1, 0).y,
              dfa.alpha * (chart->point(1, 1).x - chart->point(1, 0).x), 1e-12);
  const std::string dfaFile = (dir.path() / "dfa.csv").string();
  SaveDataTo(w, platform, dfaFile, "Detrended Fluctuation Analysis");
  EXPECT_EQ(ReadFile(dfaFile), DfaAnalysis::ResultFile(ds, dfa));

  // An undefined value is said, and the last run stays exportable.
  edit("ERadius")->setText("1e-7");
  platform.Expect(MessageKind::Error,
                  "No two templates of 2 points lie within the radius 1e-07, so sample entropy is "
                  "undefined. Choose a larger tolerance or a smaller dimension.",
                  "Tesmar");
  // The error is expected before this click, and the failed run must clear the shown value rather
  // than leave the previous one.
  click("BitCalculateSampEn");
  EXPECT_EQ(edit("ESampleEntropy")->text(), "");
}

class LyapunovWindow : public tesmar::testing::ShownWindow<TFormLyapunovExponent> {
 protected:
  // Converts an x-axis value to a pixel column at the vertical centre of the axis rectangle, then
  // sends the event straight to the plot with its matching global position.
  void Mouse(QEvent::Type type, double k, Qt::MouseButton button, Qt::MouseButtons held) {
    QCustomPlot* plot = window_->chart()->plot();
    const QPoint at(static_cast<int>(std::lround(plot->xAxis->coordToPixel(k))),
                    plot->axisRect()->center().y());
    QMouseEvent e(type, at, plot->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(plot, &e);
  }
  void DragMarker(double from, double to) {
    // Replotting immediately first makes coordToPixel use the axis ranges of the chart as it is
    // now drawn.
    window_->chart()->plot()->replot(QCustomPlot::rpImmediateRefresh);
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  }
};

// Runs with dimension 2 and fit end 8, then checks the per-second rate and how the fit follows
// dragged markers.
TEST_F(LyapunovWindow, MarkersRefitAsTheyAreDraggedAndTheRateGivesPerSecond) {
  TFormLyapunovExponent& w = Show(tesmar::testing::Henon(3000));
  const auto edit = [&](const char* name) { return w.findChild<QLineEdit*>(name); };
  EXPECT_EQ(w.windowTitle(), "Lyapunov Exponent");
  w.findChild<QSpinBox*>("SpinDimension")->setValue(2);
  w.findChild<QSpinBox*>("SpinFitTo")->setValue(8);
  w.findChild<QPushButton*>("BitCalculate")->click();
  LyapunovSettings s;
  s.dimension = 2;
  s.fitTo = 8;
  NullFeedback quiet;
  const auto r = LyapunovAnalysis::Run(signal, s, quiet).result.value();
  EXPECT_EQ(edit("EPerSample")->text(), Text(r.lyapunov));
  EXPECT_EQ(edit("EPerSecond")->text(), "");  // the rate is unknown
  EXPECT_EQ(w.chart()->pointCount(0), 31);
  edit("ESamplingRate")->setText("50");
  // Typing a rate of 50 updates the per-second value at once as lyapunov * 50, with no button
  // press.
  EXPECT_EQ(edit("EPerSecond")->text(), Text(r.lyapunov * 50));

  // Dragging the right marker from 8 to 12 refits over samples 0 to 12; FitLyapunov is expected to
  // return false here.
  DragMarker(8, 12);
  EXPECT_EQ(w.fitTo(), 12);
  auto refit = r;
  ASSERT_FALSE(FitLyapunov(refit, 0, 12));
  EXPECT_EQ(edit("EPerSample")->text(), Text(refit.lyapunov));
  EXPECT_EQ(w.chart()->point(1, 1).x, 12);
  // The left marker stops a step short of the right one.
  DragMarker(0, 20);
  // The left marker, dragged towards 20, is held at 11, one below the right marker at 12.
  EXPECT_EQ(w.fitFrom(), 11);
  EXPECT_EQ(w.fitTo(), 12);

  TempDir dir;
  const std::string path = (dir.path() / "ly.csv").string();
  SaveDataTo(w, platform, path, "Lyapunov Exponent");
  // The saved file must match the first run's settings and result, so the marker drags do not
  // change what Save Data writes.
  EXPECT_EQ(ReadFile(path), LyapunovAnalysis::ResultFile(s, r));
}

// A rate of 250 stored on the series must appear in the rate field as soon as the window is shown.
TEST_F(LyapunovWindow, ASeriesThatKnowsItsRateFillsItIn) {
  Signal series = tesmar::testing::Henon(500);
  series.setRate(250);
  TFormLyapunovExponent& w = Show(std::move(series));
  EXPECT_EQ(w.findChild<QLineEdit*>("ESamplingRate")->text(), "250");
}

}  // namespace
}  // namespace tesmar::ui
