/*
 * Runs the movie command, which sweeps a palette offset and writes one BMP per frame into the -o
 * directory. Before any frame is drawn, it announces the frame count and total size on standard
 * error. --max-frames is checked against that count first, so a refused sweep leaves no directory
 * and no frames behind.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "BatchRun.h"
#include "TempDir.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;

// Palette offsets 100, 110, ..., 140 and the frame where the sweep pauses: six frames.
const std::string kSixFrames = "movie --from 100 --to 140 --speed 10 ";

int FramesIn(const std::filesystem::path& dir) {
  // A refused run never creates the directory, so a missing one counts as zero frames.
  if (!std::filesystem::exists(dir)) return 0;
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

TEST(BatchMovie, SaysTheFrameCountAndSizeBeforeTheFrames) {
  TempDir dir;
  const auto frames = dir.path() / "frames";
  const BatchOutcome r = RunBatch(kSixFrames + "-o " + Quote(frames.string()) + " " +
                                  Quote(SourceFile("samples/henon_x.dat")));
  ASSERT_EQ(r.status, 0) << r.err;
  // Six 423 x 423 BMP files of 538 110 bytes.
  EXPECT_EQ(r.err, "info: 6 frames, 3 MB\n");
  // rfind from position 0 tests that standard output starts with the first frame's line.
  EXPECT_EQ(r.out.rfind("frame: 0 value: 100\n", 0), 0u) << r.out;
  EXPECT_EQ(FramesIn(frames), 6);
}

TEST(BatchMovie, MaxFramesRefusesALongerSweepBeforeWritingAny) {
  TempDir dir;
  const std::string sample = Quote(SourceFile("samples/henon_x.dat"));
  const struct {
    std::string limit;
    int status;
    std::string err;
    int written;
  } cases[] = {
      {"--max-frames 6", 0, "info: 6 frames, 3 MB\n", 6},
      {"--max-frames 5", 1,
       "error: The sweep has 6 frames, more than --max-frames 5; narrow --from and --to or raise "
       "--speed.\n",
       0},
      {"--max-frames 0", 2, "error: option '--max-frames' needs a whole number of at least 1", 0},
      {"--max-frames many", 2, "error: option '--max-frames' needs a whole number", 0},
  };
  int run = 0;
  for (const auto& c : cases) {
    // A fresh directory per case, so frames from one case cannot be counted in another.
    const auto frames = dir.path() / std::to_string(run++);
    const BatchOutcome r =
        RunBatch(kSixFrames + c.limit + " -o " + Quote(frames.string()) + " " + sample);
    EXPECT_EQ(r.status, c.status) << c.limit << "\n" << r.err;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.limit;
    // Standard output has frame lines only when the run succeeds.
    EXPECT_EQ(c.status == 0, !r.out.empty()) << c.limit;
    EXPECT_EQ(FramesIn(frames), c.written) << c.limit;
  }
  EXPECT_NE(RunBatch("movie --help").out.find("--max-frames N"), std::string::npos);
}

}  // namespace
}  // namespace tesmar
