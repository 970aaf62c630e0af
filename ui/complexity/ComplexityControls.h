#pragma once
// The controls the complexity windows share: labelled spin boxes for whole-number options, edits
// for real numbers, read-only value boxes, and the number texts of the result files.

#include <QGridLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <optional>

#include "engine/analysis/Analysis.h"
#include "engine/platform/Platform.h"

namespace tesmar::ui {

// "label  [spin box]" as a row of grid.
QSpinBox* AddSpin(QGridLayout* grid, int row, const QString& label, const QString& name,
                  const IntRange& range, int value, const QString& hint);
// "label  [edit]" as a row of grid; readOnly for a result.
QLineEdit* AddEdit(QGridLayout* grid, int row, const QString& label, const QString& name,
                   const QString& hint, bool readOnly);
// The finite number an edit holds (a decimal point or the locale's), nullopt when it is empty
// or holds no number.
std::optional<double> EditNumber(const QLineEdit* edit);
// Save Data's dialog for a comma-separated result file.
FileDialogSpec CsvDialog(const char* title, const char* defaultName);
// A value as the result files write it (up to 9 significant digits).
QString NumberText(double value);

}  // namespace tesmar::ui
