/*
 * Checks how the recurrence-measures window takes a second series for cross and joint recurrence,
 * comparing it with the engine. The fixture shows the window on a generated wave and writes a
 * phase-shifted copy of that wave to a temp file. The tests load the file through the Open button
 * or by a drop on its label. They then compare the windowed measures, the chart and the saved file
 * with a direct RecurrenceAnalysis run using the settings the window reports.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>

#include "FileDrop.h"
#include "RecordingPlatform.h"
#include "ShownWindow.h"
#include "TempDir.h"
#include "engine/field/Recurrence.h"
#include "engine/views/ResultsFile.h"
#include "ui/common/ChartView.h"
#include "ui/field/TFormRecurrenceMeasures.h"

namespace tesmar::ui {
namespace {

using tesmar::testing::TempDir;

// A sine of period 37 samples plus a fifth-amplitude sine at 0.71 rad per step; phase shifts only
// the first term.
std::vector<float> Wave(int n, double phase) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k)
    v[static_cast<std::size_t>(k)] =
        static_cast<float>(std::sin(2 * M_PI * k / 37 + phase) + 0.2 * std::sin(k * 0.71));
  return v;
}

class RecurrenceMeasuresWindow : public tesmar::testing::ShownWindow<TFormRecurrenceMeasures> {
 protected:
  // The window on n values of the wave.
  TFormRecurrenceMeasures& ShowWave(int n) {
    // The main series uses phase 0, so a second file from SecondFile differs from it by one radian
    // in the slow term.
    const std::vector<float> x = Wave(n, 0);
    Signal s;
    s.Assign(x.data(), n, SignalSource::DataFile);
    return Show(std::move(s));
  }
  // A second series, n values of the wave a phase later, as a file in dir.
  static std::string SecondFile(TempDir& dir, const std::string& name, int n) {
    std::string text;
    // std::to_string prints six decimals, so the file holds rounded wave values, one per line.
    for (float v : Wave(n, 1)) text += std::to_string(v) + "\n";
    // Returns the written file's path, which the tests hand to the open answer or to a drop.
    return dir.Write(name, text);
  }
};

TEST_F(RecurrenceMeasuresWindow, CrossRecurrenceOfAnOpenedSeriesOverWindowsIsShownAndSaved) {
  TFormRecurrenceMeasures& w = ShowWave(600);
  TempDir dir;
  const std::string secondPath = SecondFile(dir, "second.dat", 500);

  // The path is queued before the click, so the Open dialog the button raises gets it as its
  // answer.
  platform.AnswerOpenFile(secondPath);
  w.findChild<QPushButton*>("BtnOpenSecond")->click();
  ASSERT_FALSE(platform.dialogs.empty());
  EXPECT_EQ(platform.dialogs.back().title, "Open the second series");  // not the main window's
  EXPECT_TRUE(w.findChild<QLabel*>("LabelSecond")->text().startsWith("second.dat"));
  ASSERT_FALSE(platform.statuses.empty());
  EXPECT_EQ(platform.statuses.back(), " Status: Ready");  // not left at "Loading file..."
  // Opening a second series turns to cross recurrence, whose Theiler window is 0.
  EXPECT_EQ(w.findChild<QComboBox*>("ComboKind")->currentIndex(), 1);
  EXPECT_EQ(w.findChild<QSpinBox*>("SpinTheiler")->value(), 0);
  w.findChild<QSpinBox*>("SpinDimension")->setValue(2);
  // The shorter series gives 499 vectors, and windows of 200 advancing by 100 fit three times; a
  // fourth, 300 vectors in, would need 500.
  w.findChild<QSpinBox*>("SpinWindow")->setValue(200);
  w.findChild<QSpinBox*>("SpinStep")->setValue(100);
  w.findChild<QPushButton*>("BtnCalculate")->click();

  // The settings are read back from the window after the run, so the engine run below sees exactly
  // what the window used.
  const field::RecurrenceSettings settings = w.Settings();
  NullFeedback quiet;
  const auto want = field::RecurrenceAnalysis::Run(signal, settings, quiet);
  ASSERT_TRUE(want.result);
  ASSERT_EQ(want.result->windows.size(), 3u);  // 499 vectors of the shorter series
  // The recurrence picture is square, one side per vector index.
  EXPECT_EQ(w.picture().width(), w.picture().height());
  EXPECT_FALSE(w.picture().isNull());

  // The chart follows the measure chosen.
  w.findChild<QComboBox*>("ComboMeasure")->setCurrentText("DET");
  // Changing the measure refills the chart with one point per window: x is its start, y its DET
  // value.
  ASSERT_EQ(w.chart()->pointCount(0), 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(w.chart()->point(0, k).x, want.result->windows[static_cast<std::size_t>(k)].start);
    EXPECT_EQ(w.chart()->point(0, k).y, want.result->windows[static_cast<std::size_t>(k)].det);
  }

  const std::string out = (dir.path() / "measures.csv").string();
  platform.AnswerSaveFile(out);
  platform.Expect(MessageKind::Information, ResultsSavedText("Recurrence Measures"),
                  "Recurrence Measures results saved");
  w.saveDataButton()->click();
  QFile file(QString::fromStdString(out));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The saved file must equal RecurrenceResultFile built from the same settings and result.
  EXPECT_EQ(file.readAll().toStdString(), field::RecurrenceResultFile(settings, *want.result));
}

TEST_F(RecurrenceMeasuresWindow, ASecondSeriesDroppedOnItsRowIsRead) {
  TFormRecurrenceMeasures& w = ShowWave(300);
  TempDir dir;
  auto* label = w.findChild<QLabel*>("LabelSecond");
  EXPECT_EQ(
      tesmar::testing::DropUrls(label, {tesmar::testing::FileUrl(SecondFile(dir, "b.dat", 550))}),
      std::make_pair(true, true));
  // The label shows the file name and the count of values read from it.
  EXPECT_EQ(label->text(), "b.dat (550 values)");
  // A dropped file switches the kind to cross recurrence, just as the Open button does.
  EXPECT_EQ(w.findChild<QComboBox*>("ComboKind")->currentIndex(), 1);
}

TEST_F(RecurrenceMeasuresWindow, JointRecurrenceWithoutASecondSeriesAsksForIt) {
  TFormRecurrenceMeasures& w = ShowWave(100);
  // Index 2 is the joint kind, which cannot run on the one series shown.
  w.findChild<QComboBox*>("ComboKind")->setCurrentIndex(2);
  platform.Expect(MessageKind::Error, "Open the second series first (the Open button beside it).",
                  "Recurrence Measures");
  w.findChild<QPushButton*>("BtnCalculate")->click();
  // The refused run leaves no result, so Save Data stays disabled.
  EXPECT_FALSE(w.saveDataButton()->isEnabled());
}

}  // namespace
}  // namespace tesmar::ui
