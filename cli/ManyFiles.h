#pragma once
// tesmar-batch COMMAND [OPTIONS] FILE... --output-dir DIR: one result file per input, shared
// among the processes of an MPI job when there are several.

#include <string>

#include "cli/Command.h"

namespace tesmar::cli {

// "henon_x.rqa.csv": the input's name without directory and extension, the command, and the
// extension of the command's -o value.
std::string ResultName(const Command& command, const std::string& input);

// Runs command on every file of args; the exit status (1 when a file failed, 2 for bad usage).
// Each file's messages and fields go to standard error, each line after the file's name.
int RunManyFiles(const Command& command, const Arguments& args, const std::string& outputDir);

}  // namespace tesmar::cli
