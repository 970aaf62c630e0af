/*
 * Keeps the prediction options consistent with a series. Bar holds a scroll bar's range and
 * position, and TrainingDefaults and FitModelBars set those ranges. Clamp replays a user's moves
 * through the bars, so the settings end where the window's bars would. ValidatePrediction then
 * checks the settings in a fixed order before Run hands them to PredictionRun. FileParameters
 * turns settings into the texts of the result file, and PredictionResultsFile writes the parameter
 * block and one row per predicted value with CR LF line ends.
 */
#include "engine/prediction/PredictionOptions.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/views/NumberFormat.h"

namespace tesmar::prediction {

// Never lets the maximum drop below the minimum, then pulls the position down if it now lies above
// the maximum.
void Bar::SetMaximum(int value) {
  maximum = std::max(value, minimum);
  position = std::min(position, maximum);
}

// Raising the minimum above the maximum lifts the maximum with it, so the range never becomes
// empty; the position is pushed up into the range.
void Bar::SetMinimum(int value) {
  minimum = value;
  maximum = std::max(maximum, minimum);
  position = std::max(position, minimum);
}

void Bar::SetPosition(int value) {
  position = std::clamp(value, minimum, maximum);
}

// For n = 100, S = 80: Train from is 1..97 at 1, Train To 1..100 at 79, Predict from 1..101 at 80,
// Predict to 1..1100 at 85 and Trail 1..79 at 79. Each maximum is set before its position, because
// a Bar starts at 1..1 and SetPosition would clamp to that.
IntervalBars TrainingDefaults(int n) {
  const int s = std::max(1, static_cast<int>(n * kPredictFromFraction));
  IntervalBars b;
  b.trainFrom.SetMaximum(n - 3);
  b.trainFrom.SetPosition(1);
  b.trainTo.SetMaximum(n);
  b.trainTo.SetPosition(s - 1);
  // Past the end of the longest series the bars stop at the largest int.
  b.predictFrom.SetMaximum(static_cast<int>(std::min<long long>(n + 1LL, INT_MAX)));
  b.predictFrom.SetPosition(s);
  b.predictTo.SetMaximum(static_cast<int>(std::min<long long>(n + 1000LL, INT_MAX)));
  b.predictTo.SetPosition(s + 5);
  // Trail follows Predict from's position, so with the default S it ends at S - 1, where Train To
  // also sits.
  b.trail.SetMaximum(b.predictFrom.position - 1);
  b.trail.SetPosition(b.trail.maximum);
  return b;
}

ModelBars ModelDefaults() {
  ModelBars b;
  // These are assigned directly rather than through SetMaximum; the neighbours bar keeps its 1..1
  // at 1.
  b.dimension.maximum = b.dimension.position = kDefaultDimension;
  b.delay.maximum = b.delay.position = kDefaultDelay;
  return b;
}

void FitModelBars(PredictorType predictor, int trainFrom, int trainTo, ModelBars& bars) {
  // Example, training 1..79 (span 78), m = 3, tau = 1. Nearest Neighbor gives dimension up to 78,
  // delay up to 77 / 2 = 38 and neighbours 1..76. Any other predictor gives dimension up to 39,
  // delay up to 74 / 2 = 37 and neighbours 4..76.
  const int span = trainTo - trainFrom;
  const bool nearest = predictor == PredictorType::NearestNeighbor;
  bars.dimension.SetMaximum(std::min(nearest ? span : span / 2, kMaxDimension));
  const int m = bars.dimension.position;
  const int room = nearest ? span - 1 : span - m - 1;
  // With m = 1 there is no gap between delays to divide by, so the whole room is allowed.
  bars.delay.SetMaximum(m > 1 ? room / (m - 1) : room);
  const int tau = bars.delay.position;
  bars.neighbors.SetMaximum(span - (m - 1) * tau);
  // This is set after the maximum. When m + 1 exceeds the neighbours' maximum, SetMinimum raises
  // the maximum to it instead of leaving an empty range.
  bars.neighbors.SetMinimum(nearest ? 1 : m + 1);
}

std::string ValidatePrediction(const PredictionSettings& s, int n) {
  const bool angular =
      s.distance == DistanceType::Cosine || s.distance == DistanceType::Correlation;
  if (angular && s.m < 2) return kCosineNeedsDimensionText;
  if (s.trainTo < s.trainFrom) return kTrainToBeforeFromText;
  // This is computed in long long so large m and tau cannot overflow. Example trainFrom 1, m 3,
  // tau 1: 1 + 2 + 3 = 6 must not exceed trainTo - 1, so Train To needs at least 7.
  if (s.trainFrom + (s.m - 1LL) * s.tau + s.m > s.trainTo - 1LL) return kNotEnoughTrainingText;
  if (s.predictTo < s.predictFrom) return kPredictToBeforeFromText;
  // Only one-step mode is held to n; multi-step may run past the end of the series.
  if (s.predictTo > n && s.oneStep) return kOneStepBeyondEndText;
  if (!s.oneStep && s.dynamic) return kDynamicMultiStepText;
  if (s.K <= 0) return kNoNeighborsText;
  const bool linear = s.predictor == PredictorType::LocallyLinear ||
                      s.predictor == PredictorType::LocallyWeightedLinear ||
                      s.predictor == PredictorType::RadialBasis;
  if (linear && s.K < s.m + 1) return kLinearNeedsNeighborsText;
  return {};
}

const std::vector<std::string>& PredictorNames() {
  static const std::vector<std::string> names = {"Nearest Neighbor",    "Locally Constant",
                                                 "Kernel Regression",   "Locally Linear",
                                                 "Loc. Weight. Linear", "Radial Basis"};
  return names;
}

const std::vector<std::string>& KernelNames() {
  static const std::vector<std::string> names = {"Epanechnikov", "Gaussian", "Bisquare",  "Tricube",
                                                 "Exponential",  "Inverse",  "Triangular"};
  return names;
}

const std::vector<std::string>& RbfNames() {
  static const std::vector<std::string> names = {"Linear", "Cubic", "Thin Plate Spline", "Gaussian",
                                                 "Multiquadric"};
  return names;
}

const std::vector<std::string>& DistanceNames() {
  static const std::vector<std::string> names = {"Euclidean", "Manhattan (Block)", "Max Norm",
                                                 "By Cosine", "By Correlation"};
  return names;
}

bool UsesKernel(PredictorType p) {
  return p == PredictorType::KernelRegression || p == PredictorType::LocallyWeightedLinear;
}

bool UsesRbf(PredictorType p) {
  return p == PredictorType::RadialBasis;
}

namespace {

// Names an enum value by its index. An index outside the list gives an empty string, as
// KernelType::Uniform (7) does against the seven kernel names.
std::string Item(const std::vector<std::string>& names, int index) {
  return index >= 0 && index < static_cast<int>(names.size()) ? names[index] : std::string();
}

}  // namespace

PredictionFileParameters FileParameters(const PredictionSettings& s) {
  // Takes the percent from the settings rather than from a run's result.
  return FileParameters(s, s.fixedSize);
}

PredictionFileParameters FileParameters(const PredictionSettings& s, int fixedSize) {
  PredictionFileParameters p;
  p.dimension = std::to_string(s.m);
  p.delay = std::to_string(s.tau);
  p.predictionType = s.oneStep ? "one step" : "multi-step";
  p.kernel =
      UsesKernel(s.predictor) ? Item(KernelNames(), static_cast<int>(s.kernel)) : kNotApplicable;
  p.distance = Item(DistanceNames(), static_cast<int>(s.distance));
  p.trainingSet = s.dynamic ? "Dynamic" : "Static";
  p.trainFrom = std::to_string(s.trainFrom);
  p.trainTo = std::to_string(s.trainTo);
  p.trail = s.dynamic ? std::to_string(s.trail) : kNotApplicable;
  p.predictFrom = std::to_string(s.predictFrom);
  p.predictTo = std::to_string(s.predictTo);
  p.neighborhoodType = s.percentMode ? "Percent of mean size" : "Number of Neighbors";
  p.fixedSize = s.percentMode ? std::to_string(fixedSize) : kNotApplicable;
  p.neighbors = s.percentMode ? kNotApplicable : std::to_string(s.K);
  p.adjustments = s.singleOrbit ? "single neighbor from each orbit" : "none";
  p.predictor = Item(PredictorNames(), static_cast<int>(s.predictor));
  p.rbf = UsesRbf(s.predictor) ? Item(RbfNames(), static_cast<int>(s.rbf)) : kNotApplicable;
  return p;
}

std::string PredictionResultsFile(const PredictionFileParameters& p, int firstIndex, int n,
                                  const std::vector<double>& actual,
                                  const std::vector<double>& predicted,
                                  const std::vector<double>& error) {
  std::string t = "Model Parameters\n---------------------------\n\n";
  t += "Dimension:, " + p.dimension + "\nDelay:, " + p.delay + "\nPrediction Type:, " +
       p.predictionType + "\nKernel Type:, " + p.kernel + "\nDistance Type:, " + p.distance +
       "\nTraining Set:, " + p.trainingSet + "\nTraining From:, " + p.trainFrom +
       "\nTraining To:,  " + p.trainTo + "\nTrail Size:, " + p.trail + "\nPredicting From:, " +
       p.predictFrom + "\nPredicting To:,  " + p.predictTo + "\nNeighborhood Type:,  " +
       p.neighborhoodType + "\nPercent of Mean Size:, " + p.fixedSize + "\nNumber Of Neighbors:, " +
       p.neighbors + "\nAdjustments:, " + p.adjustments + "\nPredictor Type, " + p.predictor +
       "\nRbf Type, " + p.rbf + "\n";
  t += "\n\nModel Results\n---------------------\n\n";
  t += "Time Index,Actual Value,Predicted Value,Error (NMSE)\n";
  // Rows are positions in the chart's series; the time index is only a label, so a position
  // the actual or error series does not reach (Predict From moved down after a run) is left
  // blank instead of read past the series' end.
  const auto at = [](const std::vector<double>& v, std::size_t k) {
    return k < v.size() ? FormatFixed(v[k], 15, 7) : std::string(" ");
  };
  // Kept in long long so the index may pass INT_MAX when Predict From sits near it.
  long long i = firstIndex;
  for (std::size_t k = 0; k < predicted.size(); ++k, ++i) {
    // Positions past the series' end n have no actual value, so their actual and error cells stay
    // blank.
    const bool known = i <= n;
    t += std::to_string(i) + "," + (known ? at(actual, k) : " ") + "," +
         FormatFixed(predicted[k], 15, 7) + "," + (known ? at(error, k) : " ") + "\n";
  }
  // Every line end is rewritten in one pass at the end, LF to CR LF; the reserve allows about one
  // extra character per 16.
  std::string crlf;
  crlf.reserve(t.size() + t.size() / 16);
  for (char c : t) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

PredictionSettings PredictionAnalysis::Defaults(const Signal& signal) {
  // Reads the positions the bars get on first showing. K comes from the neighbours bar, which
  // ModelDefaults leaves at 1.
  const IntervalBars bars = TrainingDefaults(signal.count());
  const ModelBars model = ModelDefaults();
  PredictionSettings s;
  s.m = model.dimension.position;
  s.tau = model.delay.position;
  s.K = model.neighbors.position;
  s.trainFrom = bars.trainFrom.position;
  s.trainTo = bars.trainTo.position;
  s.predictFrom = bars.predictFrom.position;
  s.predictTo = bars.predictTo.position;
  s.trail = bars.trail.position;
  s.oneStep = false;
  s.dynamic = false;
  s.predictor = PredictorType::NearestNeighbor;
  s.kernel = KernelType::Tricube;
  s.rbf = RbfType::Multiquadric;
  s.distance = DistanceType::Euclidean;
  s.percentMode = false;
  s.fixedSize = kDefaultFixedSize;
  s.singleOrbit = true;
  s.realTime = false;
  return s;
}

PredictionSettings PredictionAnalysis::Clamp(PredictionSettings s, const Signal& signal) {
  const int n = signal.count();
  IntervalBars bars = TrainingDefaults(n);
  // Moves a bar to the requested value as a user would and writes back where it landed.
  const auto move = [](Bar& bar, int& value) {
    bar.SetPosition(value);
    value = bar.position;
  };
  // The intervals go first, against the fixed ranges of TrainingDefaults, so the model bars are
  // fitted to the clamped training interval.
  move(bars.trainFrom, s.trainFrom);
  move(bars.trainTo, s.trainTo);
  move(bars.predictFrom, s.predictFrom);
  move(bars.predictTo, s.predictTo);
  move(bars.trail, s.trail);

  ModelBars model = ModelDefaults();
  model.dimension.SetMaximum(kMaxDimension);
  model.delay.SetMaximum(std::max(n, 1));
  // The ranges are refitted after every move because each range depends on the positions set
  // before it. The final fit may lower a position again, which is why m, tau and K are re-read
  // from the bars below.
  const auto fit = [&] { FitModelBars(s.predictor, s.trainFrom, s.trainTo, model); };
  fit();
  move(model.dimension, s.m);
  fit();
  move(model.delay, s.tau);
  fit();
  // Nearest Neighbor keeps one neighbour, as the window's disabled bar does.
  if (s.predictor == PredictorType::NearestNeighbor) s.K = model.neighbors.position;
  move(model.neighbors, s.K);
  fit();
  s.m = model.dimension.position;
  s.tau = model.delay.position;
  s.K = model.neighbors.position;
  s.fixedSize = kFixedSizeRange.Clamp(s.fixedSize);
  return s;
}

std::optional<Message> PredictionAnalysis::Validate(const Signal& signal,
                                                    const PredictionSettings& s) {
  // Any non-empty rule text becomes an invalid-options message; an empty one means the settings
  // pass.
  if (std::string text = ValidatePrediction(s, signal.count()); !text.empty())
    return messages::InvalidOptions(std::move(text));
  return std::nullopt;
}

Outcome<PredictionResult> PredictionAnalysis::Run(const Signal& signal, const PredictionSettings& s,
                                                  Feedback& feedback,
                                                  const OnStep<PredictionStep>& onStep) {
  // Invalid settings fail the outcome before PredictionRun takes any storage.
  if (auto invalid = Validate(signal, s)) return Outcome<PredictionResult>::Failed(*invalid);
  return PredictionRun(signal, s, feedback, onStep);
}

std::string PredictionAnalysis::ResultFile(const PredictionSettings& s, const PredictionResult& r) {
  // The file's time index starts at Predict From, and the run's own series length and percent are
  // used, so the rows match the values the run produced.
  return PredictionResultsFile(FileParameters(s, r.fixedSize), s.predictFrom, r.seriesLength,
                               r.actual, r.predicted, r.error);
}

}  // namespace tesmar::prediction
