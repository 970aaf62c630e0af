// The main window on the desktop: files dropped on it, File, Recent Files, and its place kept
// between runs.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>

#include "ui/app/Session.h"
#include "ui/app/TFormRecurrencePlot.h"
#include "ui/common/FileDrops.h"

namespace tesmar::ui {

// Adds the submenu under File and registers its menu action under "RecentFiles". Hovering an entry
// shows that entry's "hint" property in status pane 4, and the pane is cleared when the menu
// hides. This must run before RestoreSession or RememberRecentFile, because ShowRecentFiles
// dereferences recentMenu_.
void TFormRecurrencePlot::BuildRecentMenu(QMenu* file) {
  recentMenu_ = file->addMenu("&Recent Files");
  recentMenu_->setObjectName("RecentFiles");
  actions_["RecentFiles"] = recentMenu_->menuAction();
  connect(recentMenu_, &QMenu::hovered, this,
          [this](QAction* a) { SetStatus(4, " " + a->property("hint").toString()); });
  connect(recentMenu_, &QMenu::aboutToHide, this, [this] { SetStatus(4, QString()); });
  ShowRecentFiles();
}

void TFormRecurrencePlot::ShowRecentFiles() {
  // The menu is rebuilt from scratch on every change, so the connections made below never pile up
  // on reused actions.
  recentMenu_->clear();
  for (int k = 0; k < recent_.size(); ++k) {
    const QString path = recent_[k];
    // Entries are numbered from 1 as mnemonics: the entry at k = 0 reads "&1 <path>", so pressing
    // 1 opens it.
    QAction* a = recentMenu_->addAction(QString("&%1 %2").arg(k + 1).arg(path));
    a->setProperty("hint", "Open " + path);
    // The path is captured by value, so the entry still opens the right file after recent_ is
    // reordered.
    connect(a, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
  }
  // An empty list disables the submenu rather than leaving an empty menu open to the user.
  recentMenu_->menuAction()->setEnabled(!recent_.isEmpty());
}

// The path moves to the front without a duplicate. For example, [b, a, c] with a becomes [a, b,
// c]. The list is then saved and the menu redrawn.
void TFormRecurrencePlot::RememberRecentFile(const QString& path) {
  recent_ = session::WithRecentFile(recent_, path);
  session::SetRecentFiles(recent_);
  ShowRecentFiles();
}

void TFormRecurrencePlot::OpenRecentFile(const QString& path) {
  // A path that is gone, or is not a regular file, is dropped from memory and from settings before
  // the message is shown.
  if (!QFileInfo(path).isFile()) {
    recent_.removeAll(path);
    session::SetRecentFiles(recent_);
    ShowRecentFiles();
    platform_.ShowMessage(MessageKind::Error,
                          "File \"" + path.toStdString() +
                              "\" no longer exists. It has been removed from the list of recent "
                              "files.",
                          "Tesmar");
    return;
  }
  OpenSignalFile(path);
}

void TFormRecurrencePlot::RestoreSession() {
  recent_ = session::RecentFiles();
  ShowRecentFiles();
  const QByteArray geometry = session::MainWindowGeometry();
  // An empty value, as on a first run, leaves the window where Qt placed it.
  if (!geometry.isEmpty()) restoreGeometry(geometry);
}

void TFormRecurrencePlot::SaveSession() const {
  // Only the geometry is written here, because the recent list is saved each time it changes.
  session::SetMainWindowGeometry(saveGeometry());
}

// A file dragged from a file manager opens as if chosen in the open dialog, whenever that dialog
// could be opened (not while a movie holds the window).
void TFormRecurrencePlot::dragEnterEvent(QDragEnterEvent* event) {
  // A drag is refused, and shows the no-drop cursor, unless Open is enabled and the data yields a
  // file path.
  if (actions_["Open"]->isEnabled() && !DroppedFile(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void TFormRecurrencePlot::dragMoveEvent(QDragMoveEvent* event) {
  // The same test runs while hovering, so acceptance follows the current state of Open during the
  // drag.
  if (actions_["Open"]->isEnabled() && !DroppedFile(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void TFormRecurrencePlot::dropEvent(QDropEvent* event) {
  const QString path = DroppedFile(event->mimeData());
  // The check is repeated at the drop itself, and nothing is accepted when it fails.
  if (path.isEmpty() || !actions_["Open"]->isEnabled()) return;
  event->acceptProposedAction();
  OpenSignalFile(path);
}

}  // namespace tesmar::ui
