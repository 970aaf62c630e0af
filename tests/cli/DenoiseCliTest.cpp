#include <gtest/gtest.h>

#include "BatchRun.h"
#include "TempDir.h"
#include "engine/prediction/NoiseReduction.h"
#include "engine/views/NumberFormat.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;

BatchOutcome Denoise(const std::string& args) { return testing::RunBatch("denoise " + args); }

struct Expected {
  std::string file, change;
};

// The same run through the engine, as the window saves it.
Expected Compute(const Signal& signal, const prediction::NoiseReductionSettings& s) {
  SilentPlatform quiet;
  const auto r = prediction::NoiseReductionRun(signal, s, quiet);
  EXPECT_TRUE(r);
  if (!r) return {};
  return {prediction::NoiseReductionResultFile(
              {std::to_string(s.m), std::to_string(s.tau),
               prediction::kNoiseKernelItems[static_cast<int>(s.kernel)],
               prediction::kNoiseDistanceItems[static_cast<int>(s.distance)],
               std::to_string(s.K), s.singleOrbit},
              signal, r->clean, r->first),
          r->change ? FormatFixed(*r->change, 5, 2) : "undefined"};
}

TEST(DenoiseCli, WritesTheWindowsResultFileAndTheNoiseChange) {
  const std::string sample = SourceFile("samples/henon_x.dat");
  const Signal signal = testing::LoadSeries(sample);
  ASSERT_GT(signal.count(), 100);

  const Expected d = Compute(signal, {});
  const BatchOutcome plain = Denoise(Quote(sample));
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, d.file);
  EXPECT_EQ(plain.err, "noise_change: " + d.change + "\n");
  EXPECT_EQ(d.change[0], '-');  // the sample's noise is reduced with the defaults

  TempDir dir;
  const std::string csv = (dir.path() / "nr.csv").string();
  const BatchOutcome r =
      Denoise("--dimension 2 --delay 1 --kernel gaussian --distance manhattan --neighbors 7 "
              "--single-orbit -o " + Quote(csv) + " " + Quote(sample));
  ASSERT_EQ(r.status, 0) << r.err;
  const Expected e = Compute(signal, {2, 1, 7, prediction::KernelType::Gaussian,
                                      prediction::DistanceType::Manhattan, true});
  EXPECT_EQ(ReadBytes(csv), e.file);
  EXPECT_NE(e.file.find("Adjustments:, single neighbor from each orbit\r\n"), std::string::npos);
  EXPECT_EQ(r.out, "noise_change: " + e.change + "\n");
  EXPECT_EQ(r.err, "");
}

TEST(DenoiseCli, OutOfRangeValuesAreBroughtIntoRangeAndWarningsDoNotStop) {
  const std::string sample = SourceFile("samples/logistic.dat");
  const int n = testing::LoadSeries(sample).count();
  // Dimension 1 leaves N - 2 candidates; the bar's maximum N - 1 is one too many.
  const BatchOutcome r = Denoise("--dimension 0 --delay 500 --neighbors 999999 " + Quote(sample));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Dimension:, 1\r\nDelay:, 100\r\nKernel Type:, Uniform\r\n"
                       "Distance Type:, Euclidean\r\nNumber Of Neighbors:, " +
                       std::to_string(n - 1) + "\r\n"),
            std::string::npos);
  EXPECT_EQ(r.err, std::string("warning: ") + prediction::kTooFewNeighborsText +
                       "\nnoise_change: 0.00\n");
}

TEST(DenoiseCli, ErrorsUsageAndHelp) {
  const std::string sample = Quote(SourceFile("samples/henon_x.dat"));
  const struct {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {"--kernel box " + sample, 2, "error: "},
      {"--delay ten " + sample, 2, "error: option '--delay' needs a whole number"},
      {"--first 3 " + sample, 2, "error: unknown option '--first'\n"},
      {"", 2, "error: no data FILE given\n"},
  };
  for (const auto& c : cases) {
    const BatchOutcome r = Denoise(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
  const BatchOutcome help = Denoise("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--dimension", "--delay", "--kernel", "--distance", "--neighbors",
                             "--single-orbit", "--no-single-orbit", "-o", "noise_change"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace tesmar
