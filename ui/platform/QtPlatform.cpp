#include "ui/platform/QtPlatform.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace tesmar::ui {

void QtPlatform::ShowMessage(MessageKind kind, const std::string& text, const std::string& caption) {
  const QMessageBox::Icon icon = kind == MessageKind::Error     ? QMessageBox::Critical
                                 : kind == MessageKind::Warning ? QMessageBox::Warning
                                                                : QMessageBox::Information;
  QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text),
                  QMessageBox::Ok, parent_);
  // A box must show the arrow, whatever long operation set the cursor.
  const bool wasOverridden = overridden_;
  if (wasOverridden) QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  if (wasOverridden) QApplication::restoreOverrideCursor();
}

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
  if (status_) status_(QString::fromStdString(text));
}

void QtPlatform::ProcessPendingMessages() { QCoreApplication::processEvents(); }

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

std::optional<std::string> QtPlatform::ChooseOpenFile(const FileDialogSpec& spec) {
  QString selected;
  const QString filter = FilterString(spec, &selected);
  const QString path = QFileDialog::getOpenFileName(parent_, QString::fromStdString(spec.title),
                                                    QString::fromStdString(spec.initialName),
                                                    filter, &selected);
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

std::optional<std::string> QtPlatform::ChooseSaveFile(const FileDialogSpec& spec) {
  QString selected;
  QFileDialog dialog(parent_, QString::fromStdString(spec.title),
                     QString::fromStdString(spec.initialName), FilterString(spec, &selected));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QString::fromStdString(spec.defaultSuffix));
  if (!selected.isEmpty()) dialog.selectNameFilter(selected);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace tesmar::ui
