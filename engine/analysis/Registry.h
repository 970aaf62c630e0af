#pragma once
// The analyses of Tesmar in one list: what the batch command calls them, what the main window's
// Analysis menu shows and which window opens. The command line and the menus both read it, so
// an analysis is named in one place.

#include <vector>

namespace tesmar {

enum class AnalysisId { Rqa, Histogram, Ste, Ami, Cd, Fnn, Prediction, NoiseReduction };

// The submenus of the Analysis menu.
enum class MenuGroup { RecurrencePlot, GeneralNonlinear };

struct AnalysisInfo {
  AnalysisId id;
  const char* command;   // tesmar-batch COMMAND
  const char* summary;   // its line in the general help
  const char* window;    // class and object name of its window
  const char* action;    // the menu item's key: its object name is "Menu" + action
  const char* menuText;  // with its accelerator
  const char* menuHint;  // the status-bar hint
  const char* shortcut;  // a key sequence text, or ""
  MenuGroup group;
  bool hidden;  // the menu item exists but is not shown (reached by a key, if any)
};

// In the order of the menus.
const std::vector<AnalysisInfo>& Analyses();
const AnalysisInfo& Info(AnalysisId id);

}  // namespace tesmar
