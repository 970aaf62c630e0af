#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "RecordingPlatform.h"
#include "TempDir.h"
#include "engine/analysis/FloatRange.h"
#include "engine/input/OpenSignal.h"
#include "engine/plot/VectorDistance.h"
#include "engine/plot/ZoomGeometry.h"
#include "render/PlotPicture.h"
#include "ui/app/PrintLayout.h"
#include "ui/app/TFormFullScreen.h"
#include "ui/app/TFormRecurrencePlot.h"

namespace tesmar::ui {
namespace {

using tesmar::testing::LogisticText;
using tesmar::testing::RecordingPlatform;
using tesmar::testing::SourceFile;
using tesmar::testing::TempDir;

class MainWindowTest : public tesmar::testing::MainWindowFixture {
 protected:
  QAction* Action(const char* name) { return Find<QAction>(name); }
  void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    Mouse(QEvent::MouseButtonPress, button, at, button);
    Mouse(QEvent::MouseButtonRelease, button, at, Qt::NoButton);
  }
};

TEST_F(MainWindowTest, StartsWithoutASeries) {
  ASSERT_TRUE(window.startedOk());
  EXPECT_EQ(window.windowTitle(), " Tesmar");
  EXPECT_EQ(Status(0), " Status: No signal loaded");
  EXPECT_TRUE(Find<QToolButton>("BitOpen")->isEnabled());
  EXPECT_TRUE(Find<QToolButton>("BitHelp")->isEnabled());
  for (const char* name : {"BitSave", "BitPrint", "BtnBack", "SpeedFull", "BitRQA"})
    EXPECT_FALSE(Find<QToolButton>(name)->isEnabled()) << name;
  EXPECT_FALSE(Find<QPushButton>("BitApply")->isEnabled());
  EXPECT_TRUE(Find("PanelRight")->isHidden());
  EXPECT_TRUE(Find("Panel1")->isHidden());
  EXPECT_FALSE(Action("MenuSave")->isEnabled());
  EXPECT_TRUE(Action("MenuOpen")->isEnabled());
  EXPECT_EQ(Find<QComboBox>("ComboBox3")->currentText(), "Spectrum");
}

TEST_F(MainWindowTest, OpeningASeriesShowsItsFirstPlot) {
  const std::string path = Open(2000);
  ASSERT_EQ(platform.dialogs.size(), 1u);
  EXPECT_EQ(platform.dialogs[0].title, "Open signal for recurrence plot");
  EXPECT_EQ(platform.statuses.front(), " Status: Loading file...");
  EXPECT_EQ(Status(0), " Status : Ready");
  EXPECT_EQ(window.windowTitle().toStdString(), " Tesmar  -  " + path);
  EXPECT_FALSE(Find("PanelRight")->isHidden());
  EXPECT_FALSE(Find("Panel1")->isHidden());
  for (const char* name : {"BitSave", "BitPrint", "SpeedIn", "SpeedNone", "SpeedFull", "BitRQA"})
    EXPECT_TRUE(Find<QToolButton>(name)->isEnabled()) << name;
  // The whole series is shown: nothing to zoom out of or re-centre.
  EXPECT_FALSE(Find<QToolButton>("SpeedOut")->isEnabled());
  EXPECT_FALSE(Find<QToolButton>("BtnBack")->isEnabled());
  EXPECT_FALSE(Find<QToolButton>("BtnForward")->isEnabled());
  EXPECT_EQ(window.history().last(), 1);
  EXPECT_EQ(window.parameters().size, 1999);
  EXPECT_EQ(window.zoomMode(), ZoomMode::In);  // pressed again after the first plot
  EXPECT_TRUE(Action("MenuSave")->isEnabled());
  EXPECT_EQ(window.signal().source(), SignalSource::DataFile);
  EXPECT_EQ(Find<QLabel>("LCMin")->text(), QString::fromStdString(window.plot().labels().min));
  // The image shows the raster: the diagonal in the first colour of the map.
  const QImage& image = window.plotPanel()->image()->image();
  const Rgb first = window.colorTable()[0];
  EXPECT_EQ(image.pixel(0, 422), qRgb(first.r, first.g, first.b));
  EXPECT_EQ(image.pixel(422, 0), qRgb(first.r, first.g, first.b));
  // Axis ticks are placed: size 1999 gives a step of 200.
  EXPECT_EQ(window.plotPanel()->hLabel(0)->text(), "200");
  EXPECT_TRUE(window.plotPanel()->hLabel(0)->isVisibleTo(window.plotPanel()));
}

TEST_F(MainWindowTest, TooFewValuesWarnThenLoad) {
  platform.Expect(MessageKind::Warning, SizeWarning(499), "Tesmar");
  Open(499);
  EXPECT_EQ(window.signal().count(), 499);
  EXPECT_EQ(window.history().last(), 1);
}

TEST_F(MainWindowTest, HistoryBackAndForward) {
  Open(1500);
  auto* back = Find<QToolButton>("BtnBack");
  auto* forward = Find<QToolButton>("BtnForward");
  Find<QScrollBar>("ScrollBarDimension")->setValue(3);
  Find<QPushButton>("BitApply")->click();
  EXPECT_EQ(window.history().current(), 2);
  EXPECT_TRUE(back->isEnabled());
  back->click();
  EXPECT_EQ(window.history().current(), 1);
  EXPECT_EQ(window.history().last(), 2);
  EXPECT_EQ(window.parameters().dimension, 1);
  EXPECT_EQ(Find<QScrollBar>("ScrollBarDimension")->value(), 1);
  EXPECT_FALSE(back->isEnabled());
  EXPECT_TRUE(forward->isEnabled());
  back->click();  // stays at the first entry and redraws it
  EXPECT_EQ(window.history().current(), 1);
  forward->click();
  EXPECT_EQ(window.parameters().dimension, 3);
  back->click();
  Find<QPushButton>("BitApply")->click();  // a new plot replaces the forward part
  EXPECT_EQ(window.history().current(), 2);
  EXPECT_EQ(window.history().last(), 2);
  EXPECT_FALSE(forward->isEnabled());
  // A second file starts over.
  Open(800, "other.dat");
  EXPECT_EQ(window.history().last(), 1);
  EXPECT_FALSE(back->isEnabled());
}

TEST_F(MainWindowTest, DimensionOneForcesDelayOne) {
  Open(1500);
  auto* dim = Find<QScrollBar>("ScrollBarDimension");
  auto* delay = Find<QScrollBar>("ScrollBarDelay");
  EXPECT_FALSE(delay->isEnabled());
  dim->setValue(4);
  EXPECT_TRUE(delay->isEnabled());
  delay->setValue(7);
  EXPECT_EQ(Find<QLineEdit>("EDelay")->text(), "7");
  Find<QPushButton>("BitApply")->click();
  EXPECT_EQ(window.parameters().delay, 7);
  EXPECT_EQ(window.parameters().size, 1500 - 21 - 1);  // Apply keeps the view, shrunk to fit
  dim->setValue(1);
  EXPECT_EQ(delay->value(), 1);
  EXPECT_FALSE(delay->isEnabled());
  EXPECT_EQ(Find<QLineEdit>("EDelay")->text(), "1");
  Find<QPushButton>("BitApply")->click();
  EXPECT_EQ(window.parameters().dimension, 1);
  EXPECT_EQ(window.parameters().delay, 1);
  // Back at dimension 1 the view is the whole series again, as it was asked for.
  EXPECT_EQ(window.parameters().xStart, 1);
  EXPECT_EQ(window.parameters().size, 1500 - 1);
  EXPECT_FALSE(Find<QToolButton>("SpeedOut")->isEnabled());
}

TEST_F(MainWindowTest, AltAAppliesWhileThePanelIsShownAndAClosedMenuLeavesNoHint) {
  Open(1500);
  auto* dim = Find<QScrollBar>("ScrollBarDimension");
  dim->setValue(3);
  const int entries = window.history().last();
  QTest::keyClick(Find<QLineEdit>("EDimension"), Qt::Key_A, Qt::AltModifier);
  EXPECT_EQ(window.history().last(), entries + 1);
  EXPECT_EQ(window.parameters().dimension, 3);

  QMenu* file =
      Action("MenuOpen")->menu() ? nullptr : qobject_cast<QMenu*>(Action("MenuOpen")->parent());
  ASSERT_NE(file, nullptr);
  file->popup({0, 0});
  emit file->hovered(Action("MenuOpen"));
  EXPECT_EQ(Status(4), " Open signal (time series) file");
  file->hide();
  EXPECT_EQ(Status(4), "");
}

// A series read in full but unable to give its first plot (too short, or distances beyond the
// float range) is refused: the first file's series, plot and caption stay, and the analysis
// windows go on reading the first series.
TEST_F(MainWindowTest, ASeriesThatCannotBePlottedLeavesTheLoadedOneAsItWas) {
  std::string huge;
  for (int k = 0; k < 600; ++k) huge += k % 2 ? "3e38\n" : "-3e38\n";
  const struct {
    const char* name;
    std::string text;
    int count;
    std::string refusal;
  } cases[] = {
      {"short.dat", LogisticText(3), 3, kSeriesTooShortText},
      {"huge.dat", huge, 600, messages::Overflow("The distance between two delay vectors").text},
  };
  const std::string first = Open(1500, "long.dat");
  const QString caption = window.windowTitle();
  const PlotParameters shown = window.parameters();
  const int entries = window.history().last();
  const QImage picture = window.plotPanel()->image()->image();
  const float firstSample = window.signal()[1];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write(c.name, c.text);
    if (!SizeWarning(c.count).empty())
      platform.Expect(MessageKind::Warning, SizeWarning(c.count), "Tesmar");
    platform.Expect(MessageKind::Error, c.refusal, "Tesmar");
    platform.AnswerOpenFile(path);
    Find<QToolButton>("BitOpen")->click();
    EXPECT_EQ(window.signal().count(), 1500);
    EXPECT_EQ(window.signal()[1], firstSample);
    EXPECT_EQ(window.windowTitle(), caption);
    EXPECT_EQ(window.parameters(), shown);
    EXPECT_EQ(window.history().last(), entries);
    EXPECT_EQ(window.plotPanel()->image()->image(), picture);
    EXPECT_EQ(Status(0), " Status: Ready");
    EXPECT_TRUE(Action("MenuSave")->isEnabled());
  }
}

TEST_F(MainWindowTest, ZoomGestures) {
  Open(2000);
  Find<QToolButton>("SpeedIn")->setEnabled(true);
  Find<QToolButton>("SpeedIn")->click();
  ASSERT_EQ(window.zoomMode(), ZoomMode::In);
  // A right click changes nothing.
  Click({200, 200}, Qt::RightButton);
  EXPECT_EQ(window.history().last(), 1);
  // Dragging a square of half-side 50 around (200, 200).
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {200, 200}, Qt::LeftButton);
  Mouse(QEvent::MouseMove, Qt::NoButton, {250, 230}, Qt::LeftButton);
  EXPECT_EQ(window.plotPanel()->image()->band(), QRect(150, 150, 106, 106));
  EXPECT_EQ(Status(1), "");  // no read-out while the button is held
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {250, 230}, Qt::NoButton);
  EXPECT_EQ(window.parameters().size, static_cast<int>(106 / 423.0L * 1999));
  EXPECT_EQ(window.history().last(), 2);
  EXPECT_TRUE(Find<QToolButton>("SpeedOut")->isEnabled());
  EXPECT_FALSE(window.plotPanel()->image()->bandVisible());

  // Read-out at both edges of the image.
  Mouse(QEvent::MouseMove, Qt::NoButton, {0, 422}, Qt::NoButton);
  const auto& p = window.parameters();
  EXPECT_EQ(Status(1).toStdString(), QString(" X = %1").arg(p.xStart).toStdString());
  // The bottom row reads one pixel up: (size - 1) / 423 of an index above the start.
  EXPECT_EQ(Status(2).toStdString(),
            QString(" Y = %1").arg(p.yStart + (p.size - 1) / 423).toStdString());
  EXPECT_TRUE(Status(3).startsWith(" Distance = "));
  Mouse(QEvent::MouseMove, Qt::NoButton, {422, 0}, Qt::NoButton);
  const ReadOut far = ReadOutIndices(422, 0, {p.xStart, p.yStart, p.size});
  EXPECT_EQ(Status(1), QString(" X = %1").arg(far.x));
  const double d = VectorDistance(window.signal(), far.x, far.y, p.norm, p.dimension, p.delay);
  EXPECT_EQ(Status(3).toStdString(), " Distance = " + DistanceReadOutText(d));
  EXPECT_EQ(Status(4), " Left-click and drag to zoom in");

  // A click without dragging is a strong zoom; on a view under 212 indices it asks for a size
  // under 3, and the plot returns to the defaults.
  const int before = window.parameters().size;
  Click({100, 100});
  EXPECT_EQ(window.parameters().size, static_cast<int>(6 / 423.0L * before));
  Click({100, 100});
  EXPECT_EQ(window.parameters().size, 1999);
  EXPECT_EQ(window.parameters().xStart, 1);
}

TEST_F(MainWindowTest, RecenterAndZoomOut) {
  Open(3000);
  Find<QToolButton>("SpeedIn")->setEnabled(true);
  Find<QToolButton>("SpeedIn")->click();
  Click({5, 417});  // 6-pixel band near the lower-left corner: a strong zoom in
  const int zoomed = window.parameters().size;
  EXPECT_EQ(zoomed, static_cast<int>(6 / 423.0L * 2999));
  EXPECT_LT(window.parameters().xStart, 40);
  Find<QToolButton>("SpeedCenter")->click();
  Click({0, 422});  // the view's lower-left corner becomes the centre, twice: the starts
  Click({0, 422});  // fall below 1 and become 1
  EXPECT_EQ(window.parameters().xStart, 1);
  EXPECT_EQ(window.parameters().yStart, 1);
  EXPECT_EQ(window.parameters().size, zoomed);
  Find<QToolButton>("SpeedOut")->click();
  Click({0, 422});  // widens by 423 / 6 = 70.5
  EXPECT_EQ(window.parameters().size, static_cast<int>(70.5L * zoomed));
  Click({211, 211});  // again: the whole series, and zooming is switched off
  EXPECT_EQ(window.parameters().size, 2999);
  EXPECT_EQ(window.zoomMode(), ZoomMode::None);
  EXPECT_FALSE(Find<QToolButton>("SpeedOut")->isEnabled());
}

TEST_F(MainWindowTest, SavesThePictureAsBmp) {
  Open(1200);
  const std::string bmp = (dir.path() / "plot.bmp").string();
  platform.AnswerSaveFile(bmp);
  platform.Expect(MessageKind::Information,
                  "Recurrence plot has been saved.\nYou can edit it in any image viewer that\n"
                  "supports .bmp format, such as MS Paint.",
                  "File Saved");
  Find<QToolButton>("BitSave")->click();
  EXPECT_EQ(platform.dialogs.back().title, "Save Recurrence Plot Image");
  QFile file(QString::fromStdString(bmp));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.size(), 758214);
  const QImage picture(QString::fromStdString(bmp));
  ASSERT_EQ(picture.size(), QSize(519, 486));
  // Panel pixel (x, y) is picture pixel (x + 2, y): the plot's corners and the colour bar ends.
  const QImage& image = window.plotPanel()->image()->image();
  EXPECT_EQ(picture.pixel(52, 31), image.pixel(0, 0));
  EXPECT_EQ(picture.pixel(52 + 422, 31 + 422), image.pixel(422, 422));
  EXPECT_EQ(picture.pixel(200, 300), image.pixel(148, 269));
  const Rgb first = window.colorTable()[0];
  const Rgb last = window.colorTable()[254];
  EXPECT_EQ(picture.pixel(482 + 15, 29), qRgb(first.r, first.g, first.b));
  EXPECT_EQ(picture.pixel(482 + 15, 29 + 427), qRgb(last.r, last.g, last.b));
  EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));  // the outer ring stays black
  // It is the composer's picture of the plot on view, its scales and range texts...
  const PlotParameters& p = window.parameters();
  render::PlotPicture content;
  content.plot = image;
  content.scale = plot::ComputeAxisScale(p.xStart, p.yStart, p.size);
  content.table = window.colorTable();
  content.colorCount = p.colorCount;
  content.minText = QString::fromStdString(window.plot().labels().min);
  content.maxText = QString::fromStdString(window.plot().labels().max);
  EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB888), render::ComposePlotPicture(content));
  // ...and its scales look as the panel shows them: the strips below and left of the plot
  // (the range text at the bottom right is the picture's own).
  const QImage panel = window.plotPanel()->grab().toImage().convertToFormat(QImage::Format_RGB888);
  // Widgets and the composer may smooth a glyph edge one step apart; a misplaced label or tick
  // differs by far more.
  for (const QRect strip : {QRect(0, 459, 440, 25), QRect(0, 2, 46, 482)})
    for (int y = strip.top(); y <= strip.bottom(); ++y)
      for (int x = strip.left(); x <= strip.right(); ++x)
        ASSERT_LE(std::abs(qGray(picture.pixel(x + 2, y)) - qGray(panel.pixel(x, y))), 8)
            << x << "," << y;

  // A folder that is not there: the box gives the system's reason on a line of its own.
  const std::string unwritable = (dir.path() / "missing" / "plot.bmp").string();
  platform.AnswerSaveFile(unwritable);
  platform.Expect(MessageKind::Error,
                  "Couldn't write file " + unwritable + ".\nNo such file or directory.", "Tesmar");
  Find<QToolButton>("BitSave")->click();
}

TEST_F(MainWindowTest, PrintsToPdf) {
  Open(1200);
  const QString pdf = QString::fromStdString((dir.path() / "plot.pdf").string());
  window.printDialog = [&](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  };
  platform.Expect(MessageKind::Information, "Recurrence plot has been sent to printer.",
                  "Print Recurrence Plot");
  Find<QToolButton>("BitPrint")->click();
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(4) == "%PDF");
  EXPECT_GT(file.size(), 10000);

  const PrintLayout portrait = ComputePrintLayout(4800, 6600);
  EXPECT_EQ(portrait.margin, 80);
  EXPECT_EQ(portrait.width, 4640);
  EXPECT_EQ(portrait.height, 4347);
}

TEST_F(MainWindowTest, CloseIsRefusedWhileAMovieIsOn) {
  Open(800);
  window.show();
  window.setMovieOn(true);
  platform.Expect(MessageKind::Error,
                  "Can't exit while color cycling or movie is on. Please press the stop button "
                  "first.",
                  "Can't close Tesmar");
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  window.setMovieOn(false);
  EXPECT_TRUE(window.close());
}

TEST_F(MainWindowTest, AnalysisItemsWaitForASeries) {
  EXPECT_FALSE(Action("MenuRQA")->isEnabled());  // its F9 key too
  EXPECT_FALSE(Action("MenuSTE")->isVisible());
  Open(800);
  EXPECT_TRUE(Action("MenuRQA")->isEnabled());
  EXPECT_TRUE(Action("MenuPrediction")->isEnabled());
}

TEST_F(MainWindowTest, FullScreenShowsTheRasterAndClosesOnAClick) {
  Open(900);
  TFormFullScreen full;
  window.setFullScreenWindow(&full);
  QTimer::singleShot(0, [&] {
    EXPECT_TRUE(full.isVisible());
    EXPECT_EQ(full.windowTitle(), "Tesmar - Full Screen View");
    QTest::mouseClick(&full, Qt::LeftButton);
  });
  Find<QToolButton>("SpeedFull")->click();  // returns when the click closed it
  EXPECT_FALSE(full.isVisible());
  EXPECT_EQ(full.image(), window.plotPanel()->image()->image());
}

TEST_F(MainWindowTest, StatusHints) {
  Open(800);
  QWidget* apply = Find("BitApply");
  QEvent enter(QEvent::Enter), leave(QEvent::Leave);
  QApplication::sendEvent(apply, &enter);
  EXPECT_EQ(Status(4), " Apply changes to recurrence plot");
  QApplication::sendEvent(apply, &leave);
  EXPECT_EQ(Status(4), "");
  QApplication::sendEvent(Find("RadioT"), &enter);
  EXPECT_EQ(Status(4), " Color mapping between bounds only");
  QApplication::sendEvent(Find("BitRQA"), &enter);
  EXPECT_EQ(Status(4), " Requrrence Quantification Analysis");
}

}  // namespace
}  // namespace tesmar::ui

namespace tesmar::ui {
namespace {

TEST(MainWindowStartUp, EndsWithoutColourMaps) {
  tesmar::testing::TempDir empty;
  tesmar::testing::RecordingPlatform platform;
  platform.Expect(MessageKind::Error, kNoColorMapsText, kNoColorMapsCaption);
  TFormRecurrencePlot window(platform, QString::fromStdString(empty.path().string()),
                             QString::fromStdString(tesmar::testing::SourceFile("data/help")));
  EXPECT_FALSE(window.startedOk());
  EXPECT_EQ(window.windowTitle(), " Tesmar");
}

}  // namespace
}  // namespace tesmar::ui

namespace tesmar::ui {
namespace {

TEST_F(MainWindowTest, F11OpensTheSpatioTemporalEntropyWindow) {
  Open(800);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QDialog entropy;
  bool shown = false;
  window.setWindow("TFormEntropy", &entropy);
  QTimer::singleShot(0, [&] {
    shown = entropy.isVisible();
    entropy.reject();
  });
  QTest::keyClick(&window, Qt::Key_F11);
  EXPECT_TRUE(shown);
}

// Distances beyond the float range stop the plot with the box that says so, not with a plot of
// infinities; a window without a series stays without one.
TEST_F(MainWindowTest, OverflowingDistancesShowTheirBox) {
  std::string values;
  for (int k = 0; k < 600; ++k) values += k % 2 ? "-3e38\n" : "3e38\n";
  platform.AnswerOpenFile(dir.Write("huge.dat", values));
  platform.Expect(MessageKind::Error,
                  "The distance between two delay vectors exceeds the floating-point range, so "
                  "the calculation cannot go on. Rescale the series to smaller values.",
                  "Tesmar");
  Find<QToolButton>("BitOpen")->click();
  EXPECT_EQ(Status(0), " Status: No signal loaded");
  EXPECT_TRUE(window.signal().empty());
  EXPECT_TRUE(Find("Panel1")->isHidden());
  EXPECT_EQ(window.windowTitle(), " Tesmar");
}

}  // namespace
}  // namespace tesmar::ui
