#pragma once
// The analysis windows that are not built yet: each is the dialog it will become, with its
// caption, so that the menus and toolbar already lead somewhere.

#include <QDialog>

namespace tesmar::ui {

class PlannedWindow : public QDialog {
  Q_OBJECT
 public:
  PlannedWindow(const QString& objectName, const QString& caption, QWidget* parent);
};

#define TESMAR_PLANNED_WINDOW(Class, Caption)                                             \
  class Class : public PlannedWindow {                                                    \
   public:                                                                                \
    explicit Class(QWidget* parent = nullptr) : PlannedWindow(#Class, Caption, parent) {} \
  };

TESMAR_PLANNED_WINDOW(TFormMovie, "Movies")

#undef TESMAR_PLANNED_WINDOW

}  // namespace tesmar::ui
