#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "TempDir.h"
#include "engine/views/ResultsFile.h"

namespace tesmar {
namespace {

using testing::TempDir;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ResultsFile, TextLayout) {
  EXPECT_EQ(
      ResultsFileText("Max Time Lag:, 100\nDetail:, 15\n", {"Lag", "AMI"}, {"1,0.50", "2,0.25"}),
      "Parameters\r\n"
      "---------------------------\r\n"
      "\r\n"
      "Max Time Lag:, 100\r\n"
      "Detail:, 15\r\n"
      "\r\n"
      "\r\n"
      "Results\r\n"
      "---------------------\r\n"
      "\r\n"
      "Lag,AMI\r\n"
      "1,0.50\r\n"
      "2,0.25\r\n");
  // No rows: the file ends with the column line.
  const std::string empty = ResultsFileText("", {"A"}, {});
  EXPECT_TRUE(empty.ends_with("\r\n---------------------\r\n\r\nA\r\n")) << empty;
}

TEST(ResultsFile, SavedBox) {
  EXPECT_EQ(ResultsSavedText("Recurrence Histogram"),
            "Recurrence Histogram results have been saved successfully. It is recommended that "
            "you use MS Excel or any other spreadsheet reader to view the results that you've "
            "just saved in a file.");
  EXPECT_EQ(ResultsSavedCaption("Recurrence Histogram"), "Recurrence Histogram results saved");
}

TEST(ResultsFile, WritesBytesAndReplaces) {
  TempDir dir;
  const std::string path = dir.Write("r.csv", "an older and longer content");
  const std::string text = ResultsFileText("A:, 1\n", {"x"}, {"1"});
  EXPECT_FALSE(WriteTextFile(path, text).has_value());
  EXPECT_EQ(ReadBytes(path), text);
}

TEST(ResultsFile, WriteFailures) {
  TempDir dir;
  const std::string folder = dir.path().string();
  const std::string missing = (dir.path() / "no such folder" / "r.csv").string();
  for (const std::string& path : {folder, missing}) {
    const auto error = WriteTextFile(path, "x\r\n");
    ASSERT_TRUE(error.has_value()) << path;
    EXPECT_EQ(error->text, "Couldn't open file " + path + ". Is it already open?");
    EXPECT_EQ(error->caption, "File writing error");
  }
  EXPECT_EQ(WriteTextFile(missing, "x", "Error")->caption, "Error");
  // A device that is always full: opening works, the bytes never land.
  if (std::filesystem::exists("/dev/full")) {
    const auto error = WriteTextFile("/dev/full", std::string(100000, 'x'));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->text, "Couldn't write to file /dev/full.");
    EXPECT_EQ(error->caption, "Unexpected error");
  }
}

}  // namespace
}  // namespace tesmar
