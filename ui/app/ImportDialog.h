#pragma once
// File, "Import...": a file, a preview of its first rows (or its variables, signals, channels),
// the choice of what to read and how, and how many values that gives. The choice is kept per
// file type while the program runs.

#include <QDialog>

#include "engine/input/Import.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tesmar::ui {

class ImportDialog : public QDialog {
 public:
  explicit ImportDialog(QWidget* parent = nullptr);

  // Shows the file (as if browsed to) with the options last used for its type.
  void SetFile(const QString& path);
  QString path() const;
  input::ImportOptions options() const;

  // The choice this dialog was accepted with becomes the one remembered for its file type.
  void Remember() const;

 private:
  void Browse();
  void ShowOptions(const input::ImportOptions& o);
  void Refresh();
  void ChooseFromPreview(int row, int column);

  QLineEdit* file_;
  QLineEdit *column_, *sheet_, *variable_, *signal_;
  QSpinBox *skipRows_, *channel_;
  QComboBox *separator_, *missing_;
  QCheckBox* decimalComma_;
  QLineEdit *rate_, *maxPoints_;
  QTableWidget* preview_;
  QLabel* count_;
  QPushButton* import_;
  bool showing_ = false;  // options are being filled in: no refresh for each of them
};

}  // namespace tesmar::ui
