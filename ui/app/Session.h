#pragma once
// What the desktop program keeps between runs, in the user's settings of organisation "Tesmar",
// application "Tesmar": the main window's place, the file dialogs' last folders and the files
// opened last. The options of the analyses are not kept: every run starts from their defaults.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace tesmar::ui::session {

inline constexpr int kMaxRecentFiles = 8;

QStringList RecentFiles();
void SetRecentFiles(const QStringList& files);
// files with path in front, no second copy of it, at most kMaxRecentFiles.
QStringList WithRecentFile(QStringList files, const QString& path);

QByteArray MainWindowGeometry();
void SetMainWindowGeometry(const QByteArray& geometry);

// The last folder of each kind of file dialog, by the dialog's first filter.
QMap<QString, QString> LastFolders();
void SetLastFolders(const QMap<QString, QString>& folders);

}  // namespace tesmar::ui::session
