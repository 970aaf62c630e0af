#include "engine/input/SpreadsheetReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <new>

#include "engine/input/Workbook.h"
#include "engine/views/NumberFormat.h"

namespace tesmar::input {

namespace {

const char* const kCountCaption = "Invalid data file format";

// The format the file claims by its name: the message names what the user thinks he opened.
std::string WrongFormatText(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext != ".xlsx" && ext != ".ods") ext = ".xls";
  return "Wrong " + ext + " format has been detected.";
}

void ShowFailure(Platform& platform, const std::string& path, const WorkbookError& e,
                 const char* caption) {
  platform.ShowMessage(MessageKind::Error, e.text.empty() ? WrongFormatText(path) : e.text,
                       caption);
}

// "A", "B", ..., "Z", "AA", ...
std::string ColumnName(int column) {
  std::string name;
  for (; column > 0; column = (column - 1) / 26) {
    name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
  }
  return name;
}

void ShowProgress(Platform& platform, int percent) {
  platform.ShowStatus(" Loading Excel file: " + std::to_string(percent) + "% completed...");
}

}  // namespace

int CountSpreadsheetRecords(const std::string& path, Platform& platform) {
  try {
    const Worksheet::Extent extent = OpenFirstWorksheet(path)->UsedRange();
    // The series is column A; a used range that starts to its right would load only zeros.
    if (extent.firstColumn > 1) {
      platform.ShowMessage(MessageKind::Error,
                           "Column A of the first worksheet holds no values: its data begin in "
                           "column " +
                               ColumnName(extent.firstColumn) +
                               ". Tesmar reads the series from column A. Move the data to column "
                               "A, or load another file.",
                           kCountCaption);
      return 0;
    }
    if (extent.columns > 1) {
      platform.ShowMessage(MessageKind::Information,
                           std::to_string(extent.columns) +
                               " columns of data have been detected in the data file. Tesmar can "
                               "handle only one column at a time. Only the first column will be "
                               "loaded.",
                           "More than one column");
    }
    return extent.rows;
  } catch (const WorkbookError& e) {
    ShowFailure(platform, path, e, kCountCaption);
  } catch (const std::bad_alloc&) {
    ShowFailure(platform, path, {}, kCountCaption);
  }
  return 0;
}

bool ReadSpreadsheetRecords(const std::string& path, float* values, int count, Platform& platform) {
  try {
    auto sheet = OpenFirstWorksheet(path);
    // The used range's rows: a sheet whose data start lower down loses none at the end.
    const int first = std::max(sheet->FirstUsedRow(), 1);
    int shown = -1;
    for (int i = 1; i <= count; ++i) {
      const int row = first + i - 1;
      const Cell cell = sheet->CellA(row);
      // Built only for a refusal: a sheet may declare a million mostly empty rows. It names the
      // row as the spreadsheet numbers it, where the user will look for it.
      const auto line = [row] { return "Line " + std::to_string(row) + " contains value <"; };
      if (cell.kind == CellKind::Text || std::isnan(cell.value)) {
        platform.ShowMessage(MessageKind::Error,
                             line() + cell.text + ">. Tesmar can't accept it as a data point. ",
                             "Tesmar");
        return false;
      }
      const float v = static_cast<float>(cell.value);
      if (std::fabs(v) > 1e9f) {
        platform.ShowMessage(MessageKind::Error,
                             line() + FormatGeneral(cell.value) +
                                 ">. Tesmar can't process values that are greater than 10^9. You "
                                 "may want to rescale your data.",
                             "Tesmar");
        return false;
      }
      values[i] = v;
      // Each multiple of 5 once: the status line needs no more, and a million rows would
      // otherwise repaint it two hundred thousand times.
      const int percent = static_cast<int>(static_cast<long long>(i) * 100 / count);
      if (percent % 5 == 0 && percent != shown) {
        shown = percent;
        ShowProgress(platform, percent);
        platform.ProcessPendingMessages();
      }
    }
    ShowProgress(platform, shown < 0 ? 0 : shown);
    return true;
  } catch (const WorkbookError& e) {
    ShowFailure(platform, path, e, "Error: Invalid data file format");
  } catch (const std::bad_alloc&) {
    ShowFailure(platform, path, {}, "Error: Invalid data file format");
  }
  return false;
}

}  // namespace tesmar::input
