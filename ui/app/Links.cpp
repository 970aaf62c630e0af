/*
 * Turns the Help menu's three links into launches of the desktop's default programs. Each public
 * Open method builds its address, and the private Open wraps the launch in an hourglass cursor and
 * shows an error box when it fails. The licence file is looked up on disk before anything is
 * launched. The constructor fills in a default data folder and a default opener, so both are
 * always set when a link is used.
 */
#include "ui/app/Links.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrlQuery>

#include "BuildInfo.h"
#include "engine/platform/DataPaths.h"

namespace tesmar::ui {

namespace {

const char* const kCaption = "Tesmar.exe";
const char* const kBrowserFailure = "Couldn't launch a default WWW browser.";
const char* const kMailFailure = "Couldn't launch a default mail client.";
const char* const kLicenseFailure =
    "Couldn't launch a default text viewer or document \"Tesmar License Agreement.txt\" is "
    "missing.";

}  // namespace

Links::Links(Platform& platform, QString startDirectory, QString dataDirectory, UrlOpener opener)
    : platform_(platform),
      startDirectory_(std::move(startDirectory)),
      dataDirectory_(std::move(dataDirectory)),
      opener_(std::move(opener)) {
  // An empty data folder falls back to the folder FindShippedDirectory gives for ".", with its "."
  // and ".." segments resolved.
  if (dataDirectory_.isEmpty())
    dataDirectory_ = QDir::cleanPath(QString::fromStdString(FindShippedDirectory(".")));
  // Without this default, Open would call an empty std::function, which throws
  // std::bad_function_call.
  if (!opener_) opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QUrl Links::HomePageUrl() {
  return QUrl(QString::fromUtf8(build::kHomePage));
}

QUrl Links::MailUrl() {
  QUrl url;
  url.setScheme("mailto");
  url.setPath(QString::fromUtf8(build::kSupportEmail));
  QUrlQuery query;
  query.addQueryItem("subject", QString("Re: Tesmar v") + build::kVersion);
  query.addQueryItem("body", "Dear Tesmar author,");
  url.setQuery(query);
  return url;
}

QString Links::LicensePath() const {
  // The start directory is searched before the data folder. Empty entries are skipped, because
  // QDir("") would search the current directory.
  for (const QString& dir : {startDirectory_, dataDirectory_}) {
    if (dir.isEmpty()) continue;
    const QString path = QDir(dir).filePath(kLicenseFileName);
    // isFile is false for a missing path and also for a directory of that name.
    if (QFileInfo(path).isFile()) return path;
  }
  return {};
}

bool Links::OpenHomePage() {
  return Open(HomePageUrl(), kBrowserFailure);
}

bool Links::SendEmail() {
  return Open(MailUrl(), kMailFailure);
}

bool Links::OpenLicense() {
  // Desktop openers report success once they have started, whether or not the file exists,
  // so a missing licence is found here.
  const QString path = LicensePath();
  if (path.isEmpty()) {
    platform_.ShowMessage(MessageKind::Error, kLicenseFailure, kCaption);
    return false;
  }
  return Open(QUrl::fromLocalFile(path), kLicenseFailure);
}

bool Links::Open(const QUrl& url, const char* failure) {
  // The cursor is back to normal before any error box appears, so the box never shows the
  // hourglass.
  platform_.SetCursor(CursorKind::Hourglass);
  const bool opened = opener_(url);
  platform_.SetCursor(CursorKind::Default);
  if (!opened) platform_.ShowMessage(MessageKind::Error, failure, kCaption);
  return opened;
}

}  // namespace tesmar::ui
