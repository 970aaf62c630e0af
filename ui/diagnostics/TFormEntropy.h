#pragma once
// The spatio-temporal entropy window: scores every embedding dimension and delay up to a maximum
// with the variance of the distances between consecutive delay vectors, as a grey-level map
// (dimension across, delay up) with its grey scale, and as a list beside it.

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <vector>

#include "engine/diagnostics/SpatioTemporalEntropy.h"
#include "engine/input/Signal.h"
#include "ui/common/AnalysisWindow.h"
#include "ui/common/ChartView.h"
#include "ui/common/OptionControls.h"

namespace tesmar::ui {

class TFormEntropy : public AnalysisWindow {
  Q_OBJECT
 public:
  TFormEntropy(const Signal& signal, Platform& platform, HelpTopics* help,
               QWidget* parent = nullptr);

 public slots:
  void FormShow();
  void BitCalculateEntropyClick();
  void CheckStretchClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void ClearShownResult() override;

 private:
  const Signal& signal_;
  ScrollEdit first_, last_, maxDim_, maxDelay_;
  QPlainTextEdit* memo_;
  QLineEdit *optDim_, *optDelay_;
  QPushButton* calculate_;
  QCheckBox* stretch_;
  QCPColorScale* scale_;
  // The run's cells in the order drawn and their range: a change of contrast recolours them.
  std::vector<diagnostics::SteCell> cells_;
  double lowest_ = 0, highest_ = 0;

  QColor CellColor(double entropy) const;
  void Recolor();
};

}  // namespace tesmar::ui
