/*
 * Tests the helpers that turn a parameter block and result rows into a CR LF text with headed
 * sections, build the "results saved" message box, and write a text to a path, returning an
 * optional error with a text and a caption. File tests work inside a TempDir. Mount lays a small
 * tmpfs over a folder to get a full disk or a read-only file system, and the test skips when
 * mounting is not permitted. Names lists a folder's entries sorted, so any file left beside the
 * target shows up in a comparison.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "engine/views/ResultsFile.h"

namespace tesmar {
namespace {

using testing::TempDir;

// Binary mode keeps the CR LF pairs as they are on disk, so the comparison is byte for byte; a
// file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ResultsFile, TextLayout) {
  // The parameter text's LF line ends come out as CR LF, and two blank lines separate the
  // parameters from the Results heading.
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
  // The old content is longer than the new text, so the equal read below also shows that the file
  // was cut to the new length.
  const std::string path = dir.Write("r.csv", "an older and longer content");
  const std::string text = ResultsFileText("A:, 1\n", {"x"}, {"1"});
  // An empty optional means the write succeeded.
  EXPECT_FALSE(WriteTextFile(path, text).has_value());
  EXPECT_EQ(ReadBytes(path), text);
}

// Each failure names its cause on a line of its own after the box's sentence.
TEST(ResultsFile, WriteFailures) {
  TempDir dir;
  const std::string folder = dir.path().string();
  const std::string missing = (dir.path() / "no such folder" / "r.csv").string();
  // A folder and a path under a missing folder both fail at opening; the second line of the
  // message is the system's error text with a period added.
  for (const auto& [path, reason] :
       {std::pair{folder, "Is a directory"}, std::pair{missing, "No such file or directory"}}) {
    const auto error = WriteTextFile(path, "x\r\n");
    ASSERT_TRUE(error.has_value()) << path;
    EXPECT_EQ(error->text, "Couldn't open file " + path + ". Is it already open?\n" + reason + ".");
    EXPECT_EQ(error->caption, "File writing error");
  }
  // The third argument replaces the default caption.
  EXPECT_EQ(WriteTextFile(missing, "x", "Error")->caption, "Error");
  // A device that is always full: it is written in place (never renamed over), and the bytes
  // never land.
  if (std::filesystem::exists("/dev/full")) {
    // /dev/full opens but refuses every write, so this error takes the write wording and the
    // "Unexpected error" caption rather than the open wording; the check that follows shows the
    // device is still a character file afterwards.
    const auto error = WriteTextFile("/dev/full", std::string(100000, 'x'));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->text, "Couldn't write to file /dev/full.\nNo space left on device.");
    EXPECT_EQ(error->caption, "Unexpected error");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  }
}

// A small file system of its own, mounted over a folder while the test runs: a full disk and a
// read-only folder, which a process with every privilege cannot fake with file modes.
class Mount {
 public:
  // The folder is created first so that it can serve as the mount point; mounted_ records whether
  // mounting succeeded, and the destructor undoes only a mount that happened.
  Mount(const std::filesystem::path& at, unsigned long flags, const char* options) : at_(at) {
    std::filesystem::create_directories(at);
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", flags, options) == 0;
  }
  ~Mount() {
    // A detached unmount returns even while something inside is still open.
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
};

// Sorting removes any dependence on directory order, so a stray temporary is seen as an extra
// name.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ResultsFile, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  const auto small = dir.path() / "small";
  // 64 KiB is far less than the 200000-byte write below, so that write runs out of space after the
  // first small file fits.
  Mount disk(small, 0, "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << "no permission to mount a small file system";
  const std::string path = (small / "r.csv").string();
  ASSERT_FALSE(WriteTextFile(path, "the old results\r\n").has_value());
  const auto error = WriteTextFile(path, std::string(200000, 'x'));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->text, "Couldn't write to file " + path + ".\nNo space left on device.");
  EXPECT_EQ(ReadBytes(path), "the old results\r\n");
  EXPECT_EQ(Names(small), std::vector<std::string>{"r.csv"});

  const auto readOnly = dir.path() / "read-only";
  Mount frozen(readOnly, MS_RDONLY, "size=64k");
  // Asserted rather than skipped: the first mount succeeded, so permission to mount is there.
  ASSERT_TRUE(frozen.mounted());
  const std::string inside = (readOnly / "r.csv").string();
  const auto refused = WriteTextFile(inside, "x");
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->text,
            "Couldn't open file " + inside + ". Is it already open?\nRead-only file system.");
  // The refused open leaves nothing behind in the read-only folder.
  EXPECT_TRUE(Names(readOnly).empty());
}

// A replaced file keeps its permissions; a link is followed, so the file it names is replaced.
TEST(ResultsFile, ReplacingKeepsModeAndFollowsLinks) {
  TempDir dir;
  const std::string path = dir.Write("r.csv", "old");
  // An uncommon mode, so a replacement that fell back to a default mode would fail the check
  // below.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  const auto link = dir.path() / "link.csv";
  std::filesystem::create_symlink(path, link);
  ASSERT_FALSE(WriteTextFile(link.string(), "new").has_value());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  // Only the link and its target remain, so no temporary file is left.
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"link.csv", "r.csv"}));
}

}  // namespace
}  // namespace tesmar
