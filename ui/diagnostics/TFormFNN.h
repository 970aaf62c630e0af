#pragma once
// The global false nearest neighbours window: for every embedding dimension of a range, the
// percentage of nearest neighbours that fly apart one step later, charted against the
// dimension, and the dimension with the smallest percentage; or, chosen below the results,
// Kennel's criterion with its Theiler window, distance ratios and threshold.

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

#include "engine/input/Signal.h"
#include "ui/common/AnalysisWindow.h"
#include "ui/common/OptionControls.h"

namespace tesmar::ui {

class TFormFNN : public AnalysisWindow {
  Q_OBJECT
 public:
  TFormFNN(const Signal& signal, Platform& platform, HelpTopics* help, QWidget* parent = nullptr);

 public slots:
  void FormShow();
  void BitCalculateFNNClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void ClearShownResult() override;

 private:
  void ClearResults();
  void ShowCriterion();
  QWidget* AddCriterion(QWidget* parent);

  const Signal& signal_;
  ScrollEdit minDimension_, maxDimension_, delay_;
  QSlider* trackSpeed_;
  QLineEdit* optimalEmbedding_;
  QLineEdit* bestPredictability_;
  QPushButton* calculate_;
  QComboBox* criterion_;
  QLabel* criterionText_;
  QLabel* optimalLabel_;
  QWidget* kennelOptions_;
  QSpinBox* theiler_;
  QDoubleSpinBox *rtol_, *atol_, *threshold_;
};

}  // namespace tesmar::ui
