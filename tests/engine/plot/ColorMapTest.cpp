#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "RecordingPlatform.h"
#include "TempDir.h"
#include "engine/plot/ColorMap.h"

namespace tesmar {
namespace {

using testing::RecordingPlatform;
using testing::TempDir;

const char* const kFormatErrorText =
    "Invalid color map file format has been detected.\nPress OK and try again.";
const char* const kFormatErrorCaption = "Error: Invalid color map file format";

std::vector<std::string> Names(const ColorMapList& list) {
  std::vector<std::string> names;
  for (const auto& e : list.entries) names.push_back(e.displayName);
  return names;
}

// Line k holds "k k k": entry k of the table is grey level k.
std::string GreyRampFile() {
  std::string s;
  for (int k = 0; k < 256; ++k)
    s += std::to_string(k) + " " + std::to_string(k) + " " + std::to_string(k) + "\n";
  return s;
}

Rgb Grey(int k) {
  const auto v = static_cast<std::uint8_t>(k);
  return {v, v, v};
}

// Every entry different, so that any entry a load or a thinning touches shows.
ColorTable Marked() {
  ColorTable t;
  for (int k = 0; k < kColorTableSize; ++k)
    t[k] = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8), 99};
  return t;
}

TEST(ColorMapListTest, SortsWithoutCaseKeepsRealPathsAndIgnoresOtherFiles) {
  TempDir dir;
  dir.Write("spectrum.map", "");
  const std::string alpha = dir.Write("ALPHA.MAP", "");
  dir.Write("Delta.Map", "");
  dir.Write("readme.txt", "");
  dir.Write("gamma.map.bak", "");
  dir.Write("beta.mapx", "");
  std::filesystem::create_directory(dir.path() / "folder.map");

  const ColorMapList list = ListColorMaps(dir.path().string());
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Alpha", "Delta", "Spectrum"}));
  EXPECT_EQ(list.defaultIndex, 2);
  ASSERT_FALSE(list.entries.empty());
  EXPECT_EQ(list.entries[0].path, alpha);  // a case-sensitive file system needs the real name
}

TEST(ColorMapListTest, DefaultIsLastSpectrumElseFirst) {
  {
    TempDir dir;
    dir.Write("spectrum.map", "");
    dir.Write("ALPHA.MAP", "");
    const ColorMapList list = ListColorMaps(dir.path().string());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Alpha", "Spectrum"}));
    EXPECT_EQ(list.defaultIndex, 1);
  }
  {
    TempDir dir;
    dir.Write("Zeta.map", "");
    dir.Write("BLUE_RED.MAP", "");
    const ColorMapList list = ListColorMaps(dir.path().string());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Blue_red", "Zeta"}));
    EXPECT_EQ(list.defaultIndex, 0);
  }
  {
    // Two files that both read "Spectrum": the later one in the list is the default.
    TempDir dir;
    dir.Write("SPECTRUM.MAP", "");
    dir.Write("spectrum.map", "");
    dir.Write("a.map", "");
    const ColorMapList list = ListColorMaps(dir.path().string());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "Spectrum", "Spectrum"}));
    EXPECT_EQ(list.defaultIndex, 2);
  }
  {
    TempDir dir;
    EXPECT_TRUE(ListColorMaps(dir.path().string()).entries.empty());
  }
}

TEST(ColorMapListTest, DisplayNames) {
  EXPECT_EQ(ColorMapDisplayName("SPECTRUM"), "Spectrum");
  EXPECT_EQ(ColorMapDisplayName("spectrum"), "Spectrum");
  EXPECT_EQ(ColorMapDisplayName("BLUE_RED"), "Blue_red");
  EXPECT_EQ(ColorMapDisplayName("2tone"), "2tone");
  EXPECT_EQ(ColorMapDisplayName(""), "");
}

TEST(ColorMapLoadTest, GreyRampThinnedToTwoAndTo255Colours) {
  TempDir dir;
  const std::string path = dir.Write("grey.map", GreyRampFile());
  RecordingPlatform platform;

  ColorTable table = Marked();
  ASSERT_TRUE(LoadColorMap(path, 2, table, platform));
  EXPECT_EQ(table[0], Grey(0));
  EXPECT_EQ(table[1], Grey(255));
  // Entries from colorCount on keep what the load left there.
  EXPECT_EQ(table[2], Grey(2));
  EXPECT_EQ(table[255], Grey(255));
  EXPECT_EQ(table[256], Marked()[256]);

  table = Marked();
  ASSERT_TRUE(LoadColorMap(path, 255, table, platform));
  for (int i = 0; i < 254; ++i) EXPECT_EQ(table[i], Grey(i)) << i;
  EXPECT_EQ(table[254], Grey(255));
  EXPECT_EQ(table[255], Grey(255));
}

// q = 255 / (n - 1) is rounded to extended precision before it is multiplied, so for some
// counts the last colour comes from entry 254. The list was worked out with exact rational
// arithmetic rounding to a 64-bit significand; double precision gives a different list.
TEST(ColorMapLoadTest, LastThinnedEntryFollowsExtendedPrecision) {
  const std::set<int> from254 = {28,  42,  54,  55,  62,  72,  83,  98,  107, 109,
                                 114, 123, 124, 143, 165, 192, 194, 195, 196, 204,
                                 213, 217, 218, 227, 228, 230, 244, 245, 247, 250};
  ColorTable ramp{};
  for (int k = 0; k < 256; ++k) ramp[k] = Grey(k);
  for (int n = 2; n <= 255; ++n) {
    ColorTable t = ramp;
    ThinColorTable(t, n);
    EXPECT_EQ(t[0], Grey(0)) << n;
    EXPECT_EQ(t[n - 1], Grey(from254.count(n) ? 254 : 255)) << "colorCount " << n;
  }

  TempDir dir;
  const std::string path = dir.Write("grey.map", GreyRampFile());
  RecordingPlatform platform;
  ColorTable table{};
  ASSERT_TRUE(LoadColorMap(path, 28, table, platform));
  EXPECT_EQ(table[1], Grey(9));
  EXPECT_EQ(table[27], Grey(254));
}

TEST(ColorMapLoadTest, TriplesBeyond256AreStoredButNotThinned) {
  std::string text = GreyRampFile();
  for (int k = 256; k < 300; ++k) text += "1 2 3\n";
  TempDir dir;
  const std::string path = dir.Write("long.map", text);
  RecordingPlatform platform;
  ColorTable table = Marked();
  ASSERT_TRUE(LoadColorMap(path, 255, table, platform));
  EXPECT_EQ(table[253], Grey(253));
  EXPECT_EQ(table[254], Grey(255));
  for (int k = 256; k < 300; ++k) EXPECT_EQ(table[k], (Rgb{1, 2, 3})) << k;
  EXPECT_EQ(table[300], Marked()[300]);
}

TEST(ColorMapLoadTest, NumbersKeepTheirLow8Bits) {
  TempDir dir;
  const std::string path = dir.Write("wrap.map", "300 -1 256\n-256 511 -255\n+7 0 1000\n");
  RecordingPlatform platform;
  ColorTable table = Marked();
  ASSERT_TRUE(LoadColorMap(path, 255, table, platform));
  EXPECT_EQ(table[0], (Rgb{44, 255, 0}));
  EXPECT_EQ(table[1], (Rgb{0, 255, 1}));
  EXPECT_EQ(table[2], (Rgb{7, 0, 232}));
}

// Any white space separates the numbers; only their order matters.
TEST(ColorMapLoadTest, LayoutOfNumbersDoesNotMatter) {
  const std::string canonical = "1 2 3\n4 5 6\n7 8 9\n";
  const std::vector<std::string> layouts = {
      "1 2 3 4 5 6\n7 8 9\n",
      "1 2 3 4 5 6 7 8 9",
      "1\n2\n3\n4\n5\n6\n7\n8\n9\n",
      "\n\n  1\t2\t3\r\n4 5 6\r\n7   8 9 \n\n\n",
  };
  TempDir dir;
  RecordingPlatform platform;
  ColorTable expected = Marked();
  ASSERT_TRUE(LoadColorMap(dir.Write("a.map", canonical), 2, expected, platform));
  for (const auto& text : layouts) {
    ColorTable table = Marked();
    EXPECT_TRUE(LoadColorMap(dir.Write("b.map", text), 2, table, platform)) << text;
    EXPECT_EQ(table, expected) << text;
  }
}

// The triples before the bad one replace the old entries; the rest of the table is untouched
// and not thinned.
TEST(ColorMapLoadTest, FormatErrorKeepsEarlierTriplesAndSkipsThinning) {
  struct Case {
    std::string text;
    int stored;  // triples stored before the error
  };
  const std::string ramp = GreyRampFile();
  const std::vector<Case> cases = {
      {ramp + "1 2\n", 256},   {ramp + "1 2", 256},     {"1 2 3\n4\n", 1},
      {"1 2 3\n4 5 six\n", 1}, {"1 2 3\nx y z\n", 1},   {"1 2 3 - 4 5 6\n", 1},
      {"1 2 3\n4.5 6 7\n", 1}, {"red green blue\n", 0},
  };
  TempDir dir;
  for (const auto& c : cases) {
    RecordingPlatform platform;
    platform.Expect(MessageKind::Error, kFormatErrorText, kFormatErrorCaption);
    const ColorTable before = Marked();
    ColorTable table = before;
    EXPECT_FALSE(LoadColorMap(dir.Write("bad.map", c.text), 2, table, platform)) << c.text;
    for (int k = 0; k < kColorTableSize; ++k) {
      const Rgb want = k >= c.stored ? before[k] : c.stored == 256 ? Grey(k) : Rgb{1, 2, 3};
      ASSERT_EQ(table[k], want) << "entry " << k << " of " << c.text;
    }
    ASSERT_FALSE(platform.cursors.empty());
    EXPECT_EQ(platform.cursors.back(), CursorKind::Default);
  }
}

TEST(ColorMapLoadTest, MissingFileReportedAndTableKept) {
  TempDir dir;
  RecordingPlatform platform;
  platform.Expect(MessageKind::Error, kFormatErrorText, kFormatErrorCaption);
  ColorTable table = Marked();
  EXPECT_FALSE(LoadColorMap((dir.path() / "gone.map").string(), 255, table, platform));
  EXPECT_EQ(table, Marked());
}

// First pixel of each entry along a bar; the entries must run 0, 1, 2, ... without a gap.
std::vector<int> Starts(const std::vector<int>& bar) {
  std::vector<int> starts;
  for (int p = 0; p < static_cast<int>(bar.size()); ++p)
    if (p == 0 || bar[p] != bar[p - 1]) {
      EXPECT_EQ(bar[p], static_cast<int>(starts.size())) << "pixel " << p;
      starts.push_back(p);
    }
  return starts;
}

TEST(ColorBarTest, EntryBoundaries) {
  struct Case {
    int length, colorCount;
    std::vector<std::pair<int, int>> starts;  // entry, its first pixel
  };
  const std::vector<Case> cases = {
      {265, 2, {{0, 0}, {1, 132}}},
      {265, 7, {{0, 0}, {1, 37}, {2, 75}, {3, 113}, {4, 151}, {5, 189}, {6, 227}}},
      {428, 3, {{0, 0}, {1, 142}, {2, 285}}},
      {428, 7, {{0, 0}, {1, 61}, {2, 122}, {3, 183}, {4, 244}, {5, 305}, {6, 366}}},
      // Entry 0 keeps only column 0: its second column is the next entry's first.
      {265, 255, {{1, 1}, {25, 25}, {26, 27}, {253, 262}, {254, 263}}},
      // The quotient is formed in extended precision; double precision moves these by one.
      {265, 95, {{19, 53}, {38, 106}, {76, 212}}},
      {265, 125, {{25, 52}, {50, 105}, {75, 158}, {100, 211}}},
      {428, 26, {{12, 197}, {13, 214}, {14, 230}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " pixels, " + std::to_string(c.colorCount) +
                 " colours");
    const std::vector<int> bar = ColorBarEntries(c.length, c.colorCount);
    ASSERT_EQ(bar.size(), static_cast<std::size_t>(c.length));
    const std::vector<int> starts = Starts(bar);
    ASSERT_EQ(starts.size(), static_cast<std::size_t>(c.colorCount));  // every colour shows
    for (const auto& [entry, first] : c.starts) EXPECT_EQ(starts[entry], first) << entry;
  }
}

}  // namespace
}  // namespace tesmar
