#pragma once
// The RQA window: recurrence quantification over epochs that slide along the series, the eleven
// measures per epoch in a grid and, one at a time, as a chart against the epoch number.

#include <QComboBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <vector>

#include "engine/input/Signal.h"
#include "engine/rqa/Rqa.h"
#include "ui/common/AnalysisWindow.h"
#include "ui/common/OptionControls.h"

namespace tesmar::ui {

class TFormRecurrenceQuantification : public AnalysisWindow {
  Q_OBJECT
 public:
  TFormRecurrenceQuantification(const Signal& signal, Platform& platform, HelpTopics* help,
                                QWidget* parent = nullptr);

  const std::vector<rqa::RqaEpochResult>& results() const { return results_; }
  const rqa::RqaSettings& settings() const { return settings_; }
  // The grid's selection as tab-separated lines, under the epoch numbers and after the row
  // titles: what Ctrl+C puts on the clipboard.
  QString SelectionText() const;

 public slots:
  void FormShow();
  void BtnCalculateRQAClick();
  void BitDefaultsClick();
  void PageRQAVariablesChange();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ClearShownResult() override;

 private:
  void BuildOptions(QWidget* parent, class QVBoxLayout* column);
  // Shows the values and their ranges in the controls.
  void ShowSettings(const rqa::RqaRanges& ranges);
  void PrepareGrid();
  void WriteGridColumn(int epoch, const rqa::RqaEpochResult& r);
  rqa::RqaSettings ControlSettings() const;  // the bars' values plus method and rescaling

  const Signal& signal_;
  rqa::RqaSettings settings_;
  std::vector<rqa::RqaEpochResult> results_;
  rqa::RqaSettings lastRun_;  // the settings of the last run started
  ScrollEdit first_, last_, shift_, epochs_, dimension_, delay_, line_;
  QComboBox* comboMethod_ = nullptr;
  QComboBox* comboRescaling_ = nullptr;
  QLineEdit* eRadius_ = nullptr;
  QTabBar* pages_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QPushButton* calculate_ = nullptr;
};

}  // namespace tesmar::ui
