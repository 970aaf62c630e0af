/*
 * Drives the main window's movie screen through the shared fixture. Each test loads a series of a
 * given length, sometimes zooms with synthetic mouse events, and clicks BitMovie. It then plays,
 * pauses, saves or stops while checking the movie state, the status text, which controls are
 * enabled and the plotted image. Each expected message box is registered with the recording
 * platform before the action that raises it. Images, parameters and history captured before the
 * movie starts are compared afterwards to show that stop puts the window back as it was.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "RecordingPlatform.h"
#include "TempDir.h"
#include "render/PlotPicture.h"
#include "ui/app/TFormMovie.h"
#include "ui/app/TFormRecurrencePlot.h"

namespace tesmar::ui {
namespace {

using tesmar::testing::RecordingPlatform;
using tesmar::testing::SourceFile;
using tesmar::testing::TempDir;

// Note expected whenever the movie screen opens on an unzoomed plot: at first opening, and again
// after BtnBack returns to the whole series.
const char* const kRestricted =
    "To enable all types of movies, first zoom into recurrence plot so that a subset of the "
    "signal that trails the last time index of RP can used for reconstruction.";
// Note expected when the movie screen opens on a zoomed plot whose embedding dimension leaves the
// 'Time delay' type unavailable.
const char* const kNoDelay =
    "To enable 'Time delay' movie, first set embedding dimension to at least 2.";

class MovieScreenTest : public tesmar::testing::MainWindowFixture {
 protected:
  // The window is shown after loading so that the movie screen's isVisible checks and the
  // synthetic mouse events act on visible widgets.
  void Open(int n) {
    MainWindowFixture::Open(n);
    window.show();
  }
  // Zooms into the square of half-side 50 around (200, 200).
  void ZoomIn() {
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {200, 200}, Qt::LeftButton);
    // Each Mouse call passes the event type, the button that changed, the position and the buttons
    // held; the move still holds the left button, so it counts as a drag.
    Mouse(QEvent::MouseMove, Qt::NoButton, {250, 250}, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {250, 250}, Qt::NoButton);
  }

  // copy() detaches the image, so a captured frame is not altered when the movie draws the next
  // one.
  QImage Shown() { return window.plotPanel()->image()->image().copy(); }

  // The movie screen over the plot of all 800 values, where the note on restricted types shows.
  TFormMovie* OpenMovieOnTheWholePlot() {
    Open(800);
    // Registered before the click because the note is shown while the screen opens.
    platform.Expect(MessageKind::Information, kRestricted, "Note: Some movies are disabled");
    Find<QToolButton>("BitMovie")->click();
    return window.movieScreen();
  }
};

TEST_F(MovieScreenTest, PaletteMoviePlaysPausesAndStopsBackToTheHistoryEntry) {
  Open(800);
  const QImage before = Shown();
  const PlotParameters entry = window.parameters();
  // A fresh open leaves one history entry; later checks prove the movie adds none.
  ASSERT_EQ(window.history().last(), 1);

  platform.Expect(MessageKind::Information, kRestricted, "Note: Some movies are disabled");
  Find<QToolButton>("BitMovie")->click();
  ASSERT_TRUE(window.movieOn());
  auto* screen = window.movieScreen();
  EXPECT_TRUE(screen->isVisible());
  // Opening the screen does not start playback: it enters Paused, and no frames are drawn until
  // Play.
  EXPECT_EQ(window.movieState(), TFormRecurrencePlot::MovieState::Paused);
  EXPECT_EQ(Status(0), " Status: Movie paused");
  EXPECT_EQ(screen->rangeGroup->title(), "Color Palette Range");
  EXPECT_EQ(screen->eStart->text(), "1");
  EXPECT_EQ(screen->eEnd->text(), "255");
  // On an unzoomed plot only the palette and threshold corridor types can be chosen; the types
  // that need a trailing signal subset stay disabled.
  for (const char* name : {"RColorPalette", "RThresholdCorridor"})
    EXPECT_TRUE(Find<QRadioButton>(name)->isEnabled()) << name;
  for (const char* name : {"REmbeddingDimension", "RTimeDelay", "RTimeIndex", "RMatrixSize"})
    EXPECT_FALSE(Find<QRadioButton>(name)->isEnabled()) << name;
  // While the screen is open, commands that would change the plot or start another analysis are
  // disabled, while save, print, full speed and help stay available.
  for (const char* name : {"BitOpen", "BitMovie", "BitRQA", "BitApply", "SpeedIn", "BtnBack"})
    EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
  for (const char* name : {"MenuOpen", "MenuExit", "MenuPlayMovie", "MenuZoomIn", "MenuRQA"})
    EXPECT_FALSE(Find<QAction>(name)->isEnabled()) << name;
  for (const char* name : {"BitSave", "BitPrint", "SpeedFull", "BitHelp"})
    EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name;

  // Paused: nothing is drawn.
  QTest::qWait(100);
  // The frame counter is the evidence that a paused movie draws nothing.
  EXPECT_EQ(window.movieFrames(), 0);

  screen->play->click();
  EXPECT_EQ(Status(0), " Status: Playing movie...");
  // During playback the type buttons and the From slider are locked, so the range cannot change
  // mid-sweep.
  EXPECT_FALSE(Find<QRadioButton>("RThresholdCorridor")->isEnabled());
  EXPECT_FALSE(screen->scrollStart->isEnabled());
  // Waits up to 5 seconds for five frames rather than a fixed time, so a slow machine does not
  // fail the test.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.movieFrames() >= 5; }, 5000));
  EXPECT_NE(Shown(), before);
  EXPECT_FALSE(screen->eProgress->text().isEmpty());

  screen->pause->click();
  // The count taken right after pausing must still hold 100 ms later, showing that the timer
  // really stopped.
  const long long frames = window.movieFrames();
  const QImage paused = Shown();
  QTest::qWait(100);
  EXPECT_EQ(window.movieFrames(), frames);
  // Pausing unlocks the type buttons again.
  EXPECT_TRUE(Find<QRadioButton>("RThresholdCorridor")->isEnabled());

  // While the screen is open: the plot refuses clicks and the window refuses to close.
  platform.Expect(MessageKind::Information,
                  "Can't manipulate image while movie mode is on. Stop the movie and try again.",
                  "Note: Movie mode is on");
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {100, 100}, Qt::LeftButton);
  platform.Expect(MessageKind::Error,
                  "Can't exit while color cycling or movie is on. Please press the stop button "
                  "first.",
                  "Can't close Tesmar");
  // close() returns false because the close is refused while the movie is on.
  EXPECT_FALSE(window.close());

  // Saving while paused saves the frame on screen.
  const std::string saved = (dir.path() / "frame.bmp").string();
  platform.AnswerSaveFile(saved);
  platform.Expect(MessageKind::Information,
                  "Recurrence plot has been saved.\nYou can edit it in any image viewer that\n"
                  "supports .bmp format, such as MS Paint.",
                  "File Saved");
  Find<QToolButton>("BitSave")->click();
  const QImage picture(QString::fromStdString(saved));
  ASSERT_FALSE(picture.isNull());
  // The saved picture holds more than the plot, so the plot region kImage, shifted 2 pixels right,
  // is cut out. Both sides are converted to RGB32 because the format read back from BMP can differ
  // from the panel's.
  EXPECT_EQ(
      picture.copy(render::panel::kImage.translated(2, 0)).convertToFormat(QImage::Format_RGB32),
      paused.convertToFormat(QImage::Format_RGB32));

  // Stop must restore the entry's image, parameters and history position, and re-enable the
  // commands disabled while the screen was open.
  screen->stop->click();
  EXPECT_FALSE(window.movieOn());
  EXPECT_FALSE(screen->isVisible());
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(window.parameters(), entry);
  EXPECT_EQ(window.history().last(), 1);
  EXPECT_EQ(Status(0), " Status: Ready");
  EXPECT_TRUE(Find<QWidget>("BitOpen")->isEnabled());
  EXPECT_TRUE(Find<QAction>("MenuPlayMovie")->isEnabled());
  EXPECT_TRUE(Find<QAction>("MenuRQA")->isEnabled());
}

TEST_F(MovieScreenTest, DimensionMovieWithoutContinuousPlayPausesAtToAndStopRestores) {
  // 2000 values are loaded so that a zoomed subset still has enough signal left after it for the
  // dimension movie.
  Open(2000);
  ZoomIn();
  // The zoom adds a second history entry; the movie must neither add one nor move off it.
  ASSERT_EQ(window.history().last(), 2);
  const PlotParameters entry = window.parameters();
  const QImage zoomed = Shown();

  platform.Expect(MessageKind::Information, kNoDelay, "Note: 'Time delay' movie is disabled");
  Find<QToolButton>("BitMovie")->click();
  EXPECT_FALSE(Find<QRadioButton>("RTimeDelay")->isEnabled());
  auto* screen = window.movieScreen();
  Find<QRadioButton>("REmbeddingDimension")->click();
  EXPECT_EQ(screen->rangeGroup->title(), "Embedding Dimension Range");
  // Slider position 8 is read back as the To value from eEnd instead of being assumed; To above 4
  // guarantees a multi-frame sweep.
  screen->scrollEnd->setValue(8);
  const int to = screen->eEnd->text().toInt();
  ASSERT_GT(to, 4);
  // With continuous play off, the sweep runs once and then pauses at To, which the wait below
  // detects.
  screen->continuous->setChecked(false);
  screen->play->click();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window.movieState() == TFormRecurrencePlot::MovieState::Paused; }, 10000));
  // The frame at To: the zoomed view embedded in To dimensions.
  EXPECT_EQ(window.parameters().dimension, to);
  // Only the dimension changes between frames: the zoom window's start and size stay those of the
  // history entry.
  EXPECT_EQ(window.parameters().xStart, entry.xStart);
  EXPECT_EQ(window.parameters().size, entry.size);
  // The progress shows the value before the last step.
  EXPECT_LT(screen->eProgress->text().toInt(), to);
  EXPECT_GE(screen->eProgress->text().toInt(), to - 3);
  EXPECT_NE(Shown(), zoomed);
  // Frames played by the movie are not recorded in the history.
  EXPECT_EQ(window.history().last(), 2);

  screen->stop->click();
  EXPECT_EQ(window.parameters(), entry);
  EXPECT_EQ(Shown(), zoomed);
  EXPECT_EQ(window.history().last(), 2);
  EXPECT_EQ(window.history().current(), 2);
  EXPECT_TRUE(Find<QWidget>("BtnBack")->isEnabled());
  // Stop leaves the zoom state intact: Back is still available and the zoom mode stays In.
  EXPECT_EQ(window.zoomMode(), ZoomMode::In);

  // The type is remembered for the next opening; where it cannot be chosen, the palette plays.
  platform.Expect(MessageKind::Information, kNoDelay, "Note: 'Time delay' movie is disabled");
  Find<QToolButton>("BitMovie")->click();
  // Reopening on the same zoomed view keeps the embedding dimension type chosen before.
  EXPECT_TRUE(Find<QRadioButton>("REmbeddingDimension")->isChecked());
  screen->stop->click();
  Find<QToolButton>("BtnBack")->click();  // the whole series again
  platform.Expect(MessageKind::Information, kRestricted, "Note: Some movies are disabled");
  Find<QToolButton>("BitMovie")->click();
  // After going back to the whole series the dimension type is unavailable, so the screen falls
  // back to the palette and retitles its range group.
  EXPECT_TRUE(Find<QRadioButton>("RColorPalette")->isChecked());
  EXPECT_EQ(window.movie().type(), MovieType::Palette);
  EXPECT_EQ(screen->rangeGroup->title(), "Color Palette Range");
  screen->stop->click();
}

TEST_F(MovieScreenTest, EmptyRangeIsRefusedAtPlayAndSaveMovieWritesOneSweep) {
  TFormMovie* screen = OpenMovieOnTheWholePlot();
  // Moving From to 255 makes it equal to To at 255, an empty range.
  screen->scrollStart->setValue(255);
  EXPECT_EQ(screen->eStart->text(), "255");
  platform.Expect(MessageKind::Error, "The 'From' parameters must be less than the 'To' parameter.",
                  "Error: Invalid Range");
  screen->play->click();
  // The refused Play leaves the movie paused with the Pause button still checked.
  EXPECT_EQ(window.movieState(), TFormRecurrencePlot::MovieState::Paused);
  EXPECT_TRUE(screen->pause->isChecked());

  // From 1 to 11 (position 10 stands for 10.96): frames at 1, 4, 7, 10 and To, 10.
  screen->scrollStart->setValue(0);
  screen->scrollEnd->setValue(10);
  const QString base = QString::fromStdString(dir.path().string()) + "/sweep/clip.png";
  // The target folder is created first so the sweep's files land in an empty directory of their
  // own that can be listed afterwards.
  QDir().mkpath(QString::fromStdString(dir.path().string()) + "/sweep");
  platform.AnswerSaveFile(base.toStdString());
  const QImage shown = Shown();
  screen->saveMovie->click();
  const QDir sweep(QString::fromStdString(dir.path().string()) + "/sweep");
  // Frame files take the chosen base name with a four-digit index starting at 0000; five frames
  // give clip-0000 to clip-0004, listed in name order.
  EXPECT_EQ(sweep.entryList({"*.png"}, QDir::Files, QDir::Name),
            (QStringList{"clip-0000.png", "clip-0001.png", "clip-0002.png", "clip-0003.png",
                         "clip-0004.png"}));
  const QImage first(sweep.filePath("clip-0000.png"));
  const QImage last(sweep.filePath("clip-0004.png"));
  EXPECT_EQ(first.size(), QSize(kPlotSide, kPlotSide));
  // The first and last frames differ, so the files show the sweep itself and not a repeated frame.
  EXPECT_NE(first, last);
  EXPECT_EQ(Shown(), shown);  // the screen keeps its frame

  // Cancel at the first frame: that frame stays, no other is written, and the user is told.
  screen->scrollEnd->setValue(255);
  QDir().mkpath(sweep.filePath("cut"));
  platform.AnswerSaveFile(sweep.filePath("cut/clip.png").toStdString());
  // A zero-delay timer runs once control returns to the event loop, which happens while the save's
  // progress dialog is up; it finds that dialog by object name and cancels it.
  QTimer::singleShot(0, &window, [&] {
    if (auto* progress = window.findChild<QProgressDialog*>("MovieProgress")) progress->cancel();
  });
  // 1 to 253 in steps of 3, then the frame at To where the sweep pauses: 86 frames.
  platform.Expect(MessageKind::Information,
                  "Saving stopped after 1 of 86 frames. The frame written so far, clip-0000.png, "
                  "remains in " +
                      QDir::toNativeSeparators(sweep.filePath("cut")).toStdString() + ".",
                  "Save movie");
  screen->saveMovie->click();
  EXPECT_EQ(QDir(sweep.filePath("cut")).entryList({"*.png"}, QDir::Files),
            QStringList{"clip-0000.png"});
  EXPECT_TRUE(platform.questions.empty());  // a short sweep is saved without asking
  screen->stop->click();
}

TEST_F(MovieScreenTest, SaveMovieRefusesAnEmptyRangeAndAsksBeforeALongSweep) {
  TFormMovie* screen = OpenMovieOnTheWholePlot();
  // The dialog count is taken as a baseline so later checks can tell whether a file dialog was
  // shown.
  const std::size_t dialogs = platform.dialogs.size();

  // An empty range is refused before any file name is asked for.
  screen->scrollStart->setValue(255);
  platform.Expect(MessageKind::Error, "The 'From' parameters must be less than the 'To' parameter.",
                  "Error: Invalid Range");
  screen->saveMovie->click();
  // The count is unchanged because the empty range is rejected before the file name is asked for.
  EXPECT_EQ(platform.dialogs.size(), dialogs);

  // 1 to 255 one by one, then the frame where the sweep pauses: 256 frames. Declined, nothing
  // is asked or written.
  screen->scrollStart->setValue(0);
  screen->trackSpeed->setValue(1);
  // The queued answer declines the size confirmation that a 256-frame sweep triggers.
  platform.AnswerConfirm(false);
  screen->saveMovie->click();
  ASSERT_EQ(platform.questions.size(), 1u);
  const std::string question = platform.questions[0].text;
  // rfind with position 0 only matches at the start, so this checks the prefix and leaves the
  // estimated size in megabytes unchecked.
  EXPECT_EQ(question.rfind("The sweep from 1 to 255 has 256 frames, about ", 0), 0u) << question;
  EXPECT_NE(question.find(" MB of PNG pictures.\n\nSave them all?"), std::string::npos) << question;
  EXPECT_EQ(platform.questions[0].caption, "Save movie");
  // After the decline no file dialog has been opened.
  EXPECT_EQ(platform.dialogs.size(), dialogs);

  // Accepted, the file name comes next.
  platform.AnswerConfirm(true);
  // A null answer cancels the file dialog; the dialog count still rises by one, which shows the
  // dialog was reached after the confirmation.
  platform.AnswerSaveFile(std::nullopt);
  screen->saveMovie->click();
  EXPECT_EQ(platform.questions.size(), 2u);
  EXPECT_EQ(platform.dialogs.size(), dialogs + 1);
  screen->stop->click();
}

TEST_F(MovieScreenTest, ValueBoxesShowTheLongestCorridorValueWhole) {
  TFormMovie* screen = OpenMovieOnTheWholePlot();
  Find<QRadioButton>("RThresholdCorridor")->click();
  // The three value boxes are each checked with a long corridor value and with a value that has
  // many decimals.
  for (QLineEdit* box : {screen->eStart, screen->eEnd, screen->eProgress}) {
    for (const QString text : {"34.2723922729492", "0.0123456789012345"}) {
      SCOPED_TRACE((box->objectName() + " " + text).toStdString());
      // A text wider than its box scrolls: the cursor then travels less than the text is wide.
      box->setText(text);
      box->home(false);
      // The cursor rectangle comes back in widget coordinates. Home and End give the x positions
      // of the two ends of the visible text, so their distance can be compared with the text's
      // advance width.
      const int first = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
      box->end(false);
      const int last = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
      EXPECT_GE(last - first, box->fontMetrics().horizontalAdvance(text));
    }
  }
  // Stopping closes the screen so the fixture tears down with no movie running.
  screen->stop->click();
}

}  // namespace
}  // namespace tesmar::ui
