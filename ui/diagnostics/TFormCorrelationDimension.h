#pragma once
// The correlation dimension window: for each embedding dimension in a range, the slope of the log
// correlation sum against the log radius over the smallest radii, charted against the dimension.

#include <QSlider>

#include "engine/input/Signal.h"
#include "ui/common/AnalysisWindow.h"
#include "ui/common/OptionControls.h"

namespace tesmar::ui {

class TFormCorrelationDimension : public AnalysisWindow {
  Q_OBJECT
 public:
  TFormCorrelationDimension(const Signal& signal, Platform& platform, HelpTopics* help,
                            QWidget* parent = nullptr);

 public slots:
  void FormShow();
  void BitCalculateCDClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ClearChart();
  void AddEstimate(int k, double slope, int dimension);

  const Signal& signal_;
  ScrollEdit minDimension_, maxDimension_, delay_;
  QSlider* trackSpeed_;
  QSlider* trackRadius_;
  QPushButton* calculate_;
};

}  // namespace tesmar::ui
