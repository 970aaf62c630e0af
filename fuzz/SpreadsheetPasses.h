#pragma once
// Both passes of the spreadsheet reader on a workbook's bytes, as the open-signal command runs
// them.

#include <string>

#include "FuzzInput.h"
#include "engine/input/SpreadsheetReader.h"
#include "engine/platform/Platform.h"

namespace tesmar::fuzz {

inline void ReadSpreadsheet(const std::string& bytes) {
  static MemoryFile file("workbook");
  const std::string& path =
      file.Hold(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  SilentPlatform quiet;
  const int count = input::CountSpreadsheetRecords(path, quiet);
  CheckReadingPass(count, [&](float* values, int n) {
    return input::ReadSpreadsheetRecords(path, values, n, quiet);
  });
}

}  // namespace tesmar::fuzz
