#pragma once
// The open-signal command without its window: pick a reader by extension, count, warn about the
// advisory size limits, replace the series, read. The window runs the dialog before and switches
// to its working state after a successful load.

#include <string>

#include "engine/input/Signal.h"
#include "engine/platform/Platform.h"

namespace tesmar {

enum class FileKind { Text, Wave, Spreadsheet };

// ".wav" -> Wave, ".xls"/".xlw"/".xlsx"/".ods" -> Spreadsheet, anything else (or no extension) ->
// Text; the extension is compared without regard to case.
FileKind FileKindOf(const std::string& path);

// The open dialog of the main window: title, filters, initial filter.
FileDialogSpec OpenSignalDialog();

enum class OpenOutcome {
  Cancelled,    // the dialog was cancelled: nothing changed
  NothingRead,  // the counting pass found nothing usable: the previous series is still loaded
  ReadFailed,   // the reading pass failed: the old series is gone, count holds the new N
  OutOfMemory,  // "Not enough memory" was shown: the program must end
  Loaded,
};

inline constexpr int kTooFewRecords = 500;
inline constexpr int kTooManyRecords = 1000000;

// Loads path into signal. startDirectory is made current again when the command ends, as every
// file dialog of the command may have moved it.
OpenOutcome OpenSignalFile(const std::string& path, Signal& signal, Platform& platform,
                           const std::string& startDirectory);

// Shows the open dialog first; Cancelled when the user cancels it. path receives the choice.
OpenOutcome OpenSignalWithDialog(Signal& signal, Platform& platform,
                                 const std::string& startDirectory, std::string& path);

// The advisory warnings, empty when count lies within the limits.
std::string SizeWarning(int count);

extern const char* const kNotEnoughMemoryText;
extern const char* const kNotEnoughMemoryCaption;

}  // namespace tesmar
