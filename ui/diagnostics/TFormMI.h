#pragma once
// The average mutual information window: the AMI curve of a stretch of the series against the
// time lag, and the lag where it first stops falling (the usual embedding delay).

#include <QLineEdit>
#include <QSlider>

#include "engine/input/Signal.h"
#include "ui/common/AnalysisWindow.h"
#include "ui/common/OptionControls.h"

namespace tesmar::ui {

class TFormMI : public AnalysisWindow {
  Q_OBJECT
 public:
  TFormMI(const Signal& signal, Platform& platform, HelpTopics* help, QWidget* parent = nullptr);

 public slots:
  void FormShow();
  void BitCalculateMIClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void ClearShownResult() override;

 private:
  const Signal& signal_;
  ScrollEdit first_, last_, maxLag_;
  QSlider* trackDetail_;
  QLineEdit* eLag_;
  QPushButton* calculate_;
};

}  // namespace tesmar::ui
