// The .ods reader: content.xml comes from the input (see ZippedSheet.h).

#include "SpreadsheetPasses.h"
#include "ZippedSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<tesmar::fuzz::Part> defaults = {
      {"content.xml", ""},
      {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
  };
  tesmar::fuzz::ReadSpreadsheet(tesmar::fuzz::WorkbookBytes(data, size, defaults));
  return 0;
}
