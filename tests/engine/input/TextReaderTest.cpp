/*
 * Tests the two-pass text reader. A counting pass decides how many values a file holds and whether
 * it is numeric or alphanumeric. The matching reading pass then fills a 1-based float array of
 * exactly that size. A parameterised table of file contents checks parsing, rounding to float and
 * the switch to alphanumeric mode. The other tests cover the count cap, the error boxes of each
 * pass, and a file that changes between the two passes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "RecordingPlatform.h"
#include "TempDir.h"
#include "engine/input/TextReader.h"

namespace tesmar::input {
namespace {

using testing::RecordingPlatform;
using testing::TempDir;

// The counting pass raises this information box whenever it treats a file as alphanumeric; the
// table expects it for exactly those cases.
const char* const kNotice =
    "Alphanumeric data format has been detected. Tesmar will treat this data set as a "
    "case-insensitive alphanumeric sequence.\nAll characters outside of the [a..z, A..Z, 0..9] "
    "set (such as punctuation marks and white spaces) will be ignored.";

// What Load saw: the count from the first pass, the mode that pass chose, whether the second pass
// succeeded, and the values from slot 1 on.
struct Loaded {
  int count = 0;
  bool alphanumeric = false;
  bool read = false;
  std::vector<float> values;
};

// Both passes, as the open-signal command runs them.
Loaded Load(const std::string& path, RecordingPlatform& platform) {
  Loaded out;
  out.count = CountTextRecords(path, out.alphanumeric, platform);
  // A count of 0 comes from empty, blank or punctuation-only files, and then no reading pass runs.
  if (out.count == 0) return out;
  // There is one slot more than the count because series are 1-based and slot 0 is never a sample.
  // The value -999 marks any slot the reader leaves unfilled, so a short read shows up in the
  // comparison.
  std::vector<float> slots(static_cast<std::size_t>(out.count) + 1, -999.0f);
  // The mode reported by the counting pass picks the reader, so a file counted as alphanumeric is
  // never parsed as numbers.
  out.read = out.alphanumeric ? ReadAlphanumericRecords(path, slots.data(), out.count, platform)
                              : ReadTextRecords(path, slots.data(), out.count, platform);
  out.values.assign(slots.begin() + 1, slots.end());
  return out;
}

// A value far below the float range written out in full, with no exponent to tell it is small.
const std::string kTinyWithoutExponent = "0." + std::string(330, '0') + "1 2";

// The name becomes the test's name through the lambda at the end of the instantiation;
// alphanumeric is the mode the counting pass must choose.
struct Case {
  const char* name;
  const char* content;
  bool alphanumeric;
  std::vector<float> values;
};

class TextFormats : public ::testing::TestWithParam<Case> {};

TEST_P(TextFormats, ReadsTheSeries) {
  const Case& c = GetParam();
  TempDir dir;
  RecordingPlatform platform;
  if (c.alphanumeric)
    platform.Expect(MessageKind::Information, kNotice, "Alphanumeric data format");
  const Loaded got = Load(dir.Write("series.dat", c.content), platform);
  EXPECT_EQ(got.alphanumeric, c.alphanumeric);
  EXPECT_EQ(got.count, static_cast<int>(c.values.size()));
  if (!c.values.empty()) {
    EXPECT_TRUE(got.read);
    EXPECT_EQ(got.values, c.values);
  }
}

// In alphanumeric mode each letter or digit is one value: digits as themselves and letters a to z
// as 10 to 35 in either case, so "value" loads as 31, 10, 21, 30, 14. Numbers round to the nearest
// float: 16777217 has no exact float and becomes 16777216. Values below the float range become 0,
// with or without an exponent.
INSTANTIATE_TEST_SUITE_P(
    Table, TextFormats,
    ::testing::Values(
        Case{"ThreeLines", "1.5\n-2\n3e2\n", false, {1.5f, -2.0f, 300.0f}},
        Case{"MixedWhiteSpace", "  1\t2 \r\n\n 3\v4\f5", false, {1, 2, 3, 4, 5}},
        Case{"PointForms", "+.5 1. -0.25E+1 7e-1", false, {0.5f, 1.0f, -2.5f, 0.7f}},
        Case{"RoundsToFloat", "0.1 16777217", false, {0.1f, 16777216.0f}},
        Case{"TinyBecomesZero", "1e-60 1e-331", false, {0.0f, 0.0f}},
        Case{"TinyWithoutExponentBecomesZero", kTinyWithoutExponent.c_str(), false, {0.0f, 2.0f}},
        Case{"TinyWithLargeExponentBecomesZero",
             "0.0000000000000000000000000000000000000000000000000000000001e-300",
             false,
             {0.0f}},
        Case{"Header", "value\n1\n2\n", true, {31, 10, 21, 30, 14, 1, 2}},
        Case{"CommaSeparated", "1,2,3", true, {1, 2, 3}},
        Case{"DecimalComma", "12,5", true, {1, 2, 5}},
        Case{"StrayWordAtEnd", "1.5 -2\nx", true, {1, 5, 2, 33}},
        Case{"CaseInsensitive", "Ab9 aB", true, {10, 11, 9, 10, 11}},
        Case{"LoneSign", "1 - 2", true, {1, 2}},
        Case{"ExponentWithoutDigits", "1e 5", true, {1, 14, 5}},
        Case{"HighBytesSkipped", "\xc3\xa9z\x01Z", true, {35, 35}},
        Case{"OnlyPunctuation", " ;.,-!\n", true, {}}, Case{"Empty", "", false, {}},
        Case{"OnlyBlanks", " \n\t ", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The count stops one past kCountCap. A file with exactly kCountCap values counts kCountCap, and
// one with two more counts kCountCap + 1, for numbers and letters alike.
TEST(TextReader, CountStopsAfterTheCap) {
  TempDir dir;
  RecordingPlatform platform;
  std::string exact, more;
  for (int k = 0; k < kCountCap; ++k) exact += "1\n";
  more = exact + "2\n3\n";
  bool alpha = false;
  EXPECT_EQ(CountTextRecords(dir.Write("exact.dat", exact), alpha, platform), kCountCap);
  EXPECT_EQ(CountTextRecords(dir.Write("more.dat", more), alpha, platform), kCountCap + 1);

  // The reading pass stores no more than it was told, whatever the file holds.
  std::vector<float> slots(kCountCap + 3, -1.0f);
  // Told to read kCountCap + 1 values from a file holding kCountCap + 2, the reader fills slot
  // kCountCap + 1 with the 2. The next slot keeps its sentinel even though a 3 follows in the
  // file.
  EXPECT_TRUE(ReadTextRecords(dir.path() / "more.dat", slots.data(), kCountCap + 1, platform));
  EXPECT_EQ(slots[kCountCap + 1], 2.0f);
  EXPECT_EQ(slots[kCountCap + 2], -1.0f);

  std::string letters(kCountCap + 50, 'a');
  EXPECT_EQ(CountAlphanumericRecords(dir.Write("alpha.txt", letters), platform), kCountCap + 1);
}

// The counting passes put the problem in the caption, while the reading passes use the program
// name as caption for the same text.
TEST(TextReader, ErrorsHaveTheirMessages) {
  TempDir dir;
  const std::string missing = (dir.path() / "missing.dat").string();
  std::vector<float> slots(4);
  bool alpha = false;
  {
    RecordingPlatform platform;
    platform.Expect(MessageKind::Error, "Couldn't open file.", "Couldn't open file");
    EXPECT_EQ(CountTextRecords(missing, alpha, platform), 0);
    platform.Expect(MessageKind::Error, "Couldn't open file.", "Couldn't open file");
    EXPECT_EQ(CountAlphanumericRecords(missing, platform), 0);
    platform.Expect(MessageKind::Error, "Couldn't open file.", "Tesmar");
    EXPECT_FALSE(ReadTextRecords(missing, slots.data(), 3, platform));
    platform.Expect(MessageKind::Error, "Couldn't open file.", "Tesmar");
    EXPECT_FALSE(ReadAlphanumericRecords(missing, slots.data(), 3, platform));
  }
  {
    // A number beyond the 32-bit float range would otherwise turn into infinity; the box names
    // its line and the token (a long one cut short).
    RecordingPlatform platform;
    const auto beyond = [](const std::string& where) {
      return "Couldn't read this data file.\nLine " + where +
             " is beyond the range of a 32-bit floating-point number.";
    };
    const struct {
      std::string text, where;
    } cases[] = {
        {"1\n3.5e38\n", "2: 3.5e38"},
        {"1 2\r\n\n  -1e400 5", "3: -1e400"},
        {"1" + std::string(400, '0'), "1: " + std::string(37, '0').replace(0, 1, "1") + "..."},
    };
    for (const auto& c : cases) {
      platform.Expect(MessageKind::Error, beyond(c.where), "Couldn't read file");
      EXPECT_EQ(CountTextRecords(dir.Write("huge.dat", c.text), alpha, platform), 0) << c.where;
    }
    // 3.4028234e38 is just under the largest 32-bit float and still counts as one value.
    EXPECT_EQ(CountTextRecords(dir.Write("max.dat", "3.4028234e38"), alpha, platform), 1);
  }
  {
    // A directory opens but cannot be read.
    RecordingPlatform platform;
    // A directory fails differently in each pass: counting reports it cannot read, and reading
    // gives the shorter "Couldn't read file." text.
    platform.Expect(MessageKind::Error, "Couldn't read this data file.", "Couldn't read file");
    EXPECT_EQ(CountTextRecords(dir.path().string(), alpha, platform), 0);
    platform.Expect(MessageKind::Error, "Couldn't read file.", "Tesmar");
    EXPECT_FALSE(ReadTextRecords(dir.path().string(), slots.data(), 3, platform));
  }
}

// The reading pass checks the file against the earlier count. Fewer values than counted, or a
// token that is not a number, fails the read with a box. An alphanumeric read asking three
// characters of "ab" fails the same way.
TEST(TextReader, FileChangedBetweenPassesIsAReadError) {
  TempDir dir;
  RecordingPlatform platform;
  bool alpha = false;
  const std::string path = dir.Write("s.dat", "1 2 3");
  const int count = CountTextRecords(path, alpha, platform);
  ASSERT_EQ(count, 3);
  std::vector<float> slots(4);
  for (const char* changed : {"1 2", "1 x 3"}) {
    dir.Write("s.dat", changed);
    platform.Expect(MessageKind::Error, "Couldn't read file.", "Tesmar");
    EXPECT_FALSE(ReadTextRecords(path, slots.data(), count, platform)) << changed;
  }
  dir.Write("s.dat", "ab");
  platform.Expect(MessageKind::Error, "Couldn't read file.", "Tesmar");
  EXPECT_FALSE(ReadAlphanumericRecords(path, slots.data(), 3, platform));
}

}  // namespace
}  // namespace tesmar::input
