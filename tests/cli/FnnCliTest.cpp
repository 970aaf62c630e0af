/*
 * Drives the fnn command through the batch tool and checks the parameter block of its CRLF result,
 * its fields and its failures. Fnn puts the command name in front; without -o the fields go to
 * standard error. Each out-of-range option is clamped to its bar, and engine error texts are
 * compared through the constants they share with the engine.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "BatchRun.h"
#include "engine/diagnostics/FalseNearestNeighbors.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;

BatchOutcome Fnn(const std::string& args) {
  return testing::RunBatch("fnn " + args);
}

// The options reach the result file; the fields go to standard error (GoldenToFile checks -o).
TEST(FnnCli, WritesTheResultFileAndFields) {
  const std::string sample = Quote(SourceFile("samples/henon_x.dat"));
  const std::string options = "--min-dimension 1 --max-dimension 4 --delay 1 --speed 1 ";
  const BatchOutcome plain = Fnn(options + sample);
  ASSERT_EQ(plain.status, 0) << plain.err;
  // With these options the henon sample's optimal dimension is 2; both fields are on standard
  // error because no -o was given.
  EXPECT_TRUE(plain.err.starts_with("optimal_dimension: 2\npercent_false: ")) << plain.err;
  EXPECT_TRUE(plain.out.starts_with("Parameters\r\n")) << plain.out;
  EXPECT_NE(plain.out.find("Min Dimension:, 1\r\nMax Dimension:, 4\r\nTime Delay:, 1\r\n"
                           "Speed vs. Accuracy:, 1\r\n"),
            std::string::npos);
}

TEST(FnnCli, OutOfRangeValuesAreBroughtIntoRange) {
  const std::string sample = Quote(SourceFile("samples/henon_x.dat"));
  // Dimensions and delay below 1 become 1 and speed 99 becomes 30, so a maximum of -4 ends up
  // equal to the minimum instead of raising the order error.
  const BatchOutcome low =
      Fnn("--min-dimension 0 --max-dimension -4 --delay -3 --speed 99 " + sample);
  ASSERT_EQ(low.status, 0) << low.err;
  EXPECT_NE(low.out.find("Min Dimension:, 1\r\nMax Dimension:, 1\r\nTime Delay:, 1\r\n"
                         "Speed vs. Accuracy:, 30\r\n"),
            std::string::npos);
  const BatchOutcome high = Fnn("--min-dimension 250 --max-dimension 250 --delay 1 " + sample);
  ASSERT_EQ(high.status, 0) << high.err;
  EXPECT_NE(high.out.find("Min Dimension:, 100\r\nMax Dimension:, 100\r\n"), std::string::npos);
  // Dimension 250 is clamped to 100, and the table really holds a row for dimension 100.
  EXPECT_NE(high.out.find("\r\n100,"), std::string::npos);
}

TEST(FnnCli, ErrorsAndUsage) {
  const std::string sample = Quote(SourceFile("samples/henon_x.dat"));
  const struct {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {"--min-dimension 5 --max-dimension 4 " + sample, 1,
       std::string("error: ") + diagnostics::kFnnOrderText + "\n"},
      {"--max-dimension 100 --delay 30 " + sample, 1,
       std::string("error: ") + diagnostics::kFnnTooShortText + "\n"},
      {"--speed fast " + sample, 2, "error: option '--speed' needs a whole number"},
      {"--radius 3 " + sample, 2, "error: unknown option '--radius'\n"},
  };
  // A failure of either kind must leave standard output empty.
  for (const auto& c : cases) {
    const BatchOutcome r = Fnn(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_TRUE(r.err.starts_with(c.err)) << c.args << "\n" << r.err;
    if (c.status != 0) {
      EXPECT_EQ(r.out, "") << c.args;
    }
  }
}

}  // namespace
}  // namespace tesmar
