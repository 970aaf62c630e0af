#pragma once
// The import path: data as scientists keep it (a column of a delimited table or a workbook, a
// channel of a sound file, a MATLAB variable, a signal of a biomedical recording, a NumPy
// array). It sits beside the plain opening of OpenSignal.h, which it never changes: a file takes
// this path by its extension or whenever an import option is given.
//
// Every format has one reader behind ImportReader, with two passes like the plain readers:
// Count says how many values Read will give, without keeping them; Read fills them. Refusals are
// thrown as ImportError and name the line, column, variable or signal at fault.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/OpenSignal.h"
#include "engine/input/Signal.h"
#include "engine/platform/Platform.h"

namespace tesmar::input {

enum class ImportFormat { Delimited, Spreadsheet, Sound, Matlab, Biomedical, Npy };

struct ImportOptions {
  std::string column;  // number (1 = the first), a sheet's letter, or a header name
  std::string sheet;   // a workbook's sheet by name or number (1 = the first)
  int skipRows = -1;   // lines (rows) before the data; -1 detects a header line
  char separator = 0;  // ',', '\t', ';' or ' ' (any run of blanks); 0 detects it
  bool decimalComma = false;
  bool skipMissing = false;    // skip missing or non-numeric cells instead of refusing them
  int channel = 0;             // 1 = the first; 0 takes the last, as for plain WAV files
  std::string variable;        // a MATLAB variable; empty takes the first numeric one
  std::string signal;          // a recording's signal by label or number (1 = the first)
  double rate = 0;             // samples per second when the file does not say
  std::int64_t maxPoints = 0;  // read at most this many values; 0 reads them all

  // True when any option above was given: the file then takes the import path whatever its name.
  bool any() const;
};

struct ImportError {
  std::string text;
};

class ImportReader {
 public:
  virtual ~ImportReader() = default;
  // The first pass: how many values Read gives. Throws ImportError.
  virtual std::int64_t Count() = 0;
  // The second pass: values[0..count), count <= Count(). Throws ImportError.
  virtual void Read(float* values, std::int64_t count) = 0;
  // Samples per second the file states, 0 when it does not.
  virtual double Rate() const { return 0; }
  // What was read, for captions: "column 2 (temp)", "variable x", "signal 3 (EEG Fz)".
  virtual std::string What() const = 0;
  // A notice after the count ("12 missing cells skipped"), empty when there is none.
  virtual std::string Info() const { return {}; }
};

// A preview of a file for the import dialog: the first rows of a table, or one row per
// variable, signal or channel, and the header that names the columns.
struct ImportPreview {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

// The format a file takes on the import path, by extension (anything unknown is delimited text).
ImportFormat ImportFormatOf(const std::string& path);
// True when the extension alone sends the file down the import path.
bool ImportsByExtension(const std::string& path);
bool TakesImportPath(const std::string& path, const ImportOptions& options);

// Throws ImportError when the file cannot be opened as its format.
std::unique_ptr<ImportReader> MakeImportReader(const std::string& path,
                                               const ImportOptions& options);
ImportPreview PreviewImport(const std::string& path, const ImportOptions& options, int rows);

// The readers, one a format.
std::unique_ptr<ImportReader> MakeDelimitedReader(const std::string& path,
                                                  const ImportOptions& options);
std::unique_ptr<ImportReader> MakeSheetReader(const std::string& path,
                                              const ImportOptions& options);
std::unique_ptr<ImportReader> MakeSoundReader(const std::string& path,
                                              const ImportOptions& options);
std::unique_ptr<ImportReader> MakeMatlabReader(const std::string& path,
                                               const ImportOptions& options);
std::unique_ptr<ImportReader> MakeBiosigReader(const std::string& path,
                                               const ImportOptions& options);
std::unique_ptr<ImportReader> MakeNpyReader(const std::string& path, const ImportOptions& options);
ImportPreview PreviewDelimited(const std::string& path, const ImportOptions& options, int rows);
ImportPreview PreviewSheet(const std::string& path, const ImportOptions& options, int rows);
ImportPreview PreviewSound(const std::string& path);
ImportPreview PreviewMatlab(const std::string& path);
ImportPreview PreviewBiosig(const std::string& path);
ImportPreview PreviewNpy(const std::string& path, int rows);

// Shared checks of a value read: throws the refusal naming where (a "line 4, column 2"), for a
// value beyond 10^9 as the plain readers refuse it. Returns the value as stored.
float CheckedValue(double value, const std::string& where);
// "A" -> 1, "AB" -> 28; 0 when text is not a column letter.
int ColumnOfLetters(const std::string& text);
// A positive whole number, or 0.
std::int64_t PositiveNumber(const std::string& text);

}  // namespace tesmar::input

namespace tesmar {

// Loads path on the import path into signal: counts, cuts at options.maxPoints, checks memory
// (the out-of-memory box), reads, and keeps the rate (the file's, else options.rate). The same
// outcomes as OpenSignalFile; what receives the caption's "column 2 (temp)".
OpenOutcome ImportSignalFile(const std::string& path, const input::ImportOptions& options,
                             Signal& signal, Platform& platform, std::string* what = nullptr);

}  // namespace tesmar
