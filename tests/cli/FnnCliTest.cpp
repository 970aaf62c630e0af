#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "BatchRun.h"
#include "TempDir.h"
#include "engine/diagnostics/FalseNearestNeighbors.h"
#include "engine/input/OpenSignal.h"
#include "engine/platform/Platform.h"
#include "engine/views/NumberFormat.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;

BatchOutcome Fnn(const std::string& args) { return testing::RunBatch("fnn " + args); }

// The result file the window would save after the same run, and its two fields.
std::pair<std::string, std::string> Expected(const std::string& sample,
                                             const diagnostics::FnnSettings& s) {
  const Signal signal = testing::LoadSeries(sample);
  EXPECT_GT(signal.count(), 0);
  const auto r = diagnostics::ComputeFalseNearestNeighbors(signal, s);
  if (!r) return {};
  return {diagnostics::FnnResultFile(std::to_string(s.minDimension),
                                     std::to_string(s.maxDimension), std::to_string(s.delay),
                                     std::to_string(s.speed), s.minDimension, r->percent),
          "optimal_dimension: " + std::to_string(r->bestDimension) +
              "\npercent_false: " + FormatFixed(r->bestPercent, 15, 2) + "\n"};
}

TEST(FnnCli, WritesTheWindowsResultFileAndFields) {
  const std::string sample = SourceFile("samples/henon_x.dat");
  // Defaults, result to standard output, fields to standard error.
  const BatchOutcome plain = Fnn(Quote(sample));
  ASSERT_EQ(plain.status, 0) << plain.err;
  const auto [defaults, defaultFields] = Expected(sample, {1, 10, 10, 10});
  EXPECT_EQ(plain.out, defaults);
  EXPECT_EQ(plain.err, defaultFields);

  // Every option, to a file: the fields go to standard output. Hénon x needs two dimensions.
  TempDir dir;
  const std::string csv = (dir.path() / "f.csv").string();
  const BatchOutcome r = Fnn("--min-dimension 1 --max-dimension 4 --delay 1 --speed 1 -o " +
                        Quote(csv) + " " + Quote(sample));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto [text, fields] = Expected(sample, {1, 4, 1, 1});
  std::ifstream in(csv, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
  EXPECT_EQ(r.out, fields);
  EXPECT_TRUE(r.out.starts_with("optimal_dimension: 2\n")) << r.out;
  EXPECT_NE(text.find("Min Dimension:, 1\r\nMax Dimension:, 4\r\nTime Delay:, 1\r\n"
                      "Speed vs. Accuracy:, 1\r\n"),
            std::string::npos);
}

TEST(FnnCli, OutOfRangeValuesAreBroughtIntoRange) {
  const std::string sample = Quote(SourceFile("samples/henon_x.dat"));
  const BatchOutcome low = Fnn("--min-dimension 0 --max-dimension -4 --delay -3 --speed 99 " + sample);
  ASSERT_EQ(low.status, 0) << low.err;
  EXPECT_NE(low.out.find("Min Dimension:, 1\r\nMax Dimension:, 1\r\nTime Delay:, 1\r\n"
                         "Speed vs. Accuracy:, 30\r\n"),
            std::string::npos);
  const BatchOutcome high = Fnn("--min-dimension 250 --max-dimension 250 --delay 1 " + sample);
  ASSERT_EQ(high.status, 0) << high.err;
  EXPECT_NE(high.out.find("Min Dimension:, 100\r\nMax Dimension:, 100\r\n"), std::string::npos);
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
