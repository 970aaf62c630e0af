#include "ui/app/HelpViewer.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>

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

  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->addWidget(contents_);
  splitter->addWidget(page_);
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({270, 670});

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(splitter);

  connect(page_, &QTextBrowser::sourceChanged, this, &HelpViewer::PageChanged);
  connect(contents_, &QListWidget::itemClicked, this, &HelpViewer::ContentsItemActivated);
  connect(contents_, &QListWidget::itemActivated, this, &HelpViewer::ContentsItemActivated);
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
