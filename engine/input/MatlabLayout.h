#pragma once
// Our own check of a MATLAB file's structure before matio sees it. matio trusts the sizes a file
// declares (a crafted 52-byte header makes it clear gigabytes), so every size is checked here
// against the bytes that are really there: v4 matrix headers, v5 data elements (compressed ones
// inflated in bounded chunks) and the HDF5 superblock of v7.3 files.

#include <string>

namespace tesmar::input {

// Throws ImportError "<path> is not a MATLAB file Tesmar can read: <what is wrong>." when the
// file's layout is not one matio can be given safely.
void CheckMatlabLayout(const std::string& path);

}  // namespace tesmar::input
