/*
 * Sends a file to its format's reader by lower-cased extension and loads one series through that
 * reader's two passes. ImportSignalFile shows a busy state, then asks the reader for its count,
 * caps and checks that count, and compares it with free memory. It then sizes the signal and reads
 * into it, turning each refusal into a message box and an OpenOutcome. Small helpers parse column
 * letters and positive numbers for the readers.
 */
#include "engine/input/Import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>

#include "engine/views/NumberFormat.h"

namespace tesmar::input {

namespace {

// Returns the extension with its dot, lower-cased so "DATA.CSV" matches ".csv". It is empty when
// the path has none, which falls through to delimited text.
std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool OneOf(const std::string& ext, std::initializer_list<const char*> list) {
  for (const char* e : list)
    if (ext == e) return true;
  return false;
}

}  // namespace

// skipRows counts as given from 0 up, because -1 is its detect default. Channel 0, rate 0 and
// maxPoints 0 are defaults as well.
bool ImportOptions::any() const {
  return !column.empty() || !sheet.empty() || skipRows >= 0 || separator != 0 || decimalComma ||
         skipMissing || channel != 0 || !variable.empty() || !signal.empty() || rate > 0 ||
         maxPoints > 0;
}

ImportFormat ImportFormatOf(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (OneOf(ext, {".xls", ".xlw", ".xlsx", ".ods"})) return ImportFormat::Spreadsheet;
  if (OneOf(ext, {".wav", ".flac", ".ogg", ".oga", ".aif", ".aiff", ".aifc", ".au", ".snd", ".caf",
                  ".w64", ".opus", ".mp3"})) {
    return ImportFormat::Sound;
  }
  if (ext == ".mat") return ImportFormat::Matlab;
  if (OneOf(ext, {".edf", ".bdf", ".gdf", ".rec"})) return ImportFormat::Biomedical;
  if (ext == ".npy") return ImportFormat::Npy;
  return ImportFormat::Delimited;
}

// True for .csv and .tsv, and for the sound (except .wav), MATLAB, biomedical and NumPy
// extensions. Other text extensions and workbooks need an option.
bool ImportsByExtension(const std::string& path) {
  const std::string ext = LowerExtension(path);
  // The plain reader's own formats (.dat, .prn, .txt, .wav and the workbooks) stay with it.
  if (OneOf(ext, {".csv", ".tsv"})) return true;
  const ImportFormat format = ImportFormatOf(path);
  return format != ImportFormat::Delimited && format != ImportFormat::Spreadsheet && ext != ".wav";
}

bool TakesImportPath(const std::string& path, const ImportOptions& options) {
  return options.any() || ImportsByExtension(path);
}

std::unique_ptr<ImportReader> MakeImportReader(const std::string& path,
                                               const ImportOptions& options) {
  switch (ImportFormatOf(path)) {
    case ImportFormat::Spreadsheet:
      return MakeSheetReader(path, options);
    case ImportFormat::Sound:
      return MakeSoundReader(path, options);
    case ImportFormat::Matlab:
      return MakeMatlabReader(path, options);
    case ImportFormat::Biomedical:
      return MakeBiosigReader(path, options);
    case ImportFormat::Npy:
      return MakeNpyReader(path, options);
    case ImportFormat::Delimited:
      break;
  }
  // Delimited text also serves as the fallback for any extension ImportFormatOf does not know.
  return MakeDelimitedReader(path, options);
}

ImportPreview PreviewImport(const std::string& path, const ImportOptions& options, int rows) {
  switch (ImportFormatOf(path)) {
    case ImportFormat::Spreadsheet:
      return PreviewSheet(path, options, rows);
    case ImportFormat::Sound:
      return PreviewSound(path);
    case ImportFormat::Matlab:
      return PreviewMatlab(path);
    case ImportFormat::Biomedical:
      return PreviewBiosig(path);
    case ImportFormat::Npy:
      return PreviewNpy(path, rows);
    case ImportFormat::Delimited:
      break;
  }
  return PreviewDelimited(path, options, rows);
}

// NaN throws, and so does any magnitude above 1e9, infinities included because fabs(inf) > 1e9.
float CheckedValue(double value, const std::string& where) {
  if (std::isnan(value) || std::fabs(value) > 1e9) {
    throw ImportError{where + " holds " + (std::isnan(value) ? "NaN" : FormatGeneral(value)) +
                      ". Tesmar can't process values that are not numbers or greater than 10^9. "
                      "You may want to rescale your data, or skip such values with --missing "
                      "skip."};
  }
  return static_cast<float>(value);
}

// Reads spreadsheet letters in base 26 without a zero: "AB" gives 1 * 26 + 2 = 28. At most three
// letters are accepted, up to "ZZZ" = 18278; anything else gives 0.
int ColumnOfLetters(const std::string& text) {
  if (text.empty() || text.size() > 3) return 0;
  int column = 0;
  for (char c : text) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u < 'A' || u > 'Z') return 0;
    column = column * 26 + (u - 'A' + 1);
  }
  return column;
}

// The whole text must parse and be at least 1, so "12a", "0", "-3", "+5" and numbers beyond the
// 64-bit range all give 0.
std::int64_t PositiveNumber(const std::string& text) {
  std::int64_t n = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || ptr != text.data() + text.size() || n < 1) return 0;
  return n;
}

}  // namespace tesmar::input

namespace tesmar {

namespace {

// What the kernel says could still be handed out without swapping, or -1 when it does not say.
// calloc alone cannot tell: with overcommit it promises more than exists, and the series would
// fail page by page while it is read.
long long AvailableBytes() {
  // Each line yields a key, a count in kB and the rest of the line. When the file cannot be read
  // the loop never runs and -1 is returned.
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  long long kb = 0;
  std::string unit;
  while (meminfo >> key >> kb) {
    std::getline(meminfo, unit);
    if (key == "MemAvailable:") return kb * 1024;
  }
  return -1;
}

}  // namespace

OpenOutcome ImportSignalFile(const std::string& path, const input::ImportOptions& options,
                             Signal& signal, Platform& platform, std::string* what) {
  // Its destructor restores the subject, cursor and status on every return, the early refusals
  // included.
  struct Subject {
    Platform& platform;
    ~Subject() {
      platform.SetMessageSubject({});
      platform.SetCursor(CursorKind::Default);
      platform.ShowStatus(" Status: Ready");
    }
  } subject{platform};
  platform.SetMessageSubject(path);
  platform.SetCursor(CursorKind::Hourglass);
  platform.ShowStatus(" Status: Loading file...");
  // Lets the hourglass and the status text appear before the possibly long count.
  platform.ProcessPendingMessages();

  std::unique_ptr<input::ImportReader> reader;
  std::int64_t count = 0;
  try {
    reader = input::MakeImportReader(path, options);
    // Creating the reader and counting can both throw, and either happens before the signal is
    // touched.
    count = reader->Count();
  } catch (const input::ImportError& e) {
    platform.ShowMessage(MessageKind::Error, e.text, "Tesmar");
    return OpenOutcome::NothingRead;
  } catch (const std::bad_alloc&) {
    platform.ShowMessage(MessageKind::Error, kNotEnoughMemoryText, kNotEnoughMemoryCaption);
    return OpenOutcome::OutOfMemory;
  }
  // Shown after Count, because notices such as the number of skipped cells are known only once the
  // reader has counted.
  if (!reader->Info().empty())
    platform.ShowMessage(MessageKind::Information, reader->Info(), "Tesmar");
  // --max-points cuts the count; Read then stops after that many values.
  if (options.maxPoints > 0) count = std::min(count, options.maxPoints);
  if (count <= 0) {
    platform.ShowMessage(MessageKind::Error, "No values could be read from " + path + ".",
                         "Tesmar");
    return OpenOutcome::NothingRead;
  }
  if (count > Signal::kMaxCount) {
    platform.ShowMessage(MessageKind::Error,
                         path + " holds " + std::to_string(count) + " values, more than the " +
                             std::to_string(Signal::kMaxCount) +
                             " one series can hold. Read a part of it with --max-points.",
                         "Tesmar");
    return OpenOutcome::NothingRead;
  }
  // Only a warning: the load goes on with few values.
  if (count < kTooFewRecords)
    platform.ShowMessage(MessageKind::Warning, SizeWarning(static_cast<int>(count)), "Tesmar");

  const long long available = AvailableBytes();
  // One float more than count, because values are written from slot 1: 1,000,000 values need
  // 4,000,004 bytes.
  const long long needed = (count + 1) * static_cast<long long>(sizeof(float));
  // When the kernel gives no figure, only Reallocate decides. On either failure the signal is
  // emptied with Reallocate(0).
  if ((available >= 0 && needed > available) || !signal.Reallocate(static_cast<int>(count))) {
    signal.Reallocate(0);
    platform.ShowMessage(MessageKind::Error, kNotEnoughMemoryText, kNotEnoughMemoryCaption);
    return OpenOutcome::OutOfMemory;
  }
  try {
    // Fills slots 1..count, leaving slot 0 as Reallocate left it.
    reader->Read(signal.mutableValues() + 1, count);
  } catch (const input::ImportError& e) {
    platform.ShowMessage(MessageKind::Error, e.text, "Tesmar");
    // Returns before the source and rate are set.
    return OpenOutcome::ReadFailed;
  } catch (const std::bad_alloc&) {
    platform.ShowMessage(MessageKind::Error, kNotEnoughMemoryText, kNotEnoughMemoryCaption);
    return OpenOutcome::OutOfMemory;
  }
  signal.setSource(input::ImportFormatOf(path) == input::ImportFormat::Sound
                       ? SignalSource::WaveFile
                       : SignalSource::DataFile);
  // The file's own rate wins, and options.rate is used only when the reader reports 0.
  signal.setRate(reader->Rate() > 0 ? reader->Rate() : options.rate);
  if (what) *what = reader->What();
  return OpenOutcome::Loaded;
}

}  // namespace tesmar
