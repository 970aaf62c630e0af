// Tesmar, the desktop program: one optional argument opens that data file at start.

#include <QApplication>
#include <QStringList>

#include "engine/platform/ThreadPolicy.h"
#include "ui/app/Application.h"
#include "ui/common/Icons.h"

int main(int argc, char** argv) {
  tesmar::ApplyThreadWaitPolicy(argv);
  QApplication app(argc, argv);
  // No display name: Qt would append it to every window title, which must read exactly as set.
  QApplication::setApplicationName("Tesmar");
  QApplication::setWindowIcon(tesmar::ui::ApplicationIcon());

  tesmar::ui::TesmarApplication tesmar;
  auto& window = tesmar.mainWindow();
  if (!window.startedOk()) return 1;
  window.show();
  const QStringList args = QApplication::arguments();
  if (args.size() > 1) window.OpenSignalFile(args[1]);
  return QApplication::exec();
}
