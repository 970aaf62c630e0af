#pragma once
// The time series chart: a chosen stretch of the loaded series as a line, zoomable, with the
// position and value under the pointer in the status line.

#include <QLabel>

#include "engine/input/Signal.h"
#include "ui/common/AnalysisWindow.h"
#include "ui/common/OptionControls.h"

namespace tesmar::ui {

class TFormChart : public AnalysisWindow {
  Q_OBJECT
 public:
  TFormChart(const Signal& signal, Platform& platform, HelpTopics* help, QWidget* parent = nullptr);

 public slots:
  void FormShow();
  void BitShowClick();
  void EFirstExit() { EditExit(first_); }
  void ELastExit() { EditExit(last_); }
  void ChartMouseMove(QPointF value);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EditExit(const ScrollEdit& control);
  // The integer in an edit, or the "is not a valid integer value" box.
  std::optional<int> ReadEdit(const QLineEdit* edit);

  const Signal& signal_;
  ScrollEdit first_, last_;
  QPushButton* show_;
  QLabel* statusLeft_;
  QLabel* statusRight_;
};

}  // namespace tesmar::ui
