/*
 * Opens a zip archive with libzip and streams one XML part at a time through a namespace-aware
 * expat parser into an XmlHandler, checking entry counts and part sizes against the archive
 * limits. Feed inflates one buffer, parses it, and turns handler requests (Stop, Fail) and parse
 * errors into either a normal end or a WorkbookError. The name and number helpers serve the format
 * readers. StreamedSheet drives a part lazily: UsedRange reads it whole, while FirstUsedRow and
 * CellA read only as far as the asked row needs, buffering the chosen column's cells as runs.
 */
#include "engine/input/ZipXml.h"

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "engine/input/StreamedSheet.h"
#include "engine/input/Workbook.h"

namespace tesmar::input {

namespace {

// Expat joins a namespace URI and a local name with this; LocalName and Attribute split at its
// last occurrence.
constexpr char kSeparator = '|';
constexpr std::size_t kChunk = 256 * 1024;

}  // namespace

ZipArchive::ZipArchive(const std::string& path) {
  int error = 0;
  archive_ = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive_) throw WorkbookError{};
  const zip_int64_t entries = zip_get_num_entries(archive_, 0);
  // A negative count means the directory could not be read. Since a throwing constructor never
  // runs the destructor, the handle is discarded here.
  if (entries < 0 || entries > kMaxArchiveEntries) {
    zip_discard(archive_);
    archive_ = nullptr;
    throw WorkbookError{entries < 0 ? "" : kArchiveLimitText};
  }
}

ZipArchive::~ZipArchive() {
  if (archive_) zip_discard(archive_);
}

bool ZipArchive::Has(const std::string& name) const {
  return zip_name_locate(archive_, name.c_str(), 0) >= 0;
}

XmlPart::XmlPart(const ZipArchive& archive, const std::string& name, XmlHandler& handler) {
  zip_stat_t st;
  zip_stat_init(&st);
  // A part that is missing, or whose size the directory does not give, is refused.
  if (zip_stat(archive.handle(), name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    throw WorkbookError{};
  }
  if (st.size > kMaxPartBytes) throw WorkbookError{kArchiveLimitText};
  declared_ = st.size;
  // Opened by the index that stat returned, so the entry opened is the one whose size was checked.
  file_ = zip_fopen_index(archive.handle(), st.index, 0);
  if (!file_) throw WorkbookError{};
  parser_ = XML_ParserCreateNS(nullptr, kSeparator);
  if (!parser_) {
    zip_fclose(file_);
    throw WorkbookError{};
  }
  XML_SetUserData(parser_, &handler);
  // Workbook parts never declare a document type; one that does is refused outright, so no
  // entity of its making is ever expanded.
  XML_SetStartDoctypeDeclHandler(
      parser_, [](void* p, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        // XML_FALSE makes the stop final; Feed sees the abort without ended_ and throws.
        XML_StopParser(static_cast<XML_Parser>(p), XML_FALSE);
      });
  // Handlers get the parser (the doctype guard stops it) and find the handler as user data.
  XML_UseParserAsHandlerArg(parser_);
  XML_SetElementHandler(
      parser_,
      [](void* p, const XML_Char* n, const XML_Char** a) {
        static_cast<XmlHandler*>(XML_GetUserData(static_cast<XML_Parser>(p)))->Start(n, a);
      },
      [](void* p, const XML_Char* n) {
        static_cast<XmlHandler*>(XML_GetUserData(static_cast<XML_Parser>(p)))->End(n);
      });
  XML_SetCharacterDataHandler(parser_, [](void* p, const XML_Char* s, int len) {
    static_cast<XmlHandler*>(XML_GetUserData(static_cast<XML_Parser>(p)))->Text(s, len);
  });
  // A small part needs no large buffer (the declared size may lie, so it only sizes the buffer).
  buffer_.resize(static_cast<std::size_t>(
      std::clamp<std::uint64_t>(st.size + 1, 4096, static_cast<std::uint64_t>(kChunk))));
}

XmlPart::~XmlPart() {
  if (parser_) XML_ParserFree(parser_);
  if (file_) zip_fclose(file_);
}

void XmlPart::Stop() {
  // ended_ tells Feed that the abort which follows was asked for, and makes its next call return
  // false.
  ended_ = true;
  XML_StopParser(parser_, XML_FALSE);
}

void XmlPart::Fail(std::string reason) {
  // The throw happens in Feed after XML_Parse returns, not inside expat's callbacks.
  failed_ = true;
  reason_ = std::move(reason);
  Stop();
}

bool XmlPart::Feed() {
  if (ended_) return false;
  // A short read is normal; zero means the entry is exhausted.
  const zip_int64_t n = zip_fread(file_, buffer_.data(), buffer_.size());
  if (n < 0) throw WorkbookError{};
  inflated_ += static_cast<std::uint64_t>(n);
  // The directory's size is what was checked; an entry that inflates to more lies about it.
  if (inflated_ > declared_ || inflated_ > kMaxPartBytes) throw WorkbookError{kArchiveLimitText};
  const bool last = n == 0;
  // The final call with no data lets expat report a document left unclosed.
  const XML_Status status = XML_Parse(parser_, buffer_.data(), static_cast<int>(n), last);
  if (failed_) throw WorkbookError{reason_};
  if (status == XML_STATUS_ERROR) {
    // A stop asked for by a handler is not an error; a stop by the doctype guard is.
    if (XML_GetErrorCode(parser_) != XML_ERROR_ABORTED || !ended_) throw WorkbookError{};
  }
  if (last) ended_ = true;
  return !ended_;
}

const char* LocalName(const char* name) {
  const char* sep = std::strrchr(name, kSeparator);
  return sep ? sep + 1 : name;
}

const char* Attribute(const char** attrs, const char* local, const char* ns) {
  for (; *attrs; attrs += 2) {
    const char* name = attrs[0];
    const char* sep = std::strrchr(name, kSeparator);
    const char* own = sep ? sep + 1 : name;
    if (std::strcmp(own, local) != 0) continue;
    if (ns) {
      if (!sep) continue;
      const std::string_view uri(name, static_cast<std::size_t>(sep - name));
      if (uri.find(ns) == std::string_view::npos) continue;
    }
    return attrs[1];
  }
  return nullptr;
}

std::int64_t ParseCount(const char* text) {
  if (!text) return -1;
  const char* end = text + std::strlen(text);
  std::int64_t value = 0;
  auto [ptr, ec] = std::from_chars(text, end, value);
  // "12" gives 12, while "-3", " 4", "5x" and any out-of-range number give -1.
  if (ec != std::errc() || ptr != end || value < 0) return -1;
  return value;
}

bool ParseNumber(const std::string& text, double& value) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  std::size_t last = text.find_last_not_of(" \t\r\n");
  if (first == std::string::npos) return false;
  const char* b = text.data() + first;
  const char* e = text.data() + last + 1;
  // from_chars refuses a leading '+', so one is skipped; " +2.5e3 " gives 2500, and "1,5" is
  // refused.
  if (*b == '+') ++b;
  // from_chars would also take "nan" and "inf", which no workbook writes for a number.
  for (const char* p = b; p < e; ++p) {
    if (!std::strchr("0123456789.eE+-", *p)) return false;
  }
  auto [ptr, ec] = std::from_chars(b, e, value);
  return ec == std::errc() && ptr == e;
}

std::unique_ptr<Worksheet> OpenZippedWorksheet(const std::string& path, const SheetChoice& choice) {
  auto archive = std::make_unique<ZipArchive>(path);
  // An archive holding both content.xml and [Content_Types].xml is read as ODS.
  if (archive->Has("content.xml")) return OpenOdsSheet(std::move(archive), choice);
  if (archive->Has("[Content_Types].xml")) return OpenXlsxSheet(std::move(archive), choice);
  throw WorkbookError{};
}

std::vector<std::string> ZippedWorksheetNames(const std::string& path) {
  const ZipArchive archive(path);
  if (archive.Has("content.xml")) return OdsSheetNames(archive);
  if (archive.Has("[Content_Types].xml")) return XlsxSheetNames(archive);
  throw WorkbookError{};
}

Worksheet::Extent StreamedSheet::UsedRange() {
  // measuring_ keeps ColumnA from buffering while the whole part is read. For example, cells at B3
  // and D7 give {3, 2, 5, 3}.
  measuring_ = true;
  part_->FeedAll();
  if (lastRow_ == 0) return {};
  return {static_cast<int>(firstRow_), static_cast<int>(firstColumn_),
          static_cast<int>(lastRow_ - firstRow_ + 1),
          static_cast<int>(lastColumn_ - firstColumn_ + 1)};
}

int StreamedSheet::FirstUsedRow() {
  // Feeds until the first cell is reported; the result is 0 when the part holds none.
  while (firstRow_ == 0 && part_->Feed()) {
  }
  return static_cast<int>(firstRow_);
}

Cell StreamedSheet::CellA(int row) {
  for (;;) {
    while (!runs_.empty() && runs_.front().last < row) runs_.pop_front();
    if (!runs_.empty()) {
      Run& run = runs_.front();
      // The asked row falls in a gap before the next run, so it is empty.
      if (run.first > row) return {};
      if (run.shared >= 0) {
        // Fetched once and kept in the run, so later rows of the same run don't parse the table
        // again.
        run.cell.text = SharedText(run.shared);
        run.shared = -1;
      }
      return run.cell;
    }
    // Returns empty only when the part has ended with nothing buffered.
    if (!part_->Feed() && runs_.empty()) return {};
  }
}

void StreamedSheet::Valued(std::int64_t firstRow, std::int64_t firstColumn, std::int64_t lastRow,
                           std::int64_t lastColumn) {
  // A cell beyond the sheet limits fails the part with the usual format message.
  if (lastRow > kMaxSheetRows || lastColumn > kMaxSheetColumns) {
    part_->Fail();
    return;
  }
  // The first reported cell sets the first row; later cells can only lower the first column.
  if (firstRow_ == 0) {
    firstRow_ = firstRow;
    firstColumn_ = firstColumn;
  }
  firstColumn_ = std::min(firstColumn_, firstColumn);
  lastRow_ = std::max(lastRow_, lastRow);
  lastColumn_ = std::max(lastColumn_, lastColumn);
}

void StreamedSheet::ColumnA(std::int64_t first, std::int64_t last, const Cell& cell,
                            std::int64_t shared) {
  if (!measuring_) runs_.push_back({first, last, cell, shared});
}

void StreamedSheet::Append(std::string& to, const char* text, int length) {
  // Room is 0 once the text reaches kMaxText; anything past the cap is dropped without error.
  const std::size_t room = kMaxText - std::min(kMaxText, to.size());
  to.append(text, std::min(room, static_cast<std::size_t>(length)));
}

}  // namespace tesmar::input
