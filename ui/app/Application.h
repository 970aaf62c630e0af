#pragma once
// Start-up: the fifteen windows, created once each in their order, and wired to the main window.

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "ui/app/TFormRecurrencePlot.h"
#include "ui/platform/QtPlatform.h"

namespace tesmar::ui {

class TesmarApplication {
 public:
  TesmarApplication(const QString& mapsDirectory = {}, const QString& helpDirectory = {});
  ~TesmarApplication();

  TFormRecurrencePlot& mainWindow() { return *main_; }
  QtPlatform& platform() { return platform_; }
  // What the program keeps between runs (Session.h): read back before the main window shows,
  // saved when it has closed.
  void RestoreSession();
  void SaveSession();
  // Every window in the order of creation (the main window first).
  const std::vector<QWidget*>& windows() const { return order_; }

 private:
  QtPlatform platform_;
  std::unique_ptr<TFormRecurrencePlot> main_;
  std::vector<QWidget*> order_;
};

}  // namespace tesmar::ui
