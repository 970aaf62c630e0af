#pragma once
// How a window asks for its help page. The program's help system (ui/app/HelpSystem) answers;
// windows below the app layer know only this.

#include <QString>

namespace tesmar::ui {

class HelpTopics {
 public:
  // Shows a page ("RQA.htm") with the table of contents, or reports why it cannot.
  virtual void ShowHelpTopic(const QString& page) = 0;

 protected:
  ~HelpTopics() = default;
};

}  // namespace tesmar::ui
