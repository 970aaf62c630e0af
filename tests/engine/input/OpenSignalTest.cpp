/*
 * Tests how a signal file is opened. The reader is chosen from the file's extension, each load is
 * reported to the platform through status text, cursor changes and message boxes, and failures
 * leave the previous series or an empty one. RecordingPlatform records statuses, cursors, pumps
 * and dialogs, and is told in advance which messages to expect. A fixture restores the working
 * directory after each test, since opening may change it. The last two tests check how Signal
 * holds samples it stores itself and samples it only borrows.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "RecordingPlatform.h"
#include "TempDir.h"
#include "engine/input/OpenSignal.h"

namespace tesmar {
namespace {

using testing::RecordingPlatform;
using testing::SourceFile;
using testing::TempDir;

// 1 to n, one per line, so sample k holds the value k.
std::string Numbers(int n) {
  std::string s;
  for (int k = 1; k <= n; ++k) s += std::to_string(k) + "\n";
  return s;
}

// Keeps the process's current directory as it was around a test.
class OpenSignalTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::current_path(saved_); }
  // Taken when the fixture is built, before the test body can change directory; tests also pass it
  // as the directory to return to.
  std::filesystem::path saved_ = std::filesystem::current_path();
};

TEST_F(OpenSignalTest, DispatchesByExtensionWithoutRegardToCase) {
  const struct {
    const char* name;
    FileKind kind;
  } cases[] = {{"DATA.WAV", FileKind::Wave},          {"Data.Xls", FileKind::Spreadsheet},
               {"series.XLW", FileKind::Spreadsheet}, {"series.csv", FileKind::Text},
               {"series.prn", FileKind::Text},        {"a.xlsx", FileKind::Spreadsheet},
               {"b.ODS", FileKind::Spreadsheet},      {"noext", FileKind::Text},
               {"/dir.wav/plain", FileKind::Text}};
  // Only the file name's own extension counts, in any case; a directory named like a wave file
  // does not count, and a name without an extension is read as text.
  for (const auto& c : cases) EXPECT_EQ(FileKindOf(c.name), c.kind) << c.name;
}

// The dialog's first filter names every pattern it offers, so that no loadable kind is hidden.
TEST_F(OpenSignalTest, TheOpenDialogNamesEveryPatternItOffers) {
  // Every pattern of the first filter must appear in that filter's description text.
  const FileFilter data = OpenSignalDialog().filters.at(0);
  for (const auto& pattern : data.patterns)
    EXPECT_NE(data.description.find(pattern), std::string::npos) << pattern;
}

// A pipe can be read only once, and the readers read twice: both passes read a copy of it. The
// name still picks the reader.
TEST_F(OpenSignalTest, ReadsAPipeOnce) {
  std::ifstream in(SourceFile("tests/engine/input/sheets/kinds.xls"), std::ios::binary);
  // The test workbook is read whole so it can be written into a pipe.
  const std::string workbook{std::istreambuf_iterator<char>(in), {}};
  std::string wave = "RIFF" + std::string("\x2a\0\0\0", 4) + "WAVEfmt " +
                     std::string("\x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0", 20) +
                     "data" + std::string("\x06\0\0\0\x01\0\xff\xff\x07\0", 10);
  const struct {
    const char* name;
    std::string bytes;
    std::vector<float> values;
  } cases[] = {
      {"numbers", "1.5 2\n-3\n", {1.5f, 2, -3}},
      {"sound.wav", wave, {1, -1, 7}},
      {"sheet.xls", workbook, {0, 1.5f, 1, 0, 45296, 45296.5f, 0.25f, 0, 1e9f, -3, 7}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // mkfifo makes a named pipe; the writer thread blocks opening it until the load opens it for
    // reading, and is joined once the load returns.
    const std::string fifo = (dir.path() / c.name).string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << c.bytes; });
    RecordingPlatform platform;
    // Only the workbook case, with its 11 values, has several columns, so only it also gets the
    // one-column notice.
    if (c.values.size() == 11) {
      platform.Expect(MessageKind::Information,
                      "3 columns of data have been detected in the data file. Tesmar can handle "
                      "only one column at a time. Only the first column will be loaded.",
                      "More than one column");
    }
    // Every case loads fewer than 500 values, so each expects the size warning for its own count.
    platform.Expect(MessageKind::Warning, SizeWarning(int(c.values.size())), "Tesmar");
    Signal signal;
    EXPECT_EQ(OpenSignalFile(fifo, signal, platform, {}), OpenOutcome::Loaded);
    writer.join();
    // Samples start at index 1, so the comparison starts one past values().
    EXPECT_EQ(std::vector<float>(signal.values() + 1, signal.values() + 1 + signal.count()),
              c.values);
  }
}

TEST_F(OpenSignalTest, LoadsAndReportsEveryStep) {
  TempDir dir;
  RecordingPlatform platform;
  Signal signal;
  const auto path = dir.Write("x.dat", Numbers(600));
  // saved_ is given as the start directory to return to.
  EXPECT_EQ(OpenSignalFile(path, signal, platform, saved_.string()), OpenOutcome::Loaded);
  EXPECT_EQ(signal.count(), 600);
  EXPECT_EQ(signal[1], 1.0f);
  EXPECT_EQ(signal[600], 600.0f);
  EXPECT_EQ(signal.source(), SignalSource::DataFile);
  // A successful load gives one status line, one hourglass cursor and one message pump.
  EXPECT_EQ(platform.statuses, std::vector<std::string>{" Status: Loading file..."});
  EXPECT_EQ(platform.cursors, std::vector<CursorKind>{CursorKind::Hourglass});
  EXPECT_EQ(platform.pumps, 1);
}

TEST_F(OpenSignalTest, SizeLimitsOnlyWarn) {
  TempDir dir;
  // 499 and 3 are under 500 and warn, 500 does not, and all three still load in full.
  for (int n : {499, 500, 3}) {
    RecordingPlatform platform;
    Signal signal;
    if (n < 500) platform.Expect(MessageKind::Warning, SizeWarning(n), "Tesmar");
    EXPECT_EQ(OpenSignalFile(dir.Write("s.dat", Numbers(n)), signal, platform, {}),
              OpenOutcome::Loaded);
    EXPECT_EQ(signal.count(), n);
    EXPECT_EQ(signal[n], static_cast<float>(n));
  }
  // SizeWarning is empty inside the allowed range: at 1000000 there is no warning, while above it
  // the warning suggests truncating.
  EXPECT_EQ(SizeWarning(499).substr(0, 14), "Too few (499) ");
  EXPECT_EQ(SizeWarning(1000000), "");
  EXPECT_NE(SizeWarning(1000001).find("should not be more than 1000000. Truncate"),
            std::string::npos);
}

TEST_F(OpenSignalTest, NothingReadKeepsThePreviousSeries) {
  TempDir dir;
  RecordingPlatform platform;
  Signal signal;
  ASSERT_EQ(OpenSignalFile(dir.Write("a.dat", Numbers(500)), signal, platform, {}),
            OpenOutcome::Loaded);
  // generation changes whenever new samples are taken, so an unchanged value shows the failed
  // loads left the series alone.
  const auto generation = signal.generation();
  EXPECT_EQ(OpenSignalFile(dir.Write("empty.dat", ""), signal, platform, {}),
            OpenOutcome::NothingRead);
  // A file named .WAV that holds only RIFF goes to the wave reader, which reports both of these
  // errors.
  platform.Expect(MessageKind::Error, "Incorrect WAVE file structure.", "Incorrect structure.");
  platform.Expect(MessageKind::Error, "Couldn't open WAV file.", "Internal error.");
  EXPECT_EQ(OpenSignalFile(dir.Write("s.WAV", "RIFF"), signal, platform, {}),
            OpenOutcome::NothingRead);
  EXPECT_EQ(signal.count(), 500);
  EXPECT_EQ(signal.generation(), generation);
  // The status and the cursor are set back even when nothing was read.
  EXPECT_EQ(platform.statuses.back(), " Status: Ready");
  EXPECT_EQ(platform.cursors.back(), CursorKind::Default);
}

TEST_F(OpenSignalTest, ReturnsToTheStartDirectory) {
  TempDir start, other;
  RecordingPlatform platform;
  Signal signal;
  std::filesystem::current_path(other.path());  // as a file dialog may leave it
  EXPECT_EQ(
      OpenSignalFile(other.Write("s.dat", Numbers(500)), signal, platform, start.path().string()),
      OpenOutcome::Loaded);
  // The working directory must end at the start directory given, not where it was moved to.
  EXPECT_EQ(std::filesystem::current_path(), start.path());
}

TEST_F(OpenSignalTest, DialogCancelChangesNothing) {
  RecordingPlatform platform;
  Signal signal;
  // The dialog answers as if the user cancelled.
  platform.AnswerOpenFile(std::nullopt);
  std::string path;
  EXPECT_EQ(OpenSignalWithDialog(signal, platform, {}, path), OpenOutcome::Cancelled);
  ASSERT_EQ(platform.dialogs.size(), 1u);
  EXPECT_EQ(platform.dialogs[0].title, "Open signal for recurrence plot");
  // A cancel returns before any status or cursor change.
  EXPECT_TRUE(platform.statuses.empty());
  EXPECT_TRUE(platform.cursors.empty());
}

TEST_F(OpenSignalTest, OutOfMemoryEndsWithTheFatalBox) {
  TempDir dir;
  RecordingPlatform platform;
  Signal signal;
  Signal::SetAllocatorForTesting([](std::size_t) -> float* { return nullptr; });
  // The fatal box is expected with the shared not-enough-memory text.
  platform.Expect(MessageKind::Error, kNotEnoughMemoryText, "Not enough memory");
  const auto outcome = OpenSignalFile(dir.Write("s.dat", Numbers(500)), signal, platform, {});
  Signal::SetAllocatorForTesting(nullptr);
  EXPECT_EQ(outcome, OpenOutcome::OutOfMemory);
  EXPECT_EQ(signal.count(), 0);  // no half state: nothing claims samples that are not there
  EXPECT_EQ(platform.cursors.back(), CursorKind::Default);
}

}  // namespace
}  // namespace tesmar

namespace tesmar {
namespace {

TEST(Signal, AssignsAnEmptySeriesFromNoStorage) {
  Signal s;
  const float one = 1;
  // Assign returns true on success; assigning nothing from a null pointer after real samples must
  // succeed and leave zero samples.
  ASSERT_TRUE(s.Assign(&one, 1, SignalSource::DataFile));
  ASSERT_TRUE(s.Assign(nullptr, 0, SignalSource::DataFile));
  EXPECT_EQ(s.count(), 0);
}

// Borrowed samples are read in place and never freed; storage made afterwards is freed again
// (the sanitizer build checks both).
TEST(Signal, BorrowsSamplesWithoutOwningThem) {
  const float samples[3] = {4, 5, 6};
  Signal s;
  // Borrow reads the array in place: values() + 1 is the array's own first element.
  s.Borrow(samples, 3, SignalSource::DataFile);
  EXPECT_EQ(s.count(), 3);
  EXPECT_EQ(s.values() + 1, &samples[0]);
  EXPECT_EQ(s[3], 6);
  const auto borrowed = s.generation();
  // After Assign the samples live in storage of the Signal's own, as the changed address shows,
  // and generation moves on.
  ASSERT_TRUE(s.Assign(samples, 2, SignalSource::DataFile));
  EXPECT_NE(s.generation(), borrowed);
  EXPECT_NE(s.values() + 1, &samples[0]);
  EXPECT_EQ(s[2], 5);
}

}  // namespace
}  // namespace tesmar
