#pragma once
// The nonparametric time series prediction window: options of a prediction run kept
// consistent with each other and with the series, the run itself with actual values, forecasts
// and the normalized error on one chart, the RMSE and normalized error boxes, and the result
// file.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <atomic>
#include <functional>
#include <string>

#include "engine/input/Signal.h"
#include "engine/prediction/Predictors.h"
#include "ui/common/AnalysisWindow.h"
#include "ui/common/OptionControls.h"

class QGroupBox;

namespace tesmar::ui {

class TFormPrediction : public AnalysisWindow {
  Q_OBJECT
 public:
  TFormPrediction(const Signal& signal, Platform& platform, HelpTopics* help,
                  QWidget* parent = nullptr);

  // The settings the controls hold now, as a run reads them.
  prediction::PredictionSettings ReadSettings() const;

 public slots:
  void FormShow();
  void BitPredictClick();
  void SetDefaults();
  void ResetTrainingDefaults();
  void SetValidOptions();
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void ClearShownResult() override;

 private:
  QGroupBox* Group(const QString& title);
  void ApplyCombo(QComboBox* combo, QLabel* label, int selected, bool applicable);
  void UpdateNeighborsBar();

  const Signal& signal_;
  ScrollEdit trainFrom_, trainTo_, trail_, predictFrom_, predictTo_;
  ScrollEdit dimension_, delay_, neighbors_, fixedSize_;
  QLabel *lTrainFrom_, *lTrainTo_, *lTrail_, *lNeighbors_, *lFixedSize_, *lKernel_, *lRbf_;
  QRadioButton *radioStatic_, *radioDynamic_, *radioOneStep_, *radioManySteps_;
  QRadioButton *radioNumber_, *radioPercent_;
  QComboBox *comboPredictor_, *comboKernel_, *comboRbf_, *comboDistance_;
  QCheckBox *checkExclude_, *checkRealTime_, *checkShowNMSE_;
  QLineEdit *eRmse_, *eNormalizedError_;
  QPushButton* bitPredict_;
  // The Kernel and RBF boxes show "Not Applicable" while disabled and keep the choice.
  int kernelIndex_ = 0, rbfIndex_ = 0;
  bool optionsReady_ = false;
  bool defaultsApplied_ = false;
  // The fixed size, read by the running prediction at every point.
  std::atomic<int> fixedSizeNow_{25};
};

}  // namespace tesmar::ui
