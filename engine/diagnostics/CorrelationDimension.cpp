#include "engine/diagnostics/CorrelationDimension.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "engine/diagnostics/CorrelationBoxCount.h"
#include "engine/platform/TargetClones.h"
#include "engine/platform/ThreadPolicy.h"
#include "engine/views/NumberFormat.h"
#include "engine/views/ResultsFile.h"

// One pass over the pairs serves every dimension: the maximum norm of dimension m is that of
// m - 1 widened by one more component, and every dimension's bin is taken from it as the plain
// scan takes it (same double distance, same division by the same width). Rows of first members
// are shared among the cores; each core counts into its own histograms, and the integer counts
// are summed at the end, so the result does not depend on the number of threads.
// The slopes need only the bins up to the fit's largest radius, so a run first counts those on
// the box grid (CorrelationBoxCount.cpp) and takes this pass only where the grid would look at
// nearly as many pairs.

namespace tesmar::diagnostics {

namespace {

constexpr int kChunk = 256;  // later starts handled per step of a row
constexpr int kLanes = 4;    // interleaved histograms, so that equal bins do not wait on each other
constexpr int kBinSlots = 64;
constexpr int kBlockRows = 64;  // rows between two progress reports

struct Pass {
  const float* x;  // 1-based
  int delay, speed, minDim, maxDim;
  const int* starts;     // starts[m] = C_m
  const double* widths;  // widths[m]
};

// Counts the pairs (i, l) of one row into hist[(m - minDim) * kLanes * kBinSlots + ...].
TESMAR_CLONES void ScanRow(const Pass& p, int i, long long* hist) {
  alignas(64) double dmax[kChunk];
  alignas(64) int bin[kChunk];
  const int s = p.speed;
  const int top = p.starts[p.minDim];
  // 64-bit: the step past the last chunk may go beyond the largest int.
  for (std::int64_t l0 = i + 1; l0 <= top; l0 += static_cast<std::int64_t>(kChunk) * s) {
    const int len = static_cast<int>(std::min<std::int64_t>(kChunk, (top - l0) / s + 1));
    for (int c = 0; c < p.maxDim; ++c) {
      // The later starts whose vectors of the dimensions still to come fit in the series.
      const int m = std::max(c + 1, p.minDim);
      const int cm = p.starts[m];
      const int cnt =
          cm >= l0 ? static_cast<int>(std::min<std::int64_t>(len, (cm - l0) / s + 1)) : 0;
      if (cnt == 0) break;
      const double xi = p.x[i + c * p.delay];
      const float* base = p.x + l0 + c * p.delay;
      if (c == 0) {
        if (s == 1) {
#pragma omp simd
          for (int j = 0; j < cnt; ++j) dmax[j] = std::fabs(static_cast<double>(base[j]) - xi);
        } else {
#pragma omp simd
          for (int j = 0; j < cnt; ++j) dmax[j] = std::fabs(static_cast<double>(base[j * s]) - xi);
        }
      } else if (s == 1) {
#pragma omp simd
        for (int j = 0; j < cnt; ++j) {
          const double v = std::fabs(static_cast<double>(base[j]) - xi);
          dmax[j] = v > dmax[j] ? v : dmax[j];
        }
      } else {
#pragma omp simd
        for (int j = 0; j < cnt; ++j) {
          const double v = std::fabs(static_cast<double>(base[j * s]) - xi);
          dmax[j] = v > dmax[j] ? v : dmax[j];
        }
      }
      if (c + 1 < p.minDim) continue;
      const double w = p.widths[c + 1];
      if (w == 0) continue;
#pragma omp simd
      for (int j = 0; j < cnt; ++j) {
        const double q = dmax[j] / w;
        bin[j] = static_cast<int>(q < kCdBins - 1 ? q : kCdBins - 1.0);
      }
      long long* h = hist + static_cast<std::size_t>(c + 1 - p.minDim) * kLanes * kBinSlots;
      int j = 0;
      for (; j + kLanes <= cnt; j += kLanes)
        for (int k = 0; k < kLanes; ++k) ++h[k * kBinSlots + bin[j + k]];
      for (; j < cnt; ++j) ++h[bin[j]];
    }
  }
}

}  // namespace

std::string ValidateCd(const CdSettings& s, int count) {
  if (s.maxDimension < s.minDimension) return kCdOrderText;
  if (s.minDimension < 1 || s.delay < 1 || s.speed < 1 || s.radius < 1 ||
      static_cast<long long>(count) - static_cast<long long>(s.maxDimension) * s.delay < 2)
    return kCdNotEnoughDataText;
  return {};
}

CdFrame MakeCdFrame(const Signal& signal, const CdSettings& s) {
  if (const std::string error = ValidateCd(s, signal.count()); !error.empty())
    throw std::invalid_argument(error);
  CdFrame f{signal.values(), signal.count(), s, {}, {}};
  f.starts.resize(static_cast<std::size_t>(s.maxDimension + 1));
  f.widths.resize(f.starts.size());
  for (int m = s.minDimension; m <= s.maxDimension; ++m) {
    const int c = f.n - (m - 1) * s.delay;
    f.starts[m] = c;
    // The span is that of x_1..x_{C-1}: the last start value is not part of it.
    double mx = f.x[1], mn = f.x[1];
    for (int k = 1; k <= c - 1; ++k) {
      if (f.x[k] > mx) mx = f.x[k];
      if (f.x[k] < mn) mn = f.x[k];
    }
    f.widths[m] = (mx - mn) / kCdBins;
  }
  return f;
}

namespace {

// Counts of every dimension with their pairs and widths, nothing counted yet.
std::vector<CdCounts> EmptyCounts(const CdFrame& f) {
  std::vector<CdCounts> result;
  for (int m = f.s.minDimension; m <= f.s.maxDimension; ++m) {
    CdCounts out;
    out.counted = 0;
    out.width = f.widths[m];
    long long pairs = 0;
    for (int i = 1; i <= f.starts[m] - 1; ++i) pairs += (f.starts[m] - i - 1) / f.s.speed + 1;
    out.pairs = static_cast<double>(pairs);
    result.push_back(out);
  }
  return result;
}

// Every bin of dimensions lo..hi from all pairs, added into out. Progress is reported in first
// members finished, as the window counts them, out of those of lo..hi.
bool AllPairsRound(const CdFrame& f, int lo, int hi, WorkShare share,
                   const CdRoundProgress& progress, std::vector<CdCounts>& out) {
  const CdSettings& s = f.s;
  const int dims = hi - lo + 1;
  const Pass pass{f.x, s.delay, s.speed, lo, hi, f.starts.data(), f.widths.data()};
  const int threads = std::max(1, omp_get_max_threads());
  const std::size_t slot = static_cast<std::size_t>(dims) * kLanes * kBinSlots;
  std::vector<long long> hist(slot * static_cast<std::size_t>(threads), 0);
  const int rows = f.starts[lo] - 1;
  double all = 0;
  for (int m = lo; m <= hi; ++m) all += f.starts[m] - 1;
  for (std::int64_t r0 = 1; r0 <= rows; r0 += kBlockRows) {
    const int r1 = static_cast<int>(std::min<std::int64_t>(rows, r0 + kBlockRows - 1));
#pragma omp parallel for schedule(dynamic, 1) \
    num_threads(threads) if (WorthThreads(double(r1 - r0 + 1) * (rows - r0) / s.speed * dims))
    for (int i = static_cast<int>(r0); i <= r1; ++i)
      if (share.Has(i - 1))
        ScanRow(pass, i, hist.data() + slot * static_cast<std::size_t>(omp_get_thread_num()));
    double done = 0;
    for (int m = lo; m <= hi; ++m) done += std::min(r1, f.starts[m] - 1);
    if (!progress(done / all)) return false;
  }
  for (int m = lo; m <= hi; ++m) {
    CdCounts& c = out[static_cast<std::size_t>(m - s.minDimension)];
    c.bins = {};
    for (int t = 0; t < threads; ++t)
      for (int k = 0; k < kLanes; ++k)
        for (int b = 0; b < kCdBins; ++b)
          c.bins[static_cast<std::size_t>(b)] +=
              hist[slot * t + (static_cast<std::size_t>(m - lo) * kLanes + k) * kBinSlots + b];
    c.counted = kCdBins;
  }
  return true;
}

// The first members of the whole run, the unit of its progress.
double FirstMembers(const CdFrame& f) {
  double all = 0;
  for (int m = f.s.minDimension; m <= f.s.maxDimension; ++m) all += f.starts[m] - 1;
  return all;
}

}  // namespace

std::optional<std::vector<CdCounts>> CorrelationBinCounts(const Signal& signal, const CdSettings& s,
                                                          Feedback& feedback, WorkShare share) {
  const CdFrame f = MakeCdFrame(signal, s);
  std::vector<CdCounts> result = EmptyCounts(f);
  const double all = FirstMembers(f);
  feedback.Start(static_cast<double>(s.maxDimension - s.minDimension + 1) * f.n);
  const bool done = AllPairsRound(
      f, s.minDimension, s.maxDimension, share,
      [&](double fraction) {
        feedback.SetProgress(fraction * all);
        return !feedback.Canceled();
      },
      result);
  if (!done) return std::nullopt;
  return result;
}

int CdBinsNeeded(const CdCounts& c, int radius) {
  if (c.width == 0 || c.counted >= kCdBins) return 0;
  int first = 0;
  while (first < c.counted && c.bins[static_cast<std::size_t>(first)] == 0) ++first;
  // No pair below `counted`: the fit cannot start before it, nor end before bin 49 past it.
  if (first == c.counted)
    return c.counted + radius >= kCdBins - 1 ? 0 : std::min(kCdBins - 1, 2 * c.counted + radius);
  const int last = first + radius;
  return last >= kCdBins - 1 || last < c.counted ? 0 : last + 1;
}

std::optional<std::vector<CdCounts>> CorrelationFitCounts(const Signal& signal, const CdSettings& s,
                                                          Feedback& feedback, CdPath path,
                                                          WorkShare share, const CdJoin& join) {
  const CdFrame f = MakeCdFrame(signal, s);
  std::vector<CdCounts> result = EmptyCounts(f);
  const double all = FirstMembers(f);
  feedback.Start(static_cast<double>(s.maxDimension - s.minDimension + 1) * f.n);
  if (share.parts > 1 && !join) path = CdPath::AllPairs;  // parts add up only when whole
  // Every bin, or a first guess of the fit's reach (bin 49, which holds every distance past the
  // span, is never needed from the box grid: a fit reaching it is too short), or none where the
  // width is 0.
  std::vector<int> bins(static_cast<std::size_t>(s.maxDimension + 1), 0);
  for (int m = s.minDimension; m <= s.maxDimension; ++m)
    if (f.widths[m] > 0)
      bins[m] = path == CdPath::AllPairs ? kCdBins : std::min(kCdBins - 1, s.radius + 1);
  for (;;) {
    // A round after the first (rare: the closest pairs lie beyond the first bins) keeps the bar
    // near its end; the round over all pairs, always the last, fills the rest.
    const double from = feedback.done();
    const auto report = [&](double share_) {
      return [&, share_](double fraction) {
        feedback.SetProgress(from + (all - from) * share_ * fraction);
        return !feedback.Canceled();
      };
    };
    const int lo = static_cast<int>(
        std::find_if(bins.begin(), bins.end(), [](int b) { return b > 0; }) - bins.begin());
    if (lo > s.maxDimension) break;
    const int hi = static_cast<int>(bins.rend() - std::find_if(bins.rbegin(), bins.rend(),
                                                               [](int b) { return b > 0; })) -
                   1;
    std::vector<CdCounts> round = EmptyCounts(f);
    CdRoundEnd end = CdRoundEnd::TooDense;
    if (path != CdPath::AllPairs)
      end = BoxCountRound(f, bins, share, path == CdPath::Box, report(0.9), round);
    if (end == CdRoundEnd::TooDense)
      end = AllPairsRound(f, lo, hi, share, report(1), round) ? CdRoundEnd::Counted
                                                              : CdRoundEnd::Canceled;
    const bool canceled = end == CdRoundEnd::Canceled;
    if (join ? !join(round, canceled) : canceled) return std::nullopt;
    for (int m = lo; m <= hi; ++m) {
      const std::size_t d = static_cast<std::size_t>(m - s.minDimension);
      if (round[d].counted > 0) result[d] = round[d];
    }
    // Dimensions after the first that cannot be fitted need nothing: the estimates end there.
    bool stopped = false;
    for (int m = s.minDimension; m <= s.maxDimension; ++m) {
      const CdCounts& c = result[static_cast<std::size_t>(m - s.minDimension)];
      bins[m] = stopped ? 0 : CdBinsNeeded(c, s.radius);
      if (bins[m] == 0 && !stopped && CorrelationSlope(c, s.radius).fit != CdFit::Slope)
        stopped = true;
    }
  }
  feedback.SetProgress(all);
  return result;
}

CdEstimate CorrelationSlope(const CdCounts& counts, int radius) {
  if (counts.width == 0) return {CdFit::Flat, 0};
  int first = 0;
  while (first < kCdBins && counts.bins[static_cast<std::size_t>(first)] == 0) ++first;
  const int last = first + radius;
  if (last >= kCdBins - 1) return {CdFit::TooShort, 0};
  long long spread = 0;
  for (int r = first + 1; r <= last; ++r) spread += counts.bins[static_cast<std::size_t>(r)];
  // Only a crowded first bin makes the empty range an artefact: sparse small distances (noise
  // in many dimensions, a few discrete levels) keep their slope of 0 as before.
  // In doubles: ten times a bin of a series past 1.3e9 values would overflow 64 bits.
  if (spread == 0 &&
      static_cast<double>(counts.bins[static_cast<std::size_t>(first)]) * 10 >= counts.pairs * 9)
    return {CdFit::Crowded, 0};
  long long below = 0;
  for (int r = 0; r < first; ++r) below += counts.bins[static_cast<std::size_t>(r)];
  double sx = 0, sy = 0, sxy = 0, sxx = 0;
  for (int r = first; r <= last; ++r) {
    below += counts.bins[static_cast<std::size_t>(r)];
    const double sum = static_cast<double>(below) / counts.pairs;
    const double rho = (r + 1) * counts.width;
    const double xv = std::log(rho), yv = std::log(sum);
    sx += xv;
    sy += yv;
    sxy += xv * yv;
    sxx += xv * xv;
  }
  const double k = last - first + 1;
  return {CdFit::Slope, (sxy - sx * sy / k) / (sxx - sx * sx / k)};
}

std::optional<CdResult> ComputeCorrelationDimension(const Signal& signal, const CdSettings& s,
                                                    Feedback& feedback,
                                                    const OnStep<CdStep>& onStep) {
  const auto counts = CorrelationFitCounts(signal, s, feedback);
  if (!counts) return std::nullopt;
  return CorrelationSlopes(*counts, s, onStep);
}

CdResult CorrelationSlopes(const std::vector<CdCounts>& counts, const CdSettings& s,
                           const OnStep<CdStep>& onStep) {
  CdResult result;
  for (const CdCounts& c : counts) {
    const CdEstimate e = CorrelationSlope(c, s.radius);
    if (e.fit != CdFit::Slope) {
      result.stop = e.fit;
      break;
    }
    if (onStep) onStep({s.minDimension + static_cast<int>(result.slopes.size()), e.slope});
    result.slopes.push_back(e.slope);
  }
  return result;
}

std::string CdResultFile(const std::string& minDimension, const std::string& maxDimension,
                         const std::string& delay, const std::string& radius,
                         const std::string& speed, int firstLabel,
                         const std::vector<double>& slopes) {
  const std::string parameters = "Min Dimension:, " + minDimension + "\nMax Dimension:, " +
                                 maxDimension + "\nTime Delay:, " + delay + "\nMax Radius:, " +
                                 radius + "\nSpeed vs. Accuracy:, " + speed + "\n";
  std::vector<std::string> rows;
  for (std::size_t k = 0; k < slopes.size(); ++k)
    rows.push_back(std::to_string(static_cast<long long>(k) + firstLabel) + ',' +
                   FormatFixed(slopes[k], 15, 2));
  return ResultsFileText(parameters, {"Embedding Dimension", "Correlation Dimension"}, rows);
}

CdSettings CdAnalysis::Clamp(CdSettings s, const Signal&) {
  const CdRanges& r = kCdRanges;
  s.minDimension = r.minDimension.Clamp(s.minDimension);
  s.maxDimension = r.maxDimension.Clamp(s.maxDimension);
  s.delay = r.delay.Clamp(s.delay);
  s.speed = r.speed.Clamp(s.speed);
  s.radius = r.radius.Clamp(s.radius);
  return s;
}

std::optional<Message> CdAnalysis::Validate(const Signal& signal, const CdSettings& s) {
  if (std::string text = ValidateCd(s, signal.count()); !text.empty())
    return messages::InvalidOptions(std::move(text));
  return std::nullopt;
}

Outcome<CdResult> CdAnalysis::Run(const Signal& signal, const CdSettings& s, Feedback& feedback,
                                  const OnStep<CdStep>& onStep) {
  return GuardedRun<CdAnalysis>(signal, s, [&] {
    using O = Outcome<CdResult>;
    const auto r = ComputeCorrelationDimension(signal, s, feedback, onStep);
    if (!r) return O::Canceled();
    return Finish(*r);
  });
}

Outcome<CdResult> CdAnalysis::Finish(const CdResult& r) {
  using O = Outcome<CdResult>;
  // No result to save after a stop: the estimates before it were steps.
  if (r.stop == CdFit::Flat) return O::Failed({MessageKind::Error, kCdFlatText, kCdFlatCaption});
  if (r.stop == CdFit::Crowded)
    return O::Failed({MessageKind::Error, kCdCrowdedText, kCdCrowdedCaption});
  if (r.stop == CdFit::TooShort)
    return O::Failed({MessageKind::Error, kCdTooShortText, kCdTooShortCaption});
  return O::Done(r);
}

std::string CdAnalysis::ResultFile(const CdSettings& s, const CdResult& r) {
  return CdResultFile(std::to_string(s.minDimension), std::to_string(s.maxDimension),
                      std::to_string(s.delay), std::to_string(s.radius), std::to_string(s.speed),
                      s.minDimension, r.slopes);
}

}  // namespace tesmar::diagnostics
