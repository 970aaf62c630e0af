/*
 * Checks the prediction settings logic: validation, the default slider ranges, how model ranges
 * fit a training span, and the results text export. Each validation case starts from one baseline
 * and changes a few fields, so the expected text names the first rule that fails and an empty text
 * means the settings pass. The range test passes one ModelBars value through several FitModelBars
 * calls in a row, so a position clamped by one call carries into the next. The export test turns
 * settings into the display strings of PredictionFileParameters and compares the full CRLF text.
 */
#include <gtest/gtest.h>

#include "engine/prediction/PredictionOptions.h"

namespace tesmar::prediction {
namespace {

// Baseline that passes every rule for a 100-point series: K is 4, exactly m + 1, the smallest
// count the linear-fit predictors accept, so lowering K by one trips that rule.
PredictionSettings Valid() {
  PredictionSettings s;
  s.m = 3;
  s.tau = 1;
  s.trainFrom = 1;
  s.trainTo = 80;
  s.predictFrom = 81;
  s.predictTo = 90;
  s.oneStep = true;
  s.K = 4;
  s.predictor = PredictorType::LocallyLinear;
  return s;
}

TEST(PredictionOptions, ValidationRulesInOrder) {
  const struct {
    const char* name;
    // Mutates a copy of the baseline; several cases set two fields that would each fail a rule,
    // which shows which rule is checked first.
    void (*change)(PredictionSettings&);
    const char* text;
  } cases[] = {
      {"valid", [](PredictionSettings&) {}, ""},
      {"cosine m=1",
       [](PredictionSettings& s) {
         s.distance = DistanceType::Cosine;
         s.m = 1;
         s.trainTo = 0;  // rule 1 comes before rule 2
       },
       kCosineNeedsDimensionText},
      {"correlation m=2 passes rule 1",
       [](PredictionSettings& s) {
         s.distance = DistanceType::Correlation;
         s.m = 2;
         s.K = 3;
       },
       ""},
      {"train to < from",
       [](PredictionSettings& s) {
         s.trainFrom = 10;
         s.trainTo = 9;
       },
       kTrainToBeforeFromText},
      {"train to = from",
       [](PredictionSettings& s) {
         s.trainFrom = 10;
         s.trainTo = 10;
       },
       kNotEnoughTrainingText},
      {"tau 7 fits 1..20",
       [](PredictionSettings& s) {
         s.trainTo = 20;
         // With m 3 the embedding spans (m - 1) x tau = 14 indices here and 16 with tau 8; the
         // training range 1..20 admits the first but not the second.
         s.tau = 7;
       },
       ""},
      {"tau 8 does not",
       [](PredictionSettings& s) {
         s.trainTo = 20;
         s.tau = 8;
       },
       kNotEnoughTrainingText},
      {"predict to < from",
       [](PredictionSettings& s) {
         s.predictTo = 80;
         // K 0 would also fail a later rule; the range message wins because that rule is checked
         // earlier.
         s.K = 0;
       },
       kPredictToBeforeFromText},
      {"predict to = from", [](PredictionSettings& s) { s.predictTo = 81; }, ""},
      {"one step past N", [](PredictionSettings& s) { s.predictTo = 101; }, kOneStepBeyondEndText},
      {"multi-step past N",
       [](PredictionSettings& s) {
         // Only one-step prediction is refused past N = 100; multi-step may run beyond the series.
         s.predictTo = 101;
         s.oneStep = false;
       },
       ""},
      {"dynamic multi-step",
       [](PredictionSettings& s) {
         s.oneStep = false;
         s.dynamic = true;
       },
       kDynamicMultiStepText},
      {"K 0 in percent mode",
       [](PredictionSettings& s) {
         s.K = 0;
         // Percent mode does not excuse a zero neighbour count.
         s.percentMode = true;
       },
       kNoNeighborsText},
      {"linear K < m+1", [](PredictionSettings& s) { s.K = 3; }, kLinearNeedsNeighborsText},
      {"weighted linear K < m+1",
       [](PredictionSettings& s) {
         s.K = 3;
         s.predictor = PredictorType::LocallyWeightedLinear;
       },
       kLinearNeedsNeighborsText},
      {"radial K < m+1",
       [](PredictionSettings& s) {
         s.K = 3;
         s.predictor = PredictorType::RadialBasis;
       },
       kLinearNeedsNeighborsText},
      {"kernel regression K 1",
       [](PredictionSettings& s) {
         s.K = 1;
         // The m + 1 minimum applies to the linear, weighted linear and radial predictors but not
         // to kernel regression.
         s.predictor = PredictorType::KernelRegression;
       },
       ""},
  };
  for (const auto& c : cases) {
    PredictionSettings s = Valid();
    c.change(s);
    // 100 is the series length N that the ranges are checked against.
    EXPECT_EQ(ValidatePrediction(s, 100), c.text) << c.name;
  }
}

TEST(PredictionOptions, DefaultIntervalsFollowTheSeriesLength) {
  // For N = 1000, training ends at 799 and prediction covers 800..805, while predictTo may reach
  // 2N.
  const IntervalBars b = TrainingDefaults(1000);
  EXPECT_EQ(b.trainFrom.maximum, 997);
  EXPECT_EQ(b.trainFrom.position, 1);
  EXPECT_EQ(b.trainTo.maximum, 1000);
  EXPECT_EQ(b.trainTo.position, 799);
  EXPECT_EQ(b.predictFrom.maximum, 1001);
  EXPECT_EQ(b.predictFrom.position, 800);
  EXPECT_EQ(b.predictTo.maximum, 2000);
  EXPECT_EQ(b.predictTo.position, 805);
  EXPECT_EQ(b.trail.maximum, 799);
  EXPECT_EQ(b.trail.position, 799);
  // A tiny series keeps every bar a valid range.
  for (int n : {0, 1, 2, 5}) {
    // Even for N 0 or 1, each bar's position must stay inside its minimum and maximum.
    const IntervalBars t = TrainingDefaults(n);
    for (const Bar& bar : {t.trainFrom, t.trainTo, t.predictFrom, t.predictTo, t.trail}) {
      EXPECT_GE(bar.position, bar.minimum) << n;
      EXPECT_LE(bar.position, bar.maximum) << n;
    }
  }
}

TEST(PredictionOptions, ModelRangesFollowPredictorAndTrainingSpan) {
  // The maxima of 200 and 1000 make the starting positions legal before fitting narrows them.
  ModelBars b = ModelDefaults();
  EXPECT_EQ(b.dimension.position, kDefaultDimension);
  EXPECT_EQ(b.delay.position, kDefaultDelay);
  b.dimension.SetMaximum(200);
  b.dimension.SetPosition(4);
  b.delay.SetMaximum(200);
  b.delay.SetPosition(30);
  b.neighbors.SetMaximum(1000);
  b.neighbors.SetPosition(2);
  FitModelBars(PredictorType::LocallyLinear, 1, 101, b);  // span 100
  EXPECT_EQ(b.dimension.maximum, 50);
  EXPECT_EQ(b.dimension.position, 4);
  EXPECT_EQ(b.delay.maximum, (100 - 4 - 1) / 3);  // 31
  EXPECT_EQ(b.delay.position, 30);
  // The neighbour maximum is the span minus (m - 1) x delay: with m 4, 100 - 3 x 30 = 10.
  EXPECT_EQ(b.neighbors.maximum, 100 - 3 * 30);
  EXPECT_EQ(b.neighbors.minimum, 5);
  EXPECT_EQ(b.neighbors.position, 5);  // raised to m + 1

  FitModelBars(PredictorType::LocallyLinear, 1, 31, b);  // span 30: m stays, delay drops
  EXPECT_EQ(b.dimension.maximum, 15);
  EXPECT_EQ(b.delay.maximum, (30 - 4 - 1) / 3);  // 8
  // Delay position 30 exceeds the new maximum of 8 and is clamped to it; the neighbour maximum
  // becomes 30 - 3 x 8 = 6.
  EXPECT_EQ(b.delay.position, 8);
  EXPECT_EQ(b.neighbors.maximum, 30 - 3 * 8);

  // Nearest neighbour has no m + 1 floor, so the dimension may reach the whole span of 30 and the
  // neighbour count may drop to 1; the delay position of 8 from the previous call is still held.
  FitModelBars(PredictorType::NearestNeighbor, 1, 31, b);
  EXPECT_EQ(b.dimension.maximum, 30);
  EXPECT_EQ(b.delay.maximum, 29 / 3);
  EXPECT_EQ(b.neighbors.minimum, 1);

  b.dimension.SetPosition(1);
  // With m 1 the delay maximum is the span minus 2, which is 998, and the dimension is capped at
  // 200 even though the span would allow more.
  FitModelBars(PredictorType::KernelRegression, 1, 1001, b);
  EXPECT_EQ(b.dimension.maximum, 200);
  EXPECT_EQ(b.delay.maximum, 1000 - 1 - 1);

  // A span too short for any embedding leaves valid ranges at the minimum.
  FitModelBars(PredictorType::RadialBasis, 10, 10, b);
  // A zero span leaves dimension 1 and keeps the neighbour position within its maximum.
  EXPECT_EQ(b.dimension.maximum, 1);
  EXPECT_EQ(b.dimension.position, 1);
  EXPECT_LE(b.neighbors.position, b.neighbors.maximum);
}

TEST(PredictionOptions, ResultFile) {
  PredictionSettings s = Valid();
  s.predictor = PredictorType::KernelRegression;
  s.kernel = KernelType::Tricube;
  s.oneStep = false;
  s.singleOrbit = true;
  // Fields that do not apply to the chosen predictor or mode are written as "Not Applicable".
  PredictionFileParameters p = FileParameters(s);
  EXPECT_EQ(p.kernel, "Tricube");
  EXPECT_EQ(p.rbf, "Not Applicable");
  EXPECT_EQ(p.trail, "Not Applicable");
  EXPECT_EQ(p.fixedSize, "Not Applicable");
  // Rows run from index 99 to 101. Index 101 lies past N = 100, so its actual value is blank, and
  // only the first row shows an error because the error list holds one entry.
  const std::string text = PredictionResultsFile(p, 99, 100, {1.5, 2.25, 3}, {1, 2, 3}, {0.5});
  EXPECT_EQ(text,
            "Model Parameters\r\n---------------------------\r\n\r\n"
            "Dimension:, 3\r\nDelay:, 1\r\nPrediction Type:, multi-step\r\n"
            "Kernel Type:, Tricube\r\nDistance Type:, Euclidean\r\nTraining Set:, Static\r\n"
            "Training From:, 1\r\nTraining To:,  80\r\nTrail Size:, Not Applicable\r\n"
            "Predicting From:, 81\r\nPredicting To:,  90\r\n"
            "Neighborhood Type:,  Number of Neighbors\r\nPercent of Mean Size:, Not Applicable\r\n"
            "Number Of Neighbors:, 4\r\nAdjustments:, single neighbor from each orbit\r\n"
            "Predictor Type, Kernel Regression\r\nRbf Type, Not Applicable\r\n"
            "\r\n\r\nModel Results\r\n---------------------\r\n\r\n"
            "Time Index,Actual Value,Predicted Value,Error (NMSE)\r\n"
            "99,1.5000000,1.0000000,0.5000000\r\n"
            "100,2.2500000,2.0000000, \r\n"  // no error point at this position
            "101, ,3.0000000, \r\n");

  s.predictor = PredictorType::RadialBasis;
  s.rbf = RbfType::ThinPlateSpline;
  s.percentMode = true;
  s.fixedSize = 40;
  s.dynamic = true;
  s.trail = 12;
  s.singleOrbit = false;
  // Percent mode replaces the neighbour count with the fixed size, and the dynamic training set
  // makes the trail size apply.
  p = FileParameters(s);
  EXPECT_EQ(p.kernel, "Not Applicable");
  EXPECT_EQ(p.rbf, "Thin Plate Spline");
  EXPECT_EQ(p.neighbors, "Not Applicable");
  EXPECT_EQ(p.fixedSize, "40");
  EXPECT_EQ(p.trail, "12");
  EXPECT_EQ(p.trainingSet, "Dynamic");
  EXPECT_EQ(p.neighborhoodType, "Percent of mean size");
  EXPECT_EQ(p.adjustments, "none");
  // With empty value lists no rows are written, so the text ends at the column header.
  EXPECT_TRUE(PredictionResultsFile(p, 1, 10, {}, {}, {}).ends_with("Error (NMSE)\r\n"));
}

}  // namespace
}  // namespace tesmar::prediction
