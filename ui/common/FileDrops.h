#pragma once
// Files dragged from a file manager. A line edit would take their URL as text ("file:///..."),
// so the fields that name a file take the local path instead, and every other line edit passes
// the drop on to its window (the main window opens the file).

#include <QString>
#include <functional>

class QMimeData;
class QObject;
class QWidget;

namespace tesmar::ui {

// The first local file among the dragged URLs; empty when there is none.
QString DroppedFile(const QMimeData* data);

// Makes target take a dropped file: take gets its local path.
void TakeDroppedFiles(QWidget* target, std::function<void(const QString&)> take);

// From now on until owner goes, a file dragged onto a line edit that takes none goes to that
// edit's window, as if dropped beside the edit; a window that takes no drops refuses it.
void PassStrayFileDrops(QObject* owner);

}  // namespace tesmar::ui
