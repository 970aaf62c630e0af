/*
 * Builds the fixed 360 x 120 dialog shown for an analysis window that is not available yet. The
 * caller supplies the object name and the title. The body is a wrapped note that names the
 * caption, above an OK button that accepts the dialog.
 */
#include "ui/app/PlannedWindows.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace tesmar::ui {

PlannedWindow::PlannedWindow(const QString& objectName, const QString& caption, QWidget* parent)
    : QDialog(parent) {
  setObjectName(objectName);
  setWindowTitle(caption);
  auto* column = new QVBoxLayout(this);
  auto* note = new QLabel(caption + " is not available in this version of Tesmar.", this);
  note->setWordWrap(true);
  column->addWidget(note);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  column->addWidget(buttons);
  setFixedSize(360, 120);
}

}  // namespace tesmar::ui
