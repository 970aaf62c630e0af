#include "ui/common/OptionControls.h"

#include <QSignalBlocker>

namespace tesmar::ui {

ScrollEdit AddScrollEdit(QGridLayout* grid, int row, const QString& label, const QString& barName,
                         const QString& editName, const QString& hint, bool readOnly) {
  QWidget* parent = grid->parentWidget();
  ScrollEdit c;
  c.bar = new QScrollBar(Qt::Horizontal, parent);
  c.bar->setObjectName(barName);
  c.bar->setPageStep(10);
  c.bar->setToolTip(hint);
  c.bar->setMinimumWidth(120);
  c.edit = new QLineEdit(parent);
  c.edit->setObjectName(editName);
  c.edit->setReadOnly(readOnly);
  c.edit->setFixedWidth(64);
  c.edit->setAlignment(Qt::AlignRight);
  auto* l = new QLabel(label, parent);
  grid->addWidget(l, row, 0);
  grid->addWidget(c.bar, row, 1);
  grid->addWidget(c.edit, row, 2);
  QLineEdit* edit = c.edit;
  QObject::connect(c.bar, &QScrollBar::valueChanged, edit,
                   [edit](int v) { edit->setText(QString::number(v)); });
  return c;
}

QRadioButton* AddRadio(QWidget* parent, const QString& name, const QString& text,
                       const QString& hint) {
  auto* r = new QRadioButton(text, parent);
  r->setObjectName(name);
  r->setToolTip(hint);
  return r;
}

std::optional<int> EditInteger(const QLineEdit* edit) {
  bool ok = false;
  const int v = edit->text().trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return v;
}

QString NotAnIntegerText(const QLineEdit* edit) {
  return "'" + edit->text() + "' is not a valid integer value.";
}

bool ReadEditIntegers(Platform& platform,
                      std::initializer_list<std::pair<const QLineEdit*, int*>> fields) {
  for (const auto& [edit, field] : fields) {
    const auto v = EditInteger(edit);
    if (!v) {
      platform.ShowMessage(MessageKind::Error, NotAnIntegerText(edit).toStdString(), "Tesmar");
      return false;
    }
    *field = *v;
  }
  return true;
}

void SetScrollValue(const ScrollEdit& control, int value) {
  {
    QSignalBlocker block(control.bar);
    control.bar->setValue(value);
  }
  control.edit->setText(QString::number(control.bar->value()));
}

}  // namespace tesmar::ui
