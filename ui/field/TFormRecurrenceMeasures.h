#pragma once
// The "Recurrence Measures" window: the literature's recurrence quantification of the series, or
// of it against a second series (cross or joint recurrence), over sliding windows. It shows the
// first window's recurrence plot in black and white with the Theiler band shaded, and one
// measure over the windows as a chart.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <optional>

#include "engine/field/Recurrence.h"
#include "engine/input/Signal.h"
#include "ui/common/AnalysisWindow.h"

namespace tesmar::ui {

class TFormRecurrenceMeasures : public AnalysisWindow {
  Q_OBJECT
 public:
  TFormRecurrenceMeasures(const Signal& signal, Platform& platform, HelpTopics* help,
                          QWidget* parent = nullptr);

  // The settings the controls give (the second series included).
  field::RecurrenceSettings Settings() const;
  // Reads the second series for cross and joint recurrence; false when nothing was read.
  bool OpenSecond(const QString& path);
  const QImage& picture() const { return picture_; }

 public slots:
  void BtnOpenSecondClick();
  void BtnCalculateClick();
  void ShowMeasure();

 protected:
  void ClearShownResult() override;

 private:
  void DrawPicture(const field::RecurrenceSettings& s);
  void TakeSecond(Signal loaded, const QString& path);

  const Signal& signal_;
  Signal second_;
  QComboBox *kind_, *norm_, *threshold_, *measure_;
  QSpinBox *dimension_, *delay_, *theiler_, *minLine_, *minVertical_, *window_, *step_;
  QDoubleSpinBox* value_;
  QCheckBox* network_;
  QLabel *secondName_, *plot_;
  QPushButton* calculate_;
  QImage picture_;
  std::optional<field::RecurrenceResult> result_;
};

}  // namespace tesmar::ui
