#pragma once
// Where the shipped data (colour maps, help pages, licence) lives at run time.

#include <string>

namespace tesmar {

// The first existing directory `sub` (for example "maps") among: TESMAR_DATA_DIR from the
// environment, data/ beside the executable, ../data and ../share/tesmar from it, and the
// source tree's data/ the program was built from. Empty when none exists.
std::string FindShippedDirectory(const std::string& sub, const std::string& builtInDataDir = {});

}  // namespace tesmar
