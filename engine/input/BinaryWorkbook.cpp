// The binary Excel workbooks (.xls, .xlw) through FreeXL, which reads the whole first sheet when
// the file is opened; cells are then looked up by position.

#include <freexl.h>

#include <algorithm>

#include "engine/input/Workbook.h"

namespace tesmar::input {

namespace {

class BinaryWorksheet : public Worksheet {
 public:
  explicit BinaryWorksheet(const std::string& path) {
    if (freexl_open(path.c_str(), &handle_) != FREEXL_OK) Fail();
    unsigned int sheets = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
        freexl_select_active_worksheet(handle_, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle_, &rows_, &columns_) != FREEXL_OK) {
      Fail();
    }
  }
  ~BinaryWorksheet() override { freexl_close(handle_); }

  // FreeXL's dimensions include cells that are only formatted, so the values are looked for.
  Extent UsedRange() override {
    Extent extent;
    for (unsigned int r = 0; r < rows_; ++r) {
      for (unsigned short c = 0; c < columns_; ++c) {
        if (Read(r, c).kind == CellKind::Empty) continue;
        extent.rows = static_cast<int>(r) + 1;
        extent.columns = std::max(extent.columns, c + 1);
      }
    }
    return extent;
  }

  Cell CellA(int row) override {
    if (row < 1 || static_cast<unsigned int>(row) > rows_ || columns_ == 0) return {};
    return Read(static_cast<unsigned int>(row - 1), 0);
  }

 private:
  [[noreturn]] void Fail() {
    freexl_close(handle_);
    handle_ = nullptr;
    throw WorkbookError{};
  }

  Cell Read(unsigned int row, unsigned short column) const {
    FreeXL_CellValue v;
    Cell cell;
    if (freexl_get_cell_value(handle_, row, column, &v) != FREEXL_OK) throw WorkbookError{};
    switch (v.type) {
      case FREEXL_CELL_INT:  // booleans arrive here as 1 and 0
        cell.kind = CellKind::Number;
        cell.value = v.value.int_value;
        break;
      case FREEXL_CELL_DOUBLE:
        cell.kind = CellKind::Number;
        cell.value = v.value.double_value;
        break;
      case FREEXL_CELL_TEXT:
      case FREEXL_CELL_SST_TEXT:
        cell.kind = CellKind::Text;
        cell.text = v.value.text_value ? v.value.text_value : "";
        break;
      case FREEXL_CELL_DATE:
      case FREEXL_CELL_DATETIME:
      case FREEXL_CELL_TIME:
        // FreeXL hands dates over as text; they read as the day number the cell holds.
        cell.text = v.value.text_value ? v.value.text_value : "";
        cell.kind = DayNumberOfDateText(cell.text, cell.value) ? CellKind::Number : CellKind::Text;
        break;
      default:
        break;
    }
    return cell;
  }

  const void* handle_ = nullptr;
  unsigned int rows_ = 0;
  unsigned short columns_ = 0;
};

}  // namespace

std::unique_ptr<Worksheet> OpenBinaryWorksheet(const std::string& path) {
  return std::make_unique<BinaryWorksheet>(path);
}

}  // namespace tesmar::input
