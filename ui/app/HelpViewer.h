#pragma once
// The help window: the table of contents on the left, the current page on the right with Back
// and Forward above it. Links between pages work in the page view, and the contents follow
// whatever page is shown; moving through the contents, by mouse or keyboard, shows the page.

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QListWidget;
class QShowEvent;
class QTextBrowser;
class QToolButton;
class QUrl;

namespace tesmar::ui {

// One line of the table of contents (contents.txt: "Title<TAB>Page.htm").
struct HelpTopic {
  QString title;
  QString page;
  bool operator==(const HelpTopic&) const = default;
};

class HelpViewer : public QWidget {
  Q_OBJECT

 public:
  HelpViewer(const QString& helpDirectory, const QList<HelpTopic>& contents,
             QWidget* parent = nullptr);

  // Shows a page of the help folder by its file name, optionally with "#anchor".
  void ShowPage(const QString& page);
  // File name of the page on view ("RQA.htm"), empty before the first page.
  QString currentPage() const;

  QListWidget* contentsList() const { return contents_; }
  QTextBrowser* pageView() const { return page_; }
  QToolButton* backButton() const { return back_; }        // "HelpBack"
  QToolButton* forwardButton() const { return forward_; }  // "HelpForward"

  // The narrowest the window is made to stand beside its caller: the contents and a page.
  static constexpr int kNarrowest = 560;
  // Where a window whose frame has the given size goes beside a caller's frame on a screen's
  // available area: right of the caller, else left of it, where it fits; else narrowed to the
  // wider side's room when that holds narrowest; else against the edge of that side. Level with
  // the caller's top, raised as far as needed to end on the screen; never larger than the screen.
  static QRect PlaceBeside(const QRect& caller, const QSize& frame, int narrowest,
                           const QRect& screen);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void PageChanged(const QUrl& source);
  void ContentsItemActivated();
  // Moves the window next to the window it helps with, on that window's screen.
  void PlaceBesideOwner();

  QString directory_;
  QListWidget* contents_;
  QTextBrowser* page_;
  QToolButton* back_;
  QToolButton* forward_;
};

}  // namespace tesmar::ui
