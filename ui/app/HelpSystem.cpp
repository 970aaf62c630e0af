/*
 * Keeps the help folder and its table of contents, and opens pages in one shared help window.
 * Initialize must succeed before any page shows: only an existing folder with a readable,
 * non-empty contents.txt makes help available. ShowHelpTopic checks the page file, creates the
 * viewer on first use and hands it to whatever modal window is active; Shutdown deletes the
 * viewer, after which Initialize can run again.
 */
#include "ui/app/HelpSystem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "BuildInfo.h"
#include "engine/platform/DataPaths.h"

namespace tesmar::ui {

namespace {

const std::string kSupport = build::kSupportEmail;
const char* const kStartCaption = "Could not load help system";

}  // namespace

HelpSystem::HelpSystem(Platform& platform, QString helpDirectory)
    : platform_(platform), directory_(std::move(helpDirectory)) {
  if (directory_.isEmpty()) directory_ = QString::fromStdString(FindShippedDirectory("help"));
}

HelpSystem::~HelpSystem() {
  // viewer_ is a QPointer: if Qt already deleted the window along with its parent, data() is null
  // and the delete does nothing.
  delete viewer_.data();
}

bool HelpSystem::ReadContents(const QString& path, QList<HelpTopic>* topics) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  QTextStream in(&file);
  // Cleared only after the file opened, so a failed read leaves the caller's list as it was.
  topics->clear();
  while (!in.atEnd()) {
    const QString line = in.readLine();
    const int tab = line.indexOf('\t');
    if (tab < 0) continue;
    // Split at the first tab: "Recurrence plot<TAB>RP.htm" gives title "Recurrence plot" and page
    // "RP.htm"; any later tabs stay in the page part.
    HelpTopic topic{line.left(tab).trimmed(), line.mid(tab + 1).trimmed()};
    if (!topic.title.isEmpty() && !topic.page.isEmpty()) topics->append(topic);
  }
  return true;
}

void HelpSystem::Initialize() {
  if (available_) return;
  if (directory_.isEmpty() || !QFileInfo(directory_).isDir()) {
    platform_.ShowMessage(
        MessageKind::Error,
        "Could not load library HHCTRL.OCX. Please notify the author at " + kSupport,
        kStartCaption);
    return;
  }
  QList<HelpTopic> topics;
  // An empty table counts as failure, so contents_ is never empty while help is available.
  if (!ReadContents(QDir(directory_).filePath("contents.txt"), &topics) || topics.isEmpty()) {
    platform_.ShowMessage(
        MessageKind::Error,
        "Couldn't load proc address from HHCTRL.OCX. Please notify the author at " + kSupport,
        kStartCaption);
    return;
  }
  contents_ = topics;
  available_ = true;
}

void HelpSystem::ShowHelpTopic(const QString& page) {
  if (!available_) {
    platform_.ShowMessage(MessageKind::Error,
                          "Help system is not initialized. Please report this error to " + kSupport,
                          "Tesmar");
    return;
  }
  // The anchor is dropped for the existence check: "RQA.htm#embedding" checks the file RQA.htm.
  const QString file = page.section('#', 0, 0);
  if (file.isEmpty() || !QFileInfo(QDir(directory_).filePath(file)).isFile()) {
    const QString description = "The help page \"" + file + "\" was not found in " +
                                QDir::toNativeSeparators(directory_) + ".";
    platform_.ShowMessage(MessageKind::Error,
                          "Couldn't invoke program help. Please report the error below to " +
                              kSupport + "." + "\nError description: " + description.toStdString(),
                          "Tesmar");
    return;
  }

  // Help is asked for from modal analysis windows too: the help window then has to belong to
  // that window, or the window's modality would block it.
  QWidget* owner = QApplication::activeModalWidget();
  if (!viewer_) {
    viewer_ = new HelpViewer(directory_, contents_, owner);
  } else if (viewer_->parentWidget() != owner) {
    // Reparenting hides the widget and can move it, so its geometry is saved and put back;
    // Qt::Window keeps it a separate window, and show() below makes it visible again.
    const QRect geometry = viewer_->geometry();
    viewer_->setParent(owner, viewer_->windowFlags() | Qt::Window);
    viewer_->setGeometry(geometry);
  }
  viewer_->ShowPage(page);
  viewer_->show();
  viewer_->raise();
  viewer_->activateWindow();
}

void HelpSystem::Shutdown() {
  if (!available_) return;
  delete viewer_.data();
  available_ = false;
}

QString HelpSystem::currentPage() const {
  return viewer_ ? viewer_->currentPage() : QString();
}

}  // namespace tesmar::ui
