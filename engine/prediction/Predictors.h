#pragma once
// The nonparametric predictors: for each time index of the prediction interval the delay
// vector ending just before it is the query, its nearest training vectors are found, and one of
// six predictors turns their images into a forecast. One step ahead from the actual past, or
// multi-step from earlier forecasts; every point is reported as it is made.

#include <atomic>
#include <vector>

#include "engine/analysis/Analysis.h"
#include "engine/analysis/WorkShare.h"
#include "engine/input/Signal.h"
#include "engine/prediction/CandidateScan.h"
#include "engine/prediction/NeighborTable.h"
#include "engine/prediction/NumericalKernel.h"

namespace tesmar::prediction {

// Item indices of the "Predictor" combo box.
enum class PredictorType : int {
  NearestNeighbor = 0,        // "Nearest Neighbor"
  LocallyConstant = 1,        // "Locally Constant"
  KernelRegression = 2,       // "Kernel Regression"
  LocallyLinear = 3,          // "Locally Linear"
  LocallyWeightedLinear = 4,  // "Loc. Weight. Linear"
  RadialBasis = 5,            // "Radial Basis"
};

struct PredictionSettings {
  int m = 3;        // embedding dimension
  int tau = 1;      // time delay
  int trail = 100;  // size of the trailing training window (dynamic training set)
  bool oneStep = true;
  KernelType kernel = KernelType::Epanechnikov;
  DistanceType distance = DistanceType::Euclidean;
  int trainFrom = 1, trainTo = 1;      // training interval (time indices)
  int predictFrom = 1, predictTo = 1;  // prediction interval; predictTo may pass N multi-step
  int K = 1;                           // number of neighbours ("# of neighbors" mode)
  bool singleOrbit = false;            // "Single neighbor from each orbit"
  bool realTime = false;               // for the window's chart only
  PredictorType predictor = PredictorType::LocallyConstant;
  RbfType rbf = RbfType::Linear;
  bool percentMode = false;  // neighbourhood by "% of mean size"
  bool dynamic = false;      // trailing training window instead of the static interval
  int fixedSize = 100;       // percent of the mean distance (1..500) at the start of the run
  // The window's Fixed size bar, read again at every point when set: the user may move it
  // while a run goes on. Not an option of its own; fixedSize is the value at the start.
  const std::atomic<int>* liveFixedSize = nullptr;
};

// One point of a run, reported as soon as it is made.
struct PredictionStep {
  int t = 0;
  // x_t or, beyond the end of the series (placeholder), the forecast standing in for it.
  double actual = 0;
  bool placeholder = false;
  double predicted = 0;
  bool hasErrors = false;  // t lies within the series: the errors after t follow
  double normalizedError = 0, rmse = 0;
  bool operator==(const PredictionStep&) const = default;
};

// What a run made: the chart's three series, in the order of the points, and its boxes.
struct PredictionResult {
  std::vector<double> actual;            // one per point, placeholders included
  std::vector<double> predicted;         // one per point
  std::vector<double> error;             // the normalized error after each point within the series
  double rmse = 0, normalizedError = 0;  // after the last point within the series
  int fixedSize = 0;     // the percent of the mean size the last point used (percent mode)
  int seriesLength = 0;  // N: the points after it have no actual value and no error
  bool operator==(const PredictionResult&) const = default;
};

// The run's error accumulators: forecast, mean forecast and persistence forecast.
struct ErrorMeasures {
  double sse = 0, ssm = 0, ssp = 0;
  double normalizedError = 0;  // SSE over the smaller of SSM and SSP; kept while that is 0
  int points = 0;

  void Add(double actual, double forecast, double mean, double persistence);
  double Rmse() const;
};

struct RunOptions {
  int threads = 0;       // 0: as many as OpenMP offers; results do not depend on it
  SearchFactory search;  // empty: FastSearch
};

inline constexpr const char* kRunNoMemoryText =
    "There is not enough memory available for the use by Tesmar.";
inline constexpr const char* kRunNoMemoryCaption = "Not enough memory";
inline Message RunNoMemory() {
  return {MessageKind::Error, kRunNoMemoryText, kRunNoMemoryCaption};
}
inline constexpr const char* kNoCloseNeighborsText =
    "Couldn't find any close neighbors. Increase the neighborhood size.";
inline constexpr const char* kTooFewNeighborsText =
    "Couldn't find the specified number of close neighbors. Most likely, this is because the "
    "'single neighbor from each orbit' option is enabled. Either disable the 'single neighbor "
    "from each orbit' option, increase the training interval, decrease the time delay, or "
    "decrease the number of neighbors to search. Please refer to Tesmar help for more "
    "information.";
inline constexpr const char* kPredictionStoppedCaption = "Prediction stopped";
// The warning that ends a run early; the points made so far are its result.
inline Message PredictionStopped(const char* text) {
  return {MessageKind::Warning, text, kPredictionStoppedCaption};
}
// Our own refusals, for settings under which the first query or a candidate would fall
// outside the series.
inline constexpr const char* kPredictFromTooEarlyText =
    "The first prediction point is too early: its query needs (dimension - 1) x delay + 1 "
    "earlier values. Increase 'Predict From', or decrease the embedding dimension or the time "
    "delay.";
inline constexpr const char* kSettingsOutsideSeriesText =
    "The training or prediction interval does not fit the loaded series.";

// The run behind "&Start Predictions": every point goes to onStep as it is made and progress
// counts the points. Settings under which a query or a candidate would leave the series fail
// the run (messages::InvalidOptions); a point without enough neighbours, or a fit without
// storage, ends it early with the points made so far and the warning as a note. Failed solves
// are reported through feedback and the run goes on.
Outcome<PredictionResult> PredictionRun(const Signal& signal, const PredictionSettings& settings,
                                        Feedback& feedback,
                                        const OnStep<PredictionStep>& onStep = {},
                                        const RunOptions& options = {});

// One-step runs in two parts, for a run shared among processes: the forecasts of the points
// t = predictFrom + k with k in a share, each computed as a whole run computes it, and then the
// result from all of them in order, as a whole run puts it together (it ends at the first point
// that stops it and reports each failed fit where it is met). A multi-step run feeds each
// forecast into the next query, so it has no parts. PredictionShare throws
// std::invalid_argument for settings the run refuses and for a multi-step run, std::bad_alloc
// without memory.
inline constexpr int kPredictionFitFailed = 1;  // the fit's value stands
inline constexpr int kPredictionStopsHere = 2;  // this state and the ones after end the run
inline constexpr int kPredictionNoClose = 2;
inline constexpr int kPredictionTooFew = 3;
inline constexpr int kPredictionNoMemory = 4;
struct PredictionPoint {
  double value = 0;
  int state = 0;
  int fixedSize = 0;  // the percent of the mean size used (percent mode)
  PredictionPoint Stop(int why) const {
    PredictionPoint p = *this;
    p.state = why;
    return p;
  }
};
std::optional<std::vector<PredictionPoint>> PredictionShare(const Signal& signal,
                                                            const PredictionSettings& settings,
                                                            Feedback& feedback, WorkShare share);
Outcome<PredictionResult> PredictionJoin(const Signal& signal, const PredictionSettings& settings,
                                         Feedback& feedback,
                                         const std::vector<PredictionPoint>& all);

}  // namespace tesmar::prediction
