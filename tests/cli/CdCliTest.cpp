/*
 * Runs the cd command of the batch program. It checks that options reach the result header, that
 * out-of-range values are clamped, and the exit status and stderr for each kind of bad input.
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

BatchOutcome Cd(const std::string& args) {
  return testing::RunBatch("cd " + args);
}

// The options reach the result file and nothing else is printed (GoldenToFile checks -o).
TEST(CdCli, WritesTheResultFile) {
  const std::string sample = Quote(SourceFile("samples/henon_x.dat"));
  // The header lists Max Radius before Speed vs. Accuracy, the reverse of the option order here.
  const std::string options = "--min-dimension 2 --max-dimension 5 --delay 1 --speed 3 --radius 6 ";
  const BatchOutcome plain = Cd(options + sample);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
  EXPECT_NE(plain.out.find("Min Dimension:, 2\r\nMax Dimension:, 5\r\nTime Delay:, 1\r\n"
                           "Max Radius:, 6\r\nSpeed vs. Accuracy:, 3\r\n"),
            std::string::npos);
  // A table row for dimension 2 and another for 5 show each dimension from min to max is written.
  EXPECT_NE(plain.out.find("Embedding Dimension,Correlation Dimension\r\n2,"), std::string::npos);
  EXPECT_NE(plain.out.find("\r\n5,"), std::string::npos);
}

TEST(CdCli, OutOfRangeValuesAreBroughtIntoRange) {
  // Per the expected header, min-dimension 0 becomes 1, max-dimension 50 becomes 20, delay 0
  // becomes 1, radius −4 becomes 1 and speed 99 becomes 25.
  const BatchOutcome r =
      Cd("--min-dimension 0 --max-dimension 50 --delay 0 --speed 99 --radius -4 " +
         Quote(SourceFile("samples/lorenz_x.dat")));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Min Dimension:, 1\r\nMax Dimension:, 20\r\nTime Delay:, 1\r\nMax Radius:, "
                       "1\r\nSpeed vs. Accuracy:, 25\r\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("\r\n20,"), std::string::npos);
}

TEST(CdCli, ErrorsAndUsage) {
  TempDir dir;
  const std::string sample = Quote(SourceFile("samples/henon_x.dat"));
  const std::string missing = (dir.path() / "none" / "cd.csv").string();
  // Four values 1 apart over a span of 2: the closest pairs lie in bin 25.
  const std::string spread = (dir.path() / "spread.dat").string();
  // The stream is a temporary, so the file is flushed and closed before cd reads it.
  std::ofstream(spread) << "0\n1\n2\n3\n";
  // Each case holds the arguments, the expected status (1 for an analysis or file error, 2 for a
  // usage error) and a piece of stderr.
  const struct {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {"--min-dimension 6 --max-dimension 5 " + sample, 1,
       "error: Maximum embedding dimension should be greater or equal to minimum embeddin "
       "dimension.\n"},
      {"--max-dimension 20 --delay 100 " + Quote(SourceFile("samples/logistic.dat")), 1,
       "error: There is not enough data for analysis. Either your data file is too short, time "
       "delay is too high, or maximum embedding dimension is too high.\n"},
      {"--radius 30 --max-dimension 1 --delay 1 " + Quote(spread), 1,
       "error: The length of the signal is too short to calculate correlation dimension.\n"},
      {"-o " + Quote(missing) + " " + sample, 1,
       "error: Couldn't open file " + missing +
           ". Is it already open? No such file or directory.\n"},
      {"--speed fast " + sample, 2, "error: option '--speed' needs a whole number"},
      {"--dimension 3 " + sample, 2, "error: unknown option '--dimension'\n"},
      {"", 2, "error: no data FILE given\n"},
  };
  // Every failing case must also leave stdout empty.
  for (const auto& c : cases) {
    const BatchOutcome r = Cd(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    // Unlike the prefix match in AmiCli, the expected text may appear anywhere in stderr.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.args;
  }
}

}  // namespace
}  // namespace tesmar
