#pragma once
// The Help menu's links: the program's home page, a feedback mail to the support address and
// the licence agreement, each handed to the desktop's default program. A failure is an error box
// with the caption "Tesmar.exe" and changes nothing else.

#include <QString>
#include <QUrl>
#include <functional>

#include "engine/platform/Platform.h"

namespace tesmar::ui {

// Opens an address with the desktop's default program; false when that failed.
using UrlOpener = std::function<bool(const QUrl&)>;

class Links {
 public:
  static constexpr const char* kLicenseFileName = "Tesmar License Agreement.txt";

  // startDirectory: where the program was started (the licence is looked for there first).
  // dataDirectory empty: the shipped data folder. opener empty: QDesktopServices::openUrl.
  Links(Platform& platform, QString startDirectory, QString dataDirectory = {},
        UrlOpener opener = {});

  bool OpenHomePage();  // "Tesmar Home &Page"
  bool SendEmail();     // "&Email Your Comments" and the About box's "&Send Email"
  bool OpenLicense();   // "&License Agreement"

  static QUrl HomePageUrl();
  static QUrl MailUrl();
  // The licence in the start directory, else in the data folder; empty when neither holds it.
  QString LicensePath() const;

 private:
  bool Open(const QUrl& url, const char* failure);

  Platform& platform_;
  QString startDirectory_;
  QString dataDirectory_;
  UrlOpener opener_;
};

}  // namespace tesmar::ui
