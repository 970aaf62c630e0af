#include "engine/prediction/NoiseReduction.h"

#include <omp.h>

#include <algorithm>
#include <new>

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
  Run(const Signal& signal, const NoiseReductionSettings& s, Platform& platform,
      NoiseReductionSink* sink, RunOptions options)
      : s_(s), platform_(platform), sink_(sink), options_(options), n_(signal.count()),
        f_((s.m - 1) * s.tau), first_(f_ + 1), lastCandidate_(n_ - f_ - 1),
        K_(std::max(s.K, 1)) {  // a table needs one slot; fewer would leave nothing to fit
    x_.resize(static_cast<std::size_t>(n_) + 1);
    for (int i = 1; i <= n_; ++i) x_[static_cast<std::size_t>(i)] = signal[i];
  }

  std::optional<NoiseReductionResult> Go() {
    NoiseReductionResult r;
    r.first = first_;
    r.lastCorrected = first_;
    try {
      r.clean = x_;
      tables_.assign(static_cast<std::size_t>(kBlock) * K_, NeighborSlot{});
      threads_ = options_.scan == ScanKind::Fast
                     ? (options_.threads > 0 ? options_.threads : omp_get_max_threads())
                     : 1;
      if (options_.scan == ScanKind::Fast)
        dist_.assign(static_cast<std::size_t>(threads_),
                     std::vector<double>(static_cast<std::size_t>(std::max(lastCandidate_, 1))));
      queries_.assign(static_cast<std::size_t>(threads_), std::vector<double>(s_.m));
    } catch (const std::bad_alloc&) {
      platform_.SetCursor(CursorKind::Default);
      platform_.ShowMessage(MessageKind::Error, kRunNoMemoryText, kRunNoMemoryCaption);
      return std::nullopt;
    }
    auto X = AllocMatrix(static_cast<std::size_t>(K_), static_cast<std::size_t>(s_.m), platform_);
    auto y = AllocVector(static_cast<std::size_t>(K_), platform_);
    auto q = AllocVector(static_cast<std::size_t>(s_.m), platform_);
    if (!X || !y || !q) return std::nullopt;

    r.before = NoiseLevel(x_, first_, n_).value_or(0);
    // The query of t = first would start at index 0, which holds no sample: that index keeps
    // its series value and the corrections start at first + 1.
    const int start = first_ + 1;
    std::vector<double> shownX, shownC;
    for (int b = start; b <= n_ && !r.stopped; b += kBlock) {
      if (Cancelled()) return std::nullopt;
      const int e = std::min(b + kBlock - 1, n_);
      Search(b, e);
      if (Cancelled()) return std::nullopt;
      shownX.clear();
      shownC.clear();
      for (int t = b; t <= e; ++t) {
        std::span<NeighborSlot> table = Table(t - b);
        if (HasEmptySlot(table, K_)) {
          platform_.SetCursor(CursorKind::Default);
          platform_.ShowMessage(MessageKind::Warning, kTooFewNeighborsText,
                                kPredictionStoppedCaption);
          r.stopped = true;
          break;
        }
        const double h = Bandwidth(table, K_);
        for (int k = 0; k < K_; ++k) {
          GatherVector(x_.data(), table[k].timeIndex, s_.tau, (*X)[static_cast<std::size_t>(k)]);
          (*y)[static_cast<std::size_t>(k)] = x_[static_cast<std::size_t>(table[k].timeIndex + f_ + 1)];
        }
        GatherVector(x_.data(), t - f_ - 1, s_.tau, *q);
        const auto c = WeightedLinearFit(*X, s_.m, K_, *y, *q, h, s_.kernel, s_.distance,
                                         platform_);
        if (!c) return std::nullopt;  // out of memory, after the kernel's box
        r.clean[static_cast<std::size_t>(t)] = *c;
        r.lastCorrected = t;
        shownX.push_back(x_[static_cast<std::size_t>(t)]);
        shownC.push_back(*c);
      }
      if (sink_ && !shownX.empty()) sink_->OnPoints(b, shownX, shownC);
      const int t = b + static_cast<int>(shownX.size()) - 1;
      if (!shownX.empty())
        platform_.SetProgress(static_cast<int>(100LL * (t - first_) / (n_ - first_)), 100);
      platform_.ProcessPendingMessages();
    }
    r.after = NoiseLevel(r.clean, first_, n_).value_or(0);
    // Fewer than two differences, or a series whose differences are all equal, has no
    // percentage.
    if (NoiseLevel(x_, first_, n_) && r.before != 0)
      r.change = (r.after - r.before) * 100 / r.before;
    return r;
  }

 private:
  bool Cancelled() {
    return (sink_ && sink_->Cancelled()) || platform_.CancelRequested();
  }

  std::span<NeighborSlot> Table(int slot) {
    return std::span<NeighborSlot>(tables_).subspan(static_cast<std::size_t>(slot) * K_, K_);
  }

  // The neighbour tables of the points b..e. The points are independent, so the fast scan
  // spreads them over the threads; each table is filled in increasing candidate order either
  // way, which makes the tables equal to those of the plain scan.
  void Search(int b, int e) {
    const int count = e - b + 1;
    if (options_.scan == ScanKind::Plain) {
      for (int p = 0; p < count; ++p) PlainPoint(b + p, Table(p));
      return;
    }
    const int team = std::min(threads_, count);
#pragma omp parallel for schedule(dynamic, 1) num_threads(team)
    for (int p = 0; p < count; ++p) FastPoint(b + p, Table(p), omp_get_thread_num());
  }

  void PlainPoint(int t, std::span<NeighborSlot> table) {
    const int qs = t - f_ - 1;
    std::vector<double>& q = queries_[0];
    GatherVector(x_.data(), qs, s_.tau, q);
    EmptySlots(table, K_);
    for (int j = 1; j <= lastCandidate_; ++j) {
      if (j == qs) continue;  // the query's own vector
      const double d = CandidateDistance(x_.data(), j, s_.tau, q, s_.distance);
      if (d != NoDistance) InsertNeighbor(table, K_, d, j, s_.tau, s_.singleOrbit);
    }
  }

  void FastPoint(int t, std::span<NeighborSlot> table, int thread) {
    const int qs = t - f_ - 1;
    std::vector<double>& q = queries_[static_cast<std::size_t>(thread)];
    std::vector<double>& dist = dist_[static_cast<std::size_t>(thread)];
    GatherVector(x_.data(), qs, s_.tau, q);
    EmptySlots(table, K_);
    if (lastCandidate_ < 1) return;
    // One thread per point: the team is already busy with the other points.
    CandidateDistances(x_.data(), 1, lastCandidate_, s_.tau, q, s_.distance, dist.data(), 1);
    // The candidates before and after the query's own vector, in increasing order.
    OfferCandidates(table, K_, dist.data(), 1, qs - 1, {}, s_.tau, s_.singleOrbit);
    OfferCandidates(table, K_, dist.data() + qs, qs + 1, lastCandidate_, {}, s_.tau,
                    s_.singleOrbit);
  }

  const NoiseReductionSettings s_;
  Platform& platform_;
  NoiseReductionSink* sink_;
  RunOptions options_;
  const int n_, f_, first_, lastCandidate_, K_;
  int threads_ = 1;
  std::vector<double> x_;
  std::vector<NeighborSlot> tables_;
  std::vector<std::vector<double>> dist_, queries_;
};

}  // namespace

std::optional<NoiseReductionResult> NoiseReductionRun(const Signal& signal,
                                                      const NoiseReductionSettings& settings,
                                                      Platform& platform,
                                                      NoiseReductionSink* sink,
                                                      RunOptions options) {
  if (settings.m < 1 || settings.tau < 1) return std::nullopt;  // the window's bars start at 1
  std::optional<Run> run;
  try {
    run.emplace(signal, settings, platform, sink, options);
  } catch (const std::bad_alloc&) {
    platform.SetCursor(CursorKind::Default);
    platform.ShowMessage(MessageKind::Error, kRunNoMemoryText, kRunNoMemoryCaption);
    return std::nullopt;
  }
  return run->Go();
}

std::string NoiseReductionResultFile(const NoiseReductionFileOptions& o, const Signal& signal,
                                     std::span<const double> clean, long long firstCorrected) {
  std::string text = "Model Parameters\n---------------------------\n\n";
  text += "Dimension:, " + o.dimension + "\nDelay:, " + o.delay + "\nKernel Type:, " + o.kernel +
          "\nDistance Type:, " + o.distance + "\nNumber Of Neighbors:, " + o.neighbors +
          "\nAdjustments:, " + (o.singleOrbit ? "single neighbor from each orbit" : "none") +
          "\n";
  text += "\n\nModel Results\n---------------------\n\n";
  text += "Time Index,Original Value,Value After Noise Reduction\n";
  for (int i = 1; i <= signal.count(); ++i) {
    const std::string original = FormatFixed(signal[i], 15, 6);
    // Indices outside the corrected series (a shorter run's table) repeat the series value.
    const bool corrected = i >= firstCorrected && static_cast<std::size_t>(i) < clean.size();
    text += std::to_string(i) + "," + original + "," +
            (corrected ? FormatFixed(clean[static_cast<std::size_t>(i)], 15, 6) : original) +
            "\n";
  }
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 16);
  for (char ch : text) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  return crlf;
}

}  // namespace tesmar::prediction
