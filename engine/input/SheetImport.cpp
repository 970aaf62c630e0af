// Workbooks (.xls, .xlw, .xlsx, .ods) on the import path: a sheet by name or number, a column by
// header name, number or letter, through the same workbook readers as plain opening. Header rows
// are skipped: --skip-rows K skips the sheet's first K rows, else the rows at the top of the used
// range whose cell in the column holds text.

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/input/ScanningReader.h"
#include "engine/input/Workbook.h"
#include "engine/views/NumberFormat.h"

namespace tesmar::input {

namespace {

constexpr int kMostPreviewColumns = 26;

// Spreadsheet letters for a 1-based column number, built from the last letter forward. For
// example, 28 takes 'A' + 27 % 26 = 'B', then 27 / 26 = 1 gives 'A', so the result is "AB". Zero
// or a negative column gives an empty name.
std::string Letters(int column) {
  std::string name;
  for (; column > 0; column = (column - 1) / 26)
    name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
  return name;
}

// Numbers are formatted, so a numeric header cell can still match the text given with --column.
std::string CellText(const Cell& cell) {
  if (cell.kind == CellKind::Number) return FormatGeneral(cell.value);
  return cell.text;
}

// Workbook failures become the import's refusals; an empty text is the usual format message.
template <class F>
auto Guarded(const std::string& path, F&& f) {
  // Passes on whatever f returns; callers that only fill members return 0.
  try {
    return f();
  } catch (const WorkbookError& e) {
    throw ImportError{e.text.empty() ? path + " is not a workbook Tesmar can read." : e.text};
  }
}

class SheetReader : public ScanningReader {
 public:
  SheetReader(std::string path, const ImportOptions& options)
      : path_(std::move(path)), options_(options) {
    // Column 1 is opened only to measure the used range. The steps after it depend on their order:
    // FirstDataRow reads the column that ChooseColumn picked.
    Guarded(path_, [&] {
      extent_ = OpenWorksheet(path_, {options_.sheet, 1})->UsedRange();
      return 0;
    });
    // For example, a used range that starts at row 3 and spans 10 rows ends at row 12.
    lastRow_ = extent_.firstRow + extent_.rows - 1;
    column_ = ChooseColumn();
    firstRow_ = FirstDataRow();
  }

  // header_ is set only when the header rows were found by looking for text, not when --skip-rows
  // was given.
  std::string What() const override {
    return "column " + Letters(column_) + (header_.empty() ? "" : " (" + header_ + ")");
  }
  std::string Info() const override {
    if (skipped_ == 0) return {};
    return std::to_string(skipped_) + " empty or non-numeric cells of " + What() +
           " have been skipped.";
  }

 private:
  // The header row's cells, column by column: only for a column chosen by its name.
  int ChooseColumn() {
    const std::string& c = options_.column;
    // No --column: the first used column, never below 1.
    if (c.empty()) return std::max(extent_.firstColumn, 1);
    if (const std::int64_t n = PositiveNumber(c)) {
      if (n > kMaxSheetColumns) throw ImportError{"There is no column " + c + " in a sheet."};
      return static_cast<int>(n);
    }
    // The header is the last skipped row, or the used range's first row when nothing is skipped.
    // With --skip-rows 2 it is row 2.
    const int headerRow = options_.skipRows > 0 ? options_.skipRows : extent_.firstRow;
    const int last = extent_.firstColumn + extent_.columns - 1;
    std::string known;
    // Each column is opened on its own. A header row of 0 skips the loop, so only letters can
    // still match.
    for (int col = std::max(extent_.firstColumn, 1); headerRow > 0 && col <= last; ++col) {
      const Cell cell = Guarded(path_, [&] {
        auto sheet = OpenWorksheet(path_, {options_.sheet, col});
        return sheet->CellA(headerRow);
      });
      const std::string text = CellText(cell);
      // A header match wins over letters, so a column headed "B" is taken even if it is not column
      // B.
      if (text == c) return col;
      if (!text.empty()) known += (known.empty() ? "" : ", ") + text;
    }
    // Letters are tried only after no header matched.
    if (const int letters = ColumnOfLetters(c)) return letters;
    throw ImportError{"No column is named \"" + c + "\" in row " + std::to_string(headerRow) +
                      " of the sheet. Its columns are: " + known + "."};
  }

  int FirstDataRow() {
    // A negative skipRows means the rows are not set and must be found. --skip-rows 3 starts the
    // data at row 4.
    if (options_.skipRows >= 0) return options_.skipRows + 1;
    return Guarded(path_, [&] {
      auto sheet = OpenWorksheet(path_, {options_.sheet, column_});
      int row = std::max(extent_.firstRow, 1);
      for (; row <= lastRow_; ++row) {
        const Cell cell = sheet->CellA(row);
        // header_ ends up with the last text cell, the one just above the data. If every row holds
        // text, the result is lastRow_ + 1 and nothing is scanned.
        if (cell.kind != CellKind::Text) break;
        header_ = cell.text;
      }
      return row;
    });
  }

  std::string ShortText() const override { return path_ + " changed while it was read."; }

  void Scan(const std::function<void(double)>& take, std::int64_t most) override {
    Guarded(path_, [&] {
      auto sheet = OpenWorksheet(path_, {options_.sheet, column_});
      std::int64_t taken = 0;
      // The column is opened again on each pass, and the loop stops after at most `most` values.
      for (int row = firstRow_; row <= lastRow_ && taken < most; ++row) {
        const Cell cell = sheet->CellA(row);
        const auto where = [&] {
          return "Row " + std::to_string(row) + ", column " + Letters(column_);
        };
        // A NaN number counts as missing, just as an empty or text cell does.
        if (cell.kind != CellKind::Number || std::isnan(cell.value)) {
          if (options_.skipMissing) {
            ++skipped_;
            continue;
          }
          throw ImportError{where() +
                            (cell.kind == CellKind::Empty
                                 ? std::string(" is empty.")
                                 : " contains value <" + cell.text +
                                       ">. Tesmar can't accept it as a data point.") +
                            " Choose another column with --column, or skip such cells with "
                            "--missing skip."};
        }
        // Only a value whose size is above 10^9 or not finite goes to CheckedValue, along with the
        // cell's location.
        if (!(std::fabs(cell.value) <= 1e9)) CheckedValue(cell.value, where());
        take(cell.value);
        ++taken;
      }
      return 0;
    });
  }

  std::string path_;
  ImportOptions options_;
  Worksheet::Extent extent_;
  int lastRow_ = 0, column_ = 1, firstRow_ = 1;
  std::string header_;
};

}  // namespace

std::unique_ptr<ImportReader> MakeSheetReader(const std::string& path,
                                              const ImportOptions& options) {
  return std::make_unique<SheetReader>(path, options);
}

ImportPreview PreviewSheet(const std::string& path, const ImportOptions& options, int rows) {
  return Guarded(path, [&] {
    const Worksheet::Extent extent = OpenWorksheet(path, {options.sheet, 1})->UsedRange();
    ImportPreview preview;
    const int first = std::max(extent.firstRow, 1);
    // The preview starts at column 1 rather than at the first used column, and stops at column Z.
    // With 10 rows asked for and a used range of 4 rows, 4 rows are shown.
    const int shownRows = std::min(rows, extent.rows);
    const int last = std::min(extent.firstColumn + extent.columns - 1, kMostPreviewColumns);
    preview.rows.assign(static_cast<std::size_t>(shownRows), {});
    // The preview is filled one column at a time: each row gets one more cell for each column
    // opened.
    for (int col = 1; col <= last; ++col) {
      preview.header.push_back(Letters(col));
      auto sheet = OpenWorksheet(path, {options.sheet, col});
      for (int r = 0; r < shownRows; ++r)
        preview.rows[static_cast<std::size_t>(r)].push_back(CellText(sheet->CellA(first + r)));
    }
    return preview;
  });
}

}  // namespace tesmar::input
