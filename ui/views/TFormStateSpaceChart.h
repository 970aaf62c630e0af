#pragma once
// The phase space plot: the delay portrait (x_i, x_{i+delay}) of a stretch of the series, its
// points coloured by the third coordinate when asked, joined by lines or not, drawn at once or
// point by point.

#include <QCheckBox>
#include <atomic>

#include "engine/input/Signal.h"
#include "engine/views/PhaseSpace.h"
#include "ui/common/AnalysisWindow.h"
#include "ui/common/OptionControls.h"

namespace tesmar::ui {

class TFormStateSpaceChart : public AnalysisWindow {
  Q_OBJECT
 public:
  TFormStateSpaceChart(const Signal& signal, Platform& platform, HelpTopics* help,
                       QWidget* parent = nullptr);

  static constexpr int kMinimumWidth = 650, kMinimumHeight = 350;

  // The options as the controls show them.
  PhaseSpaceSettings settings() const;

 public slots:
  void FormShow();
  void BitShowClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SetOptionsEnabled(bool enabled);
  // Adds the points to the chart; in real time a slice at a time with the events in between,
  // so the plot grows on screen and Cancel is heard. False when cancelled.
  bool Draw(int series, const PhaseSpaceSettings& s, const std::vector<PhasePoint>& points);

  const Signal& signal_;
  ScrollEdit first_, last_, delay_, thickness_;
  QCheckBox* points_;
  QCheckBox* lines_;
  QCheckBox* realTime_;
  QCheckBox* color_;
  QWidget* options_;
  QPushButton* show_;
};

}  // namespace tesmar::ui
