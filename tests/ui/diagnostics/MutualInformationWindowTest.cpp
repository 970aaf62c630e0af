/*
 * Tests the average mutual information window against ComputeAmi and AmiResultFile. It checks the
 * defaults and scroll bar ranges for a 2000-point series, a run that charts one point per lag from
 * 0 to the maximum and reports the first minimum, and the saved file. It also covers refusals that
 * leave the previous results in place and a cancel driven from the progress bar. Controls gathers
 * the scroll bars, their edits and the calculate button by object name.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <cmath>

#include "RecordingPlatform.h"
#include "ShownWindow.h"
#include "TempDir.h"
#include "engine/diagnostics/MutualInformation.h"
#include "engine/views/NumberFormat.h"
#include "engine/views/ResultsFile.h"
#include "ui/common/ChartView.h"
#include "ui/diagnostics/TFormMI.h"

namespace tesmar::ui {
namespace {

using tesmar::testing::RecordingPlatform;
using tesmar::testing::TempDir;

// A sine with a slow drift, so that the curve falls to a first minimum near a quarter period.
Signal Wave(int n) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k)
    v[k] = static_cast<float>(std::sin(2 * M_PI * k / 40) + 0.3 * std::sin(2 * M_PI * k / 317));
  Signal s;
  s.Assign(v.data(), n, SignalSource::DataFile);
  return s;
}

// Returns an empty array when the file cannot be opened, so a failed save shows as a content
// mismatch.
QByteArray ReadFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Controls {
  explicit Controls(TFormMI& w)
      : first(w.findChild<QScrollBar*>("ScrollFirst")),
        last(w.findChild<QScrollBar*>("ScrollLast")),
        maxLag(w.findChild<QScrollBar*>("ScrollMaxLag")),
        detail(w.findChild<QSlider*>("TrackDetail")),
        eFirst(w.findChild<QLineEdit*>("EFirst")),
        eLast(w.findChild<QLineEdit*>("ELast")),
        eMaxLag(w.findChild<QLineEdit*>("EMaxLag")),
        eLag(w.findChild<QLineEdit*>("ELag")),
        calculate(w.findChild<QPushButton*>("BitCalculateMI")) {}
  QScrollBar *first, *last, *maxLag;
  QSlider* detail;
  QLineEdit *eFirst, *eLast, *eMaxLag, *eLag;
  QPushButton* calculate;
};

class MutualInformationWindow : public tesmar::testing::ShownWindow<TFormMI> {};

TEST_F(MutualInformationWindow, RunsChartsAndSavesTheCurveWithTheCurrentOptions) {
  TFormMI& window = Show(Wave(2000));
  Controls c(window);
  // Stops the test here if any lookup by object name failed.
  ASSERT_TRUE(c.first && c.last && c.maxLag && c.detail && c.eLag && c.calculate);
  EXPECT_EQ(window.windowTitle(), "Average Mutual Information");
  EXPECT_EQ(c.eFirst->text(), "1");
  EXPECT_EQ(c.eLast->text(), "2000");
  EXPECT_EQ(c.eMaxLag->text(), "100");
  EXPECT_EQ(c.detail->value(), 15);
  EXPECT_EQ(c.last->pageStep(), 200);
  EXPECT_EQ(c.maxLag->maximum(), 200);
  EXPECT_EQ(c.maxLag->pageStep(), 20);
  EXPECT_TRUE(c.calculate->isDefault());
  EXPECT_FALSE(window.saveDataButton()->isEnabled());

  c.first->setValue(11);  // a scroll bar writes its position into its edit
  EXPECT_EQ(c.eFirst->text(), "11");
  c.maxLag->setValue(60);
  c.detail->setValue(20);
  c.calculate->click();
  // Points 11 to 2000, maximum lag 60 and detail 20, as set above; lags 0 through 60 make 61
  // points, each labelled with its lag.
  const auto expected = diagnostics::ComputeAmi(signal, diagnostics::AmiSettings{11, 2000, 60, 20});
  ASSERT_TRUE(expected);
  ChartView* chart = window.chart();
  ASSERT_EQ(chart->pointCount(0), 61);
  for (int k = 0; k <= 60; ++k) {
    EXPECT_EQ(chart->point(0, k).x, k);
    EXPECT_EQ(chart->point(0, k).y, expected->ami[k]);
    EXPECT_EQ(chart->point(0, k).label, QString::number(k));
  }
  EXPECT_EQ(c.eLag->text(), QString::number(expected->firstMinimum));
  EXPECT_GE(expected->firstMinimum, 8);  // a quarter of the period 40, roughly
  EXPECT_LE(expected->firstMinimum, 12);
  EXPECT_TRUE(window.saveDataButton()->isEnabled());
  EXPECT_TRUE(window.saveChartButton()->isEnabled());
  EXPECT_TRUE(window.printButton()->isEnabled());
  EXPECT_EQ(window.progressBar()->value(), 0);

  // Save Data writes the finished run: its options and its curve, whatever the controls show now.
  c.maxLag->setValue(150);
  TempDir dir;
  const std::string path = (dir.path() / "ami.csv").string();
  platform.AnswerSaveFile(path);
  platform.Expect(MessageKind::Information, ResultsSavedText("Mutual Information"),
                  "Mutual Information results saved");
  window.saveDataButton()->click();
  // Exactly one dialog: the save-file request.
  ASSERT_EQ(platform.dialogs.size(), 1u);
  EXPECT_EQ(platform.dialogs[0].title, "Save Mutual Information");
  EXPECT_EQ(platform.dialogs[0].initialName, "MutualInformation");
  const QByteArray text = ReadFile(path);
  EXPECT_EQ(text.toStdString(),
            diagnostics::AmiResultFile("11", "2000", "60", "20", expected->ami));
  EXPECT_TRUE(
      text.contains("First Point:, 11\r\nLast Point:, 2000\r\nMax Time Lag:, 60\r\n"
                    "Detail:, 20\r\n"));
  // The last line is lag 60 with its value from FormatFixed with 15 and 2, ending in CRLF.
  EXPECT_TRUE(text.endsWith(
      "\r\n60," + QByteArray::fromStdString(FormatFixed(expected->ami[60], 15, 2)) + "\r\n"));

  // Showing again resets the options and clears the results.
  window.hide();
  window.show();
  EXPECT_EQ(c.eFirst->text(), "1");
  EXPECT_EQ(c.eMaxLag->text(), "100");
  EXPECT_EQ(c.detail->value(), 15);
  EXPECT_EQ(c.eLag->text(), "");
  EXPECT_EQ(chart->pointCount(0), 0);
  EXPECT_FALSE(window.saveDataButton()->isEnabled());
}

TEST_F(MutualInformationWindow, BadOptionsLeaveThePreviousResults) {
  // A local series and platform hide the fixture's: the first 200 values are 4, then k % 7, so a
  // range inside the flat part is constant.
  std::vector<float> v(300, 4.0f);
  for (int k = 200; k < 300; ++k) v[k] = static_cast<float>(k % 7);
  Signal signal;
  signal.Assign(v.data(), 300, SignalSource::DataFile);
  RecordingPlatform platform;
  TFormMI window(signal, platform, nullptr);
  window.show();
  Controls c(window);
  c.first->setValue(150);
  c.maxLag->setValue(20);
  // A run from point 150 to the end spans both parts, so it is accepted and charts 21 points.
  c.calculate->click();
  ASSERT_EQ(window.chart()->pointCount(0), 21);
  const QString lag = c.eLag->text();

  // Each case is refused with its own message and must leave the 21-point chart, the lag and Save
  // Data as they were.
  const struct {
    int first, last, maxLag;
    const char* text;
  } cases[] = {
      {150, 149, 20, diagnostics::kAmiLastBeforeFirstText},
      {150, 171, 20, diagnostics::kAmiNotEnoughDataText},  // l - f = M + 1
      {1, 300, 100, diagnostics::kAmiConstantText},        // points 1..199 are all 4
  };
  for (const auto& k : cases) {
    c.first->setValue(k.first);
    c.last->setValue(k.last);
    c.maxLag->setValue(k.maxLag);
    platform.Expect(MessageKind::Error, k.text, "Invalid Options");
    c.calculate->click();
    EXPECT_EQ(window.chart()->pointCount(0), 21);
    EXPECT_EQ(c.eLag->text(), lag);
    EXPECT_TRUE(window.saveDataButton()->isEnabled());
  }
  // l - f = M + 2: two reference points, one bin, a flat zero curve with its minimum at 0.
  c.first->setValue(201);  // points 201 and 202 hold 4 and 5
  c.last->setValue(223);
  c.maxLag->setValue(20);
  c.calculate->click();
  ASSERT_EQ(window.chart()->pointCount(0), 21);
  EXPECT_EQ(window.chart()->maxY(0), 0.0);
  EXPECT_EQ(c.eLag->text(), "0");
}

TEST_F(MutualInformationWindow, CancelKeepsThePartialCurveAndClosesTheWindow) {
  // 600000 points make each lag slow, so cancelling once the progress bar reaches 2 stops the run
  // with a partial curve.
  TFormMI& window = Show(Wave(600000));
  Controls c(window);
  c.maxLag->setValue(200);
  // valueChanged fires inside the run, so the cancel click lands before the last lag.
  QObject::connect(window.progressBar(), &QProgressBar::valueChanged, &window, [&](int v) {
    if (v >= 2) window.cancelButton()->click();
  });
  c.calculate->click();
  const int points = window.chart()->pointCount(0);
  EXPECT_GT(points, 0);
  EXPECT_LT(points, 201);
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.saveDataButton()->isEnabled());
  // A cancelled run sets no first-minimum lag and leaves Save Data off, even with points charted.
  EXPECT_EQ(c.eLag->text(), "");
}

}  // namespace
}  // namespace tesmar::ui
