/*
 * Reads and writes the persisted settings, opening a fresh QSettings for each call. It uses three
 * keys: the "RecentFiles" list, the "MainWindow/Geometry" bytes, and a "LastFolders" array of
 * Kind/Folder pairs.
 */
#include "ui/app/Session.h"

#include <QSettings>

namespace tesmar::ui::session {

namespace {

QSettings Store() {
  return QSettings("Tesmar", "Tesmar");
}

}  // namespace

QStringList RecentFiles() {
  // The list is also capped on reading, so a longer stored list is trimmed to kMaxRecentFiles.
  return Store().value("RecentFiles").toStringList().mid(0, kMaxRecentFiles);
}

void SetRecentFiles(const QStringList& files) {
  Store().setValue("RecentFiles", files);
}

QStringList WithRecentFile(QStringList files, const QString& path) {
  // For example, [a, b, c] with path b gives [b, a, c]. A new path pushes the ninth entry off the
  // end.
  files.removeAll(path);
  files.prepend(path);
  return files.mid(0, kMaxRecentFiles);
}

QByteArray MainWindowGeometry() {
  return Store().value("MainWindow/Geometry").toByteArray();
}

void SetMainWindowGeometry(const QByteArray& geometry) {
  Store().setValue("MainWindow/Geometry", geometry);
}

QMap<QString, QString> LastFolders() {
  QSettings s = Store();
  QMap<QString, QString> folders;
  const int n = s.beginReadArray("LastFolders");
  for (int k = 0; k < n; ++k) {
    s.setArrayIndex(k);
    // When two entries share a Kind, the later one wins.
    folders[s.value("Kind").toString()] = s.value("Folder").toString();
  }
  s.endArray();
  return folders;
}

void SetLastFolders(const QMap<QString, QString>& folders) {
  QSettings s = Store();
  // The old array is removed first, so entries from a longer earlier array do not linger.
  s.remove("LastFolders");
  s.beginWriteArray("LastFolders", static_cast<int>(folders.size()));
  int k = 0;
  for (auto it = folders.begin(); it != folders.end(); ++it, ++k) {
    s.setArrayIndex(k);
    s.setValue("Kind", it.key());
    s.setValue("Folder", it.value());
  }
  s.endArray();
}

}  // namespace tesmar::ui::session
