/*
 * Puts the engine's platform services on Qt. Message boxes and confirmations are parented to
 * parent_, one application override cursor is tracked by overridden_, status text goes to an
 * optional sink, and file dialogs open and save files. Every box runs through Exec, which lays an
 * arrow cursor over an active hourglass for as long as the box is open. Both file dialogs share
 * PrepareDialog and RememberFolder, which key the last chosen folder by the dialog's first filter
 * string. As a result, dialogs with the same first filter reopen in the same folder. The subject
 * set by SetMessageSubject is added to every later message until it is replaced.
 */
#include "ui/platform/QtPlatform.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>

namespace tesmar::ui {

void QtPlatform::ShowMessage(MessageKind kind, const std::string& text,
                             const std::string& caption) {
  // Error maps to the critical icon, Warning to the warning icon, and every other kind to
  // information.
  const QMessageBox::Icon icon = kind == MessageKind::Error     ? QMessageBox::Critical
                                 : kind == MessageKind::Warning ? QMessageBox::Warning
                                                                : QMessageBox::Information;
  QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text),
                  QMessageBox::Ok, parent_);
  if (!subject_.isEmpty()) {
    box.setInformativeText(subject_);
    // A path broken over lines is hard to read: the box grows to the file's name instead, as
    // far as a message box may grow (its own limit, by the screen's width; a longer name wraps).
    if (auto* name = box.findChild<QLabel*>("qt_msgbox_informativelabel")) {
      const int screen = box.screen()->availableGeometry().width();
      // The widest box is the whole screen up to 1024 pixels; beyond that it is the screen less
      // 480, capped at 1000. A 1920-pixel screen gives min(1440, 1000) = 1000, so the name label
      // asks for at most 880 pixels. A 1280-pixel screen gives 800 and at most 680.
      const int widest = screen <= 1024 ? screen : std::min(screen - 480, 1000);
      name->setMinimumWidth(
          std::min(name->fontMetrics().horizontalAdvance(subject_) + 4, widest - 120));
    }
  }
  Exec(box);
}

int QtPlatform::Exec(QMessageBox& box) {
  // A box must show the arrow, whatever long operation set the cursor.
  const bool wasOverridden = overridden_;
  // The arrow is pushed only over an hourglass that this object set. restoreOverrideCursor pops
  // just that arrow, so the wait cursor comes back once the box closes. With no override, the box
  // is run untouched.
  if (wasOverridden) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int answer = box.exec();
  if (wasOverridden) QApplication::restoreOverrideCursor();
  return answer;
}

bool QtPlatform::Confirm(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Question, QString::fromStdString(caption),
                  QString::fromStdString(text), QMessageBox::Ok | QMessageBox::Cancel, parent_);
  box.setDefaultButton(QMessageBox::Ok);
  return Exec(box) == QMessageBox::Ok;
}

// At most one of this object's override cursors is ever on the application's stack. The previous
// one is popped first, and only Hourglass pushes a new one, so every other kind leaves the normal
// cursor.
void QtPlatform::SetCursor(CursorKind cursor) {
  if (overridden_) {
    QApplication::restoreOverrideCursor();
    overridden_ = false;
  }
  if (cursor == CursorKind::Hourglass) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    overridden_ = true;
  }
}

void QtPlatform::ShowStatus(const std::string& text) {
  // With no sink set, status text is dropped.
  if (status_) status_(QString::fromStdString(text));
}

void QtPlatform::ProcessPendingMessages() {
  QCoreApplication::processEvents();
}

// Each filter becomes "description (pattern pattern)", and the filters are joined by ";;". For
// example, {"CSV (Comma delimited)", {"*.csv"}} gives "CSV (Comma delimited) (*.csv)". An
// initialFilter outside the list leaves *initial unchanged.
QString QtPlatform::FilterString(const FileDialogSpec& spec, QString* initial) {
  QStringList filters;
  for (const auto& f : spec.filters) {
    QStringList patterns;
    for (const auto& p : f.patterns) patterns << QString::fromStdString(p);
    filters << QString::fromStdString(f.description) + " (" + patterns.join(' ') + ")";
  }
  if (initial && spec.initialFilter >= 0 && spec.initialFilter < filters.size())
    *initial = filters[spec.initialFilter];
  return filters.join(";;");
}

QString QtPlatform::KindOf(const FileDialogSpec& spec) {
  if (spec.filters.empty()) return {};
  FileDialogSpec first;
  first.filters = {spec.filters.front()};
  // Only the first filter defines the kind, so specs that differ in their later filters still
  // share one remembered folder.
  return FilterString(first);
}

void QtPlatform::PrepareDialog(QFileDialog& dialog, const FileDialogSpec& spec) {
  QString selected;
  dialog.setWindowTitle(QString::fromStdString(spec.title));
  // The joined string is split back into the list that setNameFilters takes. The split needs
  // descriptions and patterns that contain no ";;".
  dialog.setNameFilters(FilterString(spec, &selected).split(";;"));
  // Descriptions such as "Data files (*.dat, *.wav,...)" name their patterns already.
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  if (!selected.isEmpty()) dialog.selectNameFilter(selected);
  // With no folder remembered for this kind, the dialog keeps its own starting directory.
  const QString folder = lastFolder_.value(KindOf(spec));
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  if (!spec.initialName.empty()) dialog.selectFile(QString::fromStdString(spec.initialName));
}

void QtPlatform::RememberFolder(const FileDialogSpec& spec, const QString& chosen) {
  // The chosen file's absolute folder is stored, not the file itself, replacing any earlier folder
  // for the kind.
  lastFolder_[KindOf(spec)] = QFileInfo(chosen).absolutePath();
}

std::optional<std::string> QtPlatform::ChooseOpenFile(const FileDialogSpec& spec) {
  QFileDialog dialog(parent_);
  PrepareDialog(dialog, spec);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // A cancelled dialog, or one with nothing selected, returns no path and leaves the remembered
  // folder unchanged.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString path = dialog.selectedFiles().front();
  RememberFolder(spec, path);
  return path.toStdString();
}

std::optional<std::string> QtPlatform::ChooseSaveFile(const FileDialogSpec& spec) {
  QFileDialog dialog(parent_);
  PrepareDialog(dialog, spec);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Qt adds this suffix only to a typed name that has none.
  dialog.setDefaultSuffix(QString::fromStdString(spec.defaultSuffix));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString path = dialog.selectedFiles().front();
  RememberFolder(spec, path);
  return path.toStdString();
}

}  // namespace tesmar::ui
