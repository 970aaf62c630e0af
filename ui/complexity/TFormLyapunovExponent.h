#pragma once
// The "Lyapunov Exponent" window: the divergence curve y(k) of nearest neighbours, the fit range
// as two markers the user drags along the curve (the exponent is refitted as they move), and the
// exponent per sample and, when the sampling rate is known, per second.

#include <QLineEdit>
#include <QSpinBox>
#include <optional>

#include "engine/complexity/Lyapunov.h"
#include "engine/input/Signal.h"
#include "ui/common/AnalysisWindow.h"

class QCPItemStraightLine;

namespace tesmar::ui {

class TFormLyapunovExponent : public AnalysisWindow {
  Q_OBJECT
 public:
  TFormLyapunovExponent(const Signal& signal, Platform& platform, HelpTopics* help,
                        QWidget* parent = nullptr);

  // The fit range markers' steps (the spin boxes follow them).
  int fitFrom() const;
  int fitTo() const;
  // Moves a marker (0: from, 1: to) to step k, as a drag does, and refits.
  void MoveMarker(int marker, int k);

 public slots:
  void FormShow();
  void BitCalculateClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void ClearShownResult() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Refit();
  void ShowMarkers();

  const Signal& signal_;
  QSpinBox *dimension_, *delay_, *theiler_, *steps_, *fitFrom_, *fitTo_;
  QLineEdit *rate_, *perSample_, *perSecond_, *pairs_;
  QCPItemStraightLine* markers_[2] = {nullptr, nullptr};
  std::optional<complexity::LyapunovResult> result_;
  int dragging_ = -1;  // the marker being dragged, or -1
};

}  // namespace tesmar::ui
