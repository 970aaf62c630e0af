/*
 * Runs the batch program's rqa command on the logistic sample and checks its exit status, its
 * standard error and the CSV text it writes, either to a file given by -o or to standard output.
 * Rqa puts the command word in front, so each test passes only options and quoted paths. The tests
 * check the header of settings, including after out-of-range options are brought into range. They
 * check that bad input gives status 1 or 2 with an "error: " line and empty output, and that the
 * epoch count follows the data rather than a fixed limit.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "BatchRun.h"
#include "TempDir.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;

// Every test goes through this helper, so the command word is added in one place; args must
// already carry their own quoting.
BatchOutcome Rqa(const std::string& args) {
  return testing::RunBatch("rqa " + args);
}

TEST(BatchRqa, WritesTheResultFileWithTheWindowsDefaults) {
  const std::string sample = SourceFile("samples/logistic.dat");  // 2000 values: 19 epochs
  TempDir dir;
  const std::string path = (dir.path() / "rqa.csv").string();
  // With -o the whole result goes to the file, so standard output and standard error must both
  // stay empty.
  const BatchOutcome toFile = Rqa("-o " + Quote(path) + " " + Quote(sample));
  ASSERT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(toFile.err, "");
  EXPECT_EQ(toFile.out, "");
  const std::string text = ReadBytes(path);
  // No options are given, so this header shows the defaults; each line ends in CRLF and an empty
  // line closes the header.
  EXPECT_TRUE(text.starts_with(
      "Dimension:, 3\r\nDelay:, 10\r\nFirst epoch start:, 1\r\nFirst epoch end:, 100\r\n"
      "Data shift:, 100\r\nEpochs:, 19\r\nMethod:, Euclidean\r\nRadius:, 1.500000\r\n"
      "Rescaling:, Mean\r\nLine:, 10\r\n\r\n"))
      << text;
  // Row 19 starts at 1801 = 1 + 18 * 100, the first start plus eighteen shifts of 100.
  EXPECT_NE(text.find("\r\n19,1801,"), std::string::npos);

  const BatchOutcome toStdout = Rqa(Quote(sample));
  ASSERT_EQ(toStdout.status, 0) << toStdout.err;
  // Without -o the same bytes go to standard output, so the whole file text is compared, not just
  // its start.
  EXPECT_EQ(toStdout.out, text);
}

TEST(BatchRqa, ValuesAreBroughtIntoRangeAndWritten) {
  const std::string sample = SourceFile("samples/logistic.dat");
  const BatchOutcome r =
      Rqa("--dimension 1 --delay 7 --first-start 20 --first-end 3 --shift 0 --epochs 5 --line 50 "
          "--norm max --rescaling absolute --radius 0.25 " +
          Quote(sample));
  ASSERT_EQ(r.status, 0) << r.err;
  // Dimension 1 fixes the delay, an epoch has at least five points, shift 0 gives one epoch, and
  // the line is at most first end - first start.
  EXPECT_TRUE(r.out.starts_with(
      "Dimension:, 1\r\nDelay:, 1\r\nFirst epoch start:, 20\r\nFirst epoch end:, 24\r\n"
      "Data shift:, 0\r\nEpochs:, 1\r\nMethod:, Max\r\nRadius:, 0.250000\r\n"
      "Rescaling:, Absolute\r\nLine:, 4\r\n\r\n"))
      << r.out;
  EXPECT_NE(r.out.find("Trend\r\n1,20,"), std::string::npos);
  // Ten setting lines, the empty line, the column line and one epoch row give 13 newlines.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 13);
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
       "error: Couldn't open file /nonexistent/dir/out.csv. Is it already open? No such file or "
       "directory.\n"},
  };
  for (const auto& c : cases) {
    const BatchOutcome r = Rqa(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    // Only the start of standard error is fixed; cases that give just "error: " leave the rest of
    // the message free.
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
}

TEST(BatchRqa, EpochsAreNotCappedAtTheWindowsThousand) {
  const std::string sample = Quote(SourceFile("samples/logistic.dat"));
  // Epochs of 1..50 shifted by 1 over 2000 values: 1941 fit.
  const BatchOutcome all = Rqa("--first-end 50 --shift 1 --dimension 2 --delay 10 " + sample);
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_NE(all.out.find("Epochs:, 1941\r\n"), std::string::npos);
  // The last epoch starts at 1941; with dimension 2 and delay 10 its points reach 1941 + 49 + 10 =
  // 2000, the end of the series.
  EXPECT_NE(all.out.find("\r\n1941,1941,"), std::string::npos);
  const BatchOutcome asked =
      Rqa("--first-end 50 --shift 1 --dimension 2 --delay 10 --epochs 1500 " + sample);
  ASSERT_EQ(asked.status, 0) << asked.err;
  EXPECT_NE(asked.out.find("Epochs:, 1500\r\n"), std::string::npos);
  // Twelve header and column lines plus one row per epoch; asking for 1500 keeps fewer epochs than
  // the 1941 that fit.
  EXPECT_EQ(std::count(asked.out.begin(), asked.out.end(), '\n'), 12 + 1500);
}

}  // namespace
}  // namespace tesmar
