#pragma once
// The whole command line of tesmar-batch, in process: the program's main wraps it in the MPI job
// and the check of standard output; the option-parsing fuzz target calls it directly.

#include <string>
#include <vector>

namespace tesmar::cli {

// args are the words after the program's name; returns the exit status.
int RunBatch(const std::vector<std::string>& args);

}  // namespace tesmar::cli
