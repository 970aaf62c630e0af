#pragma once
// Sound playback of the loaded series: a WAV file is played as it is, any other series from an
// 8-bit copy that the main window writes into a private folder of this window (never into the
// user's current directory). The folder goes when the window closes or the program ends.

#include <QDialog>
#include <QString>
#include <memory>

#include "engine/input/Signal.h"
#include "engine/platform/Platform.h"

class QAbstractButton;
class QAudioOutput;
class QMediaPlayer;
class QTemporaryDir;

namespace tesmar::ui {

class TFormSound : public QDialog {
  Q_OBJECT
 public:
  explicit TFormSound(Platform& platform, QWidget* parent = nullptr);
  ~TFormSound() override;

  // Where the main window writes a series for playback ("_temp_.wav" in the private folder,
  // made on first use); empty when no folder can be made.
  QString TemporaryWavePath();
  // Removes the private folder and whatever it holds.
  void RemoveTemporaryFiles();

  // Handed over before showing: the series' source and the loaded file's full name.
  void SetSource(SignalSource source, const QString& fileName);

  // The file the player is given: the loaded file, or the private copy of a text series.
  QString PlayedFile() const;
  // Null until a file was opened on an audio device.
  QMediaPlayer* player() const { return player_; }

 public slots:
  void PlayClick();
  void PauseClick();
  void StopClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void FormShow();
  void FormClose();
  void Refuse(const QString& text);
  void EnableControls(bool on);

  Platform& platform_;
  SignalSource source_ = SignalSource::None;
  QString fileName_;
  std::unique_ptr<QTemporaryDir> folder_;
  QMediaPlayer* player_ = nullptr;
  QAudioOutput* output_ = nullptr;
  QAbstractButton *play_ = nullptr, *pause_ = nullptr, *stop_ = nullptr;
};

}  // namespace tesmar::ui
