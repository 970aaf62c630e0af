#include <gtest/gtest.h>

#include "BatchRun.h"
#include "TempDir.h"
#include "engine/prediction/PredictionOptions.h"
#include "engine/views/NumberFormat.h"

namespace tesmar {
namespace {

namespace p = tesmar::prediction;
using namespace tesmar::testing;

BatchOutcome Predict(const std::string& args) { return testing::RunBatch("predict " + args); }

struct Recorder : p::PredictionSink {
  std::vector<double> actual, predicted, error;
  double rmse = 0, lastError = 0;
  void OnActual(int, double v, bool) override { actual.push_back(v); }
  void OnPredicted(int, double v) override { predicted.push_back(v); }
  void OnErrors(int, double e, double r) override {
    error.push_back(e);
    lastError = e;
    rmse = r;
  }
};

// The window's file for the same settings and series.
std::string Expected(const Signal& signal, const p::PredictionSettings& s, Recorder& r) {
  SilentPlatform quiet;
  p::PredictionRun(signal, s, r, quiet);
  return p::PredictionResultsFile(p::FileParameters(s), s.predictFrom, signal.count(), r.actual,
                                  r.predicted, r.error);
}

TEST(PredictCli, WritesTheWindowsResultFileAndFields) {
  const std::string sample = SourceFile("samples/logistic.dat");
  const Signal signal = testing::LoadSeries(sample);
  ASSERT_EQ(signal.count(), 2000);

  // Defaults: dimension 3, delay 1, train 1..1599, predict 1600..1605 multi-step, nearest
  // neighbour, single neighbour from each orbit.
  p::PredictionSettings d;
  d.m = 3, d.tau = 1, d.trail = 1599, d.oneStep = false, d.kernel = p::KernelType::Tricube;
  d.trainFrom = 1, d.trainTo = 1599, d.predictFrom = 1600, d.predictTo = 1605, d.K = 1;
  d.singleOrbit = true, d.predictor = p::PredictorType::NearestNeighbor;
  d.rbf = p::RbfType::Multiquadric, d.fixedSize = 25;
  Recorder r0;
  const std::string file0 = Expected(signal, d, r0);
  const BatchOutcome plain = Predict(Quote(sample));
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, file0);
  EXPECT_EQ(plain.err, "rmse: " + FormatFixed(r0.rmse, 15, 6) + "\nnormalized_error: " +
                           FormatFixed(r0.lastError, 15, 6) + "\n");

  p::PredictionSettings s = d;
  s.oneStep = true, s.predictor = p::PredictorType::LocallyLinear, s.K = 8, s.m = 2, s.tau = 2;
  s.trainFrom = 101, s.trainTo = 1500, s.predictFrom = 1501, s.predictTo = 1540;
  s.singleOrbit = false, s.distance = p::DistanceType::Manhattan;
  Recorder r1;
  const std::string file1 = Expected(signal, s, r1);
  TempDir dir;
  const std::string csv = (dir.path() / "p.csv").string();
  const BatchOutcome r = Predict(
      "--type one-step --predictor locally-linear --neighbors 8 --dimension 2 --delay 2 "
      "--train-from 101 --train-to 1500 --predict-from 1501 --predict-to 1540 "
      "--no-single-orbit --distance manhattan -o " + Quote(csv) + " " + Quote(sample));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadBytes(csv), file1);
  EXPECT_EQ(testing::Fields(r.out)["rmse"], FormatFixed(r1.rmse, 15, 6));
  EXPECT_EQ(testing::Fields(r.out)["normalized_error"], FormatFixed(r1.lastError, 15, 6));
  EXPECT_EQ(r.err, "");
}

TEST(PredictCli, RangesRulesAndUsage) {
  const std::string sample = Quote(SourceFile("samples/logistic.dat"));
  // Out-of-range values are brought into the window's ranges; nearest neighbour keeps K = 1.
  const BatchOutcome clamped =
      Predict("--dimension 900 --neighbors 50 --predict-to 99999 --fixed-size 0 " + sample);
  ASSERT_EQ(clamped.status, 0) << clamped.err;
  EXPECT_NE(clamped.out.find("Dimension:, 200\r\n"), std::string::npos);
  EXPECT_NE(clamped.out.find("Predicting To:,  3000\r\n"), std::string::npos);
  EXPECT_NE(clamped.out.find("Number Of Neighbors:, 1\r\n"), std::string::npos);
  EXPECT_NE(clamped.out.find("\r\n3000, ,"), std::string::npos);  // past the series: blanks

  const struct {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {"--type one-step --predict-to 2001 " + sample, 1,
       std::string("error: ") + p::kOneStepBeyondEndText + "\n"},
      {"--training dynamic " + sample, 1,
       std::string("error: ") + p::kDynamicMultiStepText + "\n"},
      {"--dimension 1 --distance cosine " + sample, 1,
       std::string("error: ") + p::kCosineNeedsDimensionText + "\n"},
      {"--train-from 500 --train-to 400 " + sample, 1,
       std::string("error: ") + p::kTrainToBeforeFromText + "\n"},
      {"--predictor magic " + sample, 2, "error: "},
      {"", 2, "error: no data FILE given\n"},
  };
  for (const auto& c : cases) {
    const BatchOutcome r = Predict(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
  const BatchOutcome help = Predict("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"--predictor", "--fixed-size", "--no-single-orbit", "rmse",
                           "normalized_error"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace tesmar
