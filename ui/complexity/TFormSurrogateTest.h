#pragma once
// The surrogate test window: any scalar field of any analysis (a command of the batch tool and
// one of its fields) on the series and on surrogates of it; a histogram of the surrogates'
// values with the data's marked, its rank and the p-value; and one surrogate saved as a data
// file.

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>
#include <vector>

#include "engine/complexity/Surrogate.h"
#include "engine/complexity/SurrogateTest.h"
#include "engine/input/Signal.h"
#include "ui/common/AnalysisWindow.h"

namespace tesmar::ui {

// The bars of the surrogates' histogram: count bins of equal width from low.
struct HistogramBins {
  double low = 0, width = 1;
  int count = 1;
  int Of(double value) const {
    return std::clamp(static_cast<int>((value - low) / width), 0, count - 1);
  }
};

// Bins over the values' range, as many as the Freedman-Diaconis rule gives for their spread
// (about the square root of their number where most are equal), 5 to 50 of them; one bin
// around the value when all are equal. values must not be empty.
HistogramBins SurrogateBins(std::vector<double> values);

class TFormSurrogateTest : public AnalysisWindow {
  Q_OBJECT
 public:
  TFormSurrogateTest(const Signal& signal, Platform& platform, HelpTopics* help,
                     QWidget* parent = nullptr);

 public slots:
  void BtnCalculateClick();
  void BtnSaveSurrogateClick();
  // The fields of the analysis chosen, found by running it on the start of the series.
  void CommandBoxChange();

 protected:
  void showEvent(QShowEvent* event) override;
  void ClearShownResult() override;

 private:
  complexity::SurrogateOptions SurrogateChoice() const;
  void ShowResult(const complexity::SurrogateTestResult& result,
                  const complexity::SurrogateTestSummary& summary);

  const Signal& signal_;
  QComboBox* command_;
  QComboBox* field_;
  QLineEdit* options_;
  QComboBox* method_;
  QSpinBox* count_;
  QSpinBox* seed_;
  QSpinBox* number_;
  QLineEdit* value_;
  QLineEdit* rank_;
  QLineEdit* pValue_;
  QLineEdit* failed_;
  QPushButton* calculate_;
  QPushButton* saveSurrogate_;
};

}  // namespace tesmar::ui
