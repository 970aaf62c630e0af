/*
 * Runs the batch tool's denoise command on the shipped samples and checks what reaches the user.
 * Every test goes through Denoise, which puts the command name in front, and then compares the
 * exit status, standard output, standard error or the -o file as text. The result starts with a
 * Model Parameters block with CRLF line ends that echoes the settings, followed by the corrected
 * series. The noise_change field goes to standard error without -o and to standard output with it.
 * Out-of-range values are clamped with one warning per option, and malformed options exit 2 with
 * nothing on standard output.
 */
#include <gtest/gtest.h>

#include "BatchRun.h"
#include "TempDir.h"
#include "engine/prediction/NoiseReduction.h"

namespace tesmar {
namespace {

using namespace tesmar::testing;

BatchOutcome Denoise(const std::string& args) {
  return testing::RunBatch("denoise " + args);
}

TEST(DenoiseCli, OptionsReachTheResultFileAndTheNoiseChangeFollowsIt) {
  const std::string sample = Quote(SourceFile("samples/henon_x.dat"));

  const BatchOutcome plain = Denoise(sample);
  ASSERT_EQ(plain.status, 0) << plain.err;
  // The block is found at position 0, so the result begins with it, and it shows the default
  // settings.
  EXPECT_EQ(plain.out.find("Model Parameters\r\n---------------------------\r\n\r\n"
                           "Dimension:, 3\r\nDelay:, 10\r\nKernel Type:, Uniform\r\n"
                           "Distance Type:, Euclidean\r\nNumber Of Neighbors:, 10\r\n"
                           "Adjustments:, none\r\n"),
            0u);
  EXPECT_NE(plain.out.find("Time Index,Original Value,Value After Noise Reduction\r\n1,"),
            std::string::npos);
  // The sample's noise is reduced with the defaults: a negative change.
  EXPECT_EQ(plain.err.substr(0, 15), "noise_change: -") << plain.err;

  TempDir dir;
  const std::string csv = (dir.path() / "nr.csv").string();
  // With -o the result leaves standard output, which then holds exactly one field, noise_change,
  // and standard error stays empty.
  const BatchOutcome r = Denoise(
      "--dimension 2 --delay 1 --kernel gaussian --distance manhattan --neighbors 7 "
      "--single-orbit -o " +
      Quote(csv) + " " + sample);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadBytes(csv).find("Dimension:, 2\r\nDelay:, 1\r\nKernel Type:, Gaussian\r\n"
                                "Distance Type:, Manhattan (Block)\r\nNumber Of Neighbors:, 7\r\n"
                                "Adjustments:, single neighbor from each orbit\r\n"),
            std::string::npos);
  EXPECT_EQ(testing::Fields(r.out).size(), 1u) << r.out;
  EXPECT_TRUE(testing::Fields(r.out).contains("noise_change")) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(DenoiseCli, OutOfRangeValuesAreBroughtIntoRangeAndWarningsDoNotStop) {
  const std::string sample = SourceFile("samples/logistic.dat");
  // The neighbors bar is 1..n-1 for the sample's n values, so the expected texts are built from n
  // rather than from a fixed count.
  const int n = testing::LoadSeries(sample).count();
  // Dimension 1 leaves N - 2 candidates; the bar's maximum N - 1 is one too many.
  const BatchOutcome r = Denoise("--dimension 0 --delay 500 --neighbors 999999 " + Quote(sample));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Dimension:, 1\r\nDelay:, 100\r\nKernel Type:, Uniform\r\n"
                       "Distance Type:, Euclidean\r\nNumber Of Neighbors:, " +
                       std::to_string(n - 1) + "\r\n"),
            std::string::npos);
  // The warnings come in option order and are followed by the too-few-neighbors warning; the run
  // still exits 0, and the noise_change field closes standard error with 0.00.
  EXPECT_EQ(r.err,
            "warning: --dimension 0 is outside 1..100; 1 is used\n"
            "warning: --delay 500 is outside 1..100; 100 is used\n"
            "warning: --neighbors 999999 is outside 1.." +
                std::to_string(n - 1) + "; " + std::to_string(n - 1) +
                " is used\n"
                "warning: " +
                prediction::kTooFewNeighborsText + "\nnoise_change: 0.00\n");
}

// Usage errors exit 2 with empty standard output; only the start of standard error is compared, so
// each expected text is a prefix.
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
