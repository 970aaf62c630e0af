#pragma once
// The spatio-temporal entropy window: scores every embedding dimension and delay up to a maximum
// with the variance of the distances between consecutive delay vectors, as a grey-level map
// (dimension across, delay up) and as a list beside it.

#include <QLineEdit>
#include <QPlainTextEdit>

#include "engine/input/Signal.h"
#include "ui/common/AnalysisWindow.h"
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

 protected:
  void showEvent(QShowEvent* event) override;
  void ClearShownResult() override;

 private:
  const Signal& signal_;
  ScrollEdit first_, last_, maxDim_, maxDelay_;
  QPlainTextEdit* memo_;
  QLineEdit *optDim_, *optDelay_;
  QPushButton* calculate_;
};

}  // namespace tesmar::ui
