#pragma once
// The nonparametric predictors: for each time index of the prediction interval the delay
// vector ending just before it is the query, its nearest training vectors are found, and one of
// six predictors turns their images into a forecast. One step ahead from the actual past, or
// multi-step from earlier forecasts; every point is handed to a sink as it is made.

#include <atomic>

#include "engine/input/Signal.h"
#include "engine/platform/Platform.h"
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
  int m = 3;      // embedding dimension
  int tau = 1;    // time delay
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
};

// Receives a run's results point by point, and carries its stop flag.
class PredictionSink {
 public:
  virtual ~PredictionSink() = default;
  virtual void OnRunBegins() {}
  // x_t (placeholder false) or, beyond the end of the series, the forecast (placeholder true).
  virtual void OnActual(int t, double value, bool placeholder) = 0;
  virtual void OnPredicted(int t, double value) = 0;
  // The normalized error and the RMSE after t.
  virtual void OnErrors(int t, double normalizedError, double rmse) = 0;
  virtual void OnRunEnds() {}
  // The fixed size in percent mode, read again at every point (the window's box may change).
  virtual int FixedSize(int atStart) { return atStart; }

  // Cleared when a run starts and tested before every point; set by whoever stops the run.
  std::atomic<bool> cancelRequested{false};
};

// The run's error accumulators: forecast, mean forecast and persistence forecast.
struct ErrorMeasures {
  double sse = 0, ssm = 0, ssp = 0;
  double normalizedError = 0;  // SSE over the smaller of SSM and SSP; kept while that is 0
  int points = 0;

  void Add(double actual, double forecast, double mean, double persistence);
  double Rmse() const;
};

enum class ScanKind { Fast, Plain };

struct RunOptions {
  ScanKind scan = ScanKind::Fast;
  int threads = 0;  // 0: as many as OpenMP offers; results do not depend on it
};

inline constexpr const char* kRunNoMemoryText =
    "There is not enough memory available for the use by Tesmar.";
inline constexpr const char* kRunNoMemoryCaption = "Not enough memory";
inline constexpr const char* kNoCloseNeighborsText =
    "Couldn't find any close neighbors. Increase the neighborhood size.";
inline constexpr const char* kTooFewNeighborsText =
    "Couldn't find the specified number of close neighbors. Most likely, this is because the "
    "'single neighbor from each orbit' option is enabled. Either disable the 'single neighbor "
    "from each orbit' option, increase the training interval, decrease the time delay, or "
    "decrease the number of neighbors to search. Please refer to Tesmar help for more "
    "information.";
inline constexpr const char* kPredictionStoppedCaption = "Prediction stopped";
// Our own refusals, for settings under which the first query or a candidate would fall
// outside the series.
inline constexpr const char* kPredictFromTooEarlyText =
    "The first prediction point is too early: its query needs (dimension - 1) x delay + 1 "
    "earlier values. Increase 'Predict From', or decrease the embedding dimension or the time "
    "delay.";
inline constexpr const char* kSettingsOutsideSeriesText =
    "The training or prediction interval does not fit the loaded series.";
inline constexpr const char* kInvalidOptionsCaption = "Invalid options";

// The run behind "&Start Predictions". Messages, the cursor and the message pump go through
// platform; results go to sink.
void PredictionRun(const Signal& signal, const PredictionSettings& settings, PredictionSink& sink,
                   Platform& platform, RunOptions options = {});

}  // namespace tesmar::prediction
