#pragma once
// The options every command takes to choose what to read from its FILE (a column, a sheet, a
// channel, a variable, a signal, ...): their help lines, and the import options they make.

#include <vector>

#include "cli/Options.h"
#include "engine/input/Import.h"

namespace tesmar::cli {

const std::vector<OptionSpec>& ImportOptionSpecs();

// Throws UsageError for a value an option cannot take.
input::ImportOptions ImportOptionsOf(const Arguments& args);

// The help's section on them, with the file formats and which path a file takes.
std::string ImportHelp();

}  // namespace tesmar::cli
