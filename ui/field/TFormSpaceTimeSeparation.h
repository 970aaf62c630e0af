#pragma once
// The space-time separation window: the distances within which 10 %, ..., 100 % of the pairs of
// delay vectors lie, against their separation in time, with a chosen Theiler window marked.

#include <QComboBox>
#include <QSpinBox>

#include "engine/input/Signal.h"
#include "ui/common/AnalysisWindow.h"

class QCPItemStraightLine;

namespace tesmar::ui {

class TFormSpaceTimeSeparation : public AnalysisWindow {
  Q_OBJECT
 public:
  TFormSpaceTimeSeparation(const Signal& signal, Platform& platform, HelpTopics* help,
                           QWidget* parent = nullptr);
  // Where the Theiler window's mark stands on the time axis.
  double markedSeparation() const;

 public slots:
  void FormShow();
  void CalculateClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowMark();

  const Signal& signal_;
  QSpinBox *dimension_, *delay_, *maxSeparation_, *theiler_;
  QComboBox* norm_;
  QPushButton* calculate_;
  QCPItemStraightLine* mark_;
};

}  // namespace tesmar::ui
