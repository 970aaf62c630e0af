/*
 * Checks the recurrence quantification window on 1000 values of a logistic map. One test runs the
 * window with its default options, then reads the grid and charts and saves a CSV file. Another
 * checks how the scroll bars limit one another and how a bad radius is refused. A third copies
 * part of the grid to the clipboard. The last checks that results stay with the series they came
 * from when the window is closed and reopened. The fixture owns the signal, the platform and the
 * window, and the window keeps seeing the signal after it is reassigned.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <cmath>

#include "RecordingPlatform.h"
#include "TempDir.h"
#include "engine/views/NumberFormat.h"
#include "ui/common/ChartView.h"
#include "ui/rqa/TFormRecurrenceQuantification.h"

namespace tesmar::ui {
namespace {

using tesmar::testing::RecordingPlatform;
using tesmar::testing::TempDir;

// Iterates x ← 3.9·x·(1−x) from x = 0.3 and stores each new value, so the first sample is the
// first iterate, not 0.3.
Signal Logistic(int n) {
  std::vector<float> v(static_cast<std::size_t>(n));
  double x = 0.3;
  for (auto& y : v) y = static_cast<float>(x = 3.9 * x * (1 - x));
  Signal s;
  s.Assign(v.data(), n, SignalSource::DataFile);
  return s;
}

// The members are built in the order they are declared, so signal and platform exist before the
// window that is constructed from them.
class RqaWindowTest : public ::testing::Test {
 protected:
  template <typename T>
  T* Find(const char* name) {
    // EXPECT_NE names the missing widget but does not stop the test, so the caller still gets a
    // null pointer back.
    T* w = window.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  Signal signal = Logistic(1000);
  RecordingPlatform platform;
  TFormRecurrenceQuantification window{signal, platform, nullptr};
};

TEST_F(RqaWindowTest, RunsChartsAndSavesWithTheDefaults) {
  window.show();
  EXPECT_EQ(Find<QLineEdit>("EEpochs")->text(), "9");
  EXPECT_FALSE(Find<QPushButton>("BitSave")->isEnabled());
  Find<QPushButton>("BtnCalculateRQA")->click();
  ASSERT_EQ(window.results().size(), 9u);
  auto* grid = Find<QTableWidget>("Grid");
  // The grid has one heading column plus one column for each of the nine default epochs.
  EXPECT_EQ(grid->columnCount(), 10);
  EXPECT_EQ(grid->item(1, 9)->text(), "801");
  // Cells are formatted with FormatFixed(value, 10, 3), so the comparison uses the same
  // formatting. Row 4 of column 1 holds the first epoch's mean distance.
  EXPECT_EQ(grid->item(4, 1)->text().toStdString(),
            FormatFixed(window.results()[0].meanDist, 10, 3));
  EXPECT_TRUE(Find<QPushButton>("BitSave")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("BitSaveChart")->isEnabled());  // the grid is shown

  Find<QTabBar>("PageRQAVariables")->setCurrentIndex(4);  // "Determ"
  ChartView* chart = window.chart();
  ASSERT_EQ(chart->pointCount(0), 9);
  // Chart x is the epoch number, counted from 1.
  EXPECT_EQ(chart->point(0, 0).x, 1);
  // The charted y is the value after the grid's three-decimal formatting, which is why the
  // expected value goes through FormatFixed and stod.
  EXPECT_EQ(chart->point(0, 8).y, std::stod(FormatFixed(window.results()[8].determinism, 10, 3)));
  EXPECT_TRUE(Find<QPushButton>("BitSaveChart")->isEnabled());
  // With the tab at index 11 selected, Print Chart stays disabled.
  Find<QTabBar>("PageRQAVariables")->setCurrentIndex(11);
  EXPECT_FALSE(Find<QPushButton>("BitPrintChart")->isEnabled());

  // Save Results writes the finished run: its options, whatever the controls show now.
  Find<QScrollBar>("ScrollDimension")->setValue(5);
  // The dimension and radius are edited after the run. The file must still show dimension 3 and
  // radius 1.5 from the finished run.
  Find<QLineEdit>("ERadius")->setText("2.5");
  TempDir dir;
  const std::string path = (dir.path() / "rqa.csv").string();
  platform.AnswerSaveFile(path);
  platform.Expect(MessageKind::Information,
                  "RQA Measurements have been saved successfully. It is recommended that you use "
                  "MS Excel or any other spreadsheet reader to view the results that you've just "
                  "saved in a file.",
                  "RQA Results Saved");
  Find<QPushButton>("BitSave")->click();
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.startsWith("Dimension:, 3\r\nDelay:, 10\r\nFirst epoch start:, 1\r\n"));
  EXPECT_TRUE(text.contains("Radius:, 1.500000\r\nRescaling:, Mean\r\nLine:, 10\r\n\r\n"));
  // There are 21 line ends in all: 12 in the parameter block up to its blank line, plus one for
  // each of the nine results.
  EXPECT_EQ(text.count("\r\n"), 12 + 9);
}

TEST_F(RqaWindowTest, RangeRulesAndBadRadius) {
  window.show();
  // A shift of 0 allows only a single epoch, so the epoch count is fixed at 1 and its bar is
  // disabled.
  Find<QScrollBar>("ScrollShift")->setValue(0);
  EXPECT_EQ(Find<QLineEdit>("EEpochs")->text(), "1");
  EXPECT_FALSE(Find<QScrollBar>("ScrollEpochs")->isEnabled());
  // A non-zero shift enables the epoch bar again but leaves the count at 1.
  Find<QScrollBar>("ScrollShift")->setValue(50);
  EXPECT_TRUE(Find<QScrollBar>("ScrollEpochs")->isEnabled());
  EXPECT_EQ(Find<QLineEdit>("EEpochs")->text(), "1");
  // With dimension 1 the delay is pinned at 1 and its bar is disabled.
  Find<QScrollBar>("ScrollDimension")->setValue(1);
  EXPECT_EQ(Find<QLineEdit>("EDelay")->text(), "1");
  EXPECT_FALSE(Find<QScrollBar>("ScrollDelay")->isEnabled());
  // Moving the first point to 60 pushes the last point up to 100.
  Find<QScrollBar>("ScrollFirst")->setValue(60);
  EXPECT_EQ(Find<QLineEdit>("ELast")->text(), "100");
  Find<QScrollBar>("ScrollLast")->setValue(64);  // first start + 4 at least
  EXPECT_EQ(Find<QLineEdit>("ELast")->text(), "64");
  EXPECT_EQ(Find<QLineEdit>("ELine")->text(), "4");  // lowered to first end - first start

  // An unreadable radius stops the run before it starts: there are no results and the progress bar
  // stays at 0.
  Find<QLineEdit>("ERadius")->setText("abc");
  platform.Expect(MessageKind::Error, "Radius must be a numerical value.", "Invalid Radius");
  Find<QPushButton>("BtnCalculateRQA")->click();
  EXPECT_TRUE(window.results().empty());
  EXPECT_EQ(window.progressBar()->value(), 0);
}

TEST_F(RqaWindowTest, CopyTakesTheSelectionWithItsHeadings) {
  window.show();
  Find<QPushButton>("BtnCalculateRQA")->click();
  auto* grid = Find<QTableWidget>("Grid");
  // Rows 5 and 6 are the percent recurrence and percent determinism measures. Columns 2 and 3 are
  // epochs 2 and 3, because column 0 holds the headings.
  grid->setRangeSelected(QTableWidgetSelectionRange(5, 2, 6, 3), true);  // 2 measures, 2 epochs
  grid->setFocus();
  QTest::keySequence(grid, QKeySequence::Copy);
  const auto cell = [&](int row, int column) { return grid->item(row, column)->text(); };
  // The copy adds a heading row of epoch numbers and puts each measure's name in front of its row.
  // Cells are separated by tabs and every row ends with a newline.
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            "Epoch number\t2\t3\n"
            "Percent recurrence\t" +
                cell(5, 2) + "\t" + cell(5, 3) + "\n" + "Percent determinism\t" + cell(6, 2) +
                "\t" + cell(6, 3) + "\n");
}

// The last run charts again after a reopening on the same series, never on another one.
TEST_F(RqaWindowTest, ResultsGoWithTheSeriesTheyCameFrom) {
  auto* tabs = Find<QTabBar>("PageRQAVariables");
  auto* saveChart = Find<QPushButton>("BitSaveChart");
  window.show();
  Find<QPushButton>("BtnCalculateRQA")->click();
  ASSERT_EQ(window.results().size(), 9u);
  // reject closes the window. Showing it again on the same series keeps the results and can chart
  // them.
  window.reject();
  window.show();
  tabs->setCurrentIndex(3);  // "Recurrence"
  EXPECT_EQ(window.chart()->pointCount(0), 9);
  EXPECT_TRUE(saveChart->isEnabled());

  window.reject();
  const Signal other = Logistic(500);
  // The signal is reassigned in place. The window sees the change when it is shown again and drops
  // the old results, grid cells and export buttons.
  signal.Assign(other.values() + 1, other.count(), SignalSource::DataFile);
  window.show();
  EXPECT_TRUE(window.results().empty());
  EXPECT_EQ(Find<QTableWidget>("Grid")->item(2, 1), nullptr);
  tabs->setCurrentIndex(3);
  EXPECT_EQ(window.chart()->pointCount(0), 0);
  for (const char* b : {"BitSave", "BitSaveChart", "BitPrintChart"})
    EXPECT_FALSE(Find<QPushButton>(b)->isEnabled()) << b;

  // A refused start leaves the shown run, still exportable.
  tabs->setCurrentIndex(11);
  Find<QPushButton>("BtnCalculateRQA")->click();
  ASSERT_FALSE(window.results().empty());
  // After a fresh run, a bad radius is refused. The run already shown stays in the grid and can
  // still be saved.
  Find<QLineEdit>("ERadius")->setText("abc");
  platform.Expect(MessageKind::Error, "Radius must be a numerical value.", "Invalid Radius");
  Find<QPushButton>("BtnCalculateRQA")->click();
  EXPECT_FALSE(window.results().empty());
  EXPECT_NE(Find<QTableWidget>("Grid")->item(2, 1), nullptr);
  EXPECT_TRUE(Find<QPushButton>("BitSave")->isEnabled());
}

}  // namespace
}  // namespace tesmar::ui
