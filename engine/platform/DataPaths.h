#pragma once
// Where the shipped data (colour maps, help pages, samples, licence) lives at run time.

#include <string>

namespace tesmar {

// The first existing directory `sub` (for example "maps") among: TESMAR_DATA_DIR from the
// environment, then share/tesmar beside an ancestor of the binary holding this code (the program,
// or the Python module) or of the running program. An installed tree, wherever it was unpacked,
// finds its own copy; the build tree carries share/tesmar links to the sources' data. No path is
// compiled in. Empty when none exists.
std::string FindShippedDirectory(const std::string& sub);

}  // namespace tesmar
