/*
 * Runs the ami command of the batch program through a shell. It checks the header values after
 * out-of-range options are clamped, the exit status and stderr for each kind of bad input, and
 * that help names every option.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "BatchRun.h"
#include "TempDir.h"
#include "engine/diagnostics/MutualInformation.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;

// Every call prefixes the ami subcommand and passes the arguments to the shell as they stand.
BatchOutcome Ami(const std::string& args) {
  return testing::RunBatch("ami " + args);
}

TEST(AmiCli, OutOfRangeValuesAreBroughtIntoRange) {
  // Per the expected header, first −5 becomes 1, last 99999 becomes 2000, max-lag 1000 becomes 200
  // and detail 99 becomes 30. Header lines end in CR LF.
  const BatchOutcome r = Ami("--first -5 --last 99999 --max-lag 1000 --detail 99 " +
                             Quote(SourceFile("samples/logistic.dat")));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("First Point:, 1\r\nLast Point:, 2000\r\nMax Time Lag:, 200\r\n"
                       "Detail:, 30\r\n"),
            std::string::npos);
  // A result row for lag 200 shows the clamped lag is the one actually computed.
  EXPECT_NE(r.out.find("\r\n200,"), std::string::npos);
  // The lower bounds are checked too: max-lag 0 becomes 1 and detail −3 becomes 0.
  EXPECT_NE(Ami("--max-lag 0 --detail -3 " + Quote(SourceFile("samples/logistic.dat")))
                .out.find("Max Time Lag:, 1\r\nDetail:, 0\r\n"),
            std::string::npos);
}

TEST(AmiCli, ErrorsAndUsage) {
  TempDir dir;
  const std::string sample = Quote(SourceFile("samples/henon_x.dat"));
  const std::string missing = (dir.path() / "none" / "a.csv").string();
  const std::string flat = (dir.path() / "flat.dat").string();
  {
    std::ofstream f(flat);
    // Only a leading stretch of the file is constant; the last values rise, so the whole series is
    // not flat.
    for (int k = 0; k < 600; ++k) f << (k < 590 ? 1.5 : k) << "\n";  // points 1..589 equal
  }
  const struct {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {"--first 500 --last 499 " + sample, 1,
       "error: Last data point must be greater or equal to first data point.\n"},
      {"--first 100 --last 201 " + sample, 1,  // l - f = M + 1
       "error: There is not enough data for analysis. Either your signal is too short, or you "
       "selected a too narrow range between the first and the last data point, or the maximum "
       "lag value is too high.\n"},
      {"--max-lag 10 " + Quote(flat), 1, std::string("error: ") + diagnostics::kAmiConstantText},
      {"-o " + Quote(missing) + " " + sample, 1,
       "error: Couldn't open file " + missing +
           ". Is it already open? No such file or directory.\n"},
      {"--detail much " + sample, 2, "error: option '--detail' needs a whole number"},
      {"--delay 3 " + sample, 2, "error: unknown option '--delay'\n"},
      {"", 2, "error: no data FILE given\n"},
  };
  // Status 1 marks a failed run and 2 a usage error. In every case nothing may reach stdout.
  for (const auto& c : cases) {
    const BatchOutcome r = Ami(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    // Only a prefix of stderr is compared, so the text may go on past the expected message.
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
}

TEST(AmiCli, Help) {
  const BatchOutcome r = Ami("--help");
  EXPECT_EQ(r.status, 0);
  // The help must also mention first_minimum alongside the options.
  for (const char* option : {"--first", "--last", "--max-lag", "--detail", "-o", "first_minimum"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace tesmar
