// tesmar-batch predict: nonparametric prediction of a series, its RMSE and normalized error,
// and the prediction window's result file.

#include "cli/AnalysisCommand.h"
#include "cli/SharedRun.h"
#include "engine/prediction/PredictionOptions.h"
#include "engine/views/NumberFormat.h"

namespace tesmar::cli {

namespace {

using prediction::PredictionAnalysis;
using prediction::PredictionPoint;
using prediction::PredictionResult;
using prediction::PredictionSettings;

// One-step points shared among the processes of an MPI job: each process makes the forecasts
// of its own points, rank 0 gathers them (value, state, neighbourhood size) in order and puts
// the result and its error measures together as one process does. A multi-step forecast is the
// next point's query, so rank 0 makes those alone.
Outcome<PredictionResult> SharedRun(const Signal& signal, const PredictionSettings& s,
                                    Feedback& feedback) {
  using O = Outcome<PredictionResult>;
  // A multi-step run is not split among processes. All processes still agree through AllReady
  // first; then rank 0 runs the whole analysis and the others end with an empty Done.
  if (mpi::Shares() && !s.oneStep) {
    if (!mpi::AllReady()) return NotReady<PredictionResult>();
    return mpi::Root() ? PredictionAnalysis::Run(signal, s, feedback) : O::Done({});
  }
  // One-step points are independent, so each process predicts its own share; gather collects them
  // and PredictionJoin turns them into one result.
  return SharedJob<PredictionAnalysis>(
      signal, s, feedback, messages::InvalidOptions,
      [&] { return prediction::PredictionShare(signal, s, feedback, MyShare()); },
      [&](const std::vector<PredictionPoint>& mine) {
        // The item count is the number of prediction points: predicting 100 to 105 gives 6
        // records.
        return GatherRecords(
            mine, s.predictTo - s.predictFrom + 1,
            [](const PredictionPoint& p) {
              // Each point travels as three doubles. state and fixedSize are ints, which a double
              // holds exactly, so the round trip loses nothing.
              return std::array{p.value, static_cast<double>(p.state),
                                static_cast<double>(p.fixedSize)};
            },
            [](const double* v) {
              // The unpacking must read the fields in the same order as the packing above: value,
              // state, fixedSize.
              return PredictionPoint{v[0], static_cast<int>(v[1]), static_cast<int>(v[2])};
            });
      },
      [&](const std::vector<PredictionPoint>& all) {
        // On rank 0, all holds every point in order; PredictionJoin builds the result and its
        // error measures from them as one process would.
        return prediction::PredictionJoin(signal, s, feedback, all);
      });
}

}  // namespace

Command PredictCommand() {
  using S = PredictionAnalysis::Settings;
  AnalysisCommandSpec<PredictionAnalysis> spec(AnalysisId::Prediction);
  // s.oneStep is true exactly when choice returns index 0, that is, when "one-step" is selected.
  const std::vector<std::string> types = {"one-step", "multi-step"};
  spec.options = {
      IntOption("--dimension", "M", "embedding dimension (3)", &S::m),
      IntOption("--delay", "T", "time delay (1)", &S::tau),
      {{"--type", "one-step|multi-step", "prediction type (multi-step)"},
       [types](const Arguments& a, S& s) { s.oneStep = a.choice("--type", types, 0) == 0; }},
      ChoiceOption("--training", "training set (static)", {"static", "dynamic"}, &S::dynamic),
      IntOption("--train-from", "F", "first training point, 1..N-3 (1)", &S::trainFrom),
      IntOption("--train-to", "L", "last training point, 1..N (S-1, S = int(0.8 N))", &S::trainTo),
      IntOption("--trail", "W", "size of the trailing window, 1..S-1 (S-1)", &S::trail),
      IntOption("--predict-from", "P", "first prediction point, 1..N+1 (S)", &S::predictFrom),
      IntOption("--predict-to", "Q", "last prediction point, 1..N+1000 (S+5)", &S::predictTo),
      ChoiceOption("--predictor", "predictor (nearest-neighbor)",
                   {"nearest-neighbor", "locally-constant", "kernel-regression", "locally-linear",
                    "locally-weighted-linear", "radial-basis"},
                   &S::predictor),
      ChoiceOption("--kernel", "kernel (tricube)",
                   {"epanechnikov", "gaussian", "bisquare", "tricube", "exponential", "inverse",
                    "triangular"},
                   &S::kernel),
      ChoiceOption("--rbf", "radial basis function (multiquadric)",
                   {"linear", "cubic", "thin-plate-spline", "gaussian", "multiquadric"}, &S::rbf),
      ChoiceOption("--distance", "distance (euclidean)",
                   {"euclidean", "manhattan", "max-norm", "cosine", "correlation"}, &S::distance),
      ChoiceOption("--neighborhood", "neighbourhood by count or by size (number)",
                   {"number", "percent"}, &S::percentMode),
      IntOption("--neighbors", "K",
                "number of neighbours (1; at least M+1 for the linear predictors)", &S::K),
      IntOption("--fixed-size", "P",
                "neighbourhood size in percent of the mean distance, 1..500 (25)", &S::fixedSize),
  };
  // Makes the pair of options for this flag; only the help text of the second one is replaced
  // below.
  auto orbit =
      FlagOptions("--single-orbit", "single neighbour from each orbit (on)", &S::singleOrbit);
  orbit[1].spec.help = "any number of neighbours from one orbit";
  spec.options.insert(spec.options.end(), orbit.begin(), orbit.end());
  spec.details =
      "Values outside the ranges are brought into them as the window's scroll bars do; the\n"
      "dimension, delay and neighbour ranges follow the training interval and the predictor.\n"
      "Fields: rmse, normalized_error (after the last point within the series).\n"
      "Result file: the model parameters, then 'Time Index,Actual Value,Predicted Value,\n"
      "Error (NMSE)' with one line per predicted point; CR LF line ends.";
  // A run stopped by a warning keeps the points made so far, as the window's chart does.
  spec.fields = [](FieldPrinter& p, const S&, const PredictionAnalysis::Result& r) {
    // An empty error list means no error values were produced, so neither field is printed.
    if (r.error.empty()) return;
    p.Print("rmse", FormatFixed(r.rmse, 15, 6));
    p.Print("normalized_error", FormatFixed(r.normalizedError, 15, 6));
  };
  spec.mpiNote =
      "its one-step points; a multi-step forecast is the next point's query, so rank 0 makes "
      "those alone";
  // The command runs through SharedRun, so the one-step or multi-step split above decides how
  // processes share the work.
  spec.run = SharedRun;
  return MakeAnalysisCommand(std::move(spec));
}

}  // namespace tesmar::cli
