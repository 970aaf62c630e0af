/*
 * Shared helpers of the complexity windows: they add labelled spin boxes and edits to a grid,
 * parse real numbers, describe CSV save dialogs and format result numbers through the engine's own
 * formatter.
 */
#include "ui/complexity/ComplexityControls.h"

#include <QLabel>
#include <QLocale>
#include <cmath>

#include "engine/complexity/Complexity.h"

namespace tesmar::ui {

QSpinBox* AddSpin(QGridLayout* grid, int row, const QString& label, const QString& name,
                  const IntRange& range, int value, const QString& hint) {
  auto* spin = new QSpinBox(grid->parentWidget());
  spin->setObjectName(name);
  // A range whose max is below its min is held at min, e.g. {5, 3} gives 5..5.
  spin->setRange(range.min, std::max(range.min, range.max));
  spin->setValue(value);
  spin->setToolTip(hint);
  auto* text = new QLabel(label, grid->parentWidget());
  text->setBuddy(spin);
  grid->addWidget(text, row, 0);
  grid->addWidget(spin, row, 1);
  return spin;
}

QLineEdit* AddEdit(QGridLayout* grid, int row, const QString& label, const QString& name,
                   const QString& hint, bool readOnly) {
  auto* edit = new QLineEdit(grid->parentWidget());
  edit->setObjectName(name);
  edit->setReadOnly(readOnly);
  edit->setToolTip(hint);
  if (readOnly) edit->setAlignment(Qt::AlignRight);
  auto* text = new QLabel(label, grid->parentWidget());
  text->setBuddy(edit);
  grid->addWidget(text, row, 0);
  grid->addWidget(edit, row, 1);
  return edit;
}

std::optional<double> EditNumber(const QLineEdit* edit) {
  const QString text = edit->text().trimmed();
  bool ok = false;
  double v = QLocale::c().toDouble(text, &ok);
  // The C locale is tried first, so "1.5" always reads. The user's locale is the fallback, so
  // "1,5" reads where comma is the decimal sign.
  if (!ok) v = QLocale().toDouble(text, &ok);
  // Texts that parse to infinity or NaN are refused like non-numbers.
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

FileDialogSpec CsvDialog(const char* title, const char* defaultName) {
  // A single CSV filter, selected first.
  return {title, {{"CSV (Comma delimited)", {"*.csv"}}}, 0, defaultName, "csv"};
}

QString NumberText(double value) {
  return QString::fromStdString(complexity::Number(value));
}

}  // namespace tesmar::ui
