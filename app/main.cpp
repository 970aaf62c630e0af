// Tesmar, the desktop program: one optional argument opens that data file at start.

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>

#include "BuildInfo.h"
#include "engine/platform/ThreadPolicy.h"
#include "ui/app/Application.h"
#include "ui/common/Icons.h"

namespace {

// Answered before Qt starts, so that they work without a display (help2man reads them).
bool AnswerInformationOptions(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--help") == 0 || std::strcmp(argv[k], "-h") == 0) {
      std::printf(
          "Usage: tesmar [FILE]\n"
          "  or:  tesmar --help | --version\n\n"
          "Draws the recurrence plot of a scalar time series and analyses it: recurrence\n"
          "quantification, spatio-temporal entropy, average mutual information, false nearest\n"
          "neighbours, correlation dimension, prediction and noise reduction, with charts.\n\n"
          "FILE (numbers or alphanumeric text, a WAV file, or column A of a spreadsheet: .xls,\n"
          ".xlw, .xlsx, .ods) is opened at start, as from File, Open signal. A file dropped on\n"
          "the main window opens the same way; File, Recent Files lists the last eight.\n\n"
          "Options:\n"
          "  -h, --help     show this help and exit\n"
          "  --version      show the version and exit\n\n"
          "The window's place, the folders of the file dialogs and the recent files are kept\n"
          "in ~/.config/Tesmar/Tesmar.conf. tesmar-batch runs the same analyses without\n"
          "windows.\n");
      return true;
    }
    if (std::strcmp(argv[k], "--version") == 0) {
      std::printf("tesmar %s\n", tesmar::build::kVersion);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnswerInformationOptions(argc, argv)) return 0;
  tesmar::ApplyThreadWaitPolicy(argv);
  QApplication app(argc, argv);
  // No display name: Qt would append it to every window title, which must read exactly as set.
  QApplication::setApplicationName("Tesmar");
  QApplication::setWindowIcon(tesmar::ui::ApplicationIcon());

  tesmar::ui::TesmarApplication tesmar;
  auto& window = tesmar.mainWindow();
  if (!window.startedOk()) return 1;
  tesmar.RestoreSession();
  window.show();
  const QStringList args = QApplication::arguments();
  if (args.size() > 1) window.OpenSignalFile(args[1]);
  const int status = QApplication::exec();
  tesmar.SaveSession();
  return status;
}
