#include <gtest/gtest.h>

#include <filesystem>

#include "RecordingPlatform.h"
#include "TempDir.h"
#include "engine/input/OpenSignal.h"

namespace tesmar {
namespace {

using testing::RecordingPlatform;
using testing::TempDir;

std::string Numbers(int n) {
  std::string s;
  for (int k = 1; k <= n; ++k) s += std::to_string(k) + "\n";
  return s;
}

// Keeps the process's current directory as it was around a test.
class OpenSignalTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::current_path(saved_); }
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
  for (const auto& c : cases) EXPECT_EQ(FileKindOf(c.name), c.kind) << c.name;
}

TEST_F(OpenSignalTest, LoadsAndReportsEveryStep) {
  TempDir dir;
  RecordingPlatform platform;
  Signal signal;
  const auto path = dir.Write("x.dat", Numbers(600));
  EXPECT_EQ(OpenSignalFile(path, signal, platform, saved_.string()), OpenOutcome::Loaded);
  EXPECT_EQ(signal.count(), 600);
  EXPECT_EQ(signal[1], 1.0f);
  EXPECT_EQ(signal[600], 600.0f);
  EXPECT_EQ(signal.source(), SignalSource::DataFile);
  EXPECT_EQ(platform.statuses, std::vector<std::string>{" Status: Loading file..."});
  EXPECT_EQ(platform.cursors, std::vector<CursorKind>{CursorKind::Hourglass});
  EXPECT_EQ(platform.pumps, 1);
}

TEST_F(OpenSignalTest, SizeLimitsOnlyWarn) {
  TempDir dir;
  for (int n : {499, 500, 3}) {
    RecordingPlatform platform;
    Signal signal;
    if (n < 500) platform.Expect(MessageKind::Warning, SizeWarning(n), "Tesmar");
    EXPECT_EQ(OpenSignalFile(dir.Write("s.dat", Numbers(n)), signal, platform, {}),
              OpenOutcome::Loaded);
    EXPECT_EQ(signal.count(), n);
    EXPECT_EQ(signal[n], static_cast<float>(n));
  }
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
  const auto generation = signal.generation();
  EXPECT_EQ(OpenSignalFile(dir.Write("empty.dat", ""), signal, platform, {}),
            OpenOutcome::NothingRead);
  platform.Expect(MessageKind::Error, "Incorrect WAVE file structure.", "Incorrect structure.");
  platform.Expect(MessageKind::Error, "Couldn't open WAV file.", "Internal error.");
  EXPECT_EQ(OpenSignalFile(dir.Write("s.WAV", "RIFF"), signal, platform, {}),
            OpenOutcome::NothingRead);
  EXPECT_EQ(signal.count(), 500);
  EXPECT_EQ(signal.generation(), generation);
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
  EXPECT_EQ(std::filesystem::current_path(), start.path());
}

TEST_F(OpenSignalTest, DialogCancelChangesNothing) {
  RecordingPlatform platform;
  Signal signal;
  platform.AnswerOpenFile(std::nullopt);
  std::string path;
  EXPECT_EQ(OpenSignalWithDialog(signal, platform, {}, path), OpenOutcome::Cancelled);
  ASSERT_EQ(platform.dialogs.size(), 1u);
  EXPECT_EQ(platform.dialogs[0].title, "Open signal for recurrence plot");
  EXPECT_TRUE(platform.statuses.empty());
  EXPECT_TRUE(platform.cursors.empty());
}

TEST_F(OpenSignalTest, OutOfMemoryEndsWithTheFatalBox) {
  TempDir dir;
  RecordingPlatform platform;
  Signal signal;
  Signal::SetAllocatorForTesting([](std::size_t) -> float* { return nullptr; });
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
  ASSERT_TRUE(s.Assign(&one, 1, SignalSource::DataFile));
  ASSERT_TRUE(s.Assign(nullptr, 0, SignalSource::DataFile));
  EXPECT_EQ(s.count(), 0);
}

}  // namespace
}  // namespace tesmar
