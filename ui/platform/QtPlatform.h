#pragma once
// The platform services of the desktop program: Qt message boxes, the application's override
// cursor, the main window's status line, event processing and file dialogs.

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
  void SetCursor(CursorKind cursor) override;
  void ShowStatus(const std::string& text) override;
  void ProcessPendingMessages() override;
  void SetProgress(int, int) override {}
  bool CancelRequested() override { return false; }
  std::optional<std::string> ChooseOpenFile(const FileDialogSpec& spec) override;
  std::optional<std::string> ChooseSaveFile(const FileDialogSpec& spec) override;

  // "Data files (*.dat *.wav);;All files (*)" from the engine's description of a dialog.
  static QString FilterString(const FileDialogSpec& spec, QString* initial = nullptr);

 private:
  QPointer<QWidget> parent_;
  std::function<void(const QString&)> status_;
  bool overridden_ = false;
};

}  // namespace tesmar::ui
