#pragma once
// The fixture of the main-window tests: the window on the shipped colour maps and help, with the
// platform recording its boxes; a series opened through the open dialog as a user would; mouse
// events on the plot image.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <string>

#include "RecordingPlatform.h"
#include "TempDir.h"
#include "ui/app/TFormRecurrencePlot.h"

namespace tesmar::testing {

// n values of the logistic map, one per line.
inline std::string LogisticText(int n) {
  std::string s;
  double x = 0.3;
  for (int k = 0; k < n; ++k) {
    x = 3.9 * x * (1 - x);
    s += std::to_string(x) + "\n";
  }
  return s;
}

class MainWindowFixture : public ::testing::Test {
 protected:
  MainWindowFixture()
      : window(platform, QString::fromStdString(SourceFile("data/maps")),
               QString::fromStdString(SourceFile("data/help"))) {}

  template <typename T = QWidget>
  T* Find(const char* name) {
    T* w = window.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QString Status(int k) { return Find<QLabel>(qPrintable(QString("Status%1").arg(k)))->text(); }

  // Opens n values of the logistic map through the open dialog; the file's path.
  std::string Open(int n, const std::string& name = "series.dat") {
    const std::string path = dir.Write(name, LogisticText(n));
    platform.AnswerOpenFile(path);
    Find<QToolButton>("BitOpen")->click();
    return path;
  }

  void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held) {
    QWidget* image = window.plotPanel()->image();
    QMouseEvent e(type, at, image->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(image, &e);
  }

  TempDir dir;
  RecordingPlatform platform;
  ui::TFormRecurrencePlot window;
};

}  // namespace tesmar::testing
