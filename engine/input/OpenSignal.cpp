/*
 * Runs the open-signal command against the Platform: it marks the path as the message subject,
 * shows a busy cursor and status, and copies a read-once source into memory so it can be read
 * twice. A counting pass, picked by extension, sizes the series; Signal::Reallocate then replaces
 * it, and a second pass of the same reader fills it. Each of the three passes runs only after the
 * one before succeeds, and the finish lambda undoes the busy state on most early exits.
 */
#include "engine/input/OpenSignal.h"

#include <algorithm>
#include <filesystem>

#include "engine/input/SpreadsheetReader.h"
#include "engine/input/TextReader.h"
#include "engine/input/WaveReader.h"
#include "engine/platform/MemoryFile.h"

namespace tesmar {

const char* const kNotEnoughMemoryText =
    "There is not enough memory available for the use by Tesmar. Close all running applications "
    "and restart this program. Press the button below to close Tesmar.";
const char* const kNotEnoughMemoryCaption = "Not enough memory";

namespace {

// What is read from a pipe or a device is held in memory, up to this much.
constexpr std::size_t kMostPipedBytes = std::size_t{1024} << 20;
// The 1024 MB in this text matches kMostPipedBytes, which is 1024 << 20 bytes; change both
// together.
const char* const kPipeTooLargeText =
    "This pipe or device yields more than 1024 MB, more than Tesmar reads from anything but a "
    "file. Save the data to a file and open that.";

// extension() keeps the leading dot, so "Data.CSV" gives ".csv" and a name without one gives "",
// which FileKindOf treats as Text; each char goes through unsigned char because tolower is
// undefined for negative values.
std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// An empty startDirectory means there is nothing to restore; the error_code overload makes a
// failed change of directory silent instead of throwing.
void ReturnToStart(const std::string& startDirectory) {
  if (startDirectory.empty()) return;
  std::error_code ec;
  std::filesystem::current_path(startDirectory, ec);
}

}  // namespace

FileKind FileKindOf(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == ".wav") return FileKind::Wave;
  if (ext == ".xls" || ext == ".xlw" || ext == ".xlsx" || ext == ".ods") {
    return FileKind::Spreadsheet;
  }
  return FileKind::Text;
}

FileDialogSpec OpenSignalDialog() {
  FileDialogSpec spec;
  spec.title = "Open signal for recurrence plot";
  spec.filters = {
      {"Data files (*.dat, *.wav,*.xls,*.xlw,*.xlsx,*.ods,*.prn,*.csv)",
       {"*.dat", "*.wav", "*.xls", "*.xlw", "*.xlsx", "*.ods", "*.prn", "*.csv"}},
      {"All files (*.*)", {"*"}},
  };
  // The initial index names a third entry that does not exist; the dialog then shows the first.
  spec.initialFilter = 0;
  return spec;
}

// The upper limit is tested first, and both tests are strict: 500 and 1000000 give no warning,
// while 400 gives "Too few (400) data points…".
std::string SizeWarning(int count) {
  if (count > kTooManyRecords) {
    return "Too many records have been detected in the data file. The total number of records in "
           "the file should not be more than 1000000. Truncate this file or load another one.";
  }
  if (count < kTooFewRecords) {
    return "Too few (" + std::to_string(count) +
           ") data points have been detected in the data file. To work with Tesmar, the data file "
           "should contain at least 500 data points. Tesmar is designed to reveal complex "
           "nonlinear spatial and temporal interrelations in the time series. If your data set is "
           "smaller than 500 data points, Tesmar may not be an appropriate tool to use with your "
           "time series.";
  }
  return {};
}

OpenOutcome OpenSignalFile(const std::string& path, Signal& signal, Platform& platform,
                           const std::string& startDirectory) {
  // Clears the message subject on every way out of the function, including an exception thrown by
  // a reader.
  struct Subject {
    Platform& platform;
    ~Subject() { platform.SetMessageSubject({}); }
  } subject{platform};
  platform.SetMessageSubject(path);
  platform.SetCursor(CursorKind::Hourglass);
  platform.ShowStatus(" Status: Loading file...");
  platform.ProcessPendingMessages();

  auto finish = [&] {
    ReturnToStart(startDirectory);
    platform.SetCursor(CursorKind::Default);
    platform.ShowStatus(" Status: Ready");
  };

  // A pipe yields its bytes once, and the passes read twice: both read a copy held in memory.
  // The name keeps choosing the reader and naming the file in messages.
  MemoryFile copy("signal");
  std::string source = path;
  if (IsReadOnce(path)) {
    const MemoryFile::Copy made = copy.CopyOf(path, kMostPipedBytes);
    if (made == MemoryFile::Copy::TooLarge) {
      finish();
      platform.ShowMessage(MessageKind::Error, kPipeTooLargeText, "Tesmar");
      return OpenOutcome::NothingRead;
    }
    // One that cannot be copied is left to the reader, which says why it cannot read it.
    if (made == MemoryFile::Copy::Done) source = copy.path();
  }

  // The kind comes from path, not source, because the in-memory copy's name carries no extension.
  const FileKind kind = FileKindOf(path);
  bool alphanumeric = false;
  int count = 0;
  switch (kind) {
    case FileKind::Wave:
      count = input::CountWaveSamples(source, platform);
      break;
    case FileKind::Spreadsheet:
      count = input::CountSpreadsheetRecords(source, platform);
      break;
    case FileKind::Text:
      // The counting pass sets alphanumeric, which picks the text reader for the reading pass
      // below.
      count = input::CountTextRecords(source, alphanumeric, platform);
      break;
  }
  // The signal has not been touched yet, so the series already loaded stays in place.
  if (count <= 0) {
    finish();
    return OpenOutcome::NothingRead;
  }
  const std::string warning = SizeWarning(count);
  // The warning is advisory: once it is shown, loading goes on with the same count.
  if (!warning.empty()) {
    finish();
    platform.ShowMessage(MessageKind::Warning, warning, "Tesmar");
  }

  // Must come after counting, since the size is the count. On failure the cursor is reset, but the
  // directory and status are not.
  if (!signal.Reallocate(count)) {
    platform.SetCursor(CursorKind::Default);
    platform.ShowMessage(MessageKind::Error, kNotEnoughMemoryText, kNotEnoughMemoryCaption);
    return OpenOutcome::OutOfMemory;
  }

  // Both passes receive the same count, so the reader fills exactly the buffer that Reallocate
  // sized.
  bool read = false;
  if (kind == FileKind::Wave) {
    read = input::ReadWaveSamples(source, signal.mutableValues(), count, platform);
  } else if (kind == FileKind::Spreadsheet) {
    read = input::ReadSpreadsheetRecords(source, signal.mutableValues(), count, platform);
  } else if (kind == FileKind::Text) {
    read = alphanumeric
               ? input::ReadAlphanumericRecords(source, signal.mutableValues(), count, platform)
               : input::ReadTextRecords(source, signal.mutableValues(), count, platform);
  }
  if (!read) {
    finish();
    return OpenOutcome::ReadFailed;
  }
  // On success only the directory is restored here; the source tag tells wave data apart from
  // every other kind.
  ReturnToStart(startDirectory);
  signal.setSource(kind == FileKind::Wave ? SignalSource::WaveFile : SignalSource::DataFile);
  return OpenOutcome::Loaded;
}

OpenOutcome OpenSignalWithDialog(Signal& signal, Platform& platform,
                                 const std::string& startDirectory, std::string& path) {
  auto chosen = platform.ChooseOpenFile(OpenSignalDialog());
  if (!chosen) return OpenOutcome::Cancelled;
  path = *chosen;
  return OpenSignalFile(path, signal, platform, startDirectory);
}

}  // namespace tesmar
