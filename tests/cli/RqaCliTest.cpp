#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "BatchRun.h"
#include "TempDir.h"
#include "engine/input/OpenSignal.h"
#include "engine/platform/Platform.h"
#include "engine/rqa/Rqa.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;

BatchOutcome Rqa(const std::string& args) { return testing::RunBatch("rqa " + args); }

// The same run through the engine, as the window would save it.
std::string Expected(const std::string& sample, const rqa::RqaSettings& s) {
  const Signal signal = testing::LoadSeries(sample);
  EXPECT_GT(signal.count(), 0);
  std::vector<rqa::RqaEpochResult> results;
  for (int e = 0; e < s.epochs; ++e) results.push_back(*rqa::ComputeRqaEpoch(signal, s, e));
  return rqa::RqaResultFile(s, results);
}

TEST(BatchRqa, WritesTheWindowsResultFileWithItsDefaults) {
  const std::string sample = SourceFile("samples/logistic.dat");  // 2000 values: 19 epochs
  const std::string expected = Expected(sample, rqa::DefaultRqaSettings(2000));
  ASSERT_NE(expected.find("Epochs:, 19\r\n"), std::string::npos);

  TempDir dir;
  const std::string path = (dir.path() / "rqa.csv").string();
  const BatchOutcome toFile = Rqa("-o " + Quote(path) + " " + Quote(sample));
  ASSERT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(toFile.err, "");
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(ReadBytes(path), expected);

  const BatchOutcome toStdout = Rqa(Quote(sample));
  ASSERT_EQ(toStdout.status, 0) << toStdout.err;
  EXPECT_EQ(toStdout.out, expected);
}

TEST(BatchRqa, ValuesAreBroughtIntoRangeAndWritten) {
  const std::string sample = SourceFile("samples/logistic.dat");
  const BatchOutcome r =
      Rqa("--dimension 1 --delay 7 --first-start 20 --first-end 3 --shift 0 --epochs 5 --line 50 "
          "--norm max --rescaling absolute --radius 0.25 " +
          Quote(sample));
  ASSERT_EQ(r.status, 0) << r.err;
  rqa::RqaSettings s;
  s.dimension = 1;
  s.delay = 1;  // dimension 1 fixes the delay
  s.firstStart = 20;
  s.firstEnd = 24;  // at least five points
  s.shift = 0;
  s.epochs = 1;   // shift 0: one epoch
  s.minLine = 4;  // at most first end - first start
  s.norm = 2;
  s.rescaling = rqa::RescaleAbsolute;
  s.radius = 0.25f;
  EXPECT_EQ(r.out, Expected(sample, s));
}

TEST(BatchRqa, ErrorsAndUsage) {
  const std::string sample = Quote(SourceFile("samples/logistic.dat"));
  const struct {
    std::string args;
    int status;
    std::string err;  // the start of standard error
  } cases[] = {
      {"--radius 1,5 " + sample, 1, "error: Radius must be a numerical value.\n"},
      {"--radius nan " + sample, 1, "error: Radius must be a numerical value.\n"},
      {"--norm cosine " + sample, 2, "error: "},
      {"--delay ten " + sample, 2, "error: "},
      {"", 2, "error: "},
      {"'/nonexistent/series.dat'", 1, "error: "},
      {"-o /nonexistent/dir/out.csv " + sample, 1,
       "error: Couldn't open file /nonexistent/dir/out.csv. Is it already open?\n"},
  };
  for (const auto& c : cases) {
    const BatchOutcome r = Rqa(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
}

}  // namespace
}  // namespace tesmar
