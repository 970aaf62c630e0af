/*
 * Finds *.map files, reads their whitespace-separated integer triples into a ColorTable, thins the
 * table to a colour count, and maps table entries onto colour-bar pixels. ListColorMaps builds the
 * names shown and picks the default. LoadColorMap parses with ReadInt and AtEnd, reports each
 * failure with one FormatError box, and thins only after the whole file has been read.
 */
#include "engine/plot/ColorMap.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/input/ByteReader.h"

namespace tesmar {

const char* const kNoColorMapsText =
    "Can't locate any color maps (*.map files). Make sure that\nthey are in the same directory as "
    "tesmar.exe and that you start\ntesmar.exe from the directory where it is located.\nTesmar "
    "will now close.";
const char* const kNoColorMapsCaption = "Error: no color map files found";

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

void FormatError(Platform& platform) {
  // The cursor is reset first so the box does not appear under an hourglass.
  platform.SetCursor(CursorKind::Default);
  platform.ShowMessage(MessageKind::Error,
                       "Invalid color map file format has been detected.\nPress OK and try again.",
                       "Error: Invalid color map file format");
}

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One integer as "%d" reads it; only its low 8 bits are kept, so it is accumulated modulo 2^32.
// Returns false when the next token is not an integer.
bool ReadInt(input::ByteReader& in, std::uint32_t& out) {
  while (IsSpace(in.peek())) in.get();
  int c = in.peek();
  bool negative = false;
  if (c == '+' || c == '-') {
    // The sign is consumed; a sign not followed by a digit still fails.
    negative = in.get() == '-';
    c = in.peek();
  }
  if (c < '0' || c > '9') return false;
  std::uint32_t v = 0;
  while (c >= '0' && c <= '9') {
    v = v * 10u + static_cast<std::uint32_t>(in.get() - '0');
    c = in.peek();
  }
  // Unsigned negation wraps: "-1" becomes 0xFFFFFFFF, whose low 8 bits, 255, are what the table
  // keeps.
  out = negative ? 0u - v : v;
  return true;
}

bool AtEnd(input::ByteReader& in) {
  while (IsSpace(in.peek())) in.get();
  // A negative peek is the end of the input.
  return in.peek() < 0;
}

}  // namespace

std::string ColorMapDisplayName(const std::string& baseName) {
  std::string name = Lower(baseName);
  // "SPECTRUM" and "spectrum" both become "Spectrum".
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

ColorMapList ListColorMaps(const std::string& directory) {
  ColorMapList list;
  std::error_code ec;
  // Because of ec, a missing or unreadable directory gives an empty list instead of an exception.
  for (const auto& item : std::filesystem::directory_iterator(directory, ec)) {
    const auto& p = item.path();
    // "a.MAP" counts. is_regular_file follows links and drops folders named *.map.
    if (Lower(p.extension().string()) != ".map" || !item.is_regular_file(ec)) continue;
    list.entries.push_back({ColorMapDisplayName(p.stem().string()), p.string()});
  }
  std::stable_sort(list.entries.begin(), list.entries.end(), [](const auto& a, const auto& b) {
    const std::string la = Lower(a.displayName), lb = Lower(b.displayName);
    // Names equal apart from case are ordered by path, so the order does not depend on the
    // directory's listing order.
    return la != lb ? la < lb : a.path < b.path;
  });
  for (std::size_t k = 0; k < list.entries.size(); ++k) {
    const auto& name = list.entries[k].displayName;
    // Later matches overwrite earlier ones, so the last one in sorted order wins.
    if (name == "SPECTRUM" || name == "Spectrum") list.defaultIndex = static_cast<int>(k);
  }
  return list;
}

void ThinColorTable(ColorTable& table, int colorCount) {
  // For 64 colours q is about 4.048, so entry 2 takes entry trunc(8.095) = 8. Up to 256 colours q
  // >= 1, so every source index is at or after i and has not yet been overwritten.
  const long double q = 255.0L / (colorCount - 1);
  for (int i = 0; i < colorCount; ++i) table[i] = table[static_cast<int>(q * i)];
}

bool LoadColorMap(const std::string& path, int colorCount, ColorTable& table, Platform& platform) {
  input::ByteReader in(path);
  if (!in.isOpen()) {
    FormatError(platform);
    return false;
  }
  // Triples beyond the table are read for their format but not stored.
  for (int k = 0; !AtEnd(in); ++k) {
    std::uint32_t rgb[3];
    for (auto& v : rgb) {
      if (!ReadInt(in, v)) {
        FormatError(platform);
        return false;
      }
    }
    // Triples past entry 511 are dropped. A file with fewer triples leaves the later entries as
    // they were.
    if (k < kColorTableSize)
      table[k] = {static_cast<std::uint8_t>(rgb[0]), static_cast<std::uint8_t>(rgb[1]),
                  static_cast<std::uint8_t>(rgb[2])};
  }
  // Catches a read error that peek reported as an end.
  if (in.failed()) {
    FormatError(platform);
    return false;
  }
  ThinColorTable(table, colorCount);
  return true;
}

std::vector<int> ColorBarEntries(int length, int colorCount) {
  std::vector<int> entry(static_cast<std::size_t>(std::max(length, 0)), 0);
  // For length 100 and 8 colours the step is 12.5: entry 1 covers pixels 12..25, and entry 2,
  // starting at 25, overwrites pixel 25. The clamp keeps the last entry's end, 100, inside the
  // bar.
  const long double step = static_cast<long double>(length) / colorCount;
  for (int k = 0; k < colorCount; ++k) {
    const int a = static_cast<int>(step * k);
    const int b = std::min(static_cast<int>(step * (k + 1)), length - 1);
    for (int p = a; p <= b; ++p) entry[static_cast<std::size_t>(p)] = k;
  }
  return entry;
}

}  // namespace tesmar
