/*
 * Runs the batch program's ste command on sample series and checks the lines it prints: one per
 * dimension and delay pair, as "dim: D delay: T entropy: E", each ending in CRLF. Each option
 * outside its range is replaced and reported with a warning on standard error before the data
 * length is checked. A failed length check gives status 1 and no output. Option and usage errors
 * give status 2, and --help names the options.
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

// Puts the command word in front so each test passes only options and quoted paths.
BatchOutcome Ste(const std::string& args) {
  return testing::RunBatch("ste " + args);
}

// The window's list, dimension outer and delay fastest (GoldenToFile checks -o).
TEST(SteCli, ListsTheWindowsLines) {
  const std::string sample = Quote(SourceFile("samples/henon_x.dat"));
  const std::string options = "--first 7 --last 400 --max-dimension 3 --max-delay 5 ";
  const BatchOutcome plain = Ste(options + sample);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
  EXPECT_TRUE(plain.out.starts_with("dim: 1 delay: 1 entropy: "));
  // Delay 2 follows delay 1 within dimension 1, so the delay varies fastest.
  EXPECT_NE(plain.out.find("\r\ndim: 1 delay: 2 entropy: "), std::string::npos);
  // The last pair is the max dimension 3 with the max delay 5.
  EXPECT_NE(plain.out.find("\r\ndim: 3 delay: 5 entropy: "), std::string::npos);
  EXPECT_TRUE(plain.out.ends_with("\r\n"));
}

TEST(SteCli, OutOfRangeValuesAreBroughtIntoRange) {
  // Max dimension 1 -> 2, max delay 0 -> 1, first 0 -> 1; last 3 leaves no k step: E = 0.
  const BatchOutcome r = Ste("--first 0 --last 3 --max-dimension 1 --max-delay 0 " +
                             Quote(SourceFile("samples/logistic.dat")));
  ASSERT_EQ(r.status, 0) << r.err;
  // Only dimension 1 and the clamped max dimension 2 are listed, each at the single delay 1.
  EXPECT_EQ(r.out, "dim: 1 delay: 1 entropy: 0\r\ndim: 2 delay: 1 entropy: 0\r\n");
  // Last 99999 -> 5000 and max delay 900 -> 200 reach past the 5000 Lorenz points.
  const BatchOutcome far = Ste("--last 99999 --max-delay 900 --max-dimension 2 " +
                               Quote(SourceFile("samples/lorenz_x.dat")));
  EXPECT_EQ(far.status, 1);
  // Both warnings come before the error, and the command stops with status 1.
  EXPECT_EQ(far.err,
            "warning: --last 99999 is outside 1..5000; 5000 is used\n"
            "warning: --max-delay 900 is outside 1..200; 200 is used\n"
            "error: The options need data points 2 to 5201, but the series has 5000 points. "
            "Choose a smaller last point, max dimension or max delay.\n");
  EXPECT_EQ(far.out, "");
}

TEST(SteCli, ErrorsAndUsage) {
  TempDir dir;
  const std::string sample = Quote(SourceFile("samples/henon_x.dat"));
  // The file sits in a directory that does not exist, so opening it for output fails.
  const std::string missing = (dir.path() / "none" / "ste.txt").string();
  const struct {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {"-o " + Quote(missing) + " --last 10 " + sample, 1,
       "error: Couldn't open file " + missing +
           ". Is it already open? No such file or directory.\n"},
      {Quote((dir.path() / "none.dat").string()), 1, "error: Couldn't open file."},
      {"--max-delay x " + sample, 2, "error: option '--max-delay' needs a whole number"},
      {"--delay 3 " + sample, 2, "error: unknown option '--delay'\n"},
      {"", 2, "error: no data FILE given\n"},
  };
  for (const auto& c : cases) {
    const BatchOutcome r = Ste(c.args);
    // Status 1 for files that cannot be opened, 2 for bad or unknown options and a missing FILE.
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
  // --help succeeds on its own, with no data file given.
  const BatchOutcome help = Ste("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--first", "--last", "--max-dimension", "--max-delay", "-o OUT.txt"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace tesmar
