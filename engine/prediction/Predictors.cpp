/*
 * Runs the nonparametric prediction point by point. Refusal rejects settings that would index
 * outside the series, and Run::Allocate copies the series into a 1-based array and a working copy.
 * For each point, Run gathers the query, scans the candidates, fills the neighbour table and hands
 * it to one of the predictors. Record appends each forecast with its actual value and running
 * error measures, and ends the run with a note when a point could not be formed. One-step runs can
 * also be split: PredictionShare computes every parts-th point with reports held back, and
 * PredictionJoin records them in order and reports the failed fits then.
 */
#include "engine/prediction/Predictors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/prediction/CandidateScan.h"
#include "engine/prediction/NumericalKernel.h"

namespace tesmar::prediction {

namespace {

inline constexpr const char* kNoNeighborsAskedText =
    "Number of 'Neighbors' should be greater than zero.";

// Settings under which a query, a candidate or an image would lie outside the series are
// refused before anything happens; the window's own checks do not cover all of them.
std::optional<const char*> Refusal(const Signal& signal, const PredictionSettings& s) {
  const long long n = signal.count();
  if (s.m < 1 || s.tau < 1) return kSettingsOutsideSeriesText;
  // f is the span of one embedded vector. Example m = 3, tau = 2: f = 4, so Predict from must be
  // at least 6, the first point whose query start t - f - 1 = 1 lies inside the series.
  const long long f = (s.m - 1LL) * s.tau;
  if (s.predictFrom < f + 2) return kPredictFromTooEarlyText;
  if (s.predictFrom > n + 1 || s.predictTo < s.predictFrom) return kSettingsOutsideSeriesText;
  // One-step mode compares each forecast with an actual value, so no point may pass n.
  if (s.oneStep && s.predictTo > n) return kSettingsOutsideSeriesText;
  // A trailing window in multi-step mode would take images beyond the series.
  if (s.dynamic && !s.oneStep) return kSettingsOutsideSeriesText;
  // Static training must lie within 1..n; a dynamic window is bounded by each point's t instead.
  if (!s.dynamic && (s.trainFrom < 1 || s.trainTo > n)) return kSettingsOutsideSeriesText;
  // Percent mode sets K per point, so only the fixed count is checked.
  if (!s.percentMode && s.K < 1) return kNoNeighborsAskedText;
  return std::nullopt;
}

class Run {
 public:
  // A search factory in the options replaces the default FastSearch. f_ is the span (m - 1) * tau
  // between a vector's first and last components.
  Run(const Signal& signal, const PredictionSettings& s, Feedback& feedback,
      const OnStep<PredictionStep>& onStep, const RunOptions& options)
      : signal_(signal),
        s_(s),
        feedback_(feedback),
        onStep_(onStep),
        search_(options.search ? options.search(options.threads) : FastSearch(options.threads)),
        n_(signal.count()),
        f_((s.m - 1) * s.tau) {}

  // Step 3 of the run; throws std::bad_alloc when the storage cannot be had.
  void Allocate() {
    // There is one slot per neighbour. In percent mode every training candidate or the whole trail
    // may qualify, so the table takes the larger of the two.
    int capacity = s_.K;
    if (s_.percentMode) capacity = std::max(s_.trainTo - s_.trainFrom + 1, s_.trail);
    capacity = std::max(capacity, 1);
    try {
      table_.assign(static_cast<std::size_t>(capacity), NeighborSlot{});
      // x_ is 1-based: index 0 stays unused, so x_[i] is the i-th value of the series.
      x_.resize(static_cast<std::size_t>(n_) + 1);
      for (std::int64_t i = 1; i <= n_; ++i) x_[i] = signal_[i];
      // Beyond predictTo the working series still equals the series: neighbours' vectors,
      // which the radial basis predictor reads from it, may lie there.
      w_.assign(static_cast<std::size_t>(std::max(s_.predictTo, n_)) + 1, 0.0);
      std::copy(x_.begin() + 1, x_.end(), w_.begin() + 1);
      // The static count covers the candidates trainFrom..trainTo - f - 1, whose images x_[i + f +
      // 1] end at trainTo.
      search_->Reserve(s_.dynamic ? s_.trail : s_.trainTo - f_ - 1 - s_.trainFrom + 1);
      q_.resize(static_cast<std::size_t>(s_.m));
      other_.resize(static_cast<std::size_t>(s_.m));
    } catch (const std::length_error&) {
      throw std::bad_alloc();
    }
  }

  // The points; std::nullopt when cancelled. A warning that ends the run early becomes a note.
  std::optional<Outcome<PredictionResult>> Loop() {
    Begin();
    FitReports fits(feedback_);
    feedback_.Start(s_.predictTo - s_.predictFrom + 1);
    for (std::int64_t t64 = s_.predictFrom; t64 <= s_.predictTo; ++t64) {
      const int t = static_cast<int>(t64);
      // Cancellation is checked before each point, and a cancelled run returns no partial result.
      if (feedback_.Canceled()) return std::nullopt;
      if (auto end = Record(t, Point(t, fits))) return std::move(*end);
      feedback_.SetProgress(t - s_.predictFrom + 1);
    }
    return Outcome<PredictionResult>::Done(std::move(r_));
  }

  // The forecasts of the points of a share (one-step only: no forecast feeds another), in
  // order; after a point that ends the run the share's later points are marked so too. Progress
  // moves by position, each point of the share standing for one of every part.
  std::optional<std::vector<PredictionPoint>> Share(WorkShare share) {
    Begin();
    NullFeedback quiet;  // failed fits are reported when the points are put together
    FitReports fits(quiet);
    const int points = s_.predictTo - s_.predictFrom + 1;
    feedback_.Start(points);
    std::vector<PredictionPoint> out;
    // Example, 10 points in 3 parts: part 1 takes k = 1, 4 and 7.
    for (int k = share.part; k < points; k += share.parts) {
      if (feedback_.Canceled()) return std::nullopt;
      out.push_back(Point(s_.predictFrom + k, fits));
      if (out.back().state >= kPredictionStopsHere) {
        // Pads the share to its full count with copies of the stopping point, so the share still
        // supplies a point for each of its positions.
        out.resize(static_cast<std::size_t>(share.Count(points)), out.back());
        break;
      }
      feedback_.SetProgress(k + 1);
    }
    return out;
  }

  // The result from the points' forecasts in order, as Loop puts it together.
  Outcome<PredictionResult> Join(const std::vector<PredictionPoint>& all) {
    Begin();
    for (std::size_t k = 0; k < all.size(); ++k) {
      // Failed fits were counted quietly in the share; here they are reported once per point, in
      // point order.
      if (all[k].state == kPredictionFitFailed) feedback_.Report(CholeskyFailed());
      if (auto end = Record(s_.predictFrom + static_cast<int>(k), all[k])) return std::move(*end);
    }
    return Outcome<PredictionResult>::Done(std::move(r_));
  }

 private:
  // Loop, Share and Join all call this, so every pass starts from empty errors and an empty
  // result. Refusal keeps Predict from at least 2, so the mean of x_[1..pf-1] never divides by
  // zero. lastKnown_ is the persistence reference of every multi-step point.
  void Begin() {
    const int pf = s_.predictFrom;
    double sum = 0;
    for (int i = 1; i < pf; ++i) sum += x_[i];
    mean_ = sum / (pf - 1);
    lastKnown_ = x_[pf - 1];
    errors_ = {};
    r_ = {};
    r_.seriesLength = n_;
    r_.fixedSize = s_.fixedSize;
  }

  // The forecast of point t.
  PredictionPoint Point(int t, FitReports& fits) {
    // qs is where the query vector starts; with span f its last component is t - 1. The query is
    // read from the working series, so in multi-step mode it holds earlier forecasts, while
    // candidates are scanned in x_.
    const int qs = t - f_ - 1;
    int last = s_.trainTo - f_ - 1;
    int first = s_.trainFrom;
    // A dynamic window takes the trail candidates whose images end at t - 1. Example t = 50, f =
    // 2, trail 10: last = 46 and first = 37, so the images are x_[40..49].
    if (s_.dynamic) {
      last = t - f_ - 2;
      first = std::max(last - s_.trail + 1, 1);
    }
    GatherVector(w_.data(), qs, s_.tau, q_);
    search_->Scan(x_.data(), first, last, s_.tau, q_, s_.distance);

    PredictionPoint point;
    int K = s_.K;
    Acceptance accept;
    if (s_.percentMode) {
      // Every candidate is offered and the radius decides which ones are kept. Distances that
      // could not be formed are left out of the mean. Example: a mean of 2.0 at 25 percent gives a
      // radius of 0.5.
      K = last - first + 1;
      double total = 0;
      int counted = 0;
      for (int i = first; i <= last; ++i) {
        const double d = search_->Distance(i);
        if (d == NoDistance) continue;
        total += d;
        ++counted;
      }
      const double meanDistance = counted > 0 ? total / counted : 0;
      // When a live value is set, the percent can change while the run goes on; the one used is
      // kept with the point.
      point.fixedSize = s_.liveFixedSize ? s_.liveFixedSize->load() : s_.fixedSize;
      accept = {true, 0.01 * meanDistance * point.fixedSize};
    }

    EmptySlots(table_, K);
    search_->Offer(table_, K, first, last, accept, s_.tau, s_.singleOrbit);

    if (s_.percentMode) {
      // The count shrinks to the slots the radius filled; if none were filled, the run ends.
      K = FilledSlots(table_, K);
      if (K < 1) return point.Stop(kPredictionNoClose);
    }
    // In fixed-count mode, fewer acceptable candidates than K end the run rather than forecast
    // from a partial table.
    if (HasEmptySlot(table_, K)) return point.Stop(kPredictionTooFew);
    // A fit failure shows only as a rise in the error count, so the count before this point's
    // forecast is kept for comparison.
    const int failedBefore = fits.errors;
    const std::optional<double> forecast = Forecast(K, Bandwidth(table_, K), fits);
    if (!forecast) return point.Stop(kPredictionNoMemory);
    point.value = *forecast;
    point.state = fits.errors != failedBefore ? kPredictionFitFailed : 0;
    return point;
  }

  // Records point t; the outcome when the run ends there.
  std::optional<Outcome<PredictionResult>> Record(int t, const PredictionPoint& point) {
    // The result's percent becomes the one the latest point used, even when that point stops the
    // run.
    if (s_.percentMode) r_.fixedSize = point.fixedSize;
    if (point.state >= kPredictionStopsHere) {
      // A stopping point ends the run as done, keeping the points before it, with a note naming
      // the cause.
      auto outcome = Outcome<PredictionResult>::Done(std::move(r_));
      outcome.notes.push_back(
          point.state == kPredictionNoClose  ? PredictionStopped(kNoCloseNeighborsText)
          : point.state == kPredictionTooFew ? PredictionStopped(kTooFewNeighborsText)
                                             : KernelNoMemory());
      return outcome;
    }
    // Both value fields start at the forecast and the step starts as a placeholder, so a point
    // past n records the forecast in the actual series.
    PredictionStep step{t, point.value, true, point.value};
    // In multi-step mode the forecast replaces the value in the working series, where later
    // queries read it.
    if (!s_.oneStep) w_[t] = step.predicted;
    if (t <= n_) {
      step.actual = x_[t];
      step.placeholder = false;
      // The persistence reference is the previous actual value in one-step mode and the last value
      // before Predict From in multi-step mode.
      errors_.Add(step.actual, step.predicted, mean_, s_.oneStep ? x_[t - 1] : lastKnown_);
      step.hasErrors = true;
      step.normalizedError = r_.normalizedError = errors_.normalizedError;
      step.rmse = r_.rmse = errors_.Rmse();
      r_.error.push_back(step.normalizedError);
    }
    r_.actual.push_back(step.actual);
    r_.predicted.push_back(step.predicted);
    if (onStep_) onStep_(step);
    return std::nullopt;
  }

  // Gives the value one step past the last component of neighbour k's vector.
  double Image(int k) const { return x_[table_[k].timeIndex + f_ + 1]; }

  std::optional<double> Forecast(int K, double h, Feedback& fits) {
    switch (s_.predictor) {
      case PredictorType::NearestNeighbor:
      case PredictorType::LocallyConstant: {
        double sum = 0;
        for (int k = 0; k < K; ++k) sum += Image(k);
        return sum / K;
      }
      case PredictorType::KernelRegression: {
        double weights = 0, sum = 0;
        for (int k = 0; k < K; ++k) {
          const double wk = KernelWeight(table_[k].distance, h, s_.kernel);
          weights += wk;
          sum += wk * Image(k);
        }
        // When the weights total exactly 0, the weighted sum is divided by K instead.
        return weights != 0 ? sum / weights : sum / K;
      }
      case PredictorType::LocallyLinear:
      case PredictorType::LocallyWeightedLinear: {
        // Each row is a neighbour's vector from the series, and its target is the neighbour's
        // image. Locally Linear uses the Uniform kernel in place of the chosen one.
        auto X = AllocMatrix(K, s_.m);
        auto y = AllocVector(K);
        if (!X || !y) return std::nullopt;
        for (int k = 0; k < K; ++k) {
          GatherVector(x_.data(), table_[k].timeIndex, s_.tau, (*X)[k]);
          (*y)[k] = Image(k);
        }
        const KernelType kernel =
            s_.predictor == PredictorType::LocallyLinear ? KernelType::Uniform : s_.kernel;
        return WeightedLinearFit(*X, s_.m, K, *y, q_, h, kernel, s_.distance, fits);
      }
      case PredictorType::RadialBasis:
        return RadialBasisForecast(K, h, fits);
    }
    // Reached only for a predictor value outside the enum.
    return 0.0;
  }

  std::optional<double> RadialBasisForecast(int K, double h, Feedback& fits) {
    auto phi = AllocMatrix(K, K);
    auto y = AllocVector(K);
    auto features = AllocVector(K);
    if (!phi || !y || !features) return std::nullopt;
    // Pairwise distances between neighbours: the first from the series, the second from the
    // working series, as every candidate distance is formed.
    double rho = 0;
    // This builds all K x K distances, and rho ends as the largest of them. Dividing by rho puts
    // the basis arguments in 0..1, unless every distance is 0, when they are used unscaled.
    for (int a = 0; a < K; ++a) {
      for (int b = 0; b < K; ++b) {
        GatherVector(w_.data(), table_[b].timeIndex, s_.tau, other_);
        const double d =
            CandidateDistance(x_.data(), table_[a].timeIndex, s_.tau, other_, s_.distance);
        (*phi)[a][b] = d;
        if (d > rho) rho = d;
      }
    }
    const auto normalised = [rho](double d) { return rho == 0 ? d : d / rho; };
    for (int a = 0; a < K; ++a) {
      for (int b = 0; b < K; ++b) (*phi)[a][b] = RadialBasisValue(normalised((*phi)[a][b]), s_.rbf);
      (*y)[a] = Image(a);
      // The neighbour's distance to the query is the one its slot holds.
      (*features)[a] = RadialBasisValue(normalised(table_[a].distance), s_.rbf);
    }
    // The fit treats the K basis values of each neighbour as K regressors with an intercept, and
    // evaluates it at the query's basis values; every row weighs alike.
    return WeightedLinearFit(*phi, K, K, *y, *features, h, KernelType::Uniform, s_.distance, fits);
  }

  const Signal& signal_;
  const PredictionSettings& s_;
  Feedback& feedback_;
  const OnStep<PredictionStep>& onStep_;
  std::unique_ptr<CandidateSearch> search_;
  const int n_;
  const int f_;
  std::vector<NeighborSlot> table_;
  std::vector<double> x_, w_, q_, other_;
  double mean_ = 0, lastKnown_ = 0;
  ErrorMeasures errors_;
  PredictionResult r_;
};

}  // namespace

void ErrorMeasures::Add(double actual, double forecast, double mean, double persistence) {
  // Example actual 5, forecast 4, mean 3, persistence 4.5: sse is 1, ssm 4 and ssp 0.25, so the
  // error is 1 / 0.25 = 4, taken against the smaller reference sum.
  const double e = actual - forecast, em = actual - mean, ep = actual - persistence;
  sse += e * e;
  ssm += em * em;
  ssp += ep * ep;
  const double denominator = ssp < ssm ? ssp : ssm;
  // While both reference sums are 0, the previous value is kept.
  if (denominator != 0) normalizedError = sse / denominator;
  ++points;
}

double ErrorMeasures::Rmse() const {
  // Gives 0 before any point has been added.
  return points > 0 ? std::sqrt(sse / points) : 0;
}

Outcome<PredictionResult> PredictionRun(const Signal& signal, const PredictionSettings& settings,
                                        Feedback& feedback, const OnStep<PredictionStep>& onStep,
                                        const RunOptions& options) {
  using Result = Outcome<PredictionResult>;
  // Refused settings fail before any storage is taken; a storage failure anywhere in the run
  // becomes RunNoMemory.
  if (const auto refusal = Refusal(signal, settings))
    return Result::Failed(messages::InvalidOptions(*refusal));
  try {
    Run run(signal, settings, feedback, onStep, options);
    run.Allocate();
    if (auto outcome = run.Loop()) return std::move(*outcome);
    // Loop gives no outcome only when the run is cancelled.
    return Result::Canceled();
  } catch (const std::bad_alloc&) {
    return Result::Failed(RunNoMemory());
  }
}

std::optional<std::vector<PredictionPoint>> PredictionShare(const Signal& signal,
                                                            const PredictionSettings& settings,
                                                            Feedback& feedback, WorkShare share) {
  if (const auto refusal = Refusal(signal, settings)) throw std::invalid_argument(*refusal);
  // Multi-step points read earlier forecasts from the working series, so they cannot be computed
  // apart.
  if (!settings.oneStep) throw std::invalid_argument(kSettingsOutsideSeriesText);
  const OnStep<PredictionStep> none;
  Run run(signal, settings, feedback, none, {});
  // Allocation failures reach the caller as std::bad_alloc.
  run.Allocate();
  return run.Share(share);
}

Outcome<PredictionResult> PredictionJoin(const Signal& signal, const PredictionSettings& settings,
                                         Feedback& feedback,
                                         const std::vector<PredictionPoint>& all) {
  // Settings are not checked again here. Allocate builds the same series copies, and Join records
  // the given points in order.
  const OnStep<PredictionStep> none;
  Run run(signal, settings, feedback, none, {});
  run.Allocate();
  return run.Join(all);
}

}  // namespace tesmar::prediction
