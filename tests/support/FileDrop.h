#pragma once
// Files dragged from a file manager onto a widget, as the window system delivers them.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <string>
#include <utility>

namespace tesmar::testing {

inline QUrl FileUrl(const std::string& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path));
}

// A drag of urls entering target at a point, then dropped there: whether each was accepted.
inline std::pair<bool, bool> DropUrls(QWidget* target, const QList<QUrl>& urls,
                                      QPoint at = {5, 5}) {
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return {enter.isAccepted(), drop.isAccepted()};
}

}  // namespace tesmar::testing
