#pragma once
// The first worksheet of a workbook, as the spreadsheet reader asks for it: its used range and
// the cells of column A in row order. The file's content picks the format: FreeXL reads the
// binary Excel workbooks, libzip with expat the zipped XML ones (.xlsx, .ods). Nothing here
// shows a message; failures are thrown as WorkbookError for the reader to report.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tesmar::input {

// The largest sheet the XML formats allow; a cell beyond it marks a damaged or crafted file.
inline constexpr std::int64_t kMaxSheetRows = 1048576;
inline constexpr std::int64_t kMaxSheetColumns = 16384;
// What a zipped workbook may make us unpack: parts are streamed, never held whole, so these
// bound the time a crafted archive can cost rather than the memory.
inline constexpr std::int64_t kMaxArchiveEntries = 10000;
inline constexpr std::uint64_t kMaxPartBytes = std::uint64_t{1} << 30;

extern const char* const kArchiveLimitText;

// text is empty for a file that is not a workbook we can read (the reader's usual format
// message), else it says why the file was refused.
struct WorkbookError {
  std::string text;
};

// Number covers numbers, booleans (1 and 0) and dates (their day number); Text is whatever
// cannot be taken as a number: text, error values, formulas without a stored result.
enum class CellKind { Empty, Number, Text };

struct Cell {
  CellKind kind = CellKind::Empty;
  double value = 0;  // Number
  std::string text;  // Text: what the cell shows
};

class Worksheet {
 public:
  virtual ~Worksheet() = default;

  // The used range: from the first to the last row and column holding a value (all 0 for a
  // sheet without values). Cells that are only formatted do not count.
  struct Extent {
    int firstRow = 0;
    int firstColumn = 0;
    int rows = 0;
    int columns = 0;
  };
  // Either UsedRange or the reading calls (FirstUsedRow, CellA) are made on one worksheet
  // object, not both: the zipped formats stream the sheet once.
  virtual Extent UsedRange() = 0;
  // The used range's first row (0 for a sheet without values), found reading no further.
  virtual int FirstUsedRow() = 0;
  // The chosen column (A unless another was chosen) of a row; rows are asked for in
  // increasing order, starting anywhere from 1.
  virtual Cell CellA(int row) = 0;
};

// The sheet a reader wants, by name or number (1 = the first; empty for the first), and the
// column it reads (1 = A).
struct SheetChoice {
  std::string sheet;
  int column = 1;
};

// Throws WorkbookError.
std::unique_ptr<Worksheet> OpenFirstWorksheet(const std::string& path);
std::unique_ptr<Worksheet> OpenWorksheet(const std::string& path, const SheetChoice& choice);
// The worksheets' names in tab order.
std::vector<std::string> WorksheetNames(const std::string& path);

std::unique_ptr<Worksheet> OpenBinaryWorksheet(const std::string& path,
                                               const SheetChoice& choice);  // FreeXL
std::unique_ptr<Worksheet> OpenZippedWorksheet(const std::string& path,
                                               const SheetChoice& choice);  // .xlsx or .ods
std::vector<std::string> BinaryWorksheetNames(const std::string& path);
std::vector<std::string> ZippedWorksheetNames(const std::string& path);

// The position (0 = the first) of the sheet chosen by name or number among names; throws
// WorkbookError naming the sheets there are.
int ChosenSheet(const std::vector<std::string>& names, const std::string& sheet);

// Day numbers as spreadsheets count them (days since 30 December 1899, the time of day as the
// fraction), from "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" (or with a "T"), "HH:MM:SS", and ISO
// durations "PT12H30M0S"; false for anything else.
bool DayNumberOfDateText(const std::string& text, double& days);
bool DayNumberOfDuration(const std::string& text, double& days);

}  // namespace tesmar::input
