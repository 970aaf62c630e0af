#pragma once
// The general statistics of the loaded series: eight figures computed when the window opens.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

#include "engine/input/Signal.h"
#include "engine/platform/Platform.h"

namespace tesmar::ui {

class HelpTopics;

class TFormGeneralStatistics : public QDialog {
  Q_OBJECT
 public:
  TFormGeneralStatistics(const Signal& signal, Platform& platform, HelpTopics* help,
                         QWidget* parent = nullptr);

 public slots:
  void FormShow();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const Signal& signal_;
  Platform& platform_;
  std::vector<QLineEdit*> fields_;  // in the order of the figures
  std::vector<QLabel*> labels_;     // beside them
  QPushButton* ok_;
};

}  // namespace tesmar::ui
