/*
 * Tests ChartView, a chart built on QCustomPlot, together with its bitmap and print export helpers
 * and the FormatPattern label formatter. The fixture fills series 0 with 200 sine points whose
 * labels are their x values, sets the axis label formats and forces an immediate replot. That
 * replot makes the axis rectangle and tick vectors valid before any test converts between pixels
 * and values. Mouse sends synthetic events straight to the plot widget, Drag builds a press, two
 * moves and a release from them, and NavyPixels counts dark-blue pixels as a measure of how much
 * of the series is drawn.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QSet>
#include <QToolTip>
#include <cmath>

#include "RecordingPlatform.h"
#include "TempDir.h"
#include "ui/common/ChartExport.h"
#include "ui/common/ChartView.h"

namespace tesmar::ui {
namespace {

using tesmar::testing::RecordingPlatform;
using tesmar::testing::TempDir;

class ChartViewTest : public ::testing::Test {
 protected:
  ChartViewTest() {
    chart.resize(600, 400);
    chart.show();
    for (int k = 0; k < 200; ++k)
      chart.addPoint(0, k, std::sin(k * 2 * M_PI / 40), QString::number(k));
    chart.setLabelFormat(ChartAxis::Bottom, "#####");
    chart.setLabelFormat(ChartAxis::Left, "##0.##");
    LayOut();
  }

  // An immediate refresh lays the chart out now instead of on a later paint, so tick vectors and
  // coordToPixel read the current geometry.
  void LayOut() { chart.plot()->replot(QCustomPlot::rpImmediateRefresh); }
  QRect Area() { return chart.plot()->axisRect()->rect(); }

  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* target = chart.plot();
    // The global position is derived from the local one through mapToGlobal, so both coordinates
    // describe the same spot.
    QMouseEvent e(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
  }
  void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
    Mouse(QEvent::MouseButtonPress, from, button, button);
    // The midpoint move gives the drag an intermediate position before it reaches the end point.
    Mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button);
    Mouse(QEvent::MouseMove, to, Qt::NoButton, button);
    Mouse(QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    LayOut();
  }

  static int NavyPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // The default series colour (0, 0, 128) passes this test, while white background and grey
        // or black axis pixels fail it.
        if (c.red() < 60 && c.green() < 60 && c.blue() > 100) ++n;
      }
    return n;
  }

  ChartView chart;
};

TEST(FormatPatternTest, FollowsTheDelphiPatterns) {
  // The current default locale is saved so it can be restored after switching to English and then
  // German.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  struct Case {
    const char* pattern;
    double value;
    const char* text;
  } cases[] = {
      {"###0.##", 1.5, "1.5"},
      {"###0.##", 0.125, "0.13"},
      {"###0.##", 2, "2"},
      {"###0.##", -0.004, "0"},
      {"###0.##", 0.30000000000000004, "0.3"},
      {"##0.##", 1234.567, "1234.57"},
      {"#####", 12.5, "13"},
      {"#####", 0, ""},
      {"###0", -3.5, "-4"},
      {"0.00", 1.5, "1.50"},
      {"#.##", 0.5, ".5"},
      {"#,##0.##", 1234567.891, "1,234,567.89"},
      {"00", 7, "07"},
      // Values too long for an axis read in a compact scientific form.
      {"######0.##", -1.9999999999999999e37, "-2E37"},
      {"######0.####", 2.82790537829988866e48, "2.828E48"},
      {"###0", 1234567890, "1.235E9"},
      {"###0", 999999999, "999999999"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatPattern(c.value, c.pattern).toStdString(), c.text)
        << c.pattern << " " << c.value;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // The German locale makes the decimal separator a comma.
  EXPECT_EQ(FormatPattern(2.25, "###0.##"), "2,25");
  QLocale::setDefault(saved);
}

TEST_F(ChartViewTest, SeriesKeepsItsPointsAndScalesTheAxesToThem) {
  EXPECT_EQ(chart.toolTip(), "To zoom in (out), click and drag toward down/right (up/left) ");
  EXPECT_EQ(chart.pointCount(0), 200);
  const ChartPoint p = chart.point(0, 12);
  EXPECT_EQ(p.x, 12);
  EXPECT_EQ(p.label, "12");
  // Points added without a colour get navy, (0, 0, 128).
  EXPECT_EQ(p.color, QColor(0, 0, 128));
  EXPECT_NEAR(chart.minY(0), -1, 1e-3);
  EXPECT_NEAR(chart.maxY(0), 1, 1e-3);

  const QCPRange x = chart.plot()->xAxis->range(), y = chart.plot()->yAxis->range();
  EXPECT_DOUBLE_EQ(x.lower, 0);
  // The x range fits the data exactly, from 0 to 199, while the y range only encloses the data
  // with less than 10% extra.
  EXPECT_DOUBLE_EQ(x.upper, 199);
  EXPECT_LE(y.lower, chart.minY(0));
  EXPECT_GE(y.upper, chart.maxY(0));
  EXPECT_LT(y.size(), 1.1 * (chart.maxY(0) - chart.minY(0)));

  chart.addPoint(0, 200, 7.5);
  // A new point outside the range widens the axis to include it.
  EXPECT_GE(chart.plot()->yAxis->range().upper, 7.5);
  chart.clear();
  EXPECT_EQ(chart.pointCount(0), 0);
  EXPECT_EQ(chart.maxY(0), 0);
  // An emptied chart shows neutral axes, nothing of the run before.
  EXPECT_EQ(chart.plot()->xAxis->range(), QCPRange(0, 1));
  EXPECT_EQ(chart.plot()->yAxis->range(), QCPRange(0, 1));
}

TEST_F(ChartViewTest, TicksFollowTheIncrementAndStayReadable) {
  QCPAxis* left = chart.plot()->yAxis;
  chart.setDesiredIncrement(ChartAxis::Left, 0.5);
  LayOut();
  // With increment 0.5 the y axis from -1 to 1 gets exactly five ticks.
  EXPECT_EQ(left->tickVectorLabels(), QVector<QString>({"-1", "-0.5", "0", "0.5", "1"}));
  // A pattern of '#' alone writes zero as nothing; the axis still shows its origin.
  chart.setLabelFormat(ChartAxis::Left, "###");
  chart.setDesiredIncrement(ChartAxis::Left, 1);
  LayOut();
  EXPECT_EQ(left->tickVectorLabels(), QVector<QString>({"-1", "0", "1"}));
  chart.setLabelFormat(ChartAxis::Left, "##0.##");

  // Automatic spacing: a 1-2-5 step.
  chart.setDesiredIncrement(ChartAxis::Left, 0);
  LayOut();
  const QVector<double> ticks = left->tickVector();
  ASSERT_GE(ticks.size(), 3);
  const double step = ticks[1] - ticks[0];
  // The mantissa is the step divided by its power of ten: step 0.5 has log10 -0.30, floor -1, so
  // 0.5 / 0.1 = 5. The 1e-9 keeps an exact power such as 0.1 from flooring one decade too low
  // through rounding.
  const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  EXPECT_TRUE(std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 ||
              std::abs(mantissa - 5) < 1e-6)
      << step;

  // Increment 1 over 200 lags cannot label every lag: a multiple of it whose labels fit.
  chart.setDesiredIncrement(ChartAxis::Bottom, 1);
  LayOut();
  QCPAxis* bottom = chart.plot()->xAxis;
  const QVector<double> xt = bottom->tickVector();
  ASSERT_GE(xt.size(), 3);
  const double xstep = xt[1] - xt[0];
  EXPECT_GT(xstep, 1);
  // The chosen x step is a whole multiple of the requested increment 1.
  EXPECT_DOUBLE_EQ(xstep, std::round(xstep));
  const QFontMetrics metrics(bottom->tickLabelFont());
  const double pixels = bottom->coordToPixel(xt[1]) - bottom->coordToPixel(xt[0]);
  // The pixel gap between two ticks is wider than the last label, so neighbouring labels cannot
  // overlap.
  EXPECT_GT(pixels, metrics.horizontalAdvance(bottom->tickVectorLabels().back()));
}

TEST_F(ChartViewTest, LabelsTakeTheDecimalsTheSpreadNeeds) {
  // Values that differ in their fifth decimal: three decimals would leave one label or none.
  ChartView narrow;
  narrow.resize(600, 400);
  narrow.show();
  // The four values run from 0.99681 to 0.99684, each 1e-5 apart.
  for (int k = 0; k < 4; ++k) narrow.addPoint(0, k, 0.99681 + 1e-5 * k);
  narrow.fitLabelDecimals(ChartAxis::Left);
  narrow.plot()->replot(QCustomPlot::rpImmediateRefresh);
  const QVector<QString> labels = narrow.plot()->yAxis->tickVectorLabels();
  // Counting distinct labels shows that fitLabelDecimals gave enough decimals to tell the ticks
  // apart.
  EXPECT_GE(QSet<QString>(labels.begin(), labels.end()).size(), 3)
      << labels.join(' ').toStdString();
}

TEST_F(ChartViewTest, ReadoutNamesThePointNearestThePointer) {
  chart.setAxisTitle(ChartAxis::Bottom, "Lag");
  chart.setAxisTitle(ChartAxis::Left, "Value");
  LayOut();
  const QCPAxis* x = chart.plot()->xAxis;
  const QCPAxis* y = chart.plot()->yAxis;
  auto pixel = [&](double vx, double vy) {
    return QPoint(qRound(x->coordToPixel(vx)), qRound(y->coordToPixel(vy)));
  };
  // The point's label stands for its x.
  EXPECT_EQ(chart.readoutAt(pixel(10, 1) + QPoint(1, 1)), "Lag: 10\nValue: 1");
  // At x = 10 the sine is 1, so y = -0.9 lies far from any point and the readout is empty.
  EXPECT_EQ(chart.readoutAt(pixel(10, -0.9)), "");  // nothing within reach
  Mouse(QEvent::MouseMove, pixel(10, 1), Qt::NoButton, Qt::NoButton);
  // Moving the pointer over the point shows the same readout as a tooltip.
  EXPECT_EQ(QToolTip::text(), "Lag: 10\nValue: 1");

  // Of two series the nearer one, named; x without a label as a number; untitled axes as x and
  // y; the series' own line last.
  ChartView two(nullptr, 2);
  two.resize(400, 300);
  two.setSeriesName(0, "Signal");
  two.setSeriesName(1, "Forecast");
  two.addPoints(0, {{0, 0, {}, ChartView::kNavy}, {1, 1, {}, ChartView::kNavy}});
  two.addPoints(1, {{0.5, 2.25, {}, Qt::red}, {2, 1.5, {}, Qt::red}});
  // The callback receives the point's index, so the first forecast point, index 0, reads "Step 1".
  two.setSeriesReadout(1, [](int k) { return QString("Step %1").arg(k + 1); });
  two.show();
  two.plot()->replot(QCustomPlot::rpImmediateRefresh);
  const QPoint at(qRound(two.plot()->xAxis->coordToPixel(0.5)),
                  qRound(two.plot()->yAxis->coordToPixel(2.25)));
  // The pointer sits on the forecast's first point at (0.5, 2.25), nearer than any signal point,
  // so the readout names the Forecast series.
  EXPECT_EQ(two.readoutAt(at), "Forecast\nx: 0.5\ny: 2.25\nStep 1");
}

// A line of one point has no segment; it still shows, as a dot.
TEST_F(ChartViewTest, ALonePointOfALineIsDrawn) {
  chart.clear();
  chart.addPoint(0, 0, 3.5);
  LayOut();
  // More than 12 navy pixels show the lone point drawn as a visible dot rather than nothing.
  EXPECT_GT(NavyPixels(chart.render()), 12);
}

TEST_F(ChartViewTest, DragDownRightZoomsAndUpLeftUndoes) {
  const QRect area = Area();
  // Both corners lie inside the plot area, a at a quarter and b at half of its width and height.
  const QPoint a = area.topLeft() + QPoint(area.width() / 4, area.height() / 4);
  const QPoint b = area.topLeft() + QPoint(area.width() / 2, area.height() / 2);
  const QPointF va = chart.pixelToValue(a), vb = chart.pixelToValue(b);
  const QCPRange fullX = chart.plot()->xAxis->range(), fullY = chart.plot()->yAxis->range();

  // A 2-pixel drag stays below the gesture threshold and leaves the view unzoomed.
  Drag(a, a + QPoint(2, 2));  // too short to be a gesture
  EXPECT_FALSE(chart.zoomed());

  Drag(a, b);
  ASSERT_TRUE(chart.zoomed());
  const QCPRange x = chart.plot()->xAxis->range(), y = chart.plot()->yAxis->range();
  EXPECT_NEAR(x.lower, va.x(), 1e-9);
  EXPECT_NEAR(x.upper, vb.x(), 1e-9);
  // Pixel y grows downward, so the lower y bound comes from b and the upper one from a.
  EXPECT_NEAR(y.lower, vb.y(), 1e-9);
  EXPECT_NEAR(y.upper, va.y(), 1e-9);
  // The corner of the rectangle is now the corner of the plot area.
  const QPointF corner = chart.pixelToValue(Area().topLeft());
  EXPECT_NEAR(corner.x(), va.x(), 0.01 * x.size());

  chart.addPoint(0, 300, 9);  // a zoomed view stays put while points arrive
  // The new point at x = 300 lies outside the zoomed range and does not change it.
  EXPECT_EQ(chart.plot()->xAxis->range(), x);

  Drag(b, a);
  EXPECT_FALSE(chart.zoomed());
  // Undoing with an up-left drag refits to all the data, now including the point at (300, 9).
  EXPECT_DOUBLE_EQ(chart.plot()->xAxis->range().upper, 300);
  EXPECT_GE(chart.plot()->yAxis->range().upper, 9);

  // The series is rebuilt with the original 200 points, so undoZoom can be compared with the full
  // ranges taken at the start.
  chart.clearSeries(0);
  for (int k = 0; k < 200; ++k) chart.addPoint(0, k, std::sin(k * 2 * M_PI / 40));
  Drag(a, b);
  chart.undoZoom();
  EXPECT_FALSE(chart.zoomed());
  EXPECT_EQ(chart.plot()->xAxis->range(), fullX);
  EXPECT_EQ(chart.plot()->yAxis->range(), fullY);
}

TEST_F(ChartViewTest, RightDragPansAndUndoReturnsToTheData) {
  const QRect area = Area();
  const QCPRange fullX = chart.plot()->xAxis->range(), fullY = chart.plot()->yAxis->range();
  const QPoint from = area.center();
  // A quarter of the width to the right shows values a quarter of the range further left.
  Drag(from, from + QPoint(area.width() / 4, 0), Qt::RightButton);
  ASSERT_TRUE(chart.zoomed());
  const QCPRange x = chart.plot()->xAxis->range();
  // Panning right by a quarter of the width shifts the x range left by a quarter of its size; its
  // size and the y range stay the same.
  EXPECT_NEAR(x.lower, fullX.lower - fullX.size() / 4, 0.02 * fullX.size());
  EXPECT_NEAR(x.size(), fullX.size(), 1e-9 * fullX.size());
  EXPECT_NEAR(chart.plot()->yAxis->range().lower, fullY.lower, 1e-9);
  chart.undoZoom();
  EXPECT_EQ(chart.plot()->xAxis->range(), fullX);
}

TEST_F(ChartViewTest, SavedBitmapIsTheChartAsShown) {
  TempDir dir;
  RecordingPlatform platform;
  const QRect area = Area();
  // The chart is zoomed before saving, to show that the bitmap keeps the zoom.
  Drag(area.topLeft() + QPoint(20, 20), area.center());
  LayOut();

  const std::string path = (dir.path() / "chart.bmp").string();
  platform.AnswerSaveFile(path);
  platform.Expect(MessageKind::Information, kChartSavedText.toStdString(), "Chart Saved");
  EXPECT_TRUE(SaveChartAsBitmap(chart, platform, "Save Chart", "RQAChart"));
  ASSERT_EQ(platform.dialogs.size(), 1u);
  const FileDialogSpec& spec = platform.dialogs[0];
  EXPECT_EQ(spec.title, "Save Chart");
  EXPECT_EQ(spec.initialName, "RQAChart");
  EXPECT_EQ(spec.defaultSuffix, "bmp");
  ASSERT_EQ(spec.filters.size(), 1u);
  EXPECT_EQ(spec.filters[0].description, "Chart files (.bmp)");
  EXPECT_EQ(spec.filters[0].patterns, std::vector<std::string>{"*.bmp"});
  // The save shows the hourglass cursor and then the default one again.
  EXPECT_EQ(platform.cursors,
            (std::vector<CursorKind>{CursorKind::Hourglass, CursorKind::Default}));

  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file starts with the BMP signature "BM".
  EXPECT_TRUE(file.read(2) == "BM");
  const QImage saved(QString::fromStdString(path));
  ASSERT_EQ(saved.size(), chart.size());
  EXPECT_EQ(saved.depth(), 32);  // Qt's reading of a 24-bit file
  EXPECT_GT(NavyPixels(saved), 200);
  // Pixel for pixel what the window shows, zoom included.
  const QImage shown = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), saved.size());
  int differing = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) differing += shown.pixel(x, y) != saved.pixel(x, y);
  // Fewer than 1% of pixels may differ from the window's own grab.
  EXPECT_LT(differing, shown.width() * shown.height() / 100);

  chart.setSeriesVisible(0, false);
  // Hiding the series leaves no navy pixels in the render.
  EXPECT_EQ(NavyPixels(chart.render()), 0);

  // A cancelled dialog returns false and shows no message.
  platform.AnswerSaveFile(std::nullopt);  // cancelled: nothing happens
  EXPECT_FALSE(SaveChartAsBitmap(chart, platform, "Save Chart", "RQAChart"));
  // The folder "missing" is never created, so writing fails and the error names the path.
  const std::string unwritable = (dir.path() / "missing" / "chart.bmp").string();
  platform.AnswerSaveFile(unwritable);
  platform.Expect(MessageKind::Error,
                  "Couldn't write file " + unwritable + ".\nNo such file or directory.", "Tesmar");
  EXPECT_FALSE(SaveChartAsBitmap(chart, platform, "Save Chart", "RQAChart"));
}

// The legend above the plot keeps its whole frame inside the picture the chart saves.
TEST_F(ChartViewTest, LegendAboveIsFramedInsideThePicture) {
  chart.setSeriesName(0, "Sine");
  chart.setLegendAbove();
  LayOut();
  const QImage image = chart.render().convertToFormat(QImage::Format_RGB32);
  const QRect frame = chart.plot()->legend->outerRect();
  ASSERT_FALSE(frame.isEmpty());
  EXPECT_LT(frame.width(), image.width() / 2);  // its own width, not the chart's
  // A frame side is a dark line within a pixel of the rectangle's edge.
  auto side = [&](int x, int y) {
    for (int d = -1; d <= 1; ++d)
      if (image.rect().contains(x + d, y) && qGray(image.pixel(x + d, y)) < 100) return true;
    return false;
  };
  auto row = [&](int x, int y) {
    for (int d = -1; d <= 1; ++d)
      if (image.rect().contains(x, y + d) && qGray(image.pixel(x, y + d)) < 100) return true;
    return false;
  };
  const QPoint mid = frame.center();
  EXPECT_TRUE(side(frame.left(), mid.y()));
  EXPECT_TRUE(side(frame.left() + frame.width(), mid.y()));
  EXPECT_TRUE(row(mid.x(), frame.top()));
  EXPECT_TRUE(row(mid.x(), frame.top() + frame.height()));
  // The frame starts inside the picture and ends before its last column, so none of its edges is
  // cut off.
  EXPECT_GT(frame.left(), 0);
  EXPECT_LT(frame.left() + frame.width(), image.width() - 1);
  EXPECT_GT(frame.top(), 0);
}

TEST_F(ChartViewTest, PrintsOnePageThroughTheDialogHook) {
  TempDir dir;
  RecordingPlatform platform;
  const QString pdf = QString::fromStdString((dir.path() / "chart.pdf").string());
  // The hook takes the place of the print dialog: it sends output to a PDF file and confirms the
  // print.
  auto toPdf = [&](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  };
  const QPoint probe = Area().center();
  const QPointF before = chart.pixelToValue(probe);
  platform.Expect(MessageKind::Information, "The chart has been sent to printer.",
                  "Printing Chart");
  EXPECT_TRUE(PrintChartPage(chart, platform, toPdf));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  // Every "/Type /Pages" entry also matches "/Type /Page", so the difference counts actual pages.
  EXPECT_EQ(bytes.count("/Type /Page") - bytes.count("/Type /Pages"), 1);
  EXPECT_TRUE(bytes.contains(QByteArray("\0T\0e\0s\0m\0a\0r", 12)));  // the job title
  // Printing lays the chart out at twice the size; the window's geometry must come back.
  EXPECT_EQ(chart.pixelToValue(probe), before);

  // A hook that returns false, like a cancelled dialog, makes PrintChartPage return false.
  EXPECT_FALSE(PrintChartPage(chart, platform, [](QPrinter&) { return false; }));
}

}  // namespace
}  // namespace tesmar::ui
