#pragma once
// Our own check of a recording's fixed header before BioSig sees the file. BioSig recognises
// dozens of formats and trusts what their headers declare (a crafted one crashed it inside
// sopen), so only EDF, EDF+, BDF and GDF files reach it, and only when the header's counts
// agree with each other and with the file's size.

#include <string>

namespace tesmar::input {

// Throws ImportError naming the file when it is not an EDF, BDF or GDF recording whose header
// holds together.
void CheckRecordingLayout(const std::string& path);

}  // namespace tesmar::input
