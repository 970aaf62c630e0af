#pragma once
// The correlation sums window: ln C against ln r for every embedding dimension in one chart, the
// local slopes below it, the scaling region as two horizontal lines the user drags, and the
// estimate of each dimension over that region.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <optional>

#include "engine/field/CorrelationSum.h"
#include "engine/input/Signal.h"
#include "ui/common/AnalysisWindow.h"

class QCPItemStraightLine;

namespace tesmar::ui {

class TFormCorrelationSums : public AnalysisWindow {
  Q_OBJECT
 public:
  TFormCorrelationSums(const Signal& signal, Platform& platform, HelpTopics* help,
                       QWidget* parent = nullptr);

  ChartView* slopeChart() const { return slopes_; }
  // The scaling region now shown, as fractions of the pairs.
  double fitFrom() const;
  double fitTo() const;
  // Moves one edge of the scaling region (as a drag does) and updates the estimates.
  void MoveRegionEdge(bool upper, double lnC);

 public slots:
  void FormShow();
  void CalculateClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void ClearShownResult() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ClearResults();
  void AddCurve(const field::CorrelationCurve& curve, int index, int count);
  void ShowRegion();
  void ShowEstimates();

  const Signal& signal_;
  QSpinBox *minDimension_, *maxDimension_, *delay_, *theiler_, *radii_;
  QComboBox* norm_;
  QLineEdit *fitFrom_, *fitTo_;
  QListWidget* estimates_;
  ChartView* slopes_;
  QPushButton* calculate_;
  QCPItemStraightLine* lines_[2] = {nullptr, nullptr};  // ln C1, ln C2 on the upper chart
  int dragging_ = -1;
  std::optional<field::CorrelationSumResult> result_;
};

}  // namespace tesmar::ui
