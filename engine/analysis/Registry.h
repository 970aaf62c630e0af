#pragma once
// The analyses of Tesmar in one list: what the batch command calls them, what the main window's
// Analysis menu shows and which window opens. The command line and the menus both read it, so
// an analysis is named in one place.

#include <vector>

namespace tesmar {

enum class AnalysisId {
  TimeSeries,
  Statistics,
  Rqa,
  Histogram,
  Ste,
  PhaseSpace,
  Ami,
  Cd,
  Fnn,
  Prediction,
  NoiseReduction,
  Recurrence,
  SampleEntropy,
  PermutationEntropy,
  Dfa,
  Lyapunov,
  SurrogateTest,
  // The field's embedding definitions.
  CorrelationSum,
  SpaceTimeSeparation,
};

// Where an item sits in the Analysis menu: above its submenus, or in one of them.
// The last two hold the literature's definitions and the complexity measures, beside the
// program's own readings of the older methods.
enum class MenuGroup { Top, RecurrencePlot, GeneralNonlinear, FieldDefinitions, Complexity };

struct AnalysisInfo {
  AnalysisId id;
  const char* command;   // tesmar-batch COMMAND, or "" for a view without one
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
