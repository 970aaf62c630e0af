#pragma once
// The window of each analysis of the registry: the one place that maps an analysis to its class.

#include <QDialog>

#include "engine/analysis/Registry.h"
#include "engine/input/Signal.h"
#include "engine/platform/Platform.h"

namespace tesmar::ui {

class HelpTopics;

// A new window, child of parent, named by the registry's window name.
QDialog* CreateAnalysisWindow(AnalysisId id, const Signal& signal, Platform& platform,
                              HelpTopics* help, QWidget* parent);

}  // namespace tesmar::ui
