#include "ui/app/HelpViewer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace tesmar::ui {

HelpViewer::HelpViewer(const QString& helpDirectory, const QList<HelpTopic>& contents,
                       QWidget* parent)
    : QWidget(parent, Qt::Window), directory_(helpDirectory) {
  setObjectName("HelpViewer");
  setWindowTitle("Tesmar Help");
  // The help window is an aid beside the program: closing the main window must still end it.
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(940, 640);

  contents_ = new QListWidget;
  contents_->setObjectName("HelpContents");
  for (const HelpTopic& topic : contents) {
    auto* item = new QListWidgetItem(topic.title, contents_);
    item->setData(Qt::UserRole, topic.page);
  }

  page_ = new QTextBrowser;
  page_->setObjectName("HelpPage");
  page_->setSearchPaths({directory_});
  // Pages link to each other; addresses outside the help (web, mail) go to the desktop.
  page_->setOpenExternalLinks(true);

  auto navigation = [this](const char* name, const QString& text, QStyle::StandardPixmap icon,
                           QKeySequence::StandardKey key, const QString& tip) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setEnabled(false);
    // The page view has these keys too, but only while it has the focus.
    b->setShortcut(QKeySequence(key));
    b->setToolTip(b->shortcut().isEmpty()
                      ? tip
                      : tip + " (" + b->shortcut().toString(QKeySequence::NativeText) + ")");
    return b;
  };
  back_ = navigation("HelpBack", "Back", QStyle::SP_ArrowBack, QKeySequence::Back,
                     "Back to the page shown before");
  forward_ = navigation("HelpForward", "Forward", QStyle::SP_ArrowForward, QKeySequence::Forward,
                        "Forward to the page left with Back");
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addWidget(back_);
  buttons->addWidget(forward_);
  buttons->addStretch(1);

  auto* pagePane = new QWidget;
  auto* pageColumn = new QVBoxLayout(pagePane);
  pageColumn->setContentsMargins(0, 0, 0, 0);
  pageColumn->setSpacing(2);
  pageColumn->addLayout(buttons);
  pageColumn->addWidget(page_);

  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->addWidget(contents_);
  splitter->addWidget(pagePane);
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({270, 670});

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(splitter);

  connect(page_, &QTextBrowser::sourceChanged, this, &HelpViewer::PageChanged);
  connect(page_, &QTextBrowser::backwardAvailable, back_, &QWidget::setEnabled);
  connect(page_, &QTextBrowser::forwardAvailable, forward_, &QWidget::setEnabled);
  connect(back_, &QAbstractButton::clicked, page_, &QTextBrowser::backward);
  connect(forward_, &QAbstractButton::clicked, page_, &QTextBrowser::forward);
  // The arrow keys move the current row as a click does. PageChanged moves the row with signals
  // blocked, so a page reached by a link or by Back does not come round again. Clicks still
  // count: after a page outside the contents, a click on the current row shows that row's page.
  connect(contents_, &QListWidget::currentRowChanged, this, &HelpViewer::ContentsItemActivated);
  connect(contents_, &QListWidget::itemClicked, this, &HelpViewer::ContentsItemActivated);
  connect(contents_, &QListWidget::itemActivated, this, &HelpViewer::ContentsItemActivated);
}

void HelpViewer::showEvent(QShowEvent* event) {
  // Each opening goes beside the window that asked for help; a window already on view stays
  // where the user put it.
  if (!event->spontaneous()) PlaceBesideOwner();
  QWidget::showEvent(event);
}

QRect HelpViewer::PlaceBeside(const QRect& caller, const QSize& frame, int narrowest,
                              const QRect& screen) {
  const int roomRight = screen.right() - caller.right();
  const int roomLeft = caller.left() - screen.left();
  QSize size = frame.boundedTo(screen.size());
  int left;
  if (size.width() <= roomRight) {
    left = caller.right() + 1;
  } else if (size.width() <= roomLeft) {
    left = caller.left() - size.width();
  } else if (std::max(roomRight, roomLeft) >= narrowest) {
    // Narrower beside the caller rather than over it.
    size.setWidth(std::max(roomRight, roomLeft));
    left = roomRight >= roomLeft ? caller.right() + 1 : screen.left();
  } else {
    // Against the screen edge on the side with more room: it covers the caller least.
    left = roomRight >= roomLeft ? screen.right() + 1 - size.width() : screen.left();
  }
  const int lastLeft = screen.right() + 1 - size.width();
  const int lastTop = screen.bottom() + 1 - size.height();
  return {QPoint(std::clamp(left, screen.left(), lastLeft),
                 std::clamp(caller.top(), screen.top(), lastTop)),
          size};
}

void HelpViewer::PlaceBesideOwner() {
  // Help opened from an analysis window belongs to it; from the main window it has no parent.
  QWidget* owner = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
  if (!owner || owner == this) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QMainWindow*>(w) && w->isVisible()) owner = w;
  }
  if (!owner || owner == this || !owner->isVisible() || !owner->screen()) return;

  const QRect screen = owner->screen()->availableGeometry();
  const QRect beside = owner->frameGeometry();
  // This window has no frame yet; the owner's frame is the best guess of the one it will get.
  const QSize margins = beside.size() - owner->geometry().size();
  const QRect placed = PlaceBeside(beside, size() + margins, kNarrowest + margins.width(), screen);
  resize(placed.size() - margins);
  move(placed.topLeft());
}

void HelpViewer::ShowPage(const QString& page) {
  const QString file = page.section('#', 0, 0);
  const QString anchor = page.section('#', 1);
  QUrl url = QUrl::fromLocalFile(QDir(directory_).filePath(file));
  if (!anchor.isEmpty()) url.setFragment(anchor);
  page_->setSource(url);
}

QString HelpViewer::currentPage() const {
  const QUrl source = page_->source();
  if (source.isEmpty()) return {};
  return QFileInfo(source.path()).fileName();
}

void HelpViewer::PageChanged(const QUrl& source) {
  const QString title = page_->documentTitle();
  setWindowTitle(title.isEmpty() ? QString("Tesmar Help") : "Tesmar Help - " + title);

  const QString page = QFileInfo(source.path()).fileName();
  const QSignalBlocker blocker(contents_);
  contents_->clearSelection();
  for (int row = 0; row < contents_->count(); ++row) {
    QListWidgetItem* item = contents_->item(row);
    if (item->data(Qt::UserRole).toString().compare(page, Qt::CaseInsensitive) == 0) {
      contents_->setCurrentItem(item);
      item->setSelected(true);
      contents_->scrollToItem(item);
      return;
    }
  }
}

void HelpViewer::ContentsItemActivated() {
  const QListWidgetItem* item = contents_->currentItem();
  if (!item) return;
  const QString page = item->data(Qt::UserRole).toString();
  if (page != currentPage()) ShowPage(page);
}

}  // namespace tesmar::ui
