/*
 * Runs the histogram command through the batch tool and checks its CRLF result: a parameter block
 * followed by a Time Lag, Percent Recurrence table with one row per lag. The Histogram helper puts
 * the command name in front. The tests cover the defaults, every option written to a file, the
 * clamping of out-of-range values, and the error texts with their exit statuses. Analysis failures
 * exit 1 and malformed options exit 2, and in both cases standard output stays empty.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "BatchRun.h"
#include "TempDir.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;

BatchOutcome Histogram(const std::string& args) {
  return testing::RunBatch("histogram " + args);
}

TEST(BatchHistogram, WritesTheWindowsResultFile) {
  const std::string sample = SourceFile("samples/noisy_sine.dat");
  // Defaults, to standard output: 4000 points give 500 lags.
  const BatchOutcome plain = Histogram(Quote(sample));
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
  EXPECT_NE(
      plain.out.find("Dimension:, 3\r\nDelay:, 10\r\nFirst Point:, 1\r\nLast Point:, 4000\r\n"),
      std::string::npos);
  // Rows run up to lag 500 and stop there: the 500 row exists and no 501 row follows.
  EXPECT_NE(plain.out.find("\r\n500,"), std::string::npos);
  EXPECT_EQ(plain.out.find("\r\n501,"), std::string::npos);

  // Every option, to a file.
  TempDir dir;
  const std::string csv = (dir.path() / "h.csv").string();
  // With -o every row goes to the file and standard output stays empty; --max-lag 60 ends the
  // table at lag 60.
  const BatchOutcome r = Histogram(
      "--dimension 2 --delay 5 --first 11 --last 3990 --norm max --radius-step 12 "
      "--rescaling mean --max-lag 60 -o " +
      Quote(csv) + " " + Quote(sample));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string text = ReadBytes(csv);
  EXPECT_NE(text.find("Dimension:, 2\r\nDelay:, 5\r\nFirst Point:, 11\r\nLast Point:, 3990\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("Time Lag,Percent Recurrence\r\n1,"), std::string::npos);
  EXPECT_NE(text.find("\r\n60,"), std::string::npos);
  EXPECT_EQ(text.find("\r\n61,"), std::string::npos);
  EXPECT_NE(text, plain.out);
}

TEST(BatchHistogram, OutOfRangeValuesAreBroughtIntoRange) {
  const BatchOutcome r = Histogram(
      "--dimension 99 --delay 0 --first -5 --last 99999 --max-lag 100000 "
      "--radius-step 80 " +
      Quote(SourceFile("samples/logistic.dat")));
  ASSERT_EQ(r.status, 0) << r.err;
  // Dimension 99 becomes 50, delay 0 becomes 1, first -5 becomes 1, and last 99999 becomes the
  // series length, 2000 points here.
  EXPECT_NE(r.out.find("Dimension:, 50\r\nDelay:, 1\r\nFirst Point:, 1\r\nLast Point:, 2000\r\n"),
            std::string::npos);
  // At most 500 lags; radius step 51 reaches past every distance.
  EXPECT_TRUE(r.out.ends_with("\r\n499,100.00\r\n500,100.00\r\n"));
}

TEST(BatchHistogram, ErrorsAndUsage) {
  TempDir dir;
  const std::string sample = Quote(SourceFile("samples/henon_x.dat"));
  // The folder none is never created, so opening this result file fails with the system's
  // no-such-file reason appended to the message.
  const std::string missing = (dir.path() / "none" / "h.csv").string();
  const struct {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {"--last 120 " + sample, 1,
       "error: There is not enough data for analysis. Either your signal is too short, or you "
       "selected a too narrow range between the first and the last data point, or the time delay "
       "and embedding dimension are too high.\n"},
      {"--first 500 --last 499 " + sample, 1,
       "error: Last data point must be greater or equal to first data point.\n"},
      {"-o " + Quote(missing) + " " + sample, 1,
       "error: Couldn't open file " + missing +
           ". Is it already open? No such file or directory.\n"},
      {Quote((dir.path() / "none.dat").string()), 1, "error: Couldn't open file."},
      {"--norm taxi " + sample, 2, "error: option '--norm' takes euclidean|min|max, not 'taxi'\n"},
      {"--rescaling none " + sample, 2, "error: option '--rescaling' takes"},
      {"--max-lag many " + sample, 2, "error: option '--max-lag' needs a whole number"},
      {"--radius 3 " + sample, 2, "error: unknown option '--radius'\n"},
      {"", 2, "error: no data FILE given\n"},
  };
  for (const auto& c : cases) {
    const BatchOutcome r = Histogram(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    // Only the start of standard error is compared, so an expected text may be a prefix of a
    // longer message.
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
}

// Help exits 0 and names each option the tests above use.
TEST(BatchHistogram, Help) {
  const BatchOutcome r = Histogram("--help");
  EXPECT_EQ(r.status, 0);
  for (const char* option : {"--dimension", "--delay", "--first", "--last", "--norm",
                             "--radius-step", "--rescaling", "--max-lag", "-o"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace tesmar
