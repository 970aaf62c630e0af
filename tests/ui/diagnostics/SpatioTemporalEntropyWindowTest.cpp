/*
 * Tests the spatio-temporal entropy window, which fills a map with one cell per embedding
 * dimension and time delay and lists each cell's entropy in the MemoResults box. Results are
 * compared with ComputeSte, SteLine and SteGreyLevel. Other tests check that cells tile the
 * rendered map without gaps, the stretch-contrast option, and what a new showing resets. They also
 * check refusals of options outside the series or not integers, that a second click during a run
 * is ignored, and that Cancel closes the window. Options are typed into edits or set through
 * scroll bars that write into them.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <cmath>
#include <map>
#include <set>

#include "RecordingPlatform.h"
#include "Series.h"
#include "ShownWindow.h"
#include "engine/diagnostics/SpatioTemporalEntropy.h"
#include "ui/common/ChartView.h"
#include "ui/diagnostics/TFormEntropy.h"

namespace tesmar::ui {
namespace {

using tesmar::testing::Noise;
using tesmar::testing::RecordingPlatform;

QLineEdit* Edit(const QWidget& w, const char* name) {
  return w.findChild<QLineEdit*>(name);
}

// Empty parts are skipped, so a trailing newline adds no line.
QStringList Lines(const QWidget& w) {
  return w.findChild<QPlainTextEdit*>("MemoResults")->toPlainText().split('\n', Qt::SkipEmptyParts);
}

void Calculate(QWidget& w) {
  w.findChild<QPushButton*>("BitCalculateEntropy")->click();
}

class SpatioTemporalEntropyWindow : public tesmar::testing::ShownWindow<TFormEntropy> {};

TEST_F(SpatioTemporalEntropyWindow, MapsAndListsEveryCellWithTheShownDefaults) {
  TFormEntropy& window = Show(Noise(1100, 4, 0.4f));
  EXPECT_EQ(window.windowTitle(), "Spatio-Temporal Entropy");
  EXPECT_EQ(Edit(window, "EFirst")->text(), "1");
  EXPECT_EQ(Edit(window, "ELast")->text(), "899");
  EXPECT_EQ(Edit(window, "EMaxDim")->text(), "6");
  EXPECT_EQ(Edit(window, "EMaxDelay")->text(), "20");
  // Save, Print and Save Data are hidden in this window.
  for (const char* name : {"BitSave", "BitPrint", "BitSaveData"})
    EXPECT_FALSE(window.findChild<QPushButton*>(name)->isVisible()) << name;
  EXPECT_TRUE(window.findChild<QPushButton*>("BitCalculateEntropy")->isDefault());

  // Default maximum dimension 6 and maximum delay 20 give 6 × 20 = 120 cells, each one chart point
  // and one line.
  Calculate(window);
  const QStringList lines = Lines(window);
  ChartView* chart = window.chart();
  ASSERT_EQ(lines.size(), 120);
  ASSERT_EQ(chart->pointCount(0), 120);
  // Empty settings take ComputeSte's defaults, which the window's shown defaults must match for
  // the comparison to hold.
  const std::vector<diagnostics::SteCell> cells = diagnostics::ComputeSte(signal, {}).result->cells;
  // SteLine is given the locale's decimal separator, the one the window writes.
  const char point = QLocale().decimalPoint().at(0).toLatin1();  // the user's separator
  for (int i = 0; i < 120; ++i) {
    const auto& cell = cells[static_cast<std::size_t>(i)];
    EXPECT_EQ(lines[i].toStdString(), diagnostics::SteLine(cell, point));
    const ChartPoint p = chart->point(0, i);
    // Points sit at (dimension, delay) and take the grey level of their entropy.
    EXPECT_EQ(p.x, cell.dimension);
    EXPECT_EQ(p.y, cell.delay);
    const int g = diagnostics::SteGreyLevel(cell.entropy);
    EXPECT_EQ(p.color, QColor(g, g, g)) << i;
  }
  EXPECT_TRUE(lines.front().startsWith("dim: 1 delay: 1 entropy: "));
  EXPECT_TRUE(lines.back().startsWith("dim: 6 delay: 20 entropy: "));
  // From the first cell's edge to the last one's.
  EXPECT_EQ(chart->axis(ChartAxis::Bottom)->range(), QCPRange(0.5, 6.5));
  EXPECT_EQ(chart->axis(ChartAxis::Left)->range(), QCPRange(0.5, 20.5));
  // This window leaves the optimal dimension and delay empty.
  EXPECT_EQ(Edit(window, "EOptDim")->text(), "");
  EXPECT_EQ(Edit(window, "EOptDelay")->text(), "");
  EXPECT_EQ(window.progressBar()->value(), 0);
}

// Every pixel of the map belongs to a cell: no background between cells, none at the edges.
TEST_F(SpatioTemporalEntropyWindow, CellsTileTheWholeMap) {
  TFormEntropy& window = Show(tesmar::testing::Henon(1100));
  // Maximum dimension 5 and maximum delay 7 make 35 cells.
  Edit(window, "EMaxDim")->setText("5");
  Edit(window, "EMaxDelay")->setText("7");
  Calculate(window);
  ChartView* chart = window.chart();
  ASSERT_EQ(chart->pointCount(0), 35);
  // Keyed by integer (dimension, delay), so a pixel's rounded coordinates find its cell.
  std::map<std::pair<int, int>, QRgb> cells;
  for (int i = 0; i < 35; ++i) {
    const ChartPoint p = chart->point(0, i);
    cells[{int(p.x), int(p.y)}] = p.color.rgb();
  }
  std::set<QRgb> shades;
  for (const auto& [at, color] : cells) shades.insert(color);
  ASSERT_GE(shades.size(), 2u);  // neighbours that differ, so that an edge shows
  const QImage image = chart->render().convertToFormat(QImage::Format_RGB32);
  QCPAxis* x = chart->axis(ChartAxis::Bottom);
  QCPAxis* y = chart->axis(ChartAxis::Left);
  const QRect area = chart->plot()->axisRect()->rect();
  // The cells a pixel may show: the one under its centre, or a neighbour within a pixel.
  const auto owners = [&](int px, int py) {
    std::vector<QRgb> colors;
    for (int dx : {-1, 0, 1})
      for (int dy : {-1, 0, 1}) {
        // The pixel centre (+0.5), moved by up to one pixel, is rounded to the nearest whole
        // coordinate; each cell spans half a unit either side of its own.
        const int d = int(std::lround(x->pixelToCoord(px + 0.5 + dx)));
        const int t = int(std::lround(y->pixelToCoord(py + 0.5 + dy)));
        if (const auto it = cells.find({d, t}); it != cells.end()) colors.push_back(it->second);
      }
    return colors;
  };
  int wrong = 0;
  // Inside the frame and clear of the tick marks drawn inward from the left and bottom axes.
  for (int py = area.top() + 1; py < area.bottom() - 8; ++py)
    for (int px = area.left() + 8; px < area.right() - 1; ++px) {
      const std::vector<QRgb> colors = owners(px, py);
      // Alpha is masked off on both sides, so only RGB is compared.
      const QRgb shown = image.pixel(px, py) & 0xFFFFFF;
      bool ok = false;
      for (QRgb c : colors) ok = ok || (c & 0xFFFFFF) == shown;
      // A pixel is wrong when none of its up to nine candidate cells has its colour, for example
      // background showing between cells.
      wrong += !ok;
    }
  EXPECT_EQ(wrong, 0);
  // The edge cells are whole: the first and last columns of cells are as wide as the others.
  const double width = x->coordToPixel(2) - x->coordToPixel(1);
  EXPECT_NEAR(x->coordToPixel(1) - area.left(), width / 2, 1);
  EXPECT_NEAR(area.right() + 1 - x->coordToPixel(5), width / 2, 1);
}

// The map keeps the grey rule; stretched, its lowest entropy is black and its highest white, and
// the scale beside it follows.
TEST_F(SpatioTemporalEntropyWindow, StretchSpreadsTheGreysOverTheRunsRange) {
  TFormEntropy& window = Show(Noise(1100, 4, 0.4f));
  Edit(window, "EMaxDim")->setText("3");
  Edit(window, "EMaxDelay")->setText("4");
  auto* stretch = window.findChild<QCheckBox*>("CheckStretch");
  ASSERT_NE(stretch, nullptr);
  EXPECT_EQ(stretch->text(), "Stretch contrast");
  EXPECT_FALSE(stretch->isChecked());
  Calculate(window);
  ChartView* chart = window.chart();
  auto* scale = chart->plot()->findChild<QCPColorScale*>();
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale->dataRange(), QCPRange(0, 100));  // 2.55 * E: white at 100
  // Options 1 to 899, as the edits show by default, with 3 dimensions and 4 delays give 12 cells.
  const std::vector<diagnostics::SteCell> cells =
      diagnostics::ComputeSte(signal, {1, 899, 3, 4}).result->cells;
  ASSERT_EQ(chart->pointCount(0), 12);
  const auto [low, high] =
      std::minmax_element(cells.begin(), cells.end(),
                          [](const auto& a, const auto& b) { return a.entropy < b.entropy; });

  // Toggling recolours the existing chart without a new run; a point's index equals its cell's
  // index.
  stretch->setChecked(true);
  ASSERT_EQ(chart->pointCount(0), 12);
  EXPECT_EQ(chart->point(0, int(low - cells.begin())).color, QColor(0, 0, 0));
  EXPECT_EQ(chart->point(0, int(high - cells.begin())).color, QColor(255, 255, 255));
  EXPECT_EQ(scale->dataRange(), QCPRange(low->entropy, high->entropy));
  // A stretched run recolours as its range grows, ending where the toggle would.
  Calculate(window);
  EXPECT_EQ(chart->point(0, int(high - cells.begin())).color, QColor(255, 255, 255));
  stretch->setChecked(false);
  const int g = diagnostics::SteGreyLevel(high->entropy);
  EXPECT_EQ(chart->point(0, int(high - cells.begin())).color, QColor(g, g, g));

  // The read-out names the cell and its entropy.
  chart->plot()->replot(QCustomPlot::rpImmediateRefresh);
  const QPoint at(qRound(chart->axis(ChartAxis::Bottom)->coordToPixel(high->dimension)),
                  qRound(chart->axis(ChartAxis::Left)->coordToPixel(high->delay)));
  // The entropy in the read-out uses the locale's formatting with 7 significant digits.
  EXPECT_EQ(chart->readoutAt(at), QString("Embedding Dimension: %1\nTime Delay: %2\nEntropy: %3")
                                      .arg(high->dimension)
                                      .arg(high->delay)
                                      .arg(QLocale().toString(high->entropy, 'g', 7)));
}

TEST_F(SpatioTemporalEntropyWindow, ShowingEmptiesResultsAndResetsOnlyMovedBars) {
  TFormEntropy& window = Show(Noise(300, 2));
  Edit(window, "ELast")->setText("3");  // last - first <= 2: every cell 0
  Edit(window, "EMaxDelay")->setText("3");
  Calculate(window);
  const QStringList lines = Lines(window);
  // Default maximum dimension 6 by maximum delay 3 gives 18 cells; entropy 0 is drawn black.
  ASSERT_EQ(lines.size(), 18);
  for (const QString& l : lines) EXPECT_TRUE(l.endsWith(" entropy: 0")) << l.toStdString();
  EXPECT_EQ(window.chart()->point(0, 0).color, QColor(0, 0, 0));

  // A typed value stays when its bar does not move; a moved bar is put back and rewrites it.
  window.findChild<QScrollBar*>("ScrollMaxDim")->setValue(9);
  EXPECT_EQ(Edit(window, "EMaxDim")->text(), "9");
  window.hide();
  window.show();
  // The typed last point and delay survive the new showing, while the moved dimension bar returns
  // to 6.
  EXPECT_EQ(Edit(window, "ELast")->text(), "3");
  EXPECT_EQ(Edit(window, "EMaxDelay")->text(), "3");
  EXPECT_EQ(Edit(window, "EMaxDim")->text(), "6");
  EXPECT_TRUE(Lines(window).isEmpty());
  EXPECT_EQ(window.chart()->pointCount(0), 0);
}

TEST_F(SpatioTemporalEntropyWindow, RefusesOptionsOutsideTheSeries) {
  const Signal signal = Noise(900, 2);  // the defaults read up to point 1000
  RecordingPlatform platform;
  // Built directly, so the message boxes go to this local platform.
  TFormEntropy window(signal, platform, nullptr);
  window.show();
  platform.Expect(MessageKind::Error,
                  "The options need data points 2 to 1000, but the series has 900 points. Choose "
                  "a smaller last point, max dimension or max delay.",
                  "Invalid Options");
  Calculate(window);
  EXPECT_EQ(window.chart()->pointCount(0), 0);
  // Maximum dimension 0 triggers the lower-bound message.
  Edit(window, "EMaxDim")->setText("0");
  platform.Expect(MessageKind::Error, "Max dimension and max delay must be 1 or greater.",
                  "Invalid Options");
  Calculate(window);
  // A non-integer first point is refused with a conversion message under a different title from
  // the option messages.
  Edit(window, "EFirst")->setText("1.5");
  Edit(window, "EMaxDim")->setText("2");
  platform.Expect(MessageKind::Error, "'1.5' is not a valid integer value.", "Tesmar");
  Calculate(window);
  // No refusal writes any results.
  EXPECT_TRUE(Lines(window).isEmpty());
}

TEST_F(SpatioTemporalEntropyWindow, ASecondClickDoesNotInterleaveAndCancelCloses) {
  TFormEntropy& window = Show(Noise(9000, 6));
  // 9000 points, last point 5000 and a 3 × 4 map give 12 cells, a run long enough for the poll to
  // see running().
  Edit(window, "ELast")->setText("5000");
  Edit(window, "EMaxDim")->setText("3");
  Edit(window, "EMaxDelay")->setText("4");
  auto* calculate = window.findChild<QPushButton*>("BitCalculateEntropy");
  bool disabledDuringRun = false;
  QTimer poll;
  // Every 2 ms until running() is true, then checks the button is disabled and calls the click
  // handler directly, since a disabled button would ignore a click.
  QObject::connect(&poll, &QTimer::timeout, &window, [&] {
    if (!window.running()) return;
    poll.stop();
    disabledDuringRun = !calculate->isEnabled();
    window.BitCalculateEntropyClick();  // ignored while the run goes on
  });
  poll.start(2);
  Calculate(window);
  EXPECT_TRUE(disabledDuringRun);
  // Still 12 points and 12 lines: the second call added nothing.
  EXPECT_EQ(window.chart()->pointCount(0), 12);
  EXPECT_EQ(Lines(window).size(), 12);
  EXPECT_TRUE(calculate->isEnabled());

  // A long map, cancelled: the cells done so far stay, the window closes.
  Edit(window, "ELast")->setText("5000");
  Edit(window, "EMaxDim")->setText("20");
  Edit(window, "EMaxDelay")->setText("200");
  // A 20 × 200 = 4000-cell map cancelled after 50 ms; fewer than 4000 cells means it stopped
  // early, and the list matches the chart cell for cell.
  QTimer::singleShot(50, &window, [&] { window.findChild<QPushButton*>("BitCancel")->click(); });
  Calculate(window);
  EXPECT_FALSE(window.isVisible());
  EXPECT_LT(window.chart()->pointCount(0), 4000);
  EXPECT_EQ(Lines(window).size(), window.chart()->pointCount(0));
}

}  // namespace
}  // namespace tesmar::ui
