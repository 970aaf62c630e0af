// Spreadsheets through the open-signal command, on workbooks written by the libraries in
// tools/make_sheets.py (tests/engine/input/sheets) and on archives put together here with libzip
// where a file must be damaged or crafted.

#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "RecordingPlatform.h"
#include "TempDir.h"
#include "engine/input/OpenSignal.h"
#include "engine/input/SpreadsheetReader.h"
#include "engine/input/Workbook.h"

namespace tesmar {
namespace {

using testing::RecordingPlatform;
using testing::SourceFile;
using testing::TempDir;

const char* const kWrongFormat = "Wrong .xls format has been detected.";
const char* const kWrongXlsx = "Wrong .xlsx format has been detected.";
const char* const kWrongOds = "Wrong .ods format has been detected.";
const char* const kCountCaption = "Invalid data file format";
const char* const kReadCaption = "Error: Invalid data file format";

std::string Sheet(const std::string& name) {
  return SourceFile("tests/engine/input/sheets/" + name);
}

std::string ColumnNotice(int columns) {
  return std::to_string(columns) +
         " columns of data have been detected in the data file. Tesmar can handle only one "
         "column at a time. Only the first column will be loaded.";
}

std::string Progress(int percent) {
  return " Loading Excel file: " + std::to_string(percent) + "% completed...";
}

std::vector<float> Values(const Signal& s) {
  return {s.values() + 1, s.values() + 1 + s.count()};
}

std::string SheetXml(const std::string& rows, const std::string& head = "") {
  return "<worksheet>" + head + "<sheetData>" + rows + "</sheetData></worksheet>";
}

// A workbook with the least an .xlsx needs around the given worksheet.
std::string WriteXlsx(const TempDir& dir, const std::string& name, const std::string& sheet) {
  const std::string path = (dir.path() / name).string();
  const std::map<std::string, std::string> parts = {
      {"[Content_Types].xml", "<Types xmlns=\"x\"/>"},
      {"_rels/.rels",
       "<Relationships><Relationship Id=\"r1\" Type=\"http://schemas.openxmlformats.org/"
       "officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
       "</Relationships>"},
      {"xl/workbook.xml",
       "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
       "relationships\"><sheets><sheet name=\"c\" sheetId=\"2\" r:id=\"rChart\"/>"
       "<sheet name=\"s\" sheetId=\"1\" r:id=\"rSheet\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"rChart\" Type=\"http://schemas.openxmlformats.org/"
       "officeDocument/2006/relationships/chartsheet\" Target=\"chartsheets/c.xml\"/>"
       "<Relationship Id=\"rSheet\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
       "2006/relationships/worksheet\" Target=\"./worksheets/../worksheets/s.xml\"/>"
       "</Relationships>"},
      {"xl/worksheets/s.xml", sheet},
  };
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  std::vector<std::string> keep;
  keep.reserve(parts.size());
  for (const auto& [part, text] : parts) {
    keep.push_back(text);
    zip_source_t* src = zip_source_buffer(z, keep.back().data(), keep.back().size(), 0);
    zip_file_add(z, part.c_str(), src, ZIP_FL_OVERWRITE);
  }
  zip_close(z);
  return path;
}

class SpreadsheetTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::current_path(saved_); }
  std::filesystem::path saved_ = std::filesystem::current_path();
};

// The same sheet from each format: column A over the rows of the used range, A2:C12 (A2 and A9
// are empty and read as 0, the last row is read; the formatted but empty A20 does not count),
// booleans as 1 and 0, dates and times as day numbers, 999999999 accepted (as the float 1e9),
// the notice for the three columns and the progress texts.
TEST_F(SpreadsheetTest, EveryFormatReadsTheSameSeries) {
  TempDir dir;
  const std::vector<float> expected = {0, 1.5f, 1, 0, 45296, 45296.5f, 0.25f, 0, 1e9f, -3, 7};
  // The binary workbook also under the other name it is saved as, with the extension's case
  // changed: the extension only sends the file to the spreadsheet reader.
  std::filesystem::copy_file(Sheet("kinds.xls"), dir.path() / "Kinds.XLW");
  for (const std::string& path : {Sheet("kinds.xls"), (dir.path() / "Kinds.XLW").string(),
                                  Sheet("kinds.xlsx"), Sheet("kinds.ods")}) {
    SCOPED_TRACE(path);
    RecordingPlatform platform;
    Signal signal;
    platform.Expect(MessageKind::Information, ColumnNotice(3), "More than one column");
    platform.Expect(MessageKind::Warning, SizeWarning(11), "Tesmar");
    ASSERT_EQ(OpenSignalFile(path, signal, platform, {}), OpenOutcome::Loaded);
    EXPECT_EQ(Values(signal), expected);
    EXPECT_EQ(signal.source(), SignalSource::DataFile);
    EXPECT_EQ(platform.statuses,
              (std::vector<std::string>{" Status: Loading file...", " Status: Ready", Progress(45),
                                        Progress(90), Progress(100), Progress(100)}));
  }
}

// Data in B3:D6 is a used range of 4 rows by 3 columns that leaves out column A: the file is
// refused, where reading column A would have loaded four zeros.
TEST_F(SpreadsheetTest, RefusesAUsedRangeWithoutColumnA) {
  for (const char* name : {"offset_b3.xls", "offset_b3.xlsx", "offset_b3.ods"}) {
    SCOPED_TRACE(name);
    RecordingPlatform platform;
    Signal signal;
    platform.Expect(MessageKind::Error,
                    "Column A of the first worksheet holds no values: its data begin in column B. "
                    "Tesmar reads the series from column A. Move the data to column A, or load "
                    "another file.",
                    kCountCaption);
    EXPECT_EQ(OpenSignalFile(Sheet(name), signal, platform, {}), OpenOutcome::NothingRead);
    EXPECT_TRUE(signal.empty());
  }
}

// The first refused cell ends the load with its line and its text; the series already loaded
// is gone, as after any failed reading pass.
TEST_F(SpreadsheetTest, RefusesTextAndLargeValuesNamingTheCell) {
  const std::string cannotAccept = ">. Tesmar can't accept it as a data point. ";
  const std::string tooLarge =
      ">. Tesmar can't process values that are greater than 10^9. You may want to rescale your "
      "data.";
  const struct {
    const char* file;
    int columns, rows;
    std::string text;
  } cases[] = {
      {"text_row3.xls", 2, 4, "Line 3 contains value <abc" + cannotAccept},
      {"text_row3.xlsx", 2, 4, "Line 3 contains value <abc" + cannotAccept},
      {"text_row3.ods", 2, 4, "Line 3 contains value <abc" + cannotAccept},
      {"big_row7.xls", 1, 7, "Line 7 contains value <2000000000" + tooLarge},
      {"big_row7.xlsx", 1, 7, "Line 7 contains value <2000000000" + tooLarge},
      {"big_row7.ods", 1, 7, "Line 7 contains value <2000000000" + tooLarge},
      {"error_row2.xlsx", 1, 2, "Line 2 contains value <#DIV/0!" + cannotAccept},
      {"formula_row2.xlsx", 1, 2, "Line 2 contains value <=1+1" + cannotAccept},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    RecordingPlatform platform;
    Signal signal;
    if (c.columns > 1) {
      platform.Expect(MessageKind::Information, ColumnNotice(c.columns), "More than one column");
    }
    platform.Expect(MessageKind::Warning, SizeWarning(c.rows), "Tesmar");
    platform.Expect(MessageKind::Error, c.text, "Tesmar");
    EXPECT_EQ(OpenSignalFile(Sheet(c.file), signal, platform, {}), OpenOutcome::ReadFailed);
    EXPECT_EQ(signal.count(), c.rows);
    EXPECT_EQ(platform.statuses.back(), " Status: Ready");
  }
}

// Repeated rows are positions, not copies: a value repeated over three rows is three samples,
// and the million empty rows after the data neither count nor take time.
TEST_F(SpreadsheetTest, OdsRepeatsCountAsRowsButTrailingEmptyRowsDoNot) {
  RecordingPlatform platform;
  Signal signal;
  platform.Expect(MessageKind::Information, ColumnNotice(2), "More than one column");
  platform.Expect(MessageKind::Warning, SizeWarning(5), "Tesmar");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(OpenSignalFile(Sheet("repeats.ods"), signal, platform, {}), OpenOutcome::Loaded);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(Values(signal), (std::vector<float>{2.5f, 2.5f, 2.5f, 0, 4}));
}

// Hand-made sheets for what the libraries do not write: no row or cell references, gaps, a
// <dimension> that is not to be trusted, a chart sheet before the first worksheet, and files
// that are refused as malformed.
TEST_F(SpreadsheetTest, XlsxCellsArePlacedByTheirReferences) {
  TempDir dir;
  const std::string disorder =
      ". Tesmar reads the rows of a workbook in the order of their numbers and can't read this "
      "file.";
  const struct {
    const char* name;
    std::string sheet;
    int columns;                // -1: refused, with the text of refusal
    std::vector<float> values;  // empty: nothing to read, and nothing to say about it
    std::string refusal = kWrongXlsx;
  } cases[] = {
      {"unreferenced.xlsx",
       SheetXml("<row><c><v>1</v></c></row><row><c><v>2</v></c><c><v>3</v></c></row>"),
       2,
       {1, 2}},
      {"gaps.xlsx",
       SheetXml("<row r=\"2\"><c r=\"A2\"><v>5</v></c></row>"
                "<row r=\"5\"><c r=\"A5\"><v>6</v></c></row>"),
       1,
       {5, 0, 0, 6}},
      {"dimension.xlsx",
       SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", "<dimension ref=\"A1:A1000000\"/>"),
       1,
       {1}},
      {"formatted_only.xlsx",
       SheetXml("<row r=\"1\"><c r=\"A1\" s=\"1\"/></row><row r=\"9\"><c r=\"B9\" s=\"2\"/></row>"),
       0,
       {}},
      {"descending.xlsx",
       SheetXml("<row r=\"2\"><c r=\"A2\"><v>1</v></c></row><row r=\"1\"><c "
                "r=\"A1\"><v>2</v></c></row>"),
       -1,
       {},
       "Row 1 of the first worksheet is listed after row 2" + disorder},
      {"repeated.xlsx",
       SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1\"><c "
                "r=\"A1\"><v>2</v></c></row>"),
       -1,
       {},
       "Row 1 of the first worksheet is listed twice" + disorder},
      {"beyond.xlsx", SheetXml("<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>"), -1, {}},
      {"bad_shared.xlsx", SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>x</v></c></row>"), -1, {}},
      {"doctype.xlsx",
       "<!DOCTYPE w [<!ENTITY e \"1\">]>" +
           SheetXml("<row r=\"1\"><c r=\"A1\"><v>&e;</v></c></row>"),
       -1,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteXlsx(dir, c.name, c.sheet);
    RecordingPlatform platform;
    if (c.columns < 0) platform.Expect(MessageKind::Error, c.refusal, kCountCaption);
    if (c.columns > 1) {
      platform.Expect(MessageKind::Information, ColumnNotice(c.columns), "More than one column");
    }
    const int count = input::CountSpreadsheetRecords(path, platform);
    ASSERT_EQ(count, static_cast<int>(c.values.size()));
    if (count == 0) continue;
    std::vector<float> values(count + 1, -1);
    ASSERT_TRUE(input::ReadSpreadsheetRecords(path, values.data(), count, platform));
    EXPECT_EQ(std::vector<float>(values.begin() + 1, values.end()), c.values);
  }
}

// What is not a workbook, or is a damaged or crafted archive, ends the pass with a message and
// never reads on: each pass has its caption, the archive limits their own text.
TEST_F(SpreadsheetTest, RefusesDamagedAndOversizedArchives) {
  TempDir dir;
  std::ifstream in(Sheet("kinds.xlsx"), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};

  // 10001 parts: more than any workbook has, whatever they hold.
  const std::string crowded = (dir.path() / "crowded.xlsx").string();
  {
    int error = 0;
    zip_t* z = zip_open(crowded.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (int k = 0; k <= input::kMaxArchiveEntries; ++k) {
      const std::string name = std::to_string(k) + ".xml";
      const zip_int64_t added = zip_file_add(z, name.c_str(), zip_source_buffer(z, "", 0, 0), 0);
      zip_set_file_compression(z, added, ZIP_CM_STORE, 0);  // deflating each takes seconds
    }
    zip_close(z);
  }
  const struct {
    std::string path;
    const char* text;
  } cases[] = {
      {Sheet("declared_huge.xlsx"), input::kArchiveLimitText},
      {Sheet("declared_small.xlsx"), input::kArchiveLimitText},
      {crowded, input::kArchiveLimitText},
      {dir.Write("half.xlsx", bytes.substr(0, bytes.size() / 2)), kWrongXlsx},
      {dir.Write("garbage.ods", "PK\x03\x04 not really an archive"), kWrongOds},
      {dir.Write("plain.xls", "1\n2\n3\n"), kWrongFormat},
      {Sheet("damaged.xls"), kWrongFormat},  // brings down the library that reads it
      {(dir.path() / "missing.xlsx").string(), kWrongXlsx},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    RecordingPlatform platform;
    platform.Expect(MessageKind::Error, c.text, kCountCaption);
    EXPECT_EQ(input::CountSpreadsheetRecords(c.path, platform), 0);
    platform.Expect(MessageKind::Error, c.text, kReadCaption);
    std::vector<float> values(8);
    EXPECT_FALSE(input::ReadSpreadsheetRecords(c.path, values.data(), 7, platform));
  }
}

TEST(WorkbookDates, DayNumbersOfDateTexts) {
  const struct {
    const char* text;
    bool ok;
    double days;
  } dates[] = {
      {"1899-12-30", true, 0},
      {"1900-03-01", true, 61},
      {"2024-01-05", true, 45296},
      {"2024-01-05 12:00:00", true, 45296.5},
      {"2024-01-05T18:00:00Z", true, 45296.75},
      {"06:00:00", true, 0.25},
      {"06:00:30.5", true, (6 * 3600 + 30.5) / 86400},
      {"2024-13-01", false, 0},
      {"2024-01-05x", false, 0},
      {"yesterday", false, 0},
  };
  for (const auto& d : dates) {
    double days = -1;
    EXPECT_EQ(input::DayNumberOfDateText(d.text, days), d.ok) << d.text;
    if (d.ok) {
      EXPECT_DOUBLE_EQ(days, d.days) << d.text;
    }
  }
  const struct {
    const char* text;
    bool ok;
    double days;
  } durations[] = {
      {"PT06H00M00S", true, 0.25}, {"PT36H", true, 1.5}, {"P1DT12H", true, 1.5},
      {"-PT12H", true, -0.5},      {"PT", false, 0},     {"12:00", false, 0},
  };
  for (const auto& d : durations) {
    double days = -1;
    EXPECT_EQ(input::DayNumberOfDuration(d.text, days), d.ok) << d.text;
    if (d.ok) {
      EXPECT_DOUBLE_EQ(days, d.days) << d.text;
    }
  }
}

}  // namespace
}  // namespace tesmar
