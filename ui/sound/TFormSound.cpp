/*
 * Runs the sound player dialog: the caller hands over the series' source and file name with
 * SetSource and, for a data-file source, writes the playable copy to the path TemporaryWavePath
 * returns. Each showing disables the buttons and queues FormShow, which checks that the played
 * file and a default audio output exist, creates the player and its output on first need and loads
 * the file before enabling Play, Pause and Stop. Every close goes through done, which stops the
 * player, drops its source and deletes the private folder.
 */
#include "ui/sound/TFormSound.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

#include "engine/input/WaveReader.h"

namespace tesmar::ui {

namespace {

constexpr const char* kCaption = "Play Sound";

// Makes a button owned by owner with the style's standard icon for icon, gives it an object name
// so it can be found by name, and appends it to row.
QPushButton* AddButton(QHBoxLayout* row, const char* name, const char* text,
                       QStyle::StandardPixmap icon, QWidget* owner) {
  auto* button = new QPushButton(owner->style()->standardIcon(icon), text, owner);
  button->setObjectName(name);
  row->addWidget(button);
  return button;
}

}  // namespace

TFormSound::TFormSound(Platform& platform, QWidget* parent) : QDialog(parent), platform_(platform) {
  setObjectName("TFormSound");
  setWindowTitle(kCaption);

  auto* controls = new QWidget(this);
  controls->setObjectName("MediaPlayer");
  controls->setToolTip("Sound player controls (Play, Pause, Stop)");
  controls->setFixedWidth(320);
  auto* row = new QHBoxLayout(controls);
  row->setContentsMargins(0, 0, 0, 0);
  play_ = AddButton(row, "BtnPlay", "&Play", QStyle::SP_MediaPlay, controls);
  pause_ = AddButton(row, "BtnPause", "P&ause", QStyle::SP_MediaPause, controls);
  stop_ = AddButton(row, "BtnStop", "S&top", QStyle::SP_MediaStop, controls);
  connect(play_, &QAbstractButton::clicked, this, &TFormSound::PlayClick);
  connect(pause_, &QAbstractButton::clicked, this, &TFormSound::PauseClick);
  connect(stop_, &QAbstractButton::clicked, this, &TFormSound::StopClick);

  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setObjectName("BtnCancel");
  cancel->setToolTip("Close this dialog");
  connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(cancel);

  auto* column = new QVBoxLayout(this);
  column->addWidget(controls, 0, Qt::AlignHCenter);
  column->addStretch();
  column->addLayout(bottom);
  setFixedSize(335, 127);
  // Buttons stay disabled until FormShow has loaded a file on a device.
  EnableControls(false);
}

TFormSound::~TFormSound() {
  // The player lets go of the file before its folder goes.
  if (player_) player_->setSource(QUrl());
}

QString TFormSound::TemporaryWavePath() {
  // The folder is made on the first call, under the system temp directory with a random suffix in
  // place of XXXXXX, and the same folder is reused until RemoveTemporaryFiles.
  if (!folder_) folder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tesmar-XXXXXX");
  // A folder that could not be made stays in folder_, so this and every later call return an empty
  // path until it is reset.
  if (!folder_->isValid()) return {};
  return folder_->filePath(input::kTemporaryWaveName);
}

void TFormSound::RemoveTemporaryFiles() {
  // Destroying the QTemporaryDir deletes the folder and what it holds; the next TemporaryWavePath
  // makes a new one.
  folder_.reset();
}

// Only stored here; the values take effect at the next showing.
void TFormSound::SetSource(SignalSource source, const QString& fileName) {
  source_ = source;
  fileName_ = fileName;
}

QString TFormSound::PlayedFile() const {
  // Unlike TemporaryWavePath this never makes the folder: with no valid folder it returns empty,
  // which FormShow reports as a missing file.
  if (source_ != SignalSource::DataFile) return fileName_;
  return folder_ && folder_->isValid() ? folder_->filePath(input::kTemporaryWaveName) : QString();
}

void TFormSound::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  setWindowTitle(" Sound Player - " + fileName_);
  EnableControls(false);
  // Opened once the window is on screen, so that a box about it stands above the window.
  QMetaObject::invokeMethod(this, &TFormSound::FormShow, Qt::QueuedConnection);
}

void TFormSound::FormShow() {
  // The queued call can arrive after the dialog was hidden again; then nothing is opened.
  if (!isVisible()) return;
  const QString file = PlayedFile();
  if (file.isEmpty() || !QFileInfo(file).isFile()) {
    Refuse("Tesmar can't find the sound file \"" + file + "\".");
    return;
  }
  // Without a device the player would sit silent or fail later with a vaguer text.
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    Refuse("No sound output device was found, so Tesmar can't play sound on this computer.");
    return;
  }
  if (!player_) {
    // Made on first use: programs that never play sound never start the media back end.
    player_ = new QMediaPlayer(this);
    output_ = new QAudioOutput(this);
    player_->setAudioOutput(output_);
    // Any player error disables the buttons; the box appears only while the dialog is visible, so
    // an error after closing stays silent.
    connect(player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& why) {
              EnableControls(false);
              if (isVisible()) Refuse("Tesmar couldn't play \"" + PlayedFile() + "\": " + why);
            });
  }
  // Set on every showing, so a default output that changed since the last showing is used.
  output_->setDevice(device);
  player_->setSource(QUrl::fromLocalFile(file));
  EnableControls(true);
}

void TFormSound::Refuse(const QString& text) {
  platform_.ShowMessage(MessageKind::Error, text.toStdString(), kCaption);
}

void TFormSound::EnableControls(bool on) {
  for (QAbstractButton* b : {play_, pause_, stop_}) b->setEnabled(on);
}

void TFormSound::PlayClick() {
  // Before the first successful FormShow player_ is null and the click does nothing.
  if (player_) player_->play();
}

void TFormSound::PauseClick() {
  if (player_) player_->pause();
}

void TFormSound::StopClick() {
  if (player_) player_->stop();
}

// Cancel, Escape and the title bar's close button all end in done, so the cleanup runs however the
// dialog closes.
void TFormSound::done(int result) {
  FormClose();
  QDialog::done(result);
}

void TFormSound::FormClose() {
  if (player_) {
    player_->stop();
    // Dropping the source lets go of the file before RemoveTemporaryFiles deletes the folder
    // holding it.
    player_->setSource(QUrl());
  }
  RemoveTemporaryFiles();
}

}  // namespace tesmar::ui
