/*
 * Checks the sound player window. It can play a WAV file directly, or play a text series through a
 * temporary WAV copy that is removed when the window closes. Whether the no-device error is
 * expected depends on whether the machine reports a default audio output, so the same tests pass
 * with or without a sound card. The play controls are enabled only when a device exists and the
 * file was found.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAudioDevice>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QTimer>
#include <filesystem>

#include "RecordingPlatform.h"
#include "TempDir.h"
#include "engine/input/WaveReader.h"
#include "ui/app/TFormRecurrencePlot.h"
#include "ui/sound/TFormSound.h"

namespace tesmar::ui {
namespace {

using tesmar::testing::RecordingPlatform;
using tesmar::testing::SourceFile;
using tesmar::testing::TempDir;

const char* const kNoDevice =
    "No sound output device was found, so Tesmar can't play sound on this computer.";

// The test machines have no sound card; where one is present, no box is expected.
void ExpectNoDeviceBox(RecordingPlatform& platform) {
  // The expectation has to be registered before the window is shown, because showing it is what
  // checks for a device.
  if (QMediaDevices::defaultAudioOutput().isNull())
    platform.Expect(MessageKind::Error, kNoDevice, "Play Sound");
}

// Returns true only when Play, Pause and Stop are all enabled.
bool ControlsEnabled(const TFormSound& window) {
  for (const char* name : {"BtnPlay", "BtnPause", "BtnStop"})
    if (!window.findChild<QAbstractButton*>(name)->isEnabled()) return false;
  return true;
}

TEST(SoundWindow, OpensAWaveFileOrSaysWhyItCannot) {
  TempDir dir;
  RecordingPlatform platform;
  const float series[] = {0, 1, 5, 2, 8};
  const std::string path = (dir.path() / "a.wav").string();
  // Writes the first four of the five values as a WAV file at 8000 Hz. A return value of 1 means
  // the file was written.
  ASSERT_EQ(input::SaveSeriesAsWave(series, 4, 8000, path, platform), 1);

  TFormSound window(platform);
  EXPECT_EQ(window.size(), QSize(335, 127));
  ASSERT_NE(window.findChild<QWidget*>("MediaPlayer"), nullptr);
  EXPECT_EQ(window.findChild<QWidget*>("MediaPlayer")->width(), 320);

  ExpectNoDeviceBox(platform);
  window.SetSource(SignalSource::WaveFile, QString::fromStdString(path));
  window.show();
  // Lets the work that follows showing the window run before its state is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(window.windowTitle(), " Sound Player - " + QString::fromStdString(path));
  // A WAV source is played from the user's own file, with no copy.
  EXPECT_EQ(window.PlayedFile().toStdString(), path);
  EXPECT_EQ(ControlsEnabled(window), !QMediaDevices::defaultAudioOutput().isNull());
  window.findChild<QAbstractButton*>("BtnCancel")->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(std::filesystem::exists(path));  // a user's WAV file is never removed

  // A file that is gone by now: said before anything else, the window stays usable to close.
  const std::string gone = (dir.path() / "gone.wav").string();
  // Only the missing-file error is expected here. The controls then stay disabled, but Cancel and
  // reject still close the window.
  platform.Expect(MessageKind::Error, "Tesmar can't find the sound file \"" + gone + "\".",
                  "Play Sound");
  window.SetSource(SignalSource::WaveFile, QString::fromStdString(gone));
  window.show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(ControlsEnabled(window));
  window.reject();
}

TEST(SoundWindow, PlaysATextSeriesFromAPrivateCopyRemovedOnClose) {
  TempDir dir;
  RecordingPlatform platform;
  TFormRecurrencePlot main(platform, QString::fromStdString(SourceFile("data/maps")),
                           QString::fromStdString(SourceFile("data/help")));
  // The main window finds the player by the name given to setWindow, and the Sound button uses it.
  TFormSound sound(platform, &main);
  main.setWindow("TFormSound", &sound);
  std::string text;
  // 600 lines holding the values 0 to 16, repeated.
  for (int k = 0; k < 600; ++k) text += std::to_string(k % 17) + "\n";
  const std::string series = dir.Write("series.dat", text);
  main.OpenSignalFile(QString::fromStdString(series));
  ASSERT_EQ(main.signal().count(), 600);

  ExpectNoDeviceBox(platform);
  QString copy;
  bool shown = false;
  // The checks run from a zero-delay timer because the copy exists only while the player is open.
  // The test relies on the button click returning only after reject closes the player.
  QTimer::singleShot(0, [&] {
    QCoreApplication::processEvents();
    shown = sound.isVisible();
    copy = sound.PlayedFile();
    // The copy is a 46-byte header followed by one byte for each of the 600 values.
    EXPECT_EQ(QFileInfo(copy).size(), 46 + 600);
    EXPECT_EQ(sound.windowTitle(), " Sound Player - " + QString::fromStdString(series));
    sound.reject();
  });
  main.findChild<QAbstractButton*>("BitSound")->click();
  EXPECT_TRUE(shown);
  EXPECT_EQ(QFileInfo(copy).fileName(), "_temp_.wav");
  // The copy is made in a directory of its own, never in the working directory. Both the copy and
  // that directory are gone after closing.
  EXPECT_NE(QFileInfo(copy).absolutePath(), QFileInfo(".").absoluteFilePath());
  EXPECT_FALSE(QFileInfo::exists(copy));
  EXPECT_FALSE(QFileInfo(copy).dir().exists());
  EXPECT_FALSE(std::filesystem::exists("_temp_.wav"));
}

}  // namespace
}  // namespace tesmar::ui
