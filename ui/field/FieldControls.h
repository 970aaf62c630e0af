#pragma once
// Controls the windows of the field's definitions share: a named spin box on a module's range,
// the norm choice, and a colour per curve.

#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include "engine/analysis/Analysis.h"
#include "engine/field/DelayTree.h"

namespace tesmar::ui {

// "label [spin box]" as a row of grid.
inline QSpinBox* AddSpin(QGridLayout* grid, int row, const QString& label, const QString& name,
                         const IntRange& range, int value, const QString& hint) {
  auto* spin = new QSpinBox(grid->parentWidget());
  spin->setObjectName(name);
  spin->setRange(range.min, range.max);
  spin->setValue(value);
  spin->setToolTip(hint);
  grid->addWidget(new QLabel(label, grid->parentWidget()), row, 0);
  grid->addWidget(spin, row, 1);
  return spin;
}

// The norm of the delay vectors: "Euclidean" or "Maximum", in the order of field::Metric.
inline QComboBox* AddNormBox(QGridLayout* grid, int row, field::Metric value) {
  auto* box = new QComboBox(grid->parentWidget());
  box->setObjectName("ComboNorm");
  box->addItems({"Euclidean", "Maximum"});
  box->setCurrentIndex(static_cast<int>(value));
  box->setToolTip("The distance of two delay vectors");
  grid->addWidget(new QLabel("Norm", grid->parentWidget()), row, 0);
  grid->addWidget(box, row, 1);
  return box;
}

// Well-separated colours for curve k of count.
inline QColor CurveColor(int k, int count) {
  return QColor::fromHsv((k * 300 / std::max(1, count)) % 360, 230, 200);
}

}  // namespace tesmar::ui
