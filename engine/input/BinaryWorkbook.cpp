// The binary Excel workbooks (.xls, .xlw) through FreeXL.
//
// FreeXL crashes on some damaged files (one wrong record length is enough to make freexl_open
// free a wild pointer), so it runs in a child process: the child reads the first sheet and
// sends its sheets' names, the used range and the chosen column back through a pipe; a file that
// brings FreeXL down costs only the child, and the reader says that the file is not a workbook it
// can read.

#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/input/Workbook.h"

namespace tesmar::input {

namespace {

// A child that sends nothing for this long is taken to hang.
constexpr int kChildTimeoutMs = 60000;

Cell ReadCell(const void* handle, unsigned int row, unsigned short column) {
  FreeXL_CellValue v;
  Cell cell;
  if (freexl_get_cell_value(handle, row, column, &v) != FREEXL_OK) throw WorkbookError{};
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

template <typename T>
void Put(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PutText(std::string& out, const std::string& text) {
  Put(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

// In the child: the sheets' names (count, then each as length, text) and the chosen one's
// position (-1 when there is none such); then the used range (first row and column, rows,
// columns), then the chosen column of its rows, as kind, value, text length, text.
// FreeXL's dimensions include cells that are only formatted, so the values are looked for.
std::string Snapshot(const std::string& path, const SheetChoice& choice) {
  const void* handle = nullptr;
  struct Closer {
    const void*& handle;
    ~Closer() { freexl_close(handle); }
  } closer{handle};
  unsigned int sheets = 0, rows = 0;
  unsigned short columns = 0;
  if (freexl_open(path.c_str(), &handle) != FREEXL_OK ||
      freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
    throw WorkbookError{};
  }
  std::string out;
  std::vector<std::string> names;
  for (unsigned short k = 0; k < sheets; ++k) {
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle, k, &name) != FREEXL_OK) throw WorkbookError{};
    names.emplace_back(name ? name : "");
  }
  Put(out, static_cast<std::uint32_t>(names.size()));
  for (const auto& n : names) PutText(out, n);
  std::int32_t chosen = -1;
  try {
    chosen = ChosenSheet(names, choice.sheet);
  } catch (const WorkbookError&) {
  }
  Put(out, chosen);
  if (chosen < 0) return out;
  if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(chosen)) != FREEXL_OK ||
      freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
    throw WorkbookError{};
  }
  // 1-based; first* stay 0 while no value was seen.
  std::int32_t firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
  for (unsigned int r = 0; r < rows; ++r) {
    for (unsigned short c = 0; c < columns; ++c) {
      if (ReadCell(handle, r, c).kind == CellKind::Empty) continue;
      if (firstRow == 0) firstRow = static_cast<std::int32_t>(r) + 1;
      firstColumn = firstColumn == 0 ? c + 1 : std::min<std::int32_t>(firstColumn, c + 1);
      lastRow = static_cast<std::int32_t>(r) + 1;
      lastColumn = std::max<std::int32_t>(lastColumn, c + 1);
    }
  }
  Put(out, firstRow);
  Put(out, firstColumn);
  Put(out, firstRow == 0 ? 0 : lastRow - firstRow + 1);
  Put(out, firstColumn == 0 ? 0 : lastColumn - firstColumn + 1);
  for (std::int32_t r = firstRow; r >= 1 && r <= lastRow; ++r) {
    const Cell cell = choice.column <= columns
                          ? ReadCell(handle, static_cast<unsigned int>(r - 1),
                                     static_cast<unsigned short>(choice.column - 1))
                          : Cell{};
    Put(out, static_cast<std::uint8_t>(cell.kind));
    Put(out, cell.value);
    PutText(out, cell.text);
  }
  return out;
}

[[noreturn]] void RunChild(const std::string& path, const SheetChoice& choice, int fd) {
  int status = 1;
  try {
    const std::string bytes = Snapshot(path, choice);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(1);
      sent += static_cast<std::size_t>(n);
    }
    status = 0;
  } catch (...) {
  }
  _exit(status);  // no exit handlers of the parent's run in the child
}

// The child's bytes; throws WorkbookError when it failed, died or hung.
std::string ReadThroughChild(const std::string& path, const SheetChoice& choice) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw WorkbookError{};
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    throw WorkbookError{};
  }
  if (pid == 0) {
    close(fds[0]);
    RunChild(path, choice, fds[1]);
  }
  close(fds[1]);
  std::string bytes;
  bool hung = false;
  char buffer[65536];
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, kChildTimeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      hung = true;
      break;
    }
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (hung) kill(pid, SIGKILL);
  int status = 0;
  pid_t waited;
  while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  // Without its status (a handler of the host reaped it), the bytes speak for the child: they
  // are checked to the last one.
  const bool failed = waited == pid && (!WIFEXITED(status) || WEXITSTATUS(status) != 0);
  if (hung || failed) throw WorkbookError{};
  return bytes;
}

class BinaryWorksheet : public Worksheet {
 public:
  BinaryWorksheet(const std::string& path, const SheetChoice& choice, bool namesOnly = false) {
    const std::string bytes = ReadThroughChild(path, choice);
    std::size_t at = 0;
    auto take = [&](void* to, std::size_t n) {
      if (bytes.size() - at < n) throw WorkbookError{};
      std::memcpy(to, bytes.data() + at, n);
      at += n;
    };
    auto takeText = [&](std::string& text) {
      std::uint32_t length = 0;
      take(&length, sizeof length);
      if (bytes.size() - at < length) throw WorkbookError{};
      text.assign(bytes, at, length);
      at += length;
    };
    std::uint32_t sheets = 0;
    take(&sheets, sizeof sheets);
    if (sheets > 65535) throw WorkbookError{};
    names_.resize(sheets);
    for (std::string& name : names_) takeText(name);
    std::int32_t chosen = -1;
    take(&chosen, sizeof chosen);
    if (chosen < 0) {
      if (at != bytes.size()) throw WorkbookError{};
      if (namesOnly) return;
      ChosenSheet(names_, choice.sheet);  // throws the refusal that names the sheets
      throw WorkbookError{};
    }
    std::int32_t firstRow = 0, firstColumn = 0, rows = 0, columns = 0;
    take(&firstRow, sizeof firstRow);
    take(&firstColumn, sizeof firstColumn);
    take(&rows, sizeof rows);
    take(&columns, sizeof columns);
    if (firstRow < 0 || firstColumn < 0 || rows < 0 || columns < 0) throw WorkbookError{};
    extent_ = {firstRow, firstColumn, rows, columns};
    columnA_.resize(static_cast<std::size_t>(rows));
    for (Cell& cell : columnA_) {
      std::uint8_t kind = 0;
      take(&kind, sizeof kind);
      take(&cell.value, sizeof cell.value);
      if (kind > static_cast<std::uint8_t>(CellKind::Text)) throw WorkbookError{};
      cell.kind = static_cast<CellKind>(kind);
      takeText(cell.text);
    }
    if (at != bytes.size()) throw WorkbookError{};
  }

  const std::vector<std::string>& names() const { return names_; }
  Extent UsedRange() override { return extent_; }
  int FirstUsedRow() override { return extent_.firstRow; }

  // columnA_ holds the used range's rows, from its first.
  Cell CellA(int row) override {
    const long long k = static_cast<long long>(row) - extent_.firstRow;
    if (k < 0 || static_cast<std::size_t>(k) >= columnA_.size()) return {};
    return columnA_[static_cast<std::size_t>(k)];
  }

 private:
  std::vector<std::string> names_;
  Extent extent_;
  std::vector<Cell> columnA_;
};

}  // namespace

std::unique_ptr<Worksheet> OpenBinaryWorksheet(const std::string& path, const SheetChoice& choice) {
  return std::make_unique<BinaryWorksheet>(path, choice);
}

std::vector<std::string> BinaryWorksheetNames(const std::string& path) {
  // A sheet name no workbook uses: the child then sends the names alone.
  return BinaryWorksheet(path, {"\x01", 1}, true).names();
}

}  // namespace tesmar::input
