// Help system, Help-menu links and the About box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrlQuery>
#include <QWindow>
#include <algorithm>
#include <string>
#include <vector>

#include "BuildInfo.h"
#include "RecordingPlatform.h"
#include "TempDir.h"
#include "ui/app/HelpSystem.h"
#include "ui/app/Links.h"
#include "ui/app/TFormAboutBox.h"

namespace tesmar::ui {
namespace {

using testing::RecordingPlatform;
using testing::SourceFile;
using testing::TempDir;

const std::string kSupport = build::kSupportEmail;
// Built from kSupport, which is defined just above in this file and so is initialized first.
const std::string kNotInitialized =
    "Help system is not initialized. Please report this error to " + kSupport;

// Every window's help button and the page it asks for.
const std::vector<std::pair<const char*, const char*>> kTopics = {
    {"TFormRecurrencePlot", "Introduction.htm"},
    {"TFormAboutBox", "AboutTesmar.htm"},
    {"TFormRecurrenceQuantification", "RQA.htm"},
    {"TFormRecurrenceHistogram", "RecurrenceHistogram.htm"},
    {"TFormMI", "AMI.htm"},
    {"TFormFNN", "FNN.htm"},
    {"TFormCorrelationDimension", "CorrelationDimension.htm"},
    {"TFormEntropy", "STE.htm"},
    {"TFormPrediction", "Prediction.htm"},
    {"TFormNoiseReduction", "NoiseReduction.htm"},
    {"TFormChart", "TimeSeriesChart.htm"},
    {"TFormStateSpaceChart", "PhaseSpacePlot.htm"},
    {"TFormSurrogateTest", "SurrogateTest.htm"},
    {"TFormCorrelationSums", "CorrelationSums.htm"},
    {"TFormSpaceTimeSeparation", "SpaceTimeSeparation.htm"},
    {"TFormRecurrenceMeasures", "RecurrenceMeasures.htm"},
    {"TFormEntropyFluctuation", "EntropyFluctuation.htm"},
    {"TFormLyapunovExponent", "LyapunovExponent.htm"},
};

// The help folder of the source tree, so the tests read the pages that ship.
QString ShippedHelp() {
  return QString::fromStdString(SourceFile("data/help"));
}

// The page stored as Qt::UserRole data of the contents entry that is both current and selected;
// empty when there is no current item or it is not selected.
QString SelectedPage(const HelpViewer& viewer) {
  const QListWidgetItem* item = viewer.contentsList()->currentItem();
  return item && item->isSelected() ? item->data(Qt::UserRole).toString() : QString();
}

TEST(HelpSystemTest, EveryTopicOpensItsPageWithTheContents) {
  RecordingPlatform platform;
  HelpSystem help(platform);  // the shipped help folder, found as the program finds it
  help.Initialize();
  ASSERT_TRUE(help.available());

  // Each help button's page must open in a visible, non-modal viewer, select its own contents
  // entry and show a titled page of more than 1500 characters.
  for (const auto& [window, page] : kTopics) {
    SCOPED_TRACE(window);
    help.ShowHelpTopic(page);
    HelpViewer* viewer = help.viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_FALSE(viewer->isModal());
    EXPECT_EQ(help.currentPage(), page);
    EXPECT_EQ(SelectedPage(*viewer), page);
    auto* browser = viewer->findChild<QTextBrowser*>("HelpPage");
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(browser->documentTitle().isEmpty());
    EXPECT_GT(browser->toPlainText().size(), 1500) << "a help page with real content";
  }
  // No box was shown while any of the pages opened.
  EXPECT_TRUE(platform.messages.empty());

  // Shutdown destroys the viewer and leaves the system unavailable.
  help.Shutdown();
  EXPECT_EQ(help.viewer(), nullptr);
  EXPECT_FALSE(help.available());
}

TEST(HelpSystemTest, ContentsListEveryPageOnceAndEveryLinkResolves) {
  QList<HelpTopic> contents;
  // ReadContents parses the same HelpTopic list that HelpViewer takes. With 18 entries in kTopics,
  // the contents must hold 23 pages.
  ASSERT_TRUE(HelpSystem::ReadContents(ShippedHelp() + "/contents.txt", &contents));
  // The window pages, the keyboard page right after the Introduction, and the pages that belong
  // to no help button (sound files, spreadsheets, the sound window, statistics).
  ASSERT_EQ(contents.size(), static_cast<qsizetype>(kTopics.size() + 5));
  EXPECT_EQ(contents.front().page, "Introduction.htm");
  EXPECT_EQ(contents[1], (HelpTopic{"Keyboard Shortcuts", "Shortcuts.htm"}));
  // Spreadsheets.htm belongs to no help button, so it is counted on its own; each kTopics page is
  // then checked to appear exactly once.
  EXPECT_EQ(std::count_if(contents.begin(), contents.end(),
                          [](const HelpTopic& t) { return t.page == "Spreadsheets.htm"; }),
            1);
  for (const auto& topic : kTopics) {
    const auto& page = topic.second;  // clang 14 lambdas cannot capture structured bindings
    EXPECT_EQ(std::count_if(contents.begin(), contents.end(),
                            [&](const HelpTopic& t) { return t.page == page; }),
              1)
        << page;
  }

  // Links between pages must reach an existing page; web and mail addresses are left alone.
  const QRegularExpression href(R"(href\s*=\s*"([^"]*)\")",
                                QRegularExpression::CaseInsensitiveOption);
  // For each href the part after '#' is dropped, so "AMI.htm#top" checks AMI.htm. An empty target,
  // such as a link within the page, is skipped, as is one with a colon (http:, mailto:).
  const QDir dir(ShippedHelp());
  for (const HelpTopic& topic : contents) {
    QFile file(dir.filePath(topic.page));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << topic.page.toStdString();
    const QString html = QString::fromUtf8(file.readAll());
    // No page may still refer to tesmar.chm.
    EXPECT_FALSE(html.contains("tesmar.chm", Qt::CaseInsensitive));
    for (auto it = href.globalMatch(html); it.hasNext();) {
      const QString target = it.next().captured(1).section('#', 0, 0);
      if (target.isEmpty() || target.contains(':')) continue;
      EXPECT_TRUE(QFile::exists(dir.filePath(target)))
          << topic.page.toStdString() << " links to missing " << target.toStdString();
    }
  }
}

// The shipped help opened at one page, as the three navigation tests below start.
class HelpViewerNavigation : public ::testing::Test {
 protected:
  // Initialize runs before the topic is shown; the viewer is returned for the test to check
  // against null.
  HelpViewer* Open(const QString& page) {
    help.Initialize();
    help.ShowHelpTopic(page);
    return help.viewer();
  }

  RecordingPlatform platform;
  // The folder is given explicitly here, whereas the first test lets HelpSystem find it.
  HelpSystem help{platform, ShippedHelp()};
};

TEST_F(HelpViewerNavigation, LinksAndContentsNavigateTogether) {
  HelpViewer* viewer = Open("RQA.htm");
  ASSERT_NE(viewer, nullptr);

  // A link inside the page: the relative address resolves in the help folder.
  QTextBrowser* browser = viewer->pageView();
  // Resolving against the current source acts as following a relative link in the page; the
  // contents selection must follow it.
  browser->setSource(browser->source().resolved(QUrl("AMI.htm")));
  EXPECT_EQ(help.currentPage(), "AMI.htm");
  EXPECT_EQ(SelectedPage(*viewer), "AMI.htm");
  EXPECT_FALSE(browser->toPlainText().isEmpty());

  // A click in the table of contents.
  QListWidget* list = viewer->contentsList();
  const auto items = list->findItems("Phase Space Plot", Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1);
  // A real click makes the item current and emits itemClicked, so the test does both.
  list->setCurrentItem(items.front());
  emit list->itemClicked(items.front());
  EXPECT_EQ(help.currentPage(), "PhaseSpacePlot.htm");
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(HelpViewerNavigation, ArrowKeysInTheContentsShowThePage) {
  HelpViewer* viewer = Open("Introduction.htm");
  ASSERT_NE(viewer, nullptr);
  QListWidget* list = viewer->contentsList();

  // Down from Introduction reaches the second entry, the keyboard page, and the window title
  // follows that entry's name.
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(help.currentPage(), "Shortcuts.htm");
  EXPECT_EQ(SelectedPage(*viewer), "Shortcuts.htm");
  EXPECT_EQ(viewer->windowTitle(), "Tesmar Help - Keyboard Shortcuts");
  EXPECT_TRUE(viewer->pageView()->toPlainText().contains("F11"));

  // End selects the last entry, the About page; Up then moves to whichever page precedes it.
  QTest::keyClick(list, Qt::Key_End);
  EXPECT_EQ(help.currentPage(), "AboutTesmar.htm");
  QTest::keyClick(list, Qt::Key_Up);
  // The page before the last, whichever pages the contents list.
  EXPECT_EQ(help.currentPage(), list->item(list->count() - 2)->data(Qt::UserRole).toString());
  EXPECT_NE(help.currentPage(), "AboutTesmar.htm");
  // Exactly one entry stays selected after the keyboard moves.
  EXPECT_EQ(list->selectedItems().size(), 1);
}

TEST_F(HelpViewerNavigation, BackAndForwardRetraceThePagesWithTheContents) {
  HelpViewer* viewer = Open("RQA.htm");
  ASSERT_NE(viewer, nullptr);
  QToolButton* back = viewer->findChild<QToolButton*>("HelpBack");
  QToolButton* forward = viewer->findChild<QToolButton*>("HelpForward");
  ASSERT_TRUE(back && forward);
  EXPECT_FALSE(back->toolTip().isEmpty());
  EXPECT_FALSE(forward->toolTip().isEmpty());
  // With a single page in the history, neither button is enabled.
  EXPECT_FALSE(back->isEnabled());
  EXPECT_FALSE(forward->isEnabled());

  QTextBrowser* browser = viewer->pageView();
  browser->setSource(browser->source().resolved(QUrl("AMI.htm")));  // a link in the page
  EXPECT_TRUE(back->isEnabled());
  EXPECT_FALSE(forward->isEnabled());

  struct Step {
    QToolButton* button;
    const char* page;
    bool backAfter, forwardAfter;
  };
  // Back returns to RQA.htm with only forward possible; forward then restores AMI.htm with only
  // back possible.
  const Step steps[] = {
      {back, "RQA.htm", false, true},
      {forward, "AMI.htm", true, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.page);
    step.button->click();
    EXPECT_EQ(help.currentPage(), step.page);
    EXPECT_EQ(SelectedPage(*viewer), step.page);
    EXPECT_EQ(back->isEnabled(), step.backAfter);
    EXPECT_EQ(forward->isEnabled(), step.forwardAfter);
  }
  EXPECT_TRUE(platform.messages.empty());
}

TEST(HelpViewerTest, OpensBesideItsOwnerWhollyOnTheScreen) {
  QList<HelpTopic> contents;
  ASSERT_TRUE(HelpSystem::ReadContents(ShippedHelp() + "/contents.txt", &contents));
  QWidget probe;
  const QRect screen = probe.screen()->availableGeometry();
  // The viewer is a third of the screen wide and half high, and each owner is a quarter of the
  // screen in each direction.
  const QSize help(screen.width() / 3, screen.height() / 2);
  enum Side { Right, Left, Edge };
  struct Case {
    const char* name;
    QRect owner;
    Side side;
  };
  const int w = screen.width() / 4, h = screen.height() / 4;
  // In "too wide for either side" the owner starts at left + w and is 2w + 20 wide. That leaves w
  // on its left and w - 20 on its right, both narrower than the viewer's third of the screen.
  const Case cases[] = {
      {"room on the right", {screen.left() + 20, screen.top() + 30, w, h}, Right},
      {"at the right edge", {screen.right() - w - 10, screen.top() + 30, w, h}, Left},
      {"near the bottom", {screen.left() + 20, screen.bottom() - 40, w, h}, Right},
      {"too wide for either side", {screen.left() + w, screen.top(), w * 2 + 20, h}, Edge},
      {"wider than the screen",
       {screen.left() - 50, screen.top() + 10, screen.width() + 100, h},
       Edge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget owner;
    owner.setGeometry(c.owner);
    owner.show();
    HelpViewer viewer(ShippedHelp(), contents, &owner);
    viewer.resize(help);
    viewer.show();
    // Frame geometries are compared, so window decorations count on both sides.
    const QRect placed = viewer.frameGeometry(), caller = owner.frameGeometry();
    EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
    // Right means touching the owner's right edge and Left its left edge; Edge cases only need to
    // fit on the screen.
    if (c.side == Right) EXPECT_EQ(placed.left(), caller.right() + 1);
    if (c.side == Left) EXPECT_EQ(placed.right(), caller.left() - 1);
    // The tops must match only when the owner sits high enough for the whole viewer to fit below
    // its top.
    if (c.side != Edge && caller.bottom() <= screen.bottom() - help.height())
      EXPECT_EQ(placed.top(), caller.top());
  }
  // Too wide for the room beside its caller, it narrows to that room; larger than the screen, it
  // shrinks to the screen.
  QWidget owner;
  // The owner leaves kNarrowest + 20 pixels on its right: less than the screen-wide viewer needs,
  // but no less than its minimum width.
  owner.setGeometry(screen.left(), screen.top() + 10, screen.width() - HelpViewer::kNarrowest - 20,
                    100);
  owner.show();
  HelpViewer wide(ShippedHelp(), contents, &owner);
  wide.resize(screen.width(), 200);
  wide.show();
  const QRect caller = owner.frameGeometry(), narrowed = wide.frameGeometry();
  EXPECT_EQ(narrowed.left(), caller.right() + 1);
  EXPECT_EQ(narrowed.right(), screen.right());
  EXPECT_GE(narrowed.width(), HelpViewer::kNarrowest);
  // At twice the screen in both directions, the viewer must still fit wholly on the screen.
  HelpViewer huge(ShippedHelp(), contents, &owner);
  huge.resize(screen.width() * 2, screen.height() * 2);
  huge.show();
  EXPECT_TRUE(screen.contains(huge.frameGeometry()));
}

TEST(HelpSystemTest, NoPageSaysAFeatureIsNotBuiltYet) {
  // Every window the pages describe exists: a leftover note would tell users otherwise.
  const QDir dir(ShippedHelp());
  for (const QString& page : dir.entryList({"*.htm"}, QDir::Files)) {
    SCOPED_TRACE(page.toStdString());
    QFile file(dir.filePath(page));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // simplified() collapses line breaks and runs of spaces, so the phrase is found even when the
    // HTML splits it across lines.
    EXPECT_FALSE(QString::fromUtf8(file.readAll()).simplified().contains("not built yet"));
  }
}

TEST(HelpSystemTest, MissingFolderReportsOnceThenEveryTopicSaysNotInitialized) {
  TempDir temp;
  RecordingPlatform platform;
  HelpSystem help(platform, QString::fromStdString((temp.path() / "no-help-here").string()));
  // Expectations are queued before the call that shows them, because ShowMessage checks each box
  // against the queue as it appears.
  platform.Expect(MessageKind::Error,
                  "Could not load library HHCTRL.OCX. Please notify the author at " + kSupport,
                  "Could not load help system");
  help.Initialize();
  EXPECT_FALSE(help.available());

  // Three different topics each give the not-initialized box, after the single load failure.
  for (const auto& [window, page] : {kTopics[0], kTopics[2], kTopics[7]}) {
    platform.Expect(MessageKind::Error, kNotInitialized, "Tesmar");
    help.ShowHelpTopic(page);
  }
  EXPECT_EQ(help.viewer(), nullptr);
  help.Shutdown();  // closing the program leaves an unstarted help system alone
  // One load failure plus three topic errors.
  EXPECT_EQ(platform.messages.size(), 4u);
}

TEST(HelpSystemTest, FolderWithoutContentsReportsAndStaysUnavailable) {
  TempDir temp;
  temp.Write("Introduction.htm", "<html><body>Intro</body></html>");
  RecordingPlatform platform;
  HelpSystem help(platform, QString::fromStdString(temp.path().string()));
  // A folder with a page but no contents.txt gives a different load message than a missing folder.
  platform.Expect(
      MessageKind::Error,
      "Couldn't load proc address from HHCTRL.OCX. Please notify the author at " + kSupport,
      "Could not load help system");
  help.Initialize();
  EXPECT_FALSE(help.available());

  platform.Expect(MessageKind::Error, kNotInitialized, "Tesmar");
  help.ShowHelpTopic("Introduction.htm");
}

TEST(HelpSystemTest, MissingPageIsReportedWithItsName) {
  TempDir temp;
  // A minimal help folder: one contents line, with title and page separated by a tab, and that one
  // page.
  temp.Write("contents.txt", "Introduction\tIntroduction.htm\n");
  temp.Write("Introduction.htm", "<html><body>Intro</body></html>");
  const QString dir = QString::fromStdString(temp.path().string());
  RecordingPlatform platform;
  HelpSystem help(platform, dir);
  help.Initialize();
  ASSERT_TRUE(help.available());

  // The message names the page and the folder in native separators, so it matches on each
  // platform.
  platform.Expect(MessageKind::Error,
                  "Couldn't invoke program help. Please report the error below to " + kSupport +
                      ".\nError description: The help page \"RQA.htm\" was not found in " +
                      QDir::toNativeSeparators(dir).toStdString() + ".",
                  "Tesmar");
  help.ShowHelpTopic("RQA.htm");
  // No viewer is created for a missing page.
  EXPECT_EQ(help.viewer(), nullptr);

  help.ShowHelpTopic("Introduction.htm");  // the system goes on working
  EXPECT_EQ(help.currentPage(), "Introduction.htm");
}

TEST(HelpSystemTest, HelpAskedFromAModalWindowIsNotBlockedByIt) {
  RecordingPlatform platform;
  HelpSystem help(platform, ShippedHelp());
  help.Initialize();
  QDialog dialog;
  // An application-modal dialog blocks input to every window that is not its transient descendant.
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

  // The viewer opened while the dialog is modal must have the dialog's window as an ancestor,
  // transient parents included.
  help.ShowHelpTopic("RQA.htm");
  ASSERT_NE(help.viewer(), nullptr);
  // A window outside the modal window's family would get no input while it is open.
  EXPECT_TRUE(dialog.windowHandle()->isAncestorOf(help.viewer()->windowHandle(),
                                                  QWindow::IncludeTransients));
  dialog.hide();
  help.Shutdown();
  EXPECT_EQ(help.viewer(), nullptr);
}

// ---- Help-menu links ----

struct OpenerLog {
  // Every url handed to the opener, in call order.
  std::vector<QUrl> urls;
  // What the opener reports back; false makes Links show its failure box.
  bool result = false;
  UrlOpener opener() {
    // Captures this, so the OpenerLog must outlive the Links that holds the opener.
    return [this](const QUrl& url) {
      urls.push_back(url);
      return result;
    };
  }
};

TEST(LinksTest, EachLinkOpensItsAddressAndReportsItsOwnFailure) {
  TempDir start;
  // The licence lies in the start directory, so OpenLicense finds it there; the data folder given
  // below does not exist.
  start.Write(Links::kLicenseFileName, "licence");
  const QString licence =
      QDir(QString::fromStdString(start.path().string())).filePath(Links::kLicenseFileName);

  struct Case {
    const char* name;
    // The Links member under test, called as (links.*c.open)().
    bool (Links::*open)();
    const char* failure;
  };
  const Case cases[] = {
      {"home page", &Links::OpenHomePage, "Couldn't launch a default WWW browser."},
      {"mail", &Links::SendEmail, "Couldn't launch a default mail client."},
      {"licence", &Links::OpenLicense,
       "Couldn't launch a default text viewer or document \"Tesmar License Agreement.txt\" is "
       "missing."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each link runs once with an opener that succeeds and once with one that fails; only the
    // failing run expects its box, captioned Tesmar.exe.
    for (const bool succeeds : {true, false}) {
      RecordingPlatform platform;
      OpenerLog log{{}, succeeds};
      Links links(platform, QString::fromStdString(start.path().string()), "/nonexistent",
                  log.opener());
      if (!succeeds) platform.Expect(MessageKind::Error, c.failure, "Tesmar.exe");
      EXPECT_EQ((links.*c.open)(), succeeds);
      ASSERT_EQ(log.urls.size(), 1u);
      // The hourglass is set and then reset whether or not the opener succeeded.
      EXPECT_EQ(platform.cursors,
                (std::vector<CursorKind>{CursorKind::Hourglass, CursorKind::Default}));
      const QUrl& url = log.urls.front();
      if (c.open == &Links::OpenHomePage) {
        EXPECT_EQ(url, QUrl(build::kHomePage));
      } else if (c.open == &Links::SendEmail) {
        EXPECT_EQ(url.scheme(), "mailto");
        EXPECT_EQ(url.path().toStdString(), kSupport);
        const QUrlQuery query(url);
        // Decoded fully so the subject compares as plain text, spaces included.
        EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded),
                  QString("Re: Tesmar v") + build::kVersion);
        EXPECT_FALSE(query.queryItemValue("body").isEmpty());
      } else {
        // The licence url is the local-file url of the copy written to the start directory.
        EXPECT_EQ(url, QUrl::fromLocalFile(licence));
      }
    }
  }
}

TEST(LinksTest, LicenceIsLookedUpInTheStartDirectoryThenTheDataFolder) {
  struct Case {
    const char* name;
    bool inStart, inData;
    int expected;  // 0 start directory, 1 data folder, -1 missing
  };
  const Case cases[] = {
      {"both", true, true, 0},
      {"data only", false, true, 1},
      {"neither", false, false, -1},
  };
  // Each case gets fresh directories, so a file written for one case never shows in the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir start, data;
    if (c.inStart) start.Write(Links::kLicenseFileName, "licence");
    if (c.inData) data.Write(Links::kLicenseFileName, "licence");
    // dirs is indexed by expected: case 0 looks under start and case 1 under data.
    const QString dirs[] = {QString::fromStdString(start.path().string()),
                            QString::fromStdString(data.path().string())};
    RecordingPlatform platform;
    OpenerLog log{{}, true};
    Links links(platform, dirs[0], dirs[1], log.opener());
    if (c.expected < 0)
      platform.Expect(MessageKind::Error,
                      "Couldn't launch a default text viewer or document \"Tesmar License "
                      "Agreement.txt\" is missing.",
                      "Tesmar.exe");
    // OpenLicense succeeds exactly when the file exists in one of the two folders.
    EXPECT_EQ(links.OpenLicense(), c.expected >= 0);
    if (c.expected < 0) {
      EXPECT_TRUE(log.urls.empty());  // a missing file is not handed to the desktop
    } else {
      ASSERT_EQ(log.urls.size(), 1u);
      EXPECT_EQ(log.urls.front(),
                QUrl::fromLocalFile(QDir(dirs[c.expected]).filePath(Links::kLicenseFileName)));
    }
  }
}

TEST(LinksTest, ShippedLicenceIsFoundWithoutOne) {
  TempDir start;
  RecordingPlatform platform;
  // Only an empty start directory is given, yet the licence must still be found and readable.
  Links links(platform, QString::fromStdString(start.path().string()));
  const QString path = links.LicensePath();
  ASSERT_FALSE(path.isEmpty());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("The Tesmar developers"));
}

// ---- About box ----

TEST(AboutBoxTest, LayoutTextsAndButtons) {
  RecordingPlatform platform;
  HelpSystem help(platform, ShippedHelp());
  help.Initialize();
  OpenerLog log;
  // The opener's result starts as false, so every link it opens fails.
  Links links(platform, QDir::currentPath(), {}, log.opener());
  TFormAboutBox about(help, links);

  EXPECT_EQ(about.windowTitle(), "About Tesmar");
  // Equal minimum and maximum sizes fix the box at 328 by 218.
  EXPECT_EQ(about.minimumSize(), QSize(328, 218));
  EXPECT_EQ(about.maximumSize(), QSize(328, 218));
  auto* version = about.findChild<QLabel*>("Version");
  auto* email = about.findChild<QLabel*>("Email");
  ASSERT_TRUE(version && email);
  EXPECT_EQ(version->text(), QString("Version ") + build::kVersion + ", " + build::kReleaseMonth);
  EXPECT_EQ(email->text().toStdString(), "Email:  " + kSupport);
  auto* memo = about.findChild<QPlainTextEdit*>();
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_EQ(memo->toPlainText(),
            "I welcome any comments and suggestions you may \n"
            "have regarding this software and its use.");

  auto* ok = about.findChild<QPushButton*>("BitOK");
  auto* info = about.findChild<QPushButton*>("BitInfo");
  auto* mail = about.findChild<QPushButton*>("BitEmail");
  ASSERT_TRUE(ok && info && mail);
  // The ampersand marks the Alt key, so O&K answers to Alt+K.
  EXPECT_EQ(ok->text(), "O&K");
  EXPECT_EQ(info->text(), "&Additional Information");
  EXPECT_EQ(info->toolTip(), "More information about Tesmar and its author");
  EXPECT_EQ(mail->text(), "&Send Email");
  EXPECT_EQ(mail->toolTip(), "Send your comments or suggestions via email");

  about.show();
  // Additional Information opens the About page in the help system.
  info->click();
  EXPECT_EQ(help.currentPage(), "AboutTesmar.htm");

  // With the failing opener, Send Email shows the mail-client error, yet the url handed over is
  // still Links::MailUrl().
  platform.Expect(MessageKind::Error, "Couldn't launch a default mail client.", "Tesmar.exe");
  mail->click();
  ASSERT_EQ(log.urls.size(), 1u);
  EXPECT_EQ(log.urls.front(), Links::MailUrl());

  // OK accepts the dialog and hides it.
  ok->click();
  EXPECT_EQ(about.result(), QDialog::Accepted);
  EXPECT_FALSE(about.isVisible());
}

TEST(AboutBoxTest, AdditionalInformationWithoutHelpSaysNotInitialized) {
  TempDir temp;
  RecordingPlatform platform;
  HelpSystem help(platform, QString::fromStdString((temp.path() / "missing").string()));
  // Two boxes are queued in order: the load failure from Initialize, then the not-initialized box
  // from the Additional Information button.
  platform.Expect(MessageKind::Error,
                  "Could not load library HHCTRL.OCX. Please notify the author at " + kSupport,
                  "Could not load help system");
  help.Initialize();
  OpenerLog log;
  Links links(platform, QDir::currentPath(), {}, log.opener());
  TFormAboutBox about(help, links);
  platform.Expect(MessageKind::Error, kNotInitialized, "Tesmar");
  // When the test ends, the platform's destructor fails it if this second box never came.
  about.findChild<QPushButton*>("BitInfo")->click();
}

}  // namespace
}  // namespace tesmar::ui
