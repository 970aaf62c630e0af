#include "engine/input/SpreadsheetReader.h"

#include <cmath>
#include <new>

#include "engine/input/Workbook.h"
#include "engine/views/NumberFormat.h"

namespace tesmar::input {

namespace {

const char* const kWrongFormat = "Wrong .xls format has been detected.";

void ShowFailure(Platform& platform, const WorkbookError& e, const char* caption) {
  platform.ShowMessage(MessageKind::Error, e.text.empty() ? kWrongFormat : e.text, caption);
}

void ShowProgress(Platform& platform, int percent) {
  platform.ShowStatus(" Loading Excel file: " + std::to_string(percent) + "% completed...");
}

}  // namespace

int CountSpreadsheetRecords(const std::string& path, Platform& platform) {
  try {
    const Worksheet::Extent extent = OpenFirstWorksheet(path)->UsedRange();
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
    ShowFailure(platform, e, "Invalid data file format");
  } catch (const std::bad_alloc&) {
    ShowFailure(platform, {}, "Invalid data file format");
  }
  return 0;
}

bool ReadSpreadsheetRecords(const std::string& path, float* values, int count, Platform& platform) {
  try {
    auto sheet = OpenFirstWorksheet(path);
    int shown = -1;
    for (int i = 1; i <= count; ++i) {
      const Cell cell = sheet->CellA(i);
      // Built only for a refusal: a sheet may declare a million mostly empty rows.
      const auto line = [i] { return "Line " + std::to_string(i) + " contains value <"; };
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
    ShowFailure(platform, e, "Error: Invalid data file format");
  } catch (const std::bad_alloc&) {
    ShowFailure(platform, {}, "Error: Invalid data file format");
  }
  return false;
}

}  // namespace tesmar::input
