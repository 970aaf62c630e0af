#pragma once
// Colour maps: *.map text files of red-green-blue triples (entry 0 for the smallest distances),
// listed as named schemes, read into a 512-entry table and thinned to the chosen colour count.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace tesmar {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr int kColorTableSize = 512;
using ColorTable = std::array<Rgb, kColorTableSize>;

struct ColorMapEntry {
  std::string displayName;  // "Spectrum" for SPECTRUM.MAP
  std::string path;         // the real file, so that case-sensitive file systems work
};

struct ColorMapList {
  std::vector<ColorMapEntry> entries;  // sorted by display name without regard to case
  int defaultIndex = 0;                // the last "Spectrum", else 0
};

// Lists the *.map files (extension compared without regard to case) of directory.
ColorMapList ListColorMaps(const std::string& directory);

// Display name of a map file's base name: lower case, first character upper case.
std::string ColorMapDisplayName(const std::string& baseName);

// Reads path into table and thins it to colorCount colours. On a format error the triples read
// before it stay in the table and false is returned after the error box; a file that cannot be
// opened is reported the same way and leaves the table unchanged.
bool LoadColorMap(const std::string& path, int colorCount, ColorTable& table, Platform& platform);

// The thinning alone: entry i <- entry trunc(255 / (colorCount - 1) * i), upwards in place.
void ThinColorTable(ColorTable& table, int colorCount);

// For each pixel along a colour bar of the given length, the table entry that paints it:
// entry k covers trunc(length / colorCount * k) .. trunc(length / colorCount * (k + 1)),
// a shared boundary keeping the later entry.
std::vector<int> ColorBarEntries(int length, int colorCount);

extern const char* const kNoColorMapsText;
extern const char* const kNoColorMapsCaption;

}  // namespace tesmar
