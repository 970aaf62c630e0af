// The .xlsx reader: the worksheet, shared strings, workbook and its relationships come from the
// input (see ZippedSheet.h); a part the input leaves out is a plain valid one.

#include "SpreadsheetPasses.h"
#include "ZippedSheet.h"

namespace {

// The relationships namespace, used for the r:id attribute in workbook.xml and as the prefix of
// each relationship Type.
const char* const kRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A minimal one-sheet workbook: A1 holds 1.5 and A2 refers to shared string 0, which is "2". The
// order matters because SplitParts gives the input's first part to the worksheet, its second to
// the shared strings, and so on. An input without a "#part" line therefore replaces only the
// worksheet, and an empty input leaves the worksheet empty.
std::vector<tesmar::fuzz::Part> Defaults() {
  const std::string r = kRelationships;
  return {
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
       "<row r=\"1\"><c r=\"A1\"><v>1.5</v></c></row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c>"
       "</row></sheetData></worksheet>"},
      {"xl/sharedStrings.xml",
       "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>2</t></si>"
       "</sst>"},
      {"xl/workbook.xml",
       "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
           r + "\"><sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" +
           r + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
           r + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built once; WorkbookBytes takes its own copy for each input, so one input's parts never carry
  // over to the next.
  static const std::vector<tesmar::fuzz::Part> defaults = Defaults();
  tesmar::fuzz::ReadSpreadsheet(tesmar::fuzz::WorkbookBytes(data, size, defaults));
  return 0;
}
