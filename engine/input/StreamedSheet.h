#pragma once
// A worksheet of a zipped XML workbook, parsed as it streams: measuring the used range runs
// through the whole sheet part, reading column A parses only as far as the row asked for.
// Each format supplies the XML handler; it reports cells that hold values through Valued and
// the cells of column A through ColumnA.

#include <deque>
#include <memory>

#include "engine/input/Workbook.h"
#include "engine/input/ZipXml.h"

namespace tesmar::input {

class StreamedSheet : public Worksheet, public XmlHandler {
 public:
  Extent UsedRange() override;
  int FirstUsedRow() override;
  Cell CellA(int row) override;

 protected:
  StreamedSheet(std::unique_ptr<ZipArchive> archive, int column)
      : archive_(std::move(archive)), wanted_(column) {}

  // Cells holding values fill rows firstRow..lastRow and columns firstColumn..lastColumn.
  // Rows arrive in increasing order, so the first call gives the used range's first row.
  void Valued(std::int64_t firstRow, std::int64_t firstColumn, std::int64_t lastRow,
              std::int64_t lastColumn);
  // The chosen column (see CellA) holds cell in rows first..last. shared >= 0 names a shared text
  // that Resolve finds only if the cell is read.
  void ColumnA(std::int64_t first, std::int64_t last, const Cell& cell, std::int64_t shared = -1);
  virtual std::string SharedText(std::int64_t index) {
    (void)index;
    throw WorkbookError{};
  }

  // Collected texts are cut here: no value needs more, and a crafted cell gets no further.
  static constexpr std::size_t kMaxText = 64 * 1024;
  static void Append(std::string& to, const char* text, int length);

  std::unique_ptr<ZipArchive> archive_;
  std::unique_ptr<XmlPart> part_;
  const std::int64_t wanted_;  // the column CellA reads
  bool measuring_ = false;

 private:
  struct Run {
    std::int64_t first, last;
    Cell cell;
    std::int64_t shared;
  };
  std::deque<Run> runs_;
  std::int64_t firstRow_ = 0, firstColumn_ = 0, lastRow_ = 0, lastColumn_ = 0;
};

std::unique_ptr<Worksheet> OpenXlsxSheet(std::unique_ptr<ZipArchive> archive,
                                         const SheetChoice& choice);
std::unique_ptr<Worksheet> OpenOdsSheet(std::unique_ptr<ZipArchive> archive,
                                        const SheetChoice& choice);
std::vector<std::string> XlsxSheetNames(const ZipArchive& archive);
std::vector<std::string> OdsSheetNames(const ZipArchive& archive);

}  // namespace tesmar::input
