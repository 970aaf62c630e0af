#pragma once
// The options of `plot` that describe the plot shown, shared by `plot` and `movie`: read them,
// load the series and compute that plot as the main window would show it.

#include <functional>
#include <vector>

#include "cli/Command.h"
#include "engine/plot/RecurrencePlot.h"

namespace tesmar::cli {

struct StartingPlot {
  // Runs after the plot options are read and before the file is: a command's own usage checks.
  std::function<void()> checkOptions;
  ColorMapList maps;
  Signal signal;
  PlotParameters params;
  RecurrencePlot plot;
  ColorTable table{};
};

// kDone, or kRefused after the message; throws UsageError for bad options.
int LoadStartingPlot(const Arguments& args, StderrPlatform& platform, StartingPlot& out);

std::vector<OptionSpec> PlotOptionSpecs();

}  // namespace tesmar::cli
