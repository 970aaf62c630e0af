// The fast RQA of one epoch. The literal algorithm walks each line once per point on it; here
// every diagonal and every column is swept once, O(L^2) per epoch with O(L) memory:
//
// - Both comparisons are monotone in the float that VectorDistance forms before the root (the
//   sum of squares, or the Min / Max distance). So each becomes one float comparison with a
//   threshold found once per epoch by bisection over the literal comparison itself: "main"
//   (the rescaled distance rounded to float <= radius) and "walk" (the unrounded product <=
//   radius). A walk point is always a main point.
// - Along a diagonal or a column, a maximal run of walk points of length r gives each of its
//   points n = r, exactly what the walks find from each of them. A main point that is not a walk
//   point (the rounding carried it under the radius) gets 1 + the walk runs just before and
//   just after it.
// - Bit masks of a whole line (L / 32 words) are the only per-line storage. Diagonals and
//   columns are handed to OpenMP threads; histograms are exact integers merged at the end and
//   each row's distance sum is one thread's, added in ascending j, so results do not depend on
//   the number of threads.

#include "engine/rqa/Rqa.h"

#include <omp.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>

#include "engine/analysis/FloatRange.h"
#include "engine/platform/ThreadPolicy.h"
#include "engine/platform/WordMasks.h"
#include "engine/rqa/RqaShared.h"

namespace tesmar::rqa {

using namespace detail;

namespace {

// ---- Thresholds ------------------------------------------------------------------------------

// The largest non-negative float for which the monotone predicate holds, -1 when none does.
template <class Pred>
float LargestWith(Pred holds) {
  if (!holds(0.0f)) return -1.0f;
  std::uint32_t yes = 0, no = 0x7F800000u;  // +0 and +infinity, as ordered bit patterns
  if (holds(std::bit_cast<float>(no))) return std::bit_cast<float>(no);
  while (no - yes > 1) {
    const std::uint32_t mid = yes + (no - yes) / 2;
    (holds(std::bit_cast<float>(mid)) ? yes : no) = mid;
  }
  return std::bit_cast<float>(yes);
}

struct Thresholds {
  float walk;
  float main;
};

Thresholds MakeThresholds(int norm, float c, float radius) {
  return {
      LargestWith([&](float raw) { return WalkRecurrent(DistanceOfRaw(raw, norm), c, radius); }),
      LargestWith(
          [&](float raw) { return RescaledDistance(DistanceOfRaw(raw, norm), c) <= radius; })};
}

// ---- Bit masks of a line ---------------------------------------------------------------------

struct PackCount {
  long long recurrent = 0;
  bool edge = false;  // a main point that is not a walk point
};

// Bits of cells 0 .. n - 1 (raw padded to a multiple of 64); bits past n are cleared.
TESMAR_INLINE PackCount Pack(const float* raw, int n, Thresholds t, std::uint64_t* walk,
                             std::uint64_t* main) {
  PackCount count;
  for (int w = 0; w * 64 < n; ++w) {
    const float* v = raw + w * 64;
    std::uint64_t wb, mb;
    WordMasks(v, t.walk, t.main, wb, mb);
    if (const int rest = n - w * 64; rest < 64) {
      const std::uint64_t keep = (std::uint64_t{1} << rest) - 1;
      wb &= keep;
      mb &= keep;
    }
    walk[w] = wb;
    main[w] = mb;
    count.recurrent += std::popcount(mb);
    count.edge |= (mb & ~wb) != 0;
  }
  return count;
}

// First position >= p whose bit is set (Set) or clear, or len. Bits past len are clear, so a
// clear bit is found at len at the latest.
template <bool Set>
int Next(const std::uint64_t* a, int p, int len) {
  if (p >= len) return len;
  const int words = (len + 63) >> 6;
  int w = p >> 6;
  std::uint64_t bits = (Set ? a[w] : ~a[w]) & (~std::uint64_t{0} << (p & 63));
  while (bits == 0) {
    if (++w == words) return len;
    bits = Set ? a[w] : ~a[w];
  }
  return (w << 6) + std::countr_zero(bits);
}

// Last position <= p whose bit is clear, or -1.
int PrevClear(const std::uint64_t* a, int p) {
  if (p < 0) return -1;
  int w = p >> 6;
  std::uint64_t bits = ~a[w] & (~std::uint64_t{0} >> (63 - (p & 63)));
  while (bits == 0) {
    if (--w < 0) return -1;
    bits = ~a[w];
  }
  return (w << 6) + 63 - std::countl_zero(bits);
}

// Adds the line's points to the histogram (by the n the literal walks give each point) and
// returns how many points lie on lines of at least minLine points.
long long ScanLine(const std::uint64_t* walk, const std::uint64_t* main, int len, bool edge,
                   int minLine, long long* histogram) {
  long long onLines = 0;
  for (int p = Next<true>(walk, 0, len); p < len;) {
    const int end = Next<false>(walk, p, len);
    if (const int run = end - p; run >= minLine) {
      histogram[run] += run;
      onLines += run;
    }
    p = Next<true>(walk, end, len);
  }
  if (!edge) return onLines;
  for (int w = 0; w * 64 < len; ++w) {
    for (std::uint64_t bits = main[w] & ~walk[w]; bits != 0; bits &= bits - 1) {
      const int p = w * 64 + std::countr_zero(bits);
      const int before = p - 1 - PrevClear(walk, p - 1);
      const int after = Next<false>(walk, p + 1, len) - (p + 1);
      if (const int n = 1 + before + after; n >= minLine) {
        ++histogram[n];
        ++onLines;
      }
    }
  }
  return onLines;
}

// ---- Rescaled distances of a column, for the distance sum -------------------------------------

// Whether rounding q to float could differ from rounding the extended-precision product: only a
// double exactly halfway between two floats (its low 29 bits 1 then 28 zeros) or one in float's
// subnormal range can round differently after the double rounding of the product.
inline unsigned NearFloatTie(double q) {
  const auto low = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(q));
  return ((low & 0x1FFFFFFFu) == 0x10000000u) | ((q < 0x1p-126) & (q > 0));
}

template <int Norm>
void RescaleColumn(const float* raw, int n, float c, float* d) {
  if (c == 1.0f) {
    if constexpr (Norm == Euclidean) {
      // sqrtf is the double root rounded to float: double has over twice float's bits.
#pragma omp simd
      for (int p = 0; p < n; ++p) d[p] = std::sqrt(raw[p]);
    } else {
      std::copy(raw, raw + n, d);
    }
    return;
  }
  const double cd = c;
  if constexpr (Norm != Euclidean) {
    // float * float is exact in double, so one rounding to float, as the literal product.
#pragma omp simd
    for (int p = 0; p < n; ++p) d[p] = static_cast<float>(static_cast<double>(raw[p]) * cd);
  } else {
    unsigned doubtful = 0;
#pragma omp simd reduction(| : doubtful)
    for (int p = 0; p < n; ++p) {
      const double q = std::sqrt(static_cast<double>(raw[p])) * cd;
      d[p] = static_cast<float>(q);
      doubtful |= NearFloatTie(q);
    }
    if (doubtful)
      for (int p = 0; p < n; ++p) d[p] = RescaledDistance(DistanceOfRaw(raw[p], Norm), c);
  }
}

// ---- The two sweeps --------------------------------------------------------------------------

struct Sweep {
  const float* x;
  int first, last, length;
  int dimension, delay, minLine;
  float c;
  Thresholds thresholds;
};

int Grain(int length) {
  return std::max(1, 8192 / length);
}

void MergeInto(std::vector<long long>& total, const std::vector<long long>& part) {
  for (std::size_t n = 0; n < total.size(); ++n) total[n] += part[n];
}

// The masks of diagonal k (points (first + p, first + k + p)).
template <int Norm>
TESMAR_CLONES PackCount DiagonalMasks(const Sweep& w, int k, float* raw, std::uint64_t* walk,
                                      std::uint64_t* main) {
  const int len = w.length - k;
  PackCount line;
  for (std::int64_t p64 = 0; p64 < len; p64 += kChunk) {  // 64-bit: a last step past INT_MAX
    const int p0 = static_cast<int>(p64);
    const int n = std::min(kChunk, len - p0);
    RawAlong<Norm, true>(w.x, w.first + p0, w.first + k + p0, n, w.dimension, w.delay, raw);
    const PackCount part = Pack(raw, n, w.thresholds, walk + p0 / 64, main + p0 / 64);
    line.recurrent += part.recurrent;
    line.edge |= part.edge;
  }
  return line;
}

// Diagonals k = 1 .. L - 1: R, the per-diagonal counts and the diagonal lines.
template <int Norm>
void SweepDiagonals(const Sweep& w, EpochTally& tally, PassProgress& progress) {
  const int length = w.length;
  const int words = static_cast<int>((length + 63LL) / 64);
#pragma omp parallel if (WorthThreads(0.5 * length * length * w.dimension))
  {
    std::vector<long long> histogram(static_cast<std::size_t>(length));
    std::vector<std::uint64_t> walk(static_cast<std::size_t>(words));
    std::vector<std::uint64_t> main(static_cast<std::size_t>(words));
    alignas(64) float raw[kChunk] = {};
    long long recurrent = 0, onLines = 0;
    const bool caller = omp_get_thread_num() == 0;
#pragma omp for schedule(dynamic, Grain(length)) nowait
    for (int k = 1; k < length; ++k) {
      if (progress.stopped()) continue;
      const int len = length - k;
      const PackCount line = DiagonalMasks<Norm>(w, k, raw, walk.data(), main.data());
      tally.density[static_cast<std::size_t>(k - 1)] = line.recurrent;
      recurrent += line.recurrent;
      onLines += ScanLine(walk.data(), main.data(), len, line.edge, w.minLine, histogram.data());
      progress.Add(len);
      if (caller) progress.Report();
    }
#pragma omp critical(tesmar_rqa_merge)
    {
      MergeInto(tally.diagonal, histogram);
      tally.recurrent += recurrent;
      tally.onDiagonals += onLines;
    }
  }
}

// The masks and distance sums of the columns i0 .. i0 + count - 1; column r's masks start at
// walk / main + r * words.
template <int Norm>
TESMAR_CLONES void ColumnBlock(const Sweep& w, int i0, int count, int words, float* raw,
                               std::uint64_t* walk, std::uint64_t* main, bool* edge, double* sums) {
  for (int r = 0; r < kBlockRows; ++r) edge[r] = false;
  SumRowsInBlock(i0, count, w.last, sums, [&](int r, int i, int p0, int n, float* d) {
    RawAlong<Norm, false>(w.x, i, i + 1 + p0, n, w.dimension, w.delay, raw);
    const std::size_t at = static_cast<std::size_t>(r) * words + p0 / 64;
    edge[r] |= Pack(raw, n, w.thresholds, walk + at, main + at).edge;
    RescaleColumn<Norm>(raw, n, w.c, d);
  });
}

// Columns i = first .. last - 1: the vertical lines and the row sums of the rescaled distances.
template <int Norm>
void SweepColumns(const Sweep& w, EpochTally& tally, std::vector<double>& rowSums,
                  PassProgress& progress) {
  const int length = w.length;
  const int words = static_cast<int>((length + 63LL) / 64);
  const int blocks = static_cast<int>((length - 1LL + kBlockRows - 1) / kBlockRows);
#pragma omp parallel if (WorthThreads(0.5 * length * length * w.dimension))
  {
    std::vector<long long> histogram(static_cast<std::size_t>(length));
    std::vector<std::uint64_t> walk(static_cast<std::size_t>(words) * kBlockRows);
    std::vector<std::uint64_t> main(static_cast<std::size_t>(words) * kBlockRows);
    alignas(64) float raw[kChunk] = {};
    long long onLines = 0;
    const bool caller = omp_get_thread_num() == 0;
#pragma omp for schedule(dynamic, std::max(1, Grain(length) / kBlockRows)) nowait
    for (int b = 0; b < blocks; ++b) {
      if (progress.stopped()) continue;
      const int i0 = w.first + b * kBlockRows;
      const int count = std::min(kBlockRows, w.last - i0);
      double sums[kBlockRows];
      bool edge[kBlockRows];
      ColumnBlock<Norm>(w, i0, count, words, raw, walk.data(), main.data(), edge, sums);
      for (int r = 0; r < count; ++r) {
        rowSums[static_cast<std::size_t>(i0 + r - w.first)] = sums[r];
        const std::size_t at = static_cast<std::size_t>(r) * words;
        onLines +=
            ScanLine(&walk[at], &main[at], w.last - (i0 + r), edge[r], w.minLine, histogram.data());
      }
      progress.Add(RowBlockUnits(i0, count, w.last));
      if (caller) progress.Report();
    }
#pragma omp critical(tesmar_rqa_merge)
    {
      MergeInto(tally.vertical, histogram);
      tally.onVerticals += onLines;
    }
  }
}

template <int Norm>
void SweepEpoch(const Sweep& w, EpochTally& tally, std::vector<double>& rowSums,
                PassProgress& progress) {
  SweepDiagonals<Norm>(w, tally, progress);
  SweepColumns<Norm>(w, tally, rowSums, progress);
}

}  // namespace

// ---- Validation and the measures from the counts ---------------------------------------------

namespace detail {

std::string ValidateEpoch(const RqaSettings& s, int count, int epoch) {
  if (std::string error = ValidateRqaSettings(s, count); !error.empty()) return error;
  if (epoch < 0 || epoch >= s.epochs) return "There is no epoch " + std::to_string(epoch + 1) + ".";
  return {};
}

RqaEpochResult FinishEpoch(const Signal& signal, const RqaSettings& s, int first, int last,
                           const EpochTally& tally, bool unscaled) {
  RqaEpochResult r;
  r.unscaled = unscaled;
  const int length = last - first + 1;
  const double pairs = length * (length - 1.0) * 0.5;

  // 2. Mean and standard deviation of the epoch's samples. Rounding can leave L*Sxx - Sx^2 a
  // hair below 0 for a constant epoch; that is a deviation of 0, not a NaN.
  double sx = 0, sxx = 0;
  for (int k = first; k <= last; ++k) {
    const double v = signal[k];
    sx += v;
    sxx += v * v;
  }
  r.mean = static_cast<float>(sx / length);
  const long double spread =
      static_cast<long double>(length) * sxx - static_cast<long double>(sx) * sx;
  r.stdev = static_cast<float>(
      std::sqrt(std::max(spread, 0.0L) / (static_cast<long double>(length) * (length - 1))));

  // 5, 6. Percent recurrence of each diagonal (times 1000) and its least-squares slope over
  // the nearest 90 % of the diagonals.
  const int q = static_cast<int>(0.9 * length);
  double sxy = 0, sumX = 0, sumY = 0, sumXX = 0;
  for (int x = 1; x <= q; ++x) {
    const float y =
        static_cast<float>(static_cast<double>(tally.density[static_cast<std::size_t>(x - 1)]) *
                           100000.0 / (length - x));
    sxy += static_cast<double>(x) * y;
    sumX += x;
    sumY += y;
    sumXX += static_cast<double>(x) * x;
  }
  r.trend = static_cast<float>((q * sxy - sumX * sumY) / (q * sumXX - sumX * sumX));

  // 7.
  r.meanDist = static_cast<float>(tally.distanceSum / pairs);

  // 8-10. Lines from points, their entropy and the longest.
  std::vector<long long> diagonalLines(static_cast<std::size_t>(length));
  long long nd = 0, nv = 0;
  for (int n = s.minLine; n < length; ++n) {
    const auto k = static_cast<std::size_t>(n);
    diagonalLines[k] = tally.diagonal[k] / n;
    nd += diagonalLines[k];
    nv += tally.vertical[k] / n;
  }
  r.entropy = -1;
  r.maxLine = -1;
  if (nd > 0) {
    double sum = 0;
    for (int n = s.minLine; n < length; ++n) {
      const long long lines = diagonalLines[static_cast<std::size_t>(n)];
      if (lines == 0) continue;
      const float p = static_cast<float>(static_cast<double>(lines) / static_cast<double>(nd));
      sum += std::log(static_cast<double>(p)) * p / std::log(2.0);
      r.maxLine = static_cast<float>(n);
    }
    // 0 - sum, not -sum: one line length gives an entropy of 0, not -0.
    r.entropy = static_cast<float>(0.0 - sum);
  }

  // 11-14.
  r.recurrence = static_cast<float>(100.0 * static_cast<double>(tally.recurrent) / pairs);
  if (tally.recurrent == 0) {
    r.determinism = r.laminarity = -1;
  } else {
    const double rec = static_cast<double>(tally.recurrent);
    r.determinism = static_cast<float>(100.0 * static_cast<double>(tally.onDiagonals) / rec);
    r.laminarity = static_cast<float>(100.0 * static_cast<double>(tally.onVerticals) / rec);
  }
  r.trappingTime =
      nv == 0
          ? -1.0f
          : static_cast<float>(static_cast<double>(tally.onVerticals) / static_cast<double>(nv));
  r.ratio = r.recurrence == 0 ? -1.0f : r.determinism / r.recurrence;
  return r;
}

}  // namespace detail

std::string ValidateRqaSettings(const RqaSettings& s, int count) {
  const Embedding& e = s.embedding;
  if (NormCode(e.norm) < Euclidean || NormCode(e.norm) > Maximum) return "Unknown distance method.";
  if (RescalingCode(s.rescaling) < RescalingCode(Rescaling::Absolute) ||
      RescalingCode(s.rescaling) > RescalingCode(Rescaling::Maximum))
    return "Unknown rescaling.";
  if (e.dimension < 1 || e.delay < 1) return "Dimension and delay must be at least 1.";
  if (s.minLine < 2) return "A line must have at least 2 points.";
  if (s.shift < 0 || s.epochs < 1) return "Data shift must be 0 or more, and epochs at least 1.";
  if (s.firstStart < 1) return "The first epoch must start at sample 1 or later.";
  if (static_cast<long long>(s.firstEnd) - s.firstStart < 4)
    return "An epoch needs at least 5 points.";
  const long long lastSample = static_cast<long long>(s.firstEnd) +
                               static_cast<long long>(s.epochs - 1) * s.shift + EmbeddingSpan(e);
  if (lastSample > count) {
    std::string text = "The vectors of the last epoch reach past the end of the series (sample " +
                       std::to_string(lastSample) + " of " + std::to_string(count) + "). ";
    // Say what would make them fit; under five samples no epoch does.
    if (count < 5) return text + "The series is too short for an epoch of 5 points.";
    return text + "Choose a smaller dimension or delay, or a shorter epoch" +
           (s.epochs > 1 ? ", a smaller data shift or fewer epochs." : ".");
  }
  return {};
}

double RqaEpochWork(const RqaSettings& s) {
  const double pairs = PairCount(s.firstStart, s.firstEnd);
  return (s.rescaling == Rescaling::Absolute ? 2 : 3) * pairs;
}

std::optional<RqaEpochResult> ComputeRqaEpoch(const Signal& signal, const RqaSettings& s, int epoch,
                                              Feedback& feedback, double progressBefore) {
  if (const std::string error = ValidateEpoch(s, signal.count(), epoch); !error.empty())
    throw std::invalid_argument(error);
  const int first = s.firstStart + epoch * s.shift;
  const int last = s.firstEnd + epoch * s.shift;
  const int length = last - first + 1;
  const double pairs = length * (length - 1.0) * 0.5;

  RescaleFactor factor;
  if (s.rescaling != Rescaling::Absolute) {
    const auto scan = ScanPairs(signal, first, last, s.embedding, feedback, progressBefore);
    if (!scan) return std::nullopt;
    factor = MakeRescaleFactor(s.rescaling, scan->sum, scan->maximum, pairs);
    progressBefore += pairs;
  }

  const int norm = NormCode(s.embedding.norm);
  const Sweep sweep{signal.values(),
                    first,
                    last,
                    length,
                    s.embedding.dimension,
                    s.embedding.delay,
                    s.minLine,
                    factor.c,
                    MakeThresholds(norm, factor.c, s.radius)};
  EpochTally tally(length);
  std::vector<double> rowSums(static_cast<std::size_t>(length - 1));
  PassProgress progress(feedback, progressBefore);
  switch (norm) {
    case Euclidean:
      SweepEpoch<Euclidean>(sweep, tally, rowSums, progress);
      break;
    case Minimum:
      SweepEpoch<Minimum>(sweep, tally, rowSums, progress);
      break;
    default:
      SweepEpoch<Maximum>(sweep, tally, rowSums, progress);
      break;
  }
  if (!progress.Finish()) return std::nullopt;
  for (const double row : rowSums) tally.distanceSum += row;
  RequireFinite(tally.distanceSum, "The distance between two delay vectors");
  return FinishEpoch(signal, s, first, last, tally, factor.unscaled);
}

}  // namespace tesmar::rqa
