#include "engine/prediction/Predictors.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/prediction/CandidateScan.h"

namespace tesmar::prediction {

namespace {

inline constexpr const char* kNoNeighborsAskedText =
    "Number of 'Neighbors' should be greater than zero.";

// Settings under which a query, a candidate or an image would lie outside the series are
// refused before anything happens; the window's own checks do not cover all of them.
std::optional<const char*> Refusal(const Signal& signal, const PredictionSettings& s) {
  const int n = signal.count();
  if (s.m < 1 || s.tau < 1) return kSettingsOutsideSeriesText;
  const int f = (s.m - 1) * s.tau;
  if (s.predictFrom < f + 2) return kPredictFromTooEarlyText;
  if (s.predictFrom > n + 1 || s.predictTo < s.predictFrom) return kSettingsOutsideSeriesText;
  if (s.oneStep && s.predictTo > n) return kSettingsOutsideSeriesText;
  // A trailing window in multi-step mode would take images beyond the series.
  if (s.dynamic && !s.oneStep) return kSettingsOutsideSeriesText;
  if (!s.dynamic && (s.trainFrom < 1 || s.trainTo > n)) return kSettingsOutsideSeriesText;
  if (!s.percentMode && s.K < 1) return kNoNeighborsAskedText;
  return std::nullopt;
}

class Run {
 public:
  Run(const Signal& signal, const PredictionSettings& s, PredictionSink& sink, Platform& platform,
      RunOptions options)
      : signal_(signal), s_(s), sink_(sink), platform_(platform), options_(options),
        n_(signal.count()), f_((s.m - 1) * s.tau) {}

  // Step 3 of the run: false after the out-of-memory box.
  bool Allocate() {
    int capacity = s_.K;
    if (s_.percentMode) capacity = std::max(s_.trainTo - s_.trainFrom + 1, s_.trail);
    capacity = std::max(capacity, 1);
    try {
      table_.assign(static_cast<std::size_t>(capacity), NeighborSlot{});
      x_.resize(static_cast<std::size_t>(n_) + 1);
      for (int i = 1; i <= n_; ++i) x_[i] = signal_[i];
      // Beyond predictTo the working series still equals the series: neighbours' vectors,
      // which the radial basis predictor reads from it, may lie there.
      w_.assign(static_cast<std::size_t>(std::max(s_.predictTo, n_)) + 1, 0.0);
      std::copy(x_.begin() + 1, x_.end(), w_.begin() + 1);
      if (options_.scan == ScanKind::Fast) {
        const int candidates =
            s_.dynamic ? s_.trail : s_.trainTo - f_ - 1 - s_.trainFrom + 1;
        dist_.resize(static_cast<std::size_t>(std::max(candidates, 1)));
      }
      q_.resize(static_cast<std::size_t>(s_.m));
      other_.resize(static_cast<std::size_t>(s_.m));
    } catch (const std::bad_alloc&) {
      return false;
    } catch (const std::length_error&) {
      return false;
    }
    return true;
  }

  void Loop() {
    const int pf = s_.predictFrom;
    double sum = 0;
    for (int i = 1; i < pf; ++i) sum += x_[i];
    const double mean = sum / (pf - 1);
    const double lastKnown = x_[pf - 1];
    ErrorMeasures errors;
    int last = s_.trainTo - f_ - 1;
    int first = s_.trainFrom;

    for (int t = pf; t <= s_.predictTo; ++t) {
      if (sink_.cancelRequested) return;
      const int qs = t - f_ - 1;
      if (s_.dynamic) {
        last = t - f_ - 2;
        first = std::max(last - s_.trail + 1, 1);
      }
      GatherVector(w_.data(), qs, s_.tau, q_);
      if (options_.scan == ScanKind::Fast && last >= first)
        CandidateDistances(x_.data(), first, last, s_.tau, q_, s_.distance, dist_.data(),
                           options_.threads);

      int K = s_.K;
      Acceptance accept;
      if (s_.percentMode) {
        K = last - first + 1;
        double total = 0;
        int counted = 0;
        for (int i = first; i <= last; ++i) {
          const double d = Distance(i, first);
          if (d == NoDistance) continue;
          total += d;
          ++counted;
        }
        const double meanDistance = counted > 0 ? total / counted : 0;
        const int P = sink_.FixedSize(s_.fixedSize);
        accept = {true, 0.01 * meanDistance * P};
      }

      EmptySlots(table_, K);
      if (options_.scan == ScanKind::Fast) {
        if (last >= first)
          OfferCandidates(table_, K, dist_.data(), first, last, accept, s_.tau, s_.singleOrbit);
      } else {
        for (int i = first; i <= last; ++i) {
          const double d = CandidateDistance(x_.data(), i, s_.tau, q_, s_.distance);
          if (accept.Accepts(d)) InsertNeighbor(table_, K, d, i, s_.tau, s_.singleOrbit);
        }
      }

      if (s_.percentMode) {
        K = FilledSlots(table_, K);
        if (K < 1) return Stop(kNoCloseNeighborsText);
      }
      if (HasEmptySlot(table_, K)) return Stop(kTooFewNeighborsText);

      const std::optional<double> forecast = Forecast(K, Bandwidth(table_, K));
      if (!forecast) return;  // out of memory, after the kernel's box
      const double p = *forecast;
      if (!s_.oneStep) w_[t] = p;
      if (t <= n_) {
        const double a = x_[t];
        errors.Add(a, p, mean, s_.oneStep ? x_[t - 1] : lastKnown);
        sink_.OnActual(t, a, false);
        sink_.OnErrors(t, errors.normalizedError, errors.Rmse());
      } else {
        sink_.OnActual(t, p, true);
      }
      sink_.OnPredicted(t, p);
      platform_.ProcessPendingMessages();
    }
  }

  void Release() {
    table_ = {};
    x_ = {};
    w_ = {};
    dist_ = {};
  }

 private:
  // The distance of candidate i of the current scan (from `first` on) to the query.
  double Distance(int i, int first) {
    if (options_.scan == ScanKind::Fast) return dist_[static_cast<std::size_t>(i - first)];
    return CandidateDistance(x_.data(), i, s_.tau, q_, s_.distance);
  }

  void Stop(const char* text) {
    platform_.SetCursor(CursorKind::Default);
    platform_.ShowMessage(MessageKind::Warning, text, kPredictionStoppedCaption);
  }

  double Image(int k) const { return x_[table_[k].timeIndex + f_ + 1]; }

  std::optional<double> Forecast(int K, double h) {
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
        return weights != 0 ? sum / weights : sum / K;
      }
      case PredictorType::LocallyLinear:
      case PredictorType::LocallyWeightedLinear: {
        auto X = AllocMatrix(K, s_.m, platform_);
        auto y = AllocVector(K, platform_);
        if (!X || !y) return std::nullopt;
        for (int k = 0; k < K; ++k) {
          GatherVector(x_.data(), table_[k].timeIndex, s_.tau, (*X)[k]);
          (*y)[k] = Image(k);
        }
        const KernelType kernel =
            s_.predictor == PredictorType::LocallyLinear ? KernelType::Uniform : s_.kernel;
        return WeightedLinearFit(*X, s_.m, K, *y, q_, h, kernel, s_.distance, platform_);
      }
      case PredictorType::RadialBasis:
        return RadialBasisForecast(K, h);
    }
    return 0.0;
  }

  std::optional<double> RadialBasisForecast(int K, double h) {
    auto phi = AllocMatrix(K, K, platform_);
    auto y = AllocVector(K, platform_);
    auto features = AllocVector(K, platform_);
    if (!phi || !y || !features) return std::nullopt;
    // Pairwise distances between neighbours: the first from the series, the second from the
    // working series, as every candidate distance is formed.
    double rho = 0;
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
    return WeightedLinearFit(*phi, K, K, *y, *features, h, KernelType::Uniform, s_.distance,
                             platform_);
  }

  const Signal& signal_;
  const PredictionSettings& s_;
  PredictionSink& sink_;
  Platform& platform_;
  RunOptions options_;
  const int n_;
  const int f_;
  std::vector<NeighborSlot> table_;
  std::vector<double> x_, w_, dist_, q_, other_;
};

}  // namespace

void ErrorMeasures::Add(double actual, double forecast, double mean, double persistence) {
  const double e = actual - forecast, em = actual - mean, ep = actual - persistence;
  sse += e * e;
  ssm += em * em;
  ssp += ep * ep;
  const double denominator = ssp < ssm ? ssp : ssm;
  if (denominator != 0) normalizedError = sse / denominator;
  ++points;
}

double ErrorMeasures::Rmse() const { return points > 0 ? std::sqrt(sse / points) : 0; }

void PredictionRun(const Signal& signal, const PredictionSettings& settings, PredictionSink& sink,
                   Platform& platform, RunOptions options) {
  sink.cancelRequested = false;
  if (const auto refusal = Refusal(signal, settings)) {
    platform.ShowMessage(MessageKind::Error, *refusal, kInvalidOptionsCaption);
    return;
  }
  Run run(signal, settings, sink, platform, options);
  if (!run.Allocate()) {
    platform.SetCursor(CursorKind::Default);
    platform.ShowMessage(MessageKind::Error, kRunNoMemoryText, kRunNoMemoryCaption);
    return;
  }
  sink.OnRunBegins();
  run.Loop();
  sink.OnRunEnds();
  run.Release();
  platform.SetCursor(CursorKind::Default);
  platform.ProcessPendingMessages();
}

}  // namespace tesmar::prediction
