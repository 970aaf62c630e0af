#pragma once
// The noise reduction window: replaces each value of the series by the locally linear one-step
// forecast from its nearest neighbours, draws the series before and after, and reports by how
// much the noise level changed.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "engine/input/Signal.h"
#include "ui/common/AnalysisWindow.h"
#include "ui/common/OptionControls.h"

namespace tesmar::ui {

class TFormNoiseReduction : public AnalysisWindow {
  Q_OBJECT
 public:
  TFormNoiseReduction(const Signal& signal, Platform& platform, HelpTopics* help,
                      QWidget* parent = nullptr);

 public slots:
  void FormShow();
  void BitDefaultsClick();
  void BitReduceNoiseClick();
  void ScrollDimensionChange();
  void ScrollDelayChange();
  void reject() override;  // Cancel also clears both series

 protected:
  void showEvent(QShowEvent* event) override;
  void ClearShownResult() override;

 private:
  void ApplyDefaults();
  void UpdateNeighborsMaximum();

  const Signal& signal_;
  ScrollEdit dimension_, delay_, neighbors_;
  QComboBox* comboKernel_;
  QComboBox* comboDistance_;
  QCheckBox* checkSingleOrbit_;
  QLabel* labelNoise_;
  QLineEdit* eNoiseReduced_;
  QPushButton* reduce_;
  QPushButton* defaults_;
};

}  // namespace tesmar::ui
