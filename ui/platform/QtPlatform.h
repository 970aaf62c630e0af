#pragma once
// The platform services of the desktop program: Qt message boxes, the application's override
// cursor, the main window's status line, event processing and file dialogs.

#include <QFileDialog>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "engine/platform/Platform.h"

namespace tesmar::ui {

class QtPlatform : public Platform {
 public:
  explicit QtPlatform(QWidget* dialogParent = nullptr) : parent_(dialogParent) {}

  void setDialogParent(QWidget* parent) { parent_ = parent; }
  void setStatusSink(std::function<void(const QString&)> sink) { status_ = std::move(sink); }

  void ShowMessage(MessageKind kind, const std::string& text, const std::string& caption) override;
  bool Confirm(const std::string& text, const std::string& caption) override;
  void SetCursor(CursorKind cursor) override;
  void ShowStatus(const std::string& text) override;
  void ProcessPendingMessages() override;
  void SetProgress(int, int) override {}
  bool CancelRequested() override { return false; }
  void SetMessageSubject(const std::string& file) override {
    subject_ = QString::fromStdString(file);
  }
  std::optional<std::string> ChooseOpenFile(const FileDialogSpec& spec) override;
  std::optional<std::string> ChooseSaveFile(const FileDialogSpec& spec) override;

  // The folder last used by each kind of file dialog, kept between runs by the program.
  const QMap<QString, QString>& lastFolders() const { return lastFolder_; }
  void setLastFolders(const QMap<QString, QString>& folders) { lastFolder_ = folders; }

  // "Data files (*.dat *.wav);;All files (*)" from the engine's description of a dialog.
  static QString FilterString(const FileDialogSpec& spec, QString* initial = nullptr);

 private:
  // A dialog for spec that starts in the folder last used for its kind of file (the folder the
  // program was started from the first time).
  void PrepareDialog(QFileDialog& dialog, const FileDialogSpec& spec);
  void RememberFolder(const FileDialogSpec& spec, const QString& chosen);
  static QString KindOf(const FileDialogSpec& spec);
  // Runs a message box with the arrow cursor; its answer.
  int Exec(QMessageBox& box);

  QString subject_;
  QMap<QString, QString> lastFolder_;
  QPointer<QWidget> parent_;
  std::function<void(const QString&)> status_;
  bool overridden_ = false;
};

}  // namespace tesmar::ui
