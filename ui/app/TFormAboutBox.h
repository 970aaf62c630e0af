#pragma once
// The About box: program name, version, author and support address, with buttons for the help
// page about the program and for a feedback mail.

#include <QDialog>

namespace tesmar::ui {

class HelpSystem;
class Links;

class TFormAboutBox : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kProductName = "Recurrence Plot Analyzer (Tesmar)";

  TFormAboutBox(HelpSystem& help, Links& links, QWidget* parent = nullptr);

  void BitInfoClick();
  void BitEmailClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  HelpSystem& help_;
  Links& links_;
};

}  // namespace tesmar::ui
