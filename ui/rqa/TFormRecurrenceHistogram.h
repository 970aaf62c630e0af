#pragma once
// The recurrence histogram window: for every time lag up to a maximum, the percentage of vector
// pairs that far apart in time and closer than a radius, charted against the lag.

#include <QButtonGroup>
#include <QLabel>
#include <QSlider>

#include "engine/input/Signal.h"
#include "ui/common/AnalysisWindow.h"
#include "ui/common/OptionControls.h"

namespace tesmar::ui {

class TFormRecurrenceHistogram : public AnalysisWindow {
  Q_OBJECT
 public:
  TFormRecurrenceHistogram(const Signal& signal, Platform& platform, HelpTopics* help,
                           QWidget* parent = nullptr);

 public slots:
  void FormShow();
  void BitCalculateRecurrenceHistogramClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const Signal& signal_;
  ScrollEdit dimension_, delay_, first_, last_, maxLag_;
  QRadioButton *radioEuclid_, *radioMin_, *radioMax_;
  QRadioButton *rescaleAbsolute_, *rescaleMean_, *rescaleMax_;
  QSlider* trackRadius_;
  QPushButton* calculate_;
  QLabel* estimate_;  // the time a long run will take, shown as it starts
};

}  // namespace tesmar::ui
