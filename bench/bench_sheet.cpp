// Loading spreadsheets: both passes of the open-signal command on a 1 000 000-row .xlsx and
// .ods and a 65 536-row .xls (the most rows that format holds).
//
// The zipped workbooks are written here with libzip, laid out as Excel and LibreOffice write
// them (references on every row and cell, 15 significant digits); the .xls comes from xlwt
// through tools/make_sheets.py. All are made once, in the temporary folder.

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "RatioReporter.h"
#include "engine/input/OpenSignal.h"

namespace tesmar {
namespace {

constexpr int kRows = 1000000;

// Each workbook builder calls this. create_directories leaves an existing folder alone, so
// workbooks from earlier runs stay and are reused.
std::filesystem::path BenchFolder() {
  const auto folder = std::filesystem::temp_directory_path() / "tesmar-bench-sheets";
  std::filesystem::create_directories(folder);
  return folder;
}

// Row k holds k·0.001 − 7: row 1 is −6.999 and row 1 000 000 is 993, the value Load checks last.
double Value(int k) {
  return k * 0.001 - 7;
}

bool WriteZip(const std::filesystem::path& path,
              const std::vector<std::pair<std::string, std::string>>& parts) {
  int error = 0;
  // ZIP_TRUNCATE empties any existing archive at this path instead of adding to it.
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!z) return false;
  for (const auto& [name, text] : parts) {
    // With freep 0, libzip neither copies nor frees the text. It reads the text when zip_close
    // writes the archive, so the parts must outlive that call.
    zip_source_t* src = zip_source_buffer(z, text.data(), text.size(), 0);
    if (zip_file_add(z, name.c_str(), src, 0) < 0) return false;
  }
  return zip_close(z) == 0;
}

const std::string& XlsxFile() {
  // The workbook is built once per process, and an existing file is returned untouched. After the
  // layout below changes, the cached workbook must be deleted from the temporary folder.
  static const std::string path = [] {
    const auto p = BenchFolder() / "rows_1000000.xlsx";
    if (std::filesystem::exists(p)) return p.string();
    std::string sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><dimension "
        "ref=\"A1:A1000000\"/><sheetData>";
    // 160 bytes hold the longest row, with seven-digit references and 15 significant digits.
    char cell[160];
    for (int k = 1; k <= kRows; ++k) {
      std::snprintf(cell, sizeof cell,
                    "<row r=\"%d\" spans=\"1:1\"><c r=\"A%d\"><v>%.15g</v></c></row>", k, k,
                    Value(k));
      sheet += cell;
    }
    sheet += "</sheetData></worksheet>";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The package carries only the relationship chain from _rels/.rels to the workbook to sheet1,
    // plus an empty content-types part.
    WriteZip(p, {{"[Content_Types].xml", "<Types/>"},
                 {"_rels/.rels", "<Relationships><Relationship Id=\"r1\" Type=\"" + rel +
                                     "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                                     "</Relationships>"},
                 {"xl/workbook.xml", "<workbook xmlns:r=\"" + rel +
                                         "\"><sheets><sheet name=\"S\" sheetId=\"1\" "
                                         "r:id=\"r1\"/></sheets></workbook>"},
                 {"xl/_rels/workbook.xml.rels",
                  "<Relationships><Relationship Id=\"r1\" Type=\"" + rel +
                      "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
                 {"xl/worksheets/sheet1.xml", sheet}});
    return p.string();
  }();
  return path;
}

const std::string& OdsFile() {
  static const std::string path = [] {
    const auto p = BenchFolder() / "rows_1000000.ods";
    if (std::filesystem::exists(p)) return p.string();
    std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
        "<office:spreadsheet><table:table table:name=\"S\">";
    // This buffer is larger than the .xlsx one because each value is printed twice, as
    // office:value and as cell text.
    char cell[200];
    for (int k = 1; k <= kRows; ++k) {
      const double v = Value(k);
      std::snprintf(cell, sizeof cell,
                    "<table:table-row><table:table-cell office:value-type=\"float\" "
                    "office:value=\"%.15g\"><text:p>%.15g</text:p></table:table-cell>"
                    "</table:table-row>",
                    v, v);
      content += cell;
    }
    // A trailing run of 48 576 empty rows of 1024 empty cells brings the table to 1 048 576 rows.
    // Load fails unless these rows add no values.
    content +=
        "<table:table-row table:number-rows-repeated=\"48576\"><table:table-cell "
        "table:number-columns-repeated=\"1024\"/></table:table-row></table:table>"
        "</office:spreadsheet></office:body></office:document-content>";
    // The mimetype part is added first, so it comes first in the archive.
    WriteZip(p, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                 {"content.xml", content}});
    return p.string();
  }();
  return path;
}

const std::string& XlsFile() {
  static const std::string path = [] {
    const auto folder = BenchFolder();
    const auto p = folder / "rows_65536.xls";
    if (!std::filesystem::exists(p)) {
      // The script is given the folder, and the file is looked for there afterwards.
      const std::string command = "/usr/bin/python3 '" TESMAR_SOURCE_DIR
                                  "/tools/make_sheets.py' --bench '" +
                                  folder.string() + "'";
      // A failed script leaves an empty path, cached for the rest of the process, which Load
      // reports as a skipped case.
      if (std::system(command.c_str()) != 0) return std::string();
    }
    return p.string();
  }();
  return path;
}

void Load(benchmark::State& state, const std::string& path, int rows) {
  if (path.empty()) {
    state.SkipWithError("no workbook (python3-xlwt missing?)");
    return;
  }
  SilentPlatform platform;
  for (auto _ : state) {
    // A new Signal is made per iteration, so each load starts empty.
    Signal signal;
    // A load counts only if it reports Loaded, yields exactly rows values, and its last value,
    // signal[rows] since indexing starts at 1, equals Value(rows) as a float: 58.536 for the .xls.
    if (OpenSignalFile(path, signal, platform, {}) != OpenOutcome::Loaded ||
        signal.count() != rows || signal[rows] != static_cast<float>(Value(rows))) {
      state.SkipWithError("load failed");
      break;
    }
  }
  // Items per iteration are rows, so the report shows rows loaded per second.
  state.SetItemsProcessed(state.iterations() * rows);
}

void LoadXlsx(benchmark::State& state) {
  Load(state, XlsxFile(), kRows);
}
void LoadOds(benchmark::State& state) {
  Load(state, OdsFile(), kRows);
}
void LoadXls(benchmark::State& state) {
  Load(state, XlsFile(), 65536);
}

BENCHMARK(LoadXlsx)->Name("load 1M-row xlsx/fast")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadOds)->Name("load 1M-row ods/fast")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadXls)->Name("load 65536-row xls/fast")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tesmar

RATIO_BENCHMARK_MAIN();
