#pragma once
// Spreadsheets (.xls, .xlw, .xlsx, .ods): column A of the first worksheet, over the rows of its
// used range. Like the text readers, a counting pass and a reading pass.

#include <string>

#include "engine/platform/Platform.h"

namespace tesmar::input {

// The used range's row count (0 after a message, or for a sheet without values); refuses one
// that leaves out column A, and shows the notice when it is wider than one column.
int CountSpreadsheetRecords(const std::string& path, Platform& platform);

// Fills values[1..count]: an empty cell reads as 0; a cell that is not a number, or whose value
// exceeds 10^9, ends the pass with a message. Progress goes to the status line every 5 %.
bool ReadSpreadsheetRecords(const std::string& path, float* values, int count, Platform& platform);

}  // namespace tesmar::input
