#include "engine/prediction/NoiseReduction.h"

#include <omp.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "engine/platform/ThreadPolicy.h"
#include "engine/prediction/CandidateScan.h"
#include "engine/prediction/NeighborTable.h"
#include "engine/views/NumberFormat.h"

namespace tesmar::prediction {

std::optional<double> NoiseLevel(std::span<const double> z, int first, int last) {
  const long long n = static_cast<long long>(last) - first;
  if (n < 2 || first < 0) return std::nullopt;
  double s1 = 0, s2 = 0;
  for (int i = first + 1; i <= last; ++i) {
    const double d = z[static_cast<std::size_t>(i)] - z[static_cast<std::size_t>(i) - 1];
    s1 += d;
    s2 += d * d;
  }
  const double nd = static_cast<double>(n);
  return (nd * s2 - s1 * s1) / (nd * (nd - 1));
}

namespace {

// Points handled between two progress steps; their neighbour searches run side by side.
constexpr int kBlock = 32;

class Run {
 public:
  Run(const Signal& signal, const NoiseReductionSettings& s, Feedback& feedback,
      const OnStep<NoiseReductionStep>& onStep, const RunOptions& options)
      : s_(s),
        feedback_(feedback),
        onStep_(onStep),
        n_(signal.count()),
        f_((s.m - 1) * s.tau),
        first_(f_ + 1),
        lastCandidate_(n_ - f_ - 1),
        K_(std::max(s.K, 1)) {  // a table needs one slot; fewer would leave nothing to fit
    x_.resize(static_cast<std::size_t>(n_) + 1);
    for (std::int64_t i = 1; i <= n_; ++i) x_[static_cast<std::size_t>(i)] = signal[i];
    threads_ = options.threads > 0 ? options.threads : omp_get_max_threads();
    // One thread per point: the team is already busy with the other points.
    for (int k = 0; k < threads_; ++k) {
      searches_.push_back(options.search ? options.search(1) : FastSearch(1));
      searches_.back()->Reserve(lastCandidate_);
    }
    tables_.assign(static_cast<std::size_t>(kBlock) * K_, NeighborSlot{});
    queries_.assign(static_cast<std::size_t>(threads_), std::vector<double>(s.m));
  }

  // std::nullopt when cancelled; throws std::bad_alloc when the storage cannot be had.
  std::optional<Outcome<NoiseReductionResult>> Go() {
    NoiseReductionResult r = Begin();
    if (!AllocateFit()) return Outcome<NoiseReductionResult>::Failed(KernelNoMemory());
    std::optional<Message> warning;
    FitReports fitReports(feedback_);
    feedback_.Start(std::max(n_ - first_, 0));
    // 64-bit: the block after the last may start past the largest int.
    for (std::int64_t b64 = start(); b64 <= n_ && !r.stopped; b64 += kBlock) {
      if (feedback_.Canceled()) return std::nullopt;
      const int b = static_cast<int>(b64);
      const int e = static_cast<int>(std::min<std::int64_t>(b64 + kBlock - 1, n_));
      Search(b, e - b + 1, 1);
      if (feedback_.Canceled()) return std::nullopt;
      NoiseReductionStep shown{b, {}, {}};
      for (int t = b; t <= e; ++t) {
        const auto point = Correct(t, Table(t - b), fitReports);
        if (!point) return Outcome<NoiseReductionResult>::Failed(KernelNoMemory());
        if (!Record(r, t, *point, warning, shown)) break;
      }
      if (shown.x.empty()) continue;
      if (onStep_) onStep_(shown);
      feedback_.SetProgress(b + static_cast<int>(shown.x.size()) - 1 - first_);
    }
    return End(std::move(r), warning);
  }

  // The corrections of the points of a share, in order; after a point with too few neighbours
  // the share's later points are marked so too (the run ends at the first). Progress moves by
  // position, each point of the share standing for one of every part. std::nullopt when
  // cancelled; throws std::bad_alloc when the storage cannot be had.
  std::optional<std::vector<NoiseCorrection>> Share(WorkShare share) {
    if (!AllocateFit()) throw std::bad_alloc();
    NullFeedback quiet;  // failed fits are reported when the corrections are put together
    FitReports fitReports(quiet);
    feedback_.Start(std::max(n_ - first_, 0));
    const int mine = static_cast<int>(share.Count(std::max(n_ - start() + 1, 0)));
    std::vector<NoiseCorrection> out;
    out.reserve(static_cast<std::size_t>(mine));
    for (std::int64_t k64 = 0; k64 < mine; k64 += kBlock) {
      if (feedback_.Canceled()) return std::nullopt;
      const int k0 = static_cast<int>(k64);
      const int count = std::min(kBlock, mine - k0);
      const int t0 = start() + share.part + k0 * share.parts;
      Search(t0, count, share.parts);
      if (feedback_.Canceled()) return std::nullopt;
      for (int p = 0; p < count; ++p) {
        const auto point = Correct(t0 + p * share.parts, Table(p), fitReports);
        if (!point) throw std::bad_alloc();
        out.push_back(*point);
        if (point->state == kNoiseTooFew) {
          out.resize(static_cast<std::size_t>(mine), *point);
          return out;
        }
      }
      feedback_.SetProgress(t0 + (count - 1) * share.parts - first_);
    }
    return out;
  }

  // The result from the corrections of all points in order, as Go puts it together: a failed
  // fit is reported where it is met.
  Outcome<NoiseReductionResult> Join(const std::vector<NoiseCorrection>& all) {
    NoiseReductionResult r = Begin();
    std::optional<Message> warning;
    NoiseReductionStep shown;
    for (std::size_t k = 0; k < all.size(); ++k) {
      if (all[k].state == kNoiseFitFailed) feedback_.Report(CholeskyFailed());
      if (!Record(r, start() + static_cast<int>(k), all[k], warning, shown)) break;
    }
    return End(std::move(r), warning);
  }

 private:
  // Indices first + 1 .. N are corrected: the query of t = first would start at index 0, which
  // holds no sample, so that index keeps its series value.
  int start() const { return first_ + 1; }

  NoiseReductionResult Begin() const {
    NoiseReductionResult r;
    r.first = first_;
    r.lastCorrected = first_;
    r.original = x_;
    r.clean = x_;
    r.before = NoiseLevel(x_, first_, n_).value_or(0);
    return r;
  }

  bool AllocateFit() {
    X_ = AllocMatrix(static_cast<std::size_t>(K_), static_cast<std::size_t>(s_.m));
    y_ = AllocVector(static_cast<std::size_t>(K_));
    q_ = AllocVector(static_cast<std::size_t>(s_.m));
    return X_ && y_ && q_;
  }

  // Point t's correction from its neighbour table; std::nullopt when the fit had no memory.
  std::optional<NoiseCorrection> Correct(int t, std::span<NeighborSlot> table,
                                         FitReports& fitReports) {
    if (HasEmptySlot(table, K_)) return NoiseCorrection{0, kNoiseTooFew};
    const double h = Bandwidth(table, K_);
    for (int k = 0; k < K_; ++k) {
      GatherVector(x_.data(), table[k].timeIndex, s_.tau, (*X_)[static_cast<std::size_t>(k)]);
      (*y_)[static_cast<std::size_t>(k)] =
          x_[static_cast<std::size_t>(table[k].timeIndex + f_ + 1)];
    }
    GatherVector(x_.data(), t - f_ - 1, s_.tau, *q_);
    const int failedBefore = fitReports.errors;
    const auto c =
        WeightedLinearFit(*X_, s_.m, K_, *y_, *q_, h, s_.kernel, s_.distance, fitReports);
    if (!c) return std::nullopt;
    return NoiseCorrection{*c, fitReports.errors != failedBefore ? kNoiseFitFailed : 0};
  }

  // Records point t; false when the run ends there.
  bool Record(NoiseReductionResult& r, int t, const NoiseCorrection& point,
              std::optional<Message>& warning, NoiseReductionStep& shown) const {
    if (point.state == kNoiseTooFew) {
      warning = PredictionStopped(kTooFewNeighborsText);
      r.stopped = true;
      return false;
    }
    ++r.fits;
    if (point.state == kNoiseFitFailed) ++r.failedFits;
    r.clean[static_cast<std::size_t>(t)] = point.value;
    r.lastCorrected = t;
    shown.x.push_back(x_[static_cast<std::size_t>(t)]);
    shown.c.push_back(point.value);
    return true;
  }

  Outcome<NoiseReductionResult> End(NoiseReductionResult r,
                                    const std::optional<Message>& warning) const {
    r.after = NoiseLevel(r.clean, first_, n_).value_or(0);
    // Fewer than two differences, or a series whose differences are all equal, has no
    // percentage.
    if (NoiseLevel(x_, first_, n_) && r.before != 0)
      r.change = (r.after - r.before) * 100 / r.before;
    auto outcome = Outcome<NoiseReductionResult>::Done(std::move(r));
    if (warning) outcome.notes.push_back(*warning);
    return outcome;
  }

  std::span<NeighborSlot> Table(int slot) {
    return std::span<NeighborSlot>(tables_).subspan(static_cast<std::size_t>(slot) * K_, K_);
  }

  // The neighbour tables of the points t0, t0 + step, ... (count of them). The points are
  // independent, so they are spread over the threads; each table is filled in increasing
  // candidate order whatever the search, which makes the tables equal to those of the plain
  // scan.
  void Search(int t0, int count, int step) {
    const int team = std::min(threads_, count);
#pragma omp parallel for schedule(dynamic, 1) \
    num_threads(team) if (WorthThreads(double(count) * lastCandidate_ * s_.m))
    for (int p = 0; p < count; ++p) Point(t0 + p * step, Table(p), omp_get_thread_num());
  }

  void Point(int t, std::span<NeighborSlot> table, int thread) {
    const int qs = t - f_ - 1;
    std::vector<double>& q = queries_[static_cast<std::size_t>(thread)];
    CandidateSearch& search = *searches_[static_cast<std::size_t>(thread)];
    GatherVector(x_.data(), qs, s_.tau, q);
    EmptySlots(table, K_);
    if (lastCandidate_ < 1) return;
    search.Scan(x_.data(), 1, lastCandidate_, s_.tau, q, s_.distance);
    // The candidates before and after the query's own vector, in increasing order.
    search.Offer(table, K_, 1, qs - 1, {}, s_.tau, s_.singleOrbit);
    search.Offer(table, K_, qs + 1, lastCandidate_, {}, s_.tau, s_.singleOrbit);
  }

  const NoiseReductionSettings s_;
  Feedback& feedback_;
  const OnStep<NoiseReductionStep>& onStep_;
  const int n_, f_, first_, lastCandidate_, K_;
  int threads_ = 1;
  std::vector<double> x_;
  std::vector<std::unique_ptr<CandidateSearch>> searches_;
  std::vector<NeighborSlot> tables_;
  std::vector<std::vector<double>> queries_;
  std::optional<Matrix> X_;
  std::optional<Vector> y_, q_;
};

}  // namespace

Outcome<NoiseReductionResult> NoiseReductionRun(const Signal& signal,
                                                const NoiseReductionSettings& settings,
                                                Feedback& feedback,
                                                const OnStep<NoiseReductionStep>& onStep,
                                                const RunOptions& options) {
  using Result = Outcome<NoiseReductionResult>;
  if (auto invalid = NoiseReductionAnalysis::Validate(signal, settings))
    return Result::Failed(*invalid);
  try {
    Run run(signal, settings, feedback, onStep, options);
    if (auto outcome = run.Go()) return std::move(*outcome);
    return Result::Canceled();
  } catch (const std::bad_alloc&) {
    return Result::Failed(RunNoMemory());
  } catch (const std::length_error&) {
    return Result::Failed(RunNoMemory());
  }
}

int NoiseReductionPoints(const Signal& signal, const NoiseReductionSettings& s) {
  return std::max(signal.count() - (s.m - 1) * s.tau - 1, 0);
}

std::string NothingToCorrectText(const NoiseReductionSettings& s, int count) {
  const long long before = static_cast<long long>(s.m - 1) * s.tau + 1;
  return "There is nothing to correct: with dimension " + std::to_string(s.m) + " and delay " +
         std::to_string(s.tau) + " a value needs " + std::to_string(before) +
         " values before it, and the series has " + std::to_string(count) +
         ". Choose a smaller dimension or delay.";
}

std::string NoPercentageText(const NoiseReductionResult& r, int count) {
  if (count - r.first < 2)
    return "The noise level needs at least two corrected values, and only one value could be "
           "corrected. Choose a smaller dimension or delay to see by how much the noise changed.";
  return "The successive differences of the series are all equal, so its noise level is zero "
         "and no percentage of it can be given.";
}

std::optional<std::vector<NoiseCorrection>> NoiseReductionShare(const Signal& signal,
                                                                const NoiseReductionSettings& s,
                                                                Feedback& feedback,
                                                                WorkShare share) {
  if (auto invalid = NoiseReductionAnalysis::Validate(signal, s))
    throw std::invalid_argument(invalid->text);
  const OnStep<NoiseReductionStep> none;
  Run run(signal, s, feedback, none, {});
  return run.Share(share);
}

Outcome<NoiseReductionResult> NoiseReductionJoin(const Signal& signal,
                                                 const NoiseReductionSettings& s,
                                                 Feedback& feedback,
                                                 const std::vector<NoiseCorrection>& all) {
  const OnStep<NoiseReductionStep> none;
  Run run(signal, s, feedback, none, {});
  return run.Join(all);
}

std::string NoiseReductionResultFile(const NoiseReductionSettings& s,
                                     std::span<const double> original,
                                     std::span<const double> clean, long long firstCorrected) {
  const auto item = [](const auto& items, auto index) {
    return std::string(items[static_cast<std::size_t>(index)]);
  };
  std::string text = "Model Parameters\n---------------------------\n\n";
  text += "Dimension:, " + std::to_string(s.m) + "\nDelay:, " + std::to_string(s.tau) +
          "\nKernel Type:, " + item(kNoiseKernelItems, s.kernel) + "\nDistance Type:, " +
          item(kNoiseDistanceItems, s.distance) + "\nNumber Of Neighbors:, " + std::to_string(s.K) +
          "\nAdjustments:, " + (s.singleOrbit ? "single neighbor from each orbit" : "none") + "\n";
  text += "\n\nModel Results\n---------------------\n\n";
  text += "Time Index,Original Value,Value After Noise Reduction\n";
  for (std::size_t i = 1; i < original.size(); ++i) {
    const std::string x = FormatFixed(original[i], 15, 6);
    // Indices outside the corrected series (a shorter run's table) repeat the series value.
    const bool corrected = static_cast<long long>(i) >= firstCorrected && i < clean.size();
    text +=
        std::to_string(i) + "," + x + "," + (corrected ? FormatFixed(clean[i], 15, 6) : x) + "\n";
  }
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 16);
  for (char ch : text) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  return crlf;
}

NoiseReductionRanges NoiseReductionRangesFor(int count, int dimension, int delay) {
  const long long candidates =
      static_cast<long long>(count) - static_cast<long long>(dimension - 1) * delay - 1;
  return {{1, 100}, {1, 100}, {1, static_cast<int>(std::clamp<long long>(candidates, 1, INT_MAX))}};
}

NoiseReductionSettings NoiseReductionAnalysis::Clamp(NoiseReductionSettings s,
                                                     const Signal& signal) {
  NoiseReductionRanges r = NoiseReductionRangesFor(signal.count(), 1, 1);
  s.m = r.dimension.Clamp(s.m);
  s.tau = r.delay.Clamp(s.tau);
  r = NoiseReductionRangesFor(signal.count(), s.m, s.tau);
  s.K = r.neighbors.Clamp(s.K);
  return s;
}

std::optional<Message> NoiseReductionAnalysis::Validate(const Signal&,
                                                        const NoiseReductionSettings& s) {
  // The window's bars start at 1; a run without a vector has nothing to correct.
  if (s.m < 1 || s.tau < 1) return messages::InvalidOptions(kSettingsOutsideSeriesText);
  return std::nullopt;
}

Outcome<NoiseReductionResult> NoiseReductionAnalysis::Run(
    const Signal& signal, const NoiseReductionSettings& s, Feedback& feedback,
    const OnStep<NoiseReductionStep>& onStep) {
  return NoiseReductionRun(signal, s, feedback, onStep);
}

std::string NoiseReductionAnalysis::ResultFile(const NoiseReductionSettings& s,
                                               const NoiseReductionResult& r) {
  return NoiseReductionResultFile(s, r.original, r.clean, r.first);
}

}  // namespace tesmar::prediction
