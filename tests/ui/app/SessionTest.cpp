// The main window on the desktop: files dropped on it, File, Recent Files, and what it keeps
// between runs (in the test run's own settings folder, see tests/ui/main.cpp).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

#include "FileDrop.h"
#include "MainWindowFixture.h"
#include "engine/input/OpenSignal.h"
#include "engine/plot/RecurrencePlot.h"
#include "ui/app/Application.h"
#include "ui/app/Session.h"

namespace tesmar::ui {
namespace {

using tesmar::testing::DropUrls;
using tesmar::testing::FileUrl;
using tesmar::testing::LogisticText;

class SessionTest : public tesmar::testing::MainWindowFixture {
 protected:
  SessionTest() { QSettings("Tesmar", "Tesmar").clear(); }

  std::pair<bool, bool> Drop(const QList<QUrl>& urls) {
    return DropUrls(&window, urls, {200, 200});
  }
  QUrl Url(const std::string& path) { return FileUrl(path); }
  QStringList MenuTexts() {
    QStringList texts;
    for (QAction* a : Find<QMenu>("RecentFiles")->actions()) texts << a->text();
    return texts;
  }
};

TEST_F(SessionTest, ADroppedFileOpensAsFromTheDialog) {
  ASSERT_TRUE(window.acceptDrops());
  const std::string path = dir.Write("dropped.dat", LogisticText(1200));
  EXPECT_EQ(Drop({QUrl("https://example.org/x.dat"), Url(path)}), std::make_pair(true, true));
  EXPECT_TRUE(platform.dialogs.empty());
  EXPECT_EQ(window.signal().count(), 1200);
  EXPECT_EQ(window.windowTitle().toStdString(), " Tesmar  -  " + path);
  EXPECT_EQ(window.recentFiles(), QStringList{QString::fromStdString(path)});

  // The open command's rules: a series too short for a plot is refused with its messages and
  // the loaded one stays.
  const std::string shortPath = dir.Write("short.dat", LogisticText(3));
  platform.Expect(MessageKind::Warning, SizeWarning(3), "Tesmar");
  platform.Expect(MessageKind::Error, kSeriesTooShortText, "Tesmar");
  Drop({Url(shortPath)});
  EXPECT_EQ(window.signal().count(), 1200);
  EXPECT_EQ(window.recentFiles().size(), 1);

  // Nothing local to open: the drag is refused.
  EXPECT_EQ(Drop({QUrl("https://example.org/x.dat")}), std::make_pair(false, false));
  EXPECT_EQ(window.signal().count(), 1200);
}

// A field of the main window takes no file's URL as text: the file opens as if dropped beside
// it. A field of a window that opens nothing refuses the drop.
TEST_F(SessionTest, AFileDroppedOnAFieldOpensAndLeavesTheFieldAlone) {
  const std::string path = dir.Write("on-field.dat", LogisticText(900));
  for (const char* name : {"EDimension", "EColors"}) {
    auto* field = Find<QLineEdit>(name);
    const QString before = field->text();
    EXPECT_EQ(DropUrls(field, {Url(path)}), std::make_pair(true, true)) << name;
    EXPECT_EQ(field->text(), before) << name;
  }
  EXPECT_EQ(window.signal().count(), 900);
  EXPECT_EQ(window.recentFiles(), QStringList{QString::fromStdString(path)});

  QLineEdit editable;
  EXPECT_EQ(DropUrls(&editable, {Url(path)}).second, false);  // a window taking no drops refuses
  EXPECT_TRUE(editable.text().isEmpty());
}

TEST_F(SessionTest, RecentFilesKeepTheLastEightNewestFirst) {
  EXPECT_FALSE(Find<QMenu>("RecentFiles")->menuAction()->isEnabled());
  std::vector<std::string> paths;
  for (int k = 0; k < 9; ++k) paths.push_back(Open(600 + k, "s" + std::to_string(k) + ".dat"));
  Open(602, "s2.dat");  // again: to the front, not twice
  QStringList expected;
  for (int k : {2, 8, 7, 6, 5, 4, 3, 1}) expected << QString::fromStdString(paths[k]);
  EXPECT_EQ(window.recentFiles(), expected);
  EXPECT_EQ(session::RecentFiles(), expected);
  ASSERT_EQ(MenuTexts().size(), 8);
  EXPECT_EQ(MenuTexts()[0], "&1 " + expected[0]);

  // Choosing one opens it.
  Find<QMenu>("RecentFiles")->actions()[3]->trigger();
  EXPECT_EQ(window.signal().count(), 606);
  EXPECT_EQ(window.recentFiles()[0], expected[3]);

  // A file that is gone is named in a box and leaves the list, here and in the settings.
  const QString gone = window.recentFiles()[1];
  QFile::remove(gone);
  platform.Expect(MessageKind::Error,
                  "File \"" + gone.toStdString() +
                      "\" no longer exists. It has been removed from the list of recent files.",
                  "Tesmar");
  Find<QMenu>("RecentFiles")->actions()[1]->trigger();
  EXPECT_EQ(window.signal().count(), 606);
  EXPECT_FALSE(window.recentFiles().contains(gone));
  EXPECT_EQ(MenuTexts().size(), 7);
  EXPECT_FALSE(session::RecentFiles().contains(gone));
}

TEST_F(SessionTest, TheNextRunFindsThePlaceFoldersAndRecentFiles) {
  const std::string path = dir.Write("kept.dat", LogisticText(800));
  {
    TesmarApplication first;
    first.mainWindow().OpenSignalFile(QString::fromStdString(path));
    first.mainWindow().move(140, 90);
    first.platform().setLastFolders({{"Data files (*.dat)", "/tmp/series"}});
    first.SaveSession();
  }
  TesmarApplication next;
  EXPECT_TRUE(next.mainWindow().recentFiles().isEmpty());  // until the session is read back
  next.RestoreSession();
  EXPECT_EQ(next.mainWindow().pos(), QPoint(140, 90));
  EXPECT_EQ(next.platform().lastFolders().value("Data files (*.dat)"), "/tmp/series");
  EXPECT_EQ(next.mainWindow().recentFiles(), QStringList{QString::fromStdString(path)});
  EXPECT_EQ(next.mainWindow().findChild<QMenu*>("RecentFiles")->actions().size(), 1);
}

}  // namespace
}  // namespace tesmar::ui
