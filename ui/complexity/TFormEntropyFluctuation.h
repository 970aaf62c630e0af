#pragma once
// The "Entropy and Fluctuation" window: sample entropy and permutation entropy with their
// options and values, and detrended fluctuation analysis with its log-log chart (ln F against
// ln s, the fitted line, alpha in the legend). Each measure has its own Calculate button; Save
// Data writes the result file of the measure calculated last.

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "engine/input/Signal.h"
#include "ui/common/AnalysisWindow.h"

namespace tesmar::ui {

class TFormEntropyFluctuation : public AnalysisWindow {
  Q_OBJECT
 public:
  TFormEntropyFluctuation(const Signal& signal, Platform& platform, HelpTopics* help,
                          QWidget* parent = nullptr);

 public slots:
  void FormShow();
  void BitCalculateSampEnClick();
  void BitCalculatePermEnClick();
  void BitCalculateDfaClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void ClearShownResult() override;

 private:
  // Save Data's dialog for the measure about to run.
  void DataFileFor(const char* title, const char* name, const char* analysis);
  // After an entropy's run: Save Chart and Print Chart only when a DFA chart is shown.
  void KeepChartExportsForAChart();

  const Signal& signal_;
  QSpinBox *sampEnDimension_, *permEnOrder_, *permEnDelay_;
  QSpinBox *dfaOrder_, *dfaMinBox_, *dfaMaxBox_, *dfaBoxes_;
  QLineEdit *tolerance_, *radius_;
  QLineEdit *sampleEntropy_, *radiusUsed_, *matchesM_, *matchesM1_;
  QLineEdit *permutationEntropy_, *normalized_, *patterns_;
  QLineEdit* alpha_;
};

}  // namespace tesmar::ui
