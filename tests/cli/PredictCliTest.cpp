/*
 * Drives the predict command end to end and checks the result table written as CRLF text. Header
 * lines echo every setting, and one row follows per predicted index. Without -o the table goes to
 * standard output and the rmse and normalized_error fields go to standard error. With -o they go
 * to the file and to standard output. Out-of-range settings are clamped instead of refused. Rule
 * violations exit with 1, using the prediction module's message texts, and usage errors exit with
 * 2.
 */
#include <gtest/gtest.h>

#include "BatchRun.h"
#include "TempDir.h"
#include "engine/prediction/PredictionOptions.h"

namespace tesmar {
namespace {

namespace p = tesmar::prediction;
using namespace tesmar::testing;

BatchOutcome Predict(const std::string& args) {
  return testing::RunBatch("predict " + args);
}

// Counts the line endings after the column header, one per row, and returns -1 when the header is
// absent.
int Rows(const std::string& file) {
  const std::string header = "Time Index,Actual Value,Predicted Value,Error (NMSE)\r\n";
  const auto at = file.find(header);
  if (at == std::string::npos) return -1;
  int rows = 0;
  for (auto k = at + header.size(); k < file.size(); ++k) rows += file[k] == '\n';
  return rows;
}

TEST(PredictCli, OptionsReachTheResultFileAndTheFieldsFollowIt) {
  const std::string sample = Quote(SourceFile("samples/logistic.dat"));  // N = 2000

  // Defaults: dimension 3, delay 1, train 1..1599, predict 1600..1605 multi-step, nearest
  // neighbour, single neighbour from each orbit; the fields go to standard error.
  const BatchOutcome plain = Predict(sample);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.out.find("Dimension:, 3\r\nDelay:, 1\r\nPrediction Type:, multi-step\r\n"
                           "Kernel Type:, Not Applicable\r\nDistance Type:, Euclidean\r\n"
                           "Training Set:, Static\r\nTraining From:, 1\r\nTraining To:,  1599\r\n"
                           "Trail Size:, Not Applicable\r\nPredicting From:, 1600\r\n"
                           "Predicting To:,  1605\r\nNeighborhood Type:,  Number of Neighbors\r\n"
                           "Percent of Mean Size:, Not Applicable\r\nNumber Of Neighbors:, 1\r\n"
                           "Adjustments:, single neighbor from each orbit\r\n"
                           "Predictor Type, Nearest Neighbor\r\nRbf Type, Not Applicable\r\n"),
            std::string::npos)
      << plain.out.substr(0, 800);
  // Defaults predict indices 1600 through 1605, which makes six rows.
  EXPECT_EQ(Rows(plain.out), 6);
  const auto fields = testing::Fields(plain.err);
  EXPECT_EQ(fields.size(), 2u) << plain.err;
  EXPECT_TRUE(fields.contains("rmse") && fields.contains("normalized_error")) << plain.err;

  TempDir dir;
  const std::string csv = (dir.path() / "p.csv").string();
  // With -o the table goes to the file, the two fields move to standard output, and standard error
  // stays empty.
  const BatchOutcome r = Predict(
      "--type one-step --predictor locally-linear --neighbors 8 --dimension 2 --delay 2 "
      "--train-from 101 --train-to 1500 --predict-from 1501 --predict-to 1540 "
      "--no-single-orbit --distance manhattan -o " +
      Quote(csv) + " " + sample);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string file = ReadBytes(csv);
  for (const char* line :
       {"Dimension:, 2\r\nDelay:, 2\r\nPrediction Type:, one step\r\n",
        "Distance Type:, Manhattan (Block)\r\n", "Training From:, 101\r\nTraining To:,  1500\r\n",
        "Predicting From:, 1501\r\nPredicting To:,  1540\r\n", "Number Of Neighbors:, 8\r\n",
        "Adjustments:, none\r\nPredictor Type, Locally Linear\r\n"})
    EXPECT_NE(file.find(line), std::string::npos) << line;
  // 1501 through 1540 inclusive gives 40 rows.
  EXPECT_EQ(Rows(file), 40);
  EXPECT_EQ(testing::Fields(r.out).size(), 2u) << r.out;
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
  // Indices past the series' 2000 points still get a row, with blank values.
  EXPECT_NE(clamped.out.find("\r\n3000, ,"), std::string::npos);  // past the series: blanks

  const struct {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {"--type one-step --predict-to 2001 " + sample, 1,
       std::string("error: ") + p::kOneStepBeyondEndText + "\n"},
      {"--training dynamic " + sample, 1, std::string("error: ") + p::kDynamicMultiStepText + "\n"},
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
    // Every failing case leaves standard output empty.
    EXPECT_EQ(r.out, "") << c.args;
  }
  const BatchOutcome help = Predict("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* word :
       {"--predictor", "--fixed-size", "--no-single-orbit", "rmse", "normalized_error"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace tesmar
