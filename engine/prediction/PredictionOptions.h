#pragma once
// Prediction as an analysis module: the defaults, the ranges the scroll bars keep consistent
// with the series and with each other, the validation that precedes a run, and the result file
// of Save Data. The window and the batch command both take them from here.

#include <optional>
#include <string>
#include <vector>

#include "engine/prediction/Predictors.h"

namespace tesmar::prediction {

// Defaults of the options the window leaves to us. An embedding of three delays one apart is
// the usual starting point for a short-term forecast; the last fifth of the series is kept
// for prediction.
inline constexpr int kDefaultDimension = 3;
inline constexpr int kDefaultDelay = 1;
inline constexpr double kPredictFromFraction = 0.8;  // S = int(N * fraction), at least 1
inline constexpr int kDefaultFixedSize = 25;
inline constexpr IntRange kFixedSizeRange{1, 500};
inline constexpr int kMaxDimension = 200;

// A scroll bar's range and position. Setting a maximum below the position moves the position
// down to it, setting a minimum above it moves it up; a maximum is never set below the
// minimum (a training interval too short for the embedding keeps the bars at their minimum
// instead of giving them an empty range).
struct Bar {
  int minimum = 1, maximum = 1, position = 1;
  void SetMaximum(int value);
  void SetMinimum(int value);
  void SetPosition(int value);  // brought into the range
};

// The interval bars as every showing of the window sets them for a series of n values:
// Train from 1..n-3 at 1, Train To 1..n at S-1, Predict from 1..n+1 at S, Predict to
// 1..n+1000 at S+5, Trail size 1..S-1 at its maximum. Training ends just before the
// prediction interval; when S + 5 passes n the prediction simply runs past the end of the
// series, which the default multi-step type allows.
struct IntervalBars {
  Bar trainFrom, trainTo, predictFrom, predictTo, trail;
};
IntervalBars TrainingDefaults(int n);

// The bars whose ranges follow the predictor and the training interval.
struct ModelBars {
  Bar dimension, delay, neighbors;
};

// The default dimension and delay bars (before the ranges are fitted) and Neighbors at 1.
ModelBars ModelDefaults();

// Fits the dimension, delay and neighbour ranges to the predictor and the training interval
// (positions of Train from and Train To), in this order, each from the positions the previous
// one leaves.
void FitModelBars(PredictorType predictor, int trainFrom, int trainTo, ModelBars& bars);

// The texts of the validation before a run, in the order they are checked.
inline constexpr const char* kCosineNeedsDimensionText =
    "To calculate distances by cosine or correlation, the embedding dimension must be at least "
    "2.";
inline constexpr const char* kTrainToBeforeFromText =
    "'Train To' should be larger than 'Train From'";
inline constexpr const char* kNotEnoughTrainingText =
    "There is not enough training data. Either the training interval is too narrow, or the "
    "values of embedding dimension and time delay are too high.";
inline constexpr const char* kPredictToBeforeFromText =
    "'Predict To' should be larger than 'Predict From'";
inline constexpr const char* kOneStepBeyondEndText =
    "Can't do 'One-step ahead' if predicting beyond the last point in the original series. "
    "Choose 'Multi-step ahead' as a model type.";
inline constexpr const char* kDynamicMultiStepText =
    "Dynamic training interval cannot be used for multi-step prediction.";
inline constexpr const char* kNoNeighborsText =
    "Number of 'Neighbors' should be greater than zero.";
inline constexpr const char* kLinearNeedsNeighborsText =
    "For local linear model the number of 'Neighbors' should be greater or equal to m + 1, "
    "where at m is the embedding dimension. This will ensure a unique solution.";

// The first rule the settings break for a series of n values, or "" when they pass. K is
// checked in both neighbourhood modes.
std::string ValidatePrediction(const PredictionSettings& s, int n);

// Combo box items, in item order.
const std::vector<std::string>& PredictorNames();
const std::vector<std::string>& KernelNames();  // the seven of the Kernel box
const std::vector<std::string>& RbfNames();
const std::vector<std::string>& DistanceNames();
inline constexpr const char* kNotApplicable = "Not Applicable";

bool UsesKernel(PredictorType p);  // Kernel Regression and Loc. Weight. Linear
bool UsesRbf(PredictorType p);     // Radial Basis

// The 17 parameter values of the result file, as the window's controls show them.
struct PredictionFileParameters {
  std::string dimension, delay, predictionType, kernel, distance, trainingSet, trainFrom, trainTo,
      trail, predictFrom, predictTo, neighborhoodType, fixedSize, neighbors, adjustments, predictor,
      rbf;
};

// The parameter values for settings as the window shows them (Not Applicable where a control
// is disabled). fixedSize is the percent of the mean size the run used last.
PredictionFileParameters FileParameters(const PredictionSettings& s);
PredictionFileParameters FileParameters(const PredictionSettings& s, int fixedSize);

// The result file with CR LF line ends. Rows follow the predicted values; the time index
// starts at firstIndex; rows up to n take the actual value and the error at the same position
// (a single space where there is none), later rows a single space.
std::string PredictionResultsFile(const PredictionFileParameters& p, int firstIndex, int n,
                                  const std::vector<double>& actual,
                                  const std::vector<double>& predicted,
                                  const std::vector<double>& error);

// Nonparametric prediction as an analysis module (see engine/analysis/Analysis.h).
struct PredictionAnalysis {
  using Settings = PredictionSettings;
  using Result = PredictionResult;
  using Step = PredictionStep;
  // The window's options when it is first shown on the series.
  static Settings Defaults(const Signal& signal);
  // The bars moved to the settings as a user would: the intervals, then the dimension, the
  // delay and the neighbours, each range fitted to the predictor and the previous moves.
  static Settings Clamp(Settings s, const Signal& signal);
  static std::optional<Message> Validate(const Signal& signal, const Settings& s);
  static Outcome<Result> Run(const Signal& signal, const Settings& s, Feedback& feedback,
                             const OnStep<Step>& onStep = {});
  static std::string ResultFile(const Settings& s, const Result& r);
};

inline constexpr const char* kPredictionSavedText =
    "Predcition results have been saved successfully. It is recommended that you use MS Excel "
    "or any other spreadsheet reader to view the results that you've just saved in a file.";
inline constexpr const char* kPredictionSavedCaption = "Prediction results saved";

}  // namespace tesmar::prediction
