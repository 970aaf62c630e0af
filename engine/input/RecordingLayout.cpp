// EDF and BDF headers are ASCII fields of fixed width: 256 bytes for the recording, then 256 for
// each signal, field by field. GDF 1 and 2 are binary, with the same 256-byte blocks; both keep
// the header's length, the number of records and the number of signals at the same places.

#include "engine/input/RecordingLayout.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/input/Import.h"
#include "engine/input/LayoutRefusal.h"

namespace tesmar::input {

namespace {

constexpr std::uint64_t kMaxSignals = 4096;

using namespace layout;

std::string Trimmed(std::string_view field) {
  std::size_t a = 0, b = field.size();
  while (a < b && field[a] == ' ') ++a;
  while (b > a && field[b - 1] == ' ') --b;
  return std::string(field.substr(a, b - a));
}

// An ASCII field holding a whole number (blanks around it).
std::int64_t Whole(std::string_view field, const std::string& what) {
  const std::string text = Trimmed(field);
  char* end = nullptr;
  const long long n = text.empty() ? 0 : std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') Refuse(what + " is not a whole number");
  return n;
}

double Number(std::string_view field, const std::string& what) {
  const std::string text = Trimmed(field);
  char* end = nullptr;
  const double x = text.empty() ? 0 : std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(x - x == 0)) Refuse(what + " is not a number");
  return x;
}

template <typename T>
T Binary(const std::vector<char>& bytes, std::size_t at) {
  T v;
  std::memcpy(&v, bytes.data() + at, sizeof v);
  return v;  // GDF is little-endian, as are the machines we build for
}

// The records' data must fit in what follows the header (a number of -1, unknown, is counted by
// BioSig from the file's size).
void CheckRecords(std::int64_t records, std::uint64_t recordBytes, std::uint64_t header,
                  std::uint64_t size) {
  if (records < -1) Refuse("its number of data records is negative");
  if (recordBytes == 0) Refuse("its data records hold no samples");
  if (records > 0 && Times(static_cast<std::uint64_t>(records), recordBytes) > size - header)
    Refuse("its header declares " + N(static_cast<std::uint64_t>(records)) + " records of " +
           N(recordBytes) + " bytes, more than the file's " + N(size - header) + " after it");
}

// EDF+ (and BioSig's BDF+) name the start date after "Startdate" as dd-MMM-yyyy or X; BioSig
// parses it unchecked and crashes on anything else there, as on a missing birth date.
void CheckEdfPlusFields(std::string_view h) {
  if (h.substr(192, 4) != "EDF+" && h.substr(192, 4) != "BDF+") return;
  // The patient field's subfields: code, sex, birth date, name; BioSig reads a birth date after a
  // sex without looking.
  std::size_t words = 0;
  for (std::size_t k = 8; k < 88; ++k) words += h[k] != ' ' && (k == 8 || h[k - 1] == ' ');
  if (words == 2) Refuse("its EDF+ patient field names no birth date");
  const std::string_view recording = h.substr(88, 80);
  if (recording.substr(0, 9) != "Startdate") return;
  std::string_view date = recording.substr(9);
  while (!date.empty() && date.front() == ' ') date.remove_prefix(1);
  date = date.substr(0, date.find(' '));
  auto run = [&](std::size_t& at, auto is, std::size_t least, std::size_t most) {
    std::size_t n = 0;
    while (at < date.size() && n < most && is(static_cast<unsigned char>(date[at]))) ++at, ++n;
    return n >= least;
  };
  std::size_t at = 0;
  const bool isDate = run(at, ::isdigit, 1, 2) && at < date.size() && date[at++] == '-' &&
                      run(at, ::isalpha, 3, 3) && at < date.size() && date[at++] == '-' &&
                      run(at, ::isdigit, 2, 4);
  if (date != "X" && !isDate)
    Refuse("its EDF+ start date \"" + std::string(date) + "\" is not a date");
}

void CheckEdf(const std::vector<char>& head, std::FILE* file, std::uint64_t size, bool bdf) {
  const std::string_view h(head.data(), 256);
  // The header is text; a control character (a NUL above all) cuts BioSig's fields short.
  for (std::size_t k = 1; k < h.size(); ++k)
    if (static_cast<unsigned char>(h[k]) < 32) Refuse("its header holds a control character");
  CheckEdfPlusFields(h);
  const std::int64_t ns = Whole(h.substr(252, 4), "its number of signals");
  if (ns < 1 || static_cast<std::uint64_t>(ns) > kMaxSignals)
    Refuse("its number of signals " + std::to_string(ns) + " is not between 1 and " +
           N(kMaxSignals));
  const std::int64_t bytes = Whole(h.substr(184, 8), "its header size");
  const std::uint64_t header = 256 * (static_cast<std::uint64_t>(ns) + 1);
  if (bytes < 0 || static_cast<std::uint64_t>(bytes) != header)
    Refuse("its header size " + std::to_string(bytes) + " is not 256 x (1 + " + std::to_string(ns) +
           " signals)");
  if (header > size) Refuse("its header of " + N(header) + " bytes is longer than the file");
  const std::int64_t records = Whole(h.substr(236, 8), "its number of data records");
  Number(h.substr(244, 8), "its record duration");

  std::vector<char> signals(header - 256);
  if (std::fread(signals.data(), 1, signals.size(), file) != signals.size())
    Refuse("it cannot be read");
  const auto n = static_cast<std::size_t>(ns);
  // Each field of every signal in turn: offset of the field's first signal, width.
  auto field = [&](std::size_t offset, std::size_t width, std::size_t k) {
    return std::string_view(signals.data() + offset * n + width * k, width);
  };
  std::uint64_t recordBytes = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::string s = "signal " + N(k + 1) + "'s ";
    const double physicalMin = Number(field(104, 8, k), s + "physical minimum");
    const double physicalMax = Number(field(112, 8, k), s + "physical maximum");
    const std::int64_t digitalMin = Whole(field(120, 8, k), s + "digital minimum");
    const std::int64_t digitalMax = Whole(field(128, 8, k), s + "digital maximum");
    if (digitalMin >= digitalMax) Refuse(s + "digital minimum is not below its maximum");
    (void)physicalMin;
    (void)physicalMax;
    const std::int64_t spr = Whole(field(216, 8, k), s + "number of samples per record");
    if (spr < 1 || spr > (1 << 30)) Refuse(s + "number of samples per record is out of range");
    recordBytes += static_cast<std::uint64_t>(spr) * (bdf ? 3 : 2);
  }
  CheckRecords(records, recordBytes, header, size);
}

// Bytes of one sample of a GDF data type; 0 for the types of a few bits.
std::uint64_t GdfSampleBytes(std::uint32_t type) {
  static const std::uint8_t sizes[] = {0, 1, 1, 2, 2, 4, 4, 8, 8, 0, 0, 0, 0, 0, 0, 0, 4, 8};
  if (type < sizeof sizes && sizes[type]) return sizes[type];
  if (type > 255 && type < 255 + 64) return 0;  // signed bit fields
  if (type > 511 && type < 511 + 64) return 0;  // unsigned bit fields
  Refuse("a signal's data type " + N(type) + " is unknown");
}

// GDF 2 keeps more of its header after the signals' blocks as tagged fields (a tag byte, a
// 24-bit length, the value) up to a tag 0 or the header's end; BioSig follows the lengths
// unchecked.
void CheckGdfTags(std::FILE* file, std::uint64_t at, std::uint64_t header) {
  std::vector<unsigned char> tags(header - at);
  if (std::fread(tags.data(), 1, tags.size(), file) != tags.size()) Refuse("it cannot be read");
  for (std::size_t k = 0; k + 4 <= tags.size() && tags[k] != 0;) {
    const std::size_t length = tags[k + 1] | tags[k + 2] << 8 | tags[k + 3] << 16;
    if (length > tags.size() - k - 4)
      Refuse("its header field " + N(tags[k]) + " of " + N(length) + " bytes goes past the header");
    // BioSig reads the text fields (all but the sensors' positions, 4, and the IP address, 5) as
    // NUL-terminated strings, past their length when the NUL is missing.
    if (tags[k] != 4 && tags[k] != 5 && (length == 0 || tags[k + 3 + length] != 0))
      Refuse("its header field " + N(tags[k]) + " is not text");
    k += 4 + length;
  }
}

void CheckGdf(const std::vector<char>& head, std::FILE* file, std::uint64_t size) {
  const std::string_view h(head.data(), 256);
  const char major = h[4];
  if ((major != '1' && major != '2') || h[5] != '.') Refuse("its GDF version is unknown");
  std::uint64_t header = 0, ns = 0;
  if (major == '1') {
    const auto bytes = Binary<std::int64_t>(head, 184);
    ns = Binary<std::uint32_t>(head, 252);
    if (ns > kMaxSignals) Refuse("its number of signals " + N(ns) + " is out of range");
    header = bytes < 0 ? 0 : static_cast<std::uint64_t>(bytes);
  } else {
    ns = Binary<std::uint16_t>(head, 252);
    if (ns > kMaxSignals) Refuse("its number of signals " + N(ns) + " is out of range");
    header = 256 * static_cast<std::uint64_t>(Binary<std::uint16_t>(head, 184));
  }
  // Both versions may carry more header (an extension, tags) after the signals' blocks.
  if (header < 256 * (ns + 1)) Refuse("its header is too short for its " + N(ns) + " signals");
  if (ns < 1) Refuse("it holds no signal");
  if (header > size) Refuse("its header of " + N(header) + " bytes is longer than the file");
  std::vector<char> signals(256 * ns);
  if (std::fread(signals.data(), 1, signals.size(), file) != signals.size())
    Refuse("it cannot be read");
  // Both versions keep the samples per record and the data types at the same offsets.
  std::uint64_t recordBytes = 0;
  bool bitFields = false;
  for (std::uint64_t k = 0; k < ns; ++k) {
    const auto spr = Binary<std::uint32_t>(signals, 216 * ns + 4 * k);
    const std::uint64_t bytes = GdfSampleBytes(Binary<std::uint32_t>(signals, 220 * ns + 4 * k));
    bitFields = bitFields || bytes == 0;
    recordBytes += static_cast<std::uint64_t>(spr) * bytes;
  }
  if (!bitFields) CheckRecords(Binary<std::int64_t>(head, 236), recordBytes, header, size);
  if (major == '2') CheckGdfTags(file, 256 * (ns + 1), header);
}

// BioSig looks for other formats' marks anywhere in a file's text up to its first NUL byte, and
// takes an EDF file whose header holds one for that format (and crashes reading it so).
void CheckForeignMarks(std::FILE* file) {
  static const std::string_view marks[] = {"ALPHA-TRACE-MEDICAL"};
  std::vector<char> text(1 << 16);
  if (fseeko(file, 0, SEEK_SET) != 0) Refuse("it cannot be read");
  text.resize(std::fread(text.data(), 1, text.size(), file));
  const std::string_view prefix(text.data(),
                                std::find(text.begin(), text.end(), '\0') - text.begin());
  for (const std::string_view mark : marks)
    if (prefix.find(mark) != std::string_view::npos)
      Refuse("its header holds \"" + std::string(mark) + "\", another format's mark");
  if (fseeko(file, 256, SEEK_SET) != 0) Refuse("it cannot be read");
}

}  // namespace

void CheckRecordingLayout(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             std::fclose);
  std::vector<char> head(256);
  const std::size_t got = file ? std::fread(head.data(), 1, head.size(), file.get()) : 0;
  const std::string_view h(head.data(), got);
  const bool bdf = h.substr(0, 8) == std::string_view(
                                         "\xff"
                                         "BIOSEMI",
                                         8);
  const bool gdf = h.substr(0, 4) == "GDF ";
  if (!bdf && !gdf && h.substr(0, 8) != std::string_view("0       ", 8))
    throw ImportError{path + " is not an EDF, BDF or GDF recording."};
  try {
    if (got < 256) Refuse("its header is cut");
    off_t end = -1;
    if (fseeko(file.get(), 0, SEEK_END) != 0 || (end = ftello(file.get())) < 0 ||
        fseeko(file.get(), 256, SEEK_SET) != 0)
      Refuse("it cannot be read");
    CheckForeignMarks(file.get());
    if (gdf)
      CheckGdf(head, file.get(), static_cast<std::uint64_t>(end));
    else
      CheckEdf(head, file.get(), static_cast<std::uint64_t>(end), bdf);
  } catch (const Refusal& r) {
    throw ImportError{path + " is not a recording Tesmar can read: " + r.why + "."};
  }
}

}  // namespace tesmar::input
