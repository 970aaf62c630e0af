// tesmar-batch predict: nonparametric prediction of a series, its RMSE and normalized error,
// and the prediction window's result file.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cli/Command.h"
#include "engine/prediction/PredictionOptions.h"
#include "engine/views/NumberFormat.h"

namespace tesmar::cli {

namespace {

namespace p = tesmar::prediction;

// Collects what the window's chart and boxes would show.
class CollectingSink : public p::PredictionSink {
 public:
  CollectingSink(StderrPlatform& platform, int from, int to)
      : platform_(platform), from_(from), to_(to) {}

  bool begun = false;
  std::vector<double> actual, predicted, error;
  double lastError = 0, lastRmse = 0;
  bool anyError = false;

  void OnRunBegins() override { begun = true; }
  void OnActual(int, double value, bool) override { actual.push_back(value); }
  void OnPredicted(int t, double value) override {
    predicted.push_back(value);
    platform_.SetProgress(t - from_ + 1, to_ - from_ + 1);
  }
  void OnErrors(int, double e, double rmse) override {
    error.push_back(e);
    lastError = e;
    lastRmse = rmse;
    anyError = true;
  }

 private:
  StderrPlatform& platform_;
  int from_, to_;
};

int RunPredict(const Arguments& args, StderrPlatform& platform) {
  // Every option is read before the file, so usage errors come first.
  const int type = args.choice("--type", {"one-step", "multi-step"}, 1);
  const int training = args.choice("--training", {"static", "dynamic"}, 0);
  const int predictor = args.choice("--predictor",
                                    {"nearest-neighbor", "locally-constant", "kernel-regression",
                                     "locally-linear", "locally-weighted-linear", "radial-basis"},
                                    0);
  const int kernel = args.choice(
      "--kernel",
      {"epanechnikov", "gaussian", "bisquare", "tricube", "exponential", "inverse", "triangular"},
      static_cast<int>(p::KernelType::Tricube));
  const int rbf = args.choice("--rbf",
                              {"linear", "cubic", "thin-plate-spline", "gaussian", "multiquadric"},
                              static_cast<int>(p::RbfType::Multiquadric));
  const int distance = args.choice(
      "--distance", {"euclidean", "manhattan", "max-norm", "cosine", "correlation"}, 0);
  const int neighborhood = args.choice("--neighborhood", {"number", "percent"}, 0);
  const int fixedSize = args.integer("--fixed-size", p::kDefaultFixedSize);
  const int neighbors = args.integer("--neighbors", 1);
  const int dimension = args.integer("--dimension", p::kDefaultDimension);
  const int delay = args.integer("--delay", p::kDefaultDelay);
  const bool singleOrbit = !args.has("--no-single-orbit");
  const auto out = args.text("-o");

  Signal signal;
  if (!LoadSeries(args.file(), signal, platform)) return kRefused;
  const int n = signal.count();

  // The window's bars at its showing, then moved as a user would: the intervals, the
  // predictor, the dimension, the delay and the neighbours, each range fitted after each move.
  p::IntervalBars bars = p::TrainingDefaults(n);
  const auto move = [&](p::Bar& bar, const char* name) {
    if (args.has(name)) bar.SetPosition(args.integer(name, bar.position));
  };
  move(bars.trainFrom, "--train-from");
  move(bars.trainTo, "--train-to");
  move(bars.predictFrom, "--predict-from");
  move(bars.predictTo, "--predict-to");
  move(bars.trail, "--trail");

  p::PredictionSettings s;
  s.predictor = static_cast<p::PredictorType>(predictor);
  p::ModelBars model = p::ModelDefaults();
  model.dimension.SetMaximum(p::kMaxDimension);
  model.delay.SetMaximum(std::max(n, 1));
  const auto fit = [&] {
    p::FitModelBars(s.predictor, bars.trainFrom.position, bars.trainTo.position, model);
  };
  fit();
  model.dimension.SetPosition(dimension);
  fit();
  model.delay.SetPosition(delay);
  fit();
  // Nearest Neighbor keeps one neighbour, as the window's disabled bar does.
  if (s.predictor != p::PredictorType::NearestNeighbor) model.neighbors.SetPosition(neighbors);
  fit();

  s.m = model.dimension.position;
  s.tau = model.delay.position;
  s.trail = bars.trail.position;
  s.oneStep = type == 0;
  s.kernel = static_cast<p::KernelType>(kernel);
  s.distance = static_cast<p::DistanceType>(distance);
  s.trainFrom = bars.trainFrom.position;
  s.trainTo = bars.trainTo.position;
  s.predictFrom = bars.predictFrom.position;
  s.predictTo = bars.predictTo.position;
  s.K = model.neighbors.position;
  s.singleOrbit = singleOrbit;
  s.rbf = static_cast<p::RbfType>(rbf);
  s.percentMode = neighborhood == 1;
  s.dynamic = training == 1;
  s.fixedSize = std::clamp(fixedSize, 1, p::kMaxFixedSize);

  if (const std::string error = p::ValidatePrediction(s, n); !error.empty()) {
    platform.ShowMessage(MessageKind::Error, error, p::kInvalidOptionsCaption);
    return kRefused;
  }
  CollectingSink sink(platform, s.predictFrom, s.predictTo);
  p::PredictionRun(signal, s, sink, platform);
  if (!sink.begun) return kRefused;  // refused by the run, with its message

  // A run stopped by a warning keeps the points made so far, as the window's chart does.
  const std::string text = p::PredictionResultsFile(p::FileParameters(s), s.predictFrom, n,
                                                    sink.actual, sink.predicted, sink.error);
  if (EmitResult(out, text, platform) != kDone) return kRefused;
  std::fflush(stdout);
  if (sink.anyError) {
    FieldPrinter fields(out.has_value());
    fields.Print("rmse", FormatFixed(sink.lastRmse, 15, 6));
    fields.Print("normalized_error", FormatFixed(sink.lastError, 15, 6));
  }
  return kDone;
}

}  // namespace

Command PredictCommand() {
  Command c;
  c.name = "predict";
  c.summary = "nonparametric prediction, its RMSE and normalized error";
  c.usage = "[OPTIONS] [-o OUT.csv] FILE";
  c.options = {
      {"--dimension", "M", "embedding dimension (3)"},
      {"--delay", "T", "time delay (1)"},
      {"--type", "one-step|multi-step", "prediction type (multi-step)"},
      {"--training", "static|dynamic", "training set (static)"},
      {"--train-from", "F", "first training point, 1..N-3 (1)"},
      {"--train-to", "L", "last training point, 1..N (S-1, S = int(0.8 N))"},
      {"--trail", "W", "size of the trailing window, 1..S-1 (S-1)"},
      {"--predict-from", "P", "first prediction point, 1..N+1 (S)"},
      {"--predict-to", "Q", "last prediction point, 1..N+1000 (S+5)"},
      {"--predictor",
       "nearest-neighbor|locally-constant|kernel-regression|locally-linear|"
       "locally-weighted-linear|radial-basis",
       "predictor (nearest-neighbor)"},
      {"--kernel", "epanechnikov|gaussian|bisquare|tricube|exponential|inverse|triangular",
       "kernel (tricube)"},
      {"--rbf", "linear|cubic|thin-plate-spline|gaussian|multiquadric",
       "radial basis function (multiquadric)"},
      {"--distance", "euclidean|manhattan|max-norm|cosine|correlation", "distance (euclidean)"},
      {"--neighborhood", "number|percent", "neighbourhood by count or by size (number)"},
      {"--neighbors", "K", "number of neighbours (1; at least M+1 for the linear predictors)"},
      {"--fixed-size", "P", "neighbourhood size in percent of the mean distance, 1..500 (25)"},
      {"--single-orbit", "", "single neighbour from each orbit (on)"},
      {"--no-single-orbit", "", "any number of neighbours from one orbit"},
      {"-o", "OUT.csv", "the result file to write (standard output without it)"},
  };
  c.details =
      "Values outside the ranges are brought into them as the window's scroll bars do; the\n"
      "dimension, delay and neighbour ranges follow the training interval and the predictor.\n"
      "Fields: rmse, normalized_error (after the last point within the series).\n"
      "Result file: the model parameters, then 'Time Index,Actual Value,Predicted Value,\n"
      "Error (NMSE)' with one line per predicted point; CR LF line ends.";
  c.run = RunPredict;
  return c;
}

}  // namespace tesmar::cli
