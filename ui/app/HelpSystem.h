#pragma once
// The program help: one HTML page per window in the shipped help folder, with a table of
// contents (contents.txt), shown in a non-modal help window. Started when the main window is
// created, shut down when it closes; every failure is a message box and nothing else.

#include <QList>
#include <QPointer>
#include <QString>
#include <string>

#include "engine/platform/Platform.h"
#include "ui/app/HelpViewer.h"
#include "ui/common/HelpTopics.h"

namespace tesmar::ui {

class HelpSystem final : public HelpTopics {
 public:
  // helpDirectory empty: the shipped "help" folder (FindShippedDirectory). Tests pass their own.
  explicit HelpSystem(Platform& platform, QString helpDirectory = {});
  ~HelpSystem();
  HelpSystem(const HelpSystem&) = delete;
  HelpSystem& operator=(const HelpSystem&) = delete;

  // Finds the help folder and reads its table of contents; reports a missing folder or a missing
  // table of contents and then leaves help unavailable.
  void Initialize();
  // Shows a page ("RQA.htm") with the table of contents, or reports why it cannot.
  void ShowHelpTopic(const QString& page) override;
  // Closes the help window and makes help unavailable; does nothing when help never started.
  void Shutdown();

  bool available() const { return available_; }
  const QString& helpDirectory() const { return directory_; }
  const QList<HelpTopic>& contents() const { return contents_; }
  // The help window once a page has been shown (null before, and after Shutdown).
  HelpViewer* viewer() const { return viewer_; }
  // File name of the page on view, empty when no help window exists.
  QString currentPage() const;

  // The table of contents in a file of "Title<TAB>Page.htm" lines; blank lines and lines without
  // a tab are skipped. False when the file cannot be read.
  static bool ReadContents(const QString& path, QList<HelpTopic>* topics);

 private:
  Platform& platform_;
  QString directory_;
  bool available_ = false;
  QList<HelpTopic> contents_;
  QPointer<HelpViewer> viewer_;
};

}  // namespace tesmar::ui
