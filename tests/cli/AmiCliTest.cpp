#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "BatchRun.h"
#include "TempDir.h"
#include "engine/diagnostics/MutualInformation.h"
#include "engine/input/OpenSignal.h"
#include "engine/platform/Platform.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;

BatchOutcome Ami(const std::string& args) { return testing::RunBatch("ami " + args); }

// The same curve through the engine, as the window saves it.
diagnostics::AmiResult Compute(const std::string& sample, const diagnostics::AmiSettings& s) {
  const Signal signal = testing::LoadSeries(sample);
  EXPECT_GT(signal.count(), 0);
  return *diagnostics::ComputeAmi(signal, s);
}

std::string File(const diagnostics::AmiSettings& s, const diagnostics::AmiResult& r) {
  return diagnostics::AmiResultFile(std::to_string(s.first), std::to_string(s.last),
                                    std::to_string(s.maxLag), std::to_string(s.detail), r.ami);
}

TEST(AmiCli, WritesTheWindowsResultFileAndTheFirstMinimum) {
  // samples/lorenz_x.dat is the Lorenz x sampled every 0.02 time units: the first minimum that
  // lies between lags 8 and 20 at a step of 0.01 lies between 4 and 10 here.
  const std::string sample = SourceFile("samples/lorenz_x.dat");
  const diagnostics::AmiSettings defaults{1, 5000, 100, 15};
  const auto r0 = Compute(sample, defaults);
  EXPECT_GE(r0.firstMinimum, 4);
  EXPECT_LE(r0.firstMinimum, 10);

  const BatchOutcome plain = Ami(Quote(sample));
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, File(defaults, r0));
  EXPECT_EQ(plain.err, "first_minimum: " + std::to_string(r0.firstMinimum) + "\n");

  TempDir dir;
  const std::string csv = (dir.path() / "a.csv").string();
  const BatchOutcome r = Ami("--first 21 --last 4800 --max-lag 40 --detail 30 -o " + Quote(csv) + " " +
                        Quote(sample));
  ASSERT_EQ(r.status, 0) << r.err;
  const diagnostics::AmiSettings s{21, 4800, 40, 30};
  const auto r1 = Compute(sample, s);
  EXPECT_EQ(ReadBytes(csv), File(s, r1));
  EXPECT_EQ(r.out, "first_minimum: " + std::to_string(r1.firstMinimum) + "\n");
  EXPECT_EQ(r.err, "");
}

TEST(AmiCli, OutOfRangeValuesAreBroughtIntoRange) {
  const BatchOutcome r = Ami("--first -5 --last 99999 --max-lag 1000 --detail 99 " +
                        Quote(SourceFile("samples/logistic.dat")));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("First Point:, 1\r\nLast Point:, 2000\r\nMax Time Lag:, 200\r\n"
                       "Detail:, 30\r\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("\r\n200,"), std::string::npos);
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
       "error: Couldn't open file " + missing + ". Is it already open?\n"},
      {"--detail much " + sample, 2, "error: option '--detail' needs a whole number"},
      {"--delay 3 " + sample, 2, "error: unknown option '--delay'\n"},
      {"", 2, "error: no data FILE given\n"},
  };
  for (const auto& c : cases) {
    const BatchOutcome r = Ami(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
}

TEST(AmiCli, Help) {
  const BatchOutcome r = Ami("--help");
  EXPECT_EQ(r.status, 0);
  for (const char* option : {"--first", "--last", "--max-lag", "--detail", "-o", "first_minimum"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace tesmar
