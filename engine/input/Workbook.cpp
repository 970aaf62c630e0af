/*
 * Opens workbooks by their content: the first four bytes decide whether the zipped XML reader or
 * the binary reader handles a path, both for opening a sheet and for listing sheet names.
 * ChosenSheet turns a sheet choice into a position, trying the empty choice, then an exact name,
 * then a 1-based number, and throws WorkbookError listing the names otherwise. The date helpers
 * parse fixed-width ISO text into days counted from 30 December 1899, with the time of day as the
 * fraction.
 */
#include "engine/input/Workbook.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace tesmar::input {

// Changing either limit breaks the build until the message text below is updated to match.
static_assert(kMaxArchiveEntries == 10000 && kMaxPartBytes == 1024u << 20,
              "kArchiveLimitText names the limits");
const char* const kArchiveLimitText =
    "This workbook was not read: it unpacks to more than Tesmar allows (at most 10000 parts, "
    "each at most 1024 MB unpacked). It may be damaged or made to exhaust this computer.";

namespace {

// The content decides, not the extension: workbooks are often saved under the other name.
bool IsZipped(const std::string& path) {
  unsigned char magic[4] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // The empty text makes the reader show its usual format message for a file that cannot be
  // opened.
  if (!f) throw WorkbookError{};
  const std::size_t n = std::fread(magic, 1, sizeof magic, f);
  std::fclose(f);
  // A file shorter than four bytes counts as not zipped and goes to the binary reader.
  return n == 4 && std::memcmp(magic, "PK\x03\x04", 4) == 0;
}

}  // namespace

std::unique_ptr<Worksheet> OpenFirstWorksheet(const std::string& path) {
  return OpenWorksheet(path, {});
}

std::unique_ptr<Worksheet> OpenWorksheet(const std::string& path, const SheetChoice& choice) {
  if (IsZipped(path)) return OpenZippedWorksheet(path, choice);
  return OpenBinaryWorksheet(path, choice);
}

std::vector<std::string> WorksheetNames(const std::string& path) {
  return IsZipped(path) ? ZippedWorksheetNames(path) : BinaryWorksheetNames(path);
}

int ChosenSheet(const std::vector<std::string>& names, const std::string& sheet) {
  // An empty choice means the first sheet only when there is one; with no sheets it falls through
  // and throws with an empty list.
  if (sheet.empty() && !names.empty()) return 0;
  // A name match wins over a number, so a sheet named "2" is found by its name wherever it stands.
  for (std::size_t k = 0; k < names.size(); ++k)
    if (names[k] == sheet) return static_cast<int>(k);
  int number = 0;
  // The number must fill the whole text and be in range: with names {"A", "B"}, "2" gives 1, while
  // "2x", "0" and "3" throw.
  const auto [ptr, ec] = std::from_chars(sheet.data(), sheet.data() + sheet.size(), number);
  if (ec == std::errc() && ptr == sheet.data() + sheet.size() && number >= 1 &&
      static_cast<std::size_t>(number) <= names.size()) {
    return number - 1;
  }
  std::string known;
  for (const auto& n : names) known += (known.empty() ? "" : ", ") + n;
  throw WorkbookError{"There is no sheet \"" + sheet +
                      "\" in this workbook. Its sheets are: " + known + "."};
}

namespace {

// Digits at text[pos..pos+width) as a number; false when they are not all digits.
bool Digits(const std::string& text, std::size_t pos, std::size_t width, int& out) {
  if (pos + width > text.size()) return false;
  for (std::size_t k = pos; k < pos + width; ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
  }
  // Every character was checked to be a digit, so this parses all width of them.
  std::from_chars(text.data() + pos, text.data() + pos + width, out);
  return true;
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Counts months from March, so January and February belong to the previous year. For 1970-01-01:
  // y = 1969, era = 4, yoe = 369, doy = 306, doe = 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// "HH:MM:SS" with optional fraction of a second at text[pos..], to the end of text (a trailing
// "Z" allowed).
bool ClockAt(const std::string& text, std::size_t pos, double& days) {
  int h = 0, m = 0, s = 0;
  if (!Digits(text, pos, 2, h) || text.size() < pos + 8 || text[pos + 2] != ':' ||
      !Digits(text, pos + 3, 2, m) || text[pos + 5] != ':' || !Digits(text, pos + 6, 2, s)) {
    return false;
  }
  double seconds = h * 3600.0 + m * 60.0 + s;
  std::size_t end = pos + 8;
  // The fraction is parsed from the '.' itself, so "12:00:00.5" adds 0.5 seconds.
  if (end < text.size() && text[end] == '.') {
    double fraction = 0;
    auto [ptr, ec] = std::from_chars(text.data() + end, text.data() + text.size(), fraction);
    if (ec != std::errc()) return false;
    seconds += fraction;
    end = static_cast<std::size_t>(ptr - text.data());
  }
  if (end < text.size() && text[end] == 'Z') ++end;
  // Minutes are limited to 59 and seconds to 60. Hours are not limited, so "30:00:00" gives 1.25
  // days.
  if (end != text.size() || m > 59 || s > 60) return false;
  days = seconds / 86400.0;
  return true;
}

}  // namespace

bool DayNumberOfDateText(const std::string& text, double& days) {
  // A colon at index 2 marks text holding only a time, which yields just the fraction of a day.
  if (text.size() >= 3 && text[2] == ':') return ClockAt(text, 0, days);
  int y = 0, m = 0, d = 0;
  if (!Digits(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, m) ||
      text[7] != '-' || !Digits(text, 8, 2, d) || m < 1 || m > 12 || d < 1 || d > 31) {
    return false;
  }
  double clock = 0;
  if (text.size() > 10) {
    if ((text[10] != ' ' && text[10] != 'T') || !ClockAt(text, 11, clock)) return false;
  }
  // Shifting the epoch to 1899-12-30 makes "1900-01-01" give 2, and "2000-01-01 12:00:00" give
  // 36526.5.
  days = static_cast<double>(DaysFromCivil(y, m, d) - DaysFromCivil(1899, 12, 30)) + clock;
  return true;
}

bool DayNumberOfDuration(const std::string& text, double& days) {
  std::size_t pos = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++pos;
  // After an optional leading '-', the text must start with 'P'.
  if (pos >= text.size() || text[pos++] != 'P') return false;
  double seconds = 0;
  bool inTime = false, any = false;
  while (pos < text.size()) {
    if (text[pos] == 'T') {
      inTime = true;
      ++pos;
      continue;
    }
    double amount = 0;
    auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), amount);
    // Refuses a number with no unit after it, and any signed amount inside the text: a sign is
    // allowed only at the front.
    if (ec != std::errc() || ptr == text.data() + text.size() || amount < 0) return false;
    pos = static_cast<std::size_t>(ptr - text.data());
    const char unit = text[pos++];
    // Only days may come before 'T', and only hours, minutes and seconds after it. "PT12H30M0S"
    // gives 45000 seconds, which is about 0.5208 days.
    if (!inTime && unit == 'D') {
      seconds += amount * 86400;
    } else if (inTime && unit == 'H') {
      seconds += amount * 3600;
    } else if (inTime && unit == 'M') {
      seconds += amount * 60;
    } else if (inTime && unit == 'S') {
      seconds += amount;
    } else {
      return false;
    }
    any = true;
  }
  // A bare "P" or "PT", with no amount, is refused.
  if (!any) return false;
  days = (negative ? -seconds : seconds) / 86400.0;
  return true;
}

}  // namespace tesmar::input
