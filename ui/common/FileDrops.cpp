#include "ui/common/FileDrops.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

namespace tesmar::ui {

namespace {

// Marks the widgets with a file drop of their own, which the stray-drop filter leaves alone.
constexpr const char* kTakesFiles = "tesmarTakesFiles";

bool IsDrag(const QEvent* e) {
  return e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove ||
         e->type() == QEvent::Drop;
}

class FileTaker : public QObject {
 public:
  FileTaker(QWidget* target, std::function<void(const QString&)> take)
      : QObject(target), take_(std::move(take)) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (!IsDrag(e)) return false;
    auto* drag = static_cast<QDropEvent*>(e);
    const QString path = DroppedFile(drag->mimeData());
    if (path.isEmpty()) return false;  // text dragged into an edit stays text
    drag->acceptProposedAction();
    if (e->type() == QEvent::Drop) take_(path);
    return true;
  }

 private:
  std::function<void(const QString&)> take_;
};

class StrayDrops : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* receiver, QEvent* e) override {
    if (!IsDrag(e)) return false;
    auto* edit = qobject_cast<QLineEdit*>(receiver);
    if (!edit || edit->property(kTakesFiles).toBool()) return false;
    QWidget* window = edit->window();
    // Qt's own file dialog reads a dropped URL in its name field itself.
    if (qobject_cast<QFileDialog*>(window)) return false;
    auto* drag = static_cast<QDropEvent*>(e);
    if (DroppedFile(drag->mimeData()).isEmpty()) return false;
    drag->ignore();
    if (window == edit || !window->acceptDrops()) return true;
    const QPointF at = edit->mapTo(window, drag->position());
    auto pass = [&](auto&& passed) {
      passed.setDropAction(drag->dropAction());
      // Straight to the window's handler: the application would hand a drop at this point to
      // the edit under it again.
      static_cast<QObject*>(window)->event(&passed);
      if (passed.isAccepted()) {
        drag->setDropAction(passed.dropAction());
        drag->accept();
      }
    };
    const auto actions = drag->possibleActions();
    const QMimeData* data = drag->mimeData();
    if (e->type() == QEvent::DragEnter)
      pass(QDragEnterEvent(at.toPoint(), actions, data, drag->buttons(), drag->modifiers()));
    else if (e->type() == QEvent::DragMove)
      pass(QDragMoveEvent(at.toPoint(), actions, data, drag->buttons(), drag->modifiers()));
    else
      pass(QDropEvent(at, actions, data, drag->buttons(), drag->modifiers()));
    return true;
  }
};

}  // namespace

QString DroppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return url.toLocalFile();
  return {};
}

void TakeDroppedFiles(QWidget* target, std::function<void(const QString&)> take) {
  target->setAcceptDrops(true);
  target->setProperty(kTakesFiles, true);
  target->installEventFilter(new FileTaker(target, std::move(take)));
}

void PassStrayFileDrops(QObject* owner) {
  qApp->installEventFilter(new StrayDrops(owner));
}

}  // namespace tesmar::ui
