// Zoom modes, the mouse gestures on the plot, the pointer read-out and the status hints.

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "engine/plot/VectorDistance.h"
#include "engine/plot/ZoomGeometry.h"
#include "ui/app/TFormRecurrencePlot.h"
#include "ui/common/Icons.h"

namespace tesmar::ui {

namespace {

// Gives the status-pane hint for each mode. The leading space pads the text like the other status
// texts, and the return after the switch covers values outside the enum.
const char* ZoomText(ZoomMode mode) {
  switch (mode) {
    case ZoomMode::In:
      return " Left-click and drag to zoom in";
    case ZoomMode::Out:
      return " Left-click and drag to zoom out";
    case ZoomMode::Center:
      return " Left-click to recenter";
    case ZoomMode::None:
      return "";
  }
  return "";
}

QRect ToRect(const BandRect& b) {
  return QRect(b.left, b.top, b.width, b.height);
}

}  // namespace

// Stores the mode and, when pressButton is set, checks the matching toolbar button, which is
// looked up by name in buttons_.
void TFormRecurrencePlot::SetZoomMode(ZoomMode mode, bool pressButton) {
  zoomMode_ = mode;
  const char* button = mode == ZoomMode::In       ? "SpeedIn"
                       : mode == ZoomMode::Out    ? "SpeedOut"
                       : mode == ZoomMode::Center ? "SpeedCenter"
                                                  : "SpeedNone";
  if (pressButton) buttons_[button]->setChecked(true);
  // Cursor 1 is for In, 2 for Out and 3 for Center. None also maps to 3 but takes the arrow cursor
  // below.
  const int cursor = mode == ZoomMode::In ? 1 : mode == ZoomMode::Out ? 2 : 3;
  if (mode == ZoomMode::None)
    plotPanel_->image()->setCursor(Qt::ArrowCursor);
  else
    plotPanel_->image()->setCursor(ZoomCursor(cursor));
}

void TFormRecurrencePlot::SpeedInClick() {
  SetZoomMode(ZoomMode::In, true);
}
void TFormRecurrencePlot::SpeedOutClick() {
  SetZoomMode(ZoomMode::Out, true);
}
void TFormRecurrencePlot::SpeedCenterClick() {
  SetZoomMode(ZoomMode::Center, true);
}
void TFormRecurrencePlot::SpeedNoneClick() {
  SetZoomMode(ZoomMode::None, true);
}

void TFormRecurrencePlot::Image1MouseDown(QMouseEvent* e) {
  // With no zoom mode there is no gesture at all. The note is shown only while the movie runs.
  if (zoomMode_ == ZoomMode::None) {
    if (movieOn_)
      platform_.ShowMessage(MessageKind::Information,
                            "Can't manipulate image while movie mode is on. Stop the movie and try "
                            "again.",
                            "Note: Movie mode is on");
    return;
  }
  // Only the left button starts a gesture, and never while a draw is in progress.
  if (e->button() != Qt::LeftButton || drawing_) return;
  downX_ = e->position().toPoint().x();
  downY_ = e->position().toPoint().y();
  // A band appears at the press point at once, so a click without a drag still shows where it
  // landed.
  plotPanel_->image()->showBand(ToRect(ClickBand(downX_, downY_)));
  dragging_ = true;
  if (zoomMode_ == ZoomMode::Center) {
    // Recentring acts on the click alone: the request is built from the press point and the
    // current view, then the plot is redrawn.
    requested_ = RecenterRequest(downX_, downY_, {params_.xStart, params_.yStart, params_.size});
    // dragging_ is cleared before the redraw so that the following release does not also zoom.
    dragging_ = false;
    DrawAll();
  }
}

void TFormRecurrencePlot::Image1MouseMove(QMouseEvent* e) {
  // The hint is refreshed on every move, since leaving a hinted widget clears pane 4.
  SetStatus(4, ZoomText(zoomMode_));
  const QPoint p = e->position().toPoint();
  if (!dragging_) {
    if (signal_.empty() || params_.size < 1) return;
    const ReadOut r = ReadOutIndices(p.x(), p.y(), {params_.xStart, params_.yStart, params_.size});
    // f is the index span of one embedded vector. With dimension 3 and delay 2, f = 4, so index x
    // needs x + 4 <= count to have all its components.
    const int f = (params_.dimension - 1) * params_.delay;
    // The read-out divides by 423, so at the far edges it can name an index just outside the view.
    if (r.x < 1 || r.y < 1 || r.x + f > signal_.count() || r.y + f > signal_.count()) return;
    // The distance is taken between the vectors that start at the two 1-based indices under the
    // pointer.
    const double d =
        VectorDistance(signal_, r.x, r.y, params_.norm, params_.dimension, params_.delay);
    SetStatus(1, QString(" X = %1").arg(r.x));
    SetStatus(2, QString(" Y = %1").arg(r.y));
    SetStatus(3, " Distance = " + QString::fromStdString(DistanceReadOutText(d)));
    return;
  }
  if (zoomMode_ == ZoomMode::In || zoomMode_ == ZoomMode::Out) {
    // Only the In and Out modes draw a band while dragging. When DragBand returns no band, the
    // last band stays.
    if (const auto band = DragBand(downX_, downY_, p.x(), p.y()))
      plotPanel_->image()->showBand(ToRect(*band));
  }
}

void TFormRecurrencePlot::Image1MouseUp(QMouseEvent* e) {
  const bool wasDragging = dragging_;
  // The flag is cleared before any early return, so every release ends the gesture.
  dragging_ = false;
  if (!wasDragging || zoomMode_ == ZoomMode::Center || zoomMode_ == ZoomMode::None ||
      e->button() != Qt::LeftButton)
    return;
  // The width of the band as last shown is the selection size passed to the zoom request.
  const int s = plotPanel_->image()->band().width();
  const ViewSpan view{params_.xStart, params_.yStart, params_.size};
  requested_ = zoomMode_ == ZoomMode::In ? ZoomInRequest(downX_, downY_, s, view)
                                         : ZoomOutRequest(downX_, downY_, s, view);
  DrawAll();
}

bool TFormRecurrencePlot::eventFilter(QObject* watched, QEvent* event) {
  if (IsApplyKey(watched, event)) {
    // Claim the key before the menu bar's "&Analysis" mnemonic, then apply on the press.
    event->accept();
    // Only the press applies, so the override and the press together trigger one apply.
    if (event->type() == QEvent::KeyPress) BitApplyClick();
    return true;
  }
  switch (event->type()) {
    case QEvent::Enter:
      // Only widgets registered in hints_ put text in pane 4. Leaving one of them, or the plot
      // image, clears it.
      if (hints_.contains(watched)) SetStatus(4, hints_.value(watched));
      break;
    case QEvent::Leave:
      if (hints_.contains(watched) || watched == plotPanel_->image()) SetStatus(4, "");
      break;
    case QEvent::MouseButtonPress:
      if (watched == panelRight_) SetStatus(4, "");
      break;
    default:
      break;
  }
  // Every event is passed on, apart from the apply key handled above.
  return QMainWindow::eventFilter(watched, event);
}

// Alt+A is both "&Apply changes" and "&Analysis": while the right panel is shown it applies,
// the menu staying reachable with the mouse (and Alt alone). Seen by the application's filter.
bool TFormRecurrencePlot::IsApplyKey(QObject* watched, QEvent* event) const {
  // Only an exact Alt modifier counts, so Alt+Shift+A is not the apply key.
  if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_A || key->modifiers() != Qt::AltModifier) return false;
  const auto* widget = qobject_cast<QWidget*>(watched);
  // The key applies only inside this window, and only while the right panel is shown and its apply
  // button is enabled.
  return widget && widget->window() == this && !panelRight_->isHidden() &&
         buttons_["BitApply"]->isEnabled();
}

void TFormRecurrencePlot::leaveEvent(QEvent* event) {
  // Leaving the window clears all four status panes, including the X, Y and distance read-out.
  for (int k = 1; k <= 4; ++k) SetStatus(k, "");
  QMainWindow::leaveEvent(event);
}

}  // namespace tesmar::ui
