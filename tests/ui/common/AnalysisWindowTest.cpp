/*
 * Tests the AnalysisWindow base through SineWindow, a subclass whose job draws a sine into a
 * ChartView. The job checks for cancellation before each point, hands the point to run.post, and
 * reports progress as a whole percentage. RunCalculation returns true for a finished run and false
 * for a refused or cancelled one, so the tests read that value and flags set in onPoint callbacks.
 * The tests cover the common buttons, how progress and export enabling go during and after a run,
 * cancelling, refusing a nested run, showing engine messages on the GUI thread, and a job that
 * throws.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>
#include <thread>

#include "RecordingPlatform.h"
#include "TempDir.h"
#include "ui/common/AnalysisWindow.h"
#include "ui/common/ChartView.h"

namespace tesmar::ui {
namespace {

using tesmar::testing::RecordingPlatform;
using tesmar::testing::TempDir;

// Records on which thread message boxes are shown.
class ThreadRecordingPlatform : public RecordingPlatform {
 public:
  // The current thread is stored before delegating, so a test can compare the thread that showed
  // the message with the application's GUI thread.
  void ShowMessage(MessageKind kind, const std::string& text, const std::string& caption) override {
    messageThread = QThread::currentThread();
    RecordingPlatform::ShowMessage(kind, text, caption);
  }
  QThread* messageThread = nullptr;
};

// A window whose computation draws a sine point by point, sleeping a little per point.
class SineWindow : public AnalysisWindow {
 public:
  // No parent is given, so the window stands alone; the chart sits in contentArea without margins.
  // setCalculateButton registers the button that a run disables, and setChartFileDialog supplies
  // the title and initial name that Save Chart uses.
  explicit SineWindow(Platform& platform) : AnalysisWindow(platform, nullptr) {
    auto* layout = new QVBoxLayout(contentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    view = new ChartView(contentArea());
    layout->addWidget(view);
    setChart(view);
    calculate = new QPushButton("&Calculate", this);
    calculate->setObjectName("BitCalculate");
    addButton(calculate);
    setCalculateButton(calculate);
    setChartFileDialog("Save Chart", "SineChart");
    resize(800, 500);
  }

  bool Calculate(int points, std::function<void(int)> onPoint = {}) {
    // The chart is cleared first, so pointCount afterwards counts only this run's points.
    view->clear();
    return RunCalculation([=, this](RunContext& run) {
      for (int k = 0; k < points; ++k) {
        // Cancellation is checked once per point, so a cancelled run stops within one point's
        // work.
        if (run.cancelled()) return;
        // The 2 ms sleep makes a run last long enough to observe: about 4 seconds for 2000 points,
        // which gives the cancel test room to act mid-run.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The closure captures k by value, so each posted call adds its own point even after the
        // loop has moved on.
        run.post([=, this] {
          view->addPoint(0, k, std::sin(k * 0.1));
          if (onPoint) onPoint(k);
        });
        // Integer percent: with 60 points, k = 29 gives 30 * 100 / 60 = 50, and the last point
        // gives exactly 100.
        run.setProgress((k + 1) * 100 / points);
      }
    });
  }
  using AnalysisWindow::RunCalculation;

  ChartView* view;
  QPushButton* calculate;
};

// True if any one of the three export buttons is enabled, so a false result means all are
// disabled.
bool ExportsEnabled(const SineWindow& w) {
  return w.saveChartButton()->isEnabled() || w.printButton()->isEnabled() ||
         w.saveDataButton()->isEnabled();
}

TEST(AnalysisWindowTest, CommonButtonsStartDisabledAndEscapeCloses) {
  RecordingPlatform platform;
  SineWindow window(platform);
  struct {
    QPushButton* button;
    const char* name;
    const char* caption;
    const char* hint;
  } buttons[] = {
      {window.saveChartButton(), "BitSave", "&Save Chart", "Save Chart"},
      {window.printButton(), "BitPrint", "&Print Chart", "Print Chart"},
      {window.saveDataButton(), "BitSaveData", "Save &Data", "Save data"},
      {window.cancelButton(), "BtnCancel", "&Cancel", "Close this dialog"},
  };
  for (const auto& b : buttons) {
    EXPECT_EQ(window.findChild<QPushButton*>(b.name), b.button) << b.name;
    EXPECT_EQ(b.button->text(), b.caption);
    EXPECT_EQ(b.button->toolTip(), b.hint);
  }
  EXPECT_FALSE(ExportsEnabled(window));
  QProgressBar* progress = window.findChild<QProgressBar*>("Progress");
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->maximum(), 100);

  window.show();
  // Escape both hides the window and sets cancelRequested, the same path a running job polls.
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.cancelRequested);
}

TEST(AnalysisWindowTest, RunMovesTheProgressBarAndEnablesTheExportsAtItsEnd) {
  RecordingPlatform platform;
  SineWindow window(platform);
  window.show();
  std::vector<int> seen;
  QObject::connect(window.progressBar(), &QProgressBar::valueChanged,
                   [&](int v) { seen.push_back(v); });
  bool calculateDisabled = false, exportsDisabled = false, busy = false;
  const bool finished = window.Calculate(60, [&](int k) {
    // Samples the controls once, halfway through the 60 points, while the run is still active.
    if (k != 30) return;
    calculateDisabled = !window.calculate->isEnabled();
    exportsDisabled = !ExportsEnabled(window);
    busy =
        QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
  });
  EXPECT_TRUE(finished);
  EXPECT_TRUE(calculateDisabled);
  EXPECT_TRUE(exportsDisabled);
  EXPECT_TRUE(busy);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ASSERT_GE(seen.size(), 3u);
  // Progress values rise up to 100; the final value is left out of the order check because the bar
  // is reset to 0 when the run ends.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end() - 1));
  EXPECT_EQ(seen[seen.size() - 2], 100);
  EXPECT_EQ(window.progressBar()->value(), 0);
  EXPECT_EQ(window.view->pointCount(0), 60);
  EXPECT_TRUE(window.saveChartButton()->isEnabled());
  EXPECT_TRUE(window.printButton()->isEnabled());
  EXPECT_TRUE(window.saveDataButton()->isEnabled());
  EXPECT_TRUE(window.calculate->isEnabled());

  // Save Chart writes the window's chart.
  TempDir dir;
  const std::string path = (dir.path() / "sine.bmp").string();
  platform.AnswerSaveFile(path);
  platform.Expect(MessageKind::Information, kChartSavedText.toStdString(), "Chart Saved");
  window.saveChartButton()->click();
  // The saved bitmap has the size of the chart view, not of the whole window.
  EXPECT_EQ(QImage(QString::fromStdString(path)).size(), window.view->size());
  EXPECT_EQ(platform.dialogs.at(0).initialName, "SineChart");
}

TEST(AnalysisWindowTest, CancelStopsTheRunAndClosesTheWindow) {
  RecordingPlatform platform;
  SineWindow window(platform);
  bool finished = true, clicked = false;
  QObject::connect(window.calculate, &QPushButton::clicked,
                   [&] { finished = window.Calculate(2000); });
  QObject::connect(window.progressBar(), &QProgressBar::valueChanged, [&](int v) {
    // The clicked flag makes sure cancel is pressed only once, at the first progress value of 5 or
    // more.
    if (v >= 5 && !clicked) {
      clicked = true;
      window.cancelButton()->click();
    }
  });
  QTimer::singleShot(0, window.calculate, &QPushButton::click);
  QTimer watchdog;
  // If the run ignores the cancel, the watchdog fails the test and rejects the dialog so that exec
  // returns instead of hanging.
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    ADD_FAILURE() << "the run did not stop";
    window.reject();
  });
  watchdog.start(20000);

  EXPECT_EQ(window.exec(), QDialog::Rejected);
  EXPECT_TRUE(clicked);
  EXPECT_FALSE(finished);
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.running());
  EXPECT_GT(window.view->pointCount(0), 0);
  // Some points were drawn but fewer than all 2000, so the run stopped partway.
  EXPECT_LT(window.view->pointCount(0), 2000);
  EXPECT_FALSE(ExportsEnabled(window));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(AnalysisWindowTest, SecondRunIsRefusedWhileOneRuns) {
  RecordingPlatform platform;
  SineWindow window(platform);
  window.show();
  bool refused = false, secondRan = false;
  const bool finished = window.Calculate(20, [&](int k) {
    // A second RunCalculation started from inside a running one returns false, and its job never
    // runs.
    if (k == 5) refused = !window.RunCalculation([&](RunContext&) { secondRan = true; });
  });
  EXPECT_TRUE(finished);
  EXPECT_TRUE(refused);
  EXPECT_FALSE(secondRan);
  EXPECT_EQ(window.view->pointCount(0), 20);
}

TEST(AnalysisWindowTest, EngineMessagesWaitOnTheGuiThread) {
  ThreadRecordingPlatform platform;
  SineWindow window(platform);
  window.show();
  platform.Expect(MessageKind::Warning, "Half way", "Engine");
  bool shownBeforeReturn = false;
  QThread* worker = nullptr;
  EXPECT_TRUE(window.RunCalculation([&](RunContext& run) {
    worker = QThread::currentThread();
    // The job reaches the window's platform only through run.platform(), which the tests call from
    // the worker thread.
    Platform& engine = run.platform();
    engine.SetProgress(1, 4);
    engine.ShowMessage(MessageKind::Warning, "Half way", "Engine");
    // The message is already recorded when ShowMessage returns, so the worker waited for it to be
    // shown.
    shownBeforeReturn = platform.messages.size() == 1;
    EXPECT_FALSE(engine.CancelRequested());
  }));
  EXPECT_TRUE(shownBeforeReturn);
  EXPECT_EQ(platform.messageThread, QApplication::instance()->thread());
  EXPECT_NE(worker, QApplication::instance()->thread());
}

TEST(AnalysisWindowTest, ExceptionFromTheJobLeavesTheWindowUsable) {
  RecordingPlatform platform;
  SineWindow window(platform);
  window.show();
  // The exception reaches the caller of RunCalculation; the checks that follow show the window's
  // busy state was undone on the way out.
  EXPECT_THROW(window.RunCalculation([](RunContext&) { throw std::bad_alloc(); }), std::bad_alloc);
  EXPECT_FALSE(window.running());
  EXPECT_TRUE(window.calculate->isEnabled());
  EXPECT_FALSE(ExportsEnabled(window));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // A normal run afterwards still finishes, so the failed run left nothing behind.
  EXPECT_TRUE(window.Calculate(3));
}

}  // namespace
}  // namespace tesmar::ui
