#include "engine/field/RecurrencePairs.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "engine/field/RecurrenceKeys.h"
#include "engine/platform/TargetClones.h"
#include "engine/platform/ThreadPolicy.h"

namespace tesmar::field {

namespace {

// The admissible column ranges of row i: symmetric [i + W, n); else [0, i - W] and [i + W, cols).
struct Ranges {
  long long from[2], to[2];
};
Ranges RowRanges(long long i, long long cols, long long theiler, bool symmetric) {
  Ranges r{{0, 0}, {0, 0}};
  const long long right = std::min(cols, i + theiler);
  r.from[1] = right;
  r.to[1] = cols;
  if (!symmetric && theiler > 0) r.to[0] = std::max(0LL, std::min(cols, i - theiler + 1));
  if (!symmetric && theiler == 0) {  // one range, with j = i
    r.from[1] = 0;
  }
  return r;
}

// The keys of the pairs within the radii: radius and otherRadius as KeyLimit gives them, and
// the first as float keys see it.
struct Limits {
  double first, second;
  FloatLimit firstFloat;
};

// One thread's room for the candidates of a row, and a bitmap of columns (all clear between
// rows).
struct Scratch {
  std::vector<int> at;
  std::vector<float> keys;
  std::vector<std::uint64_t> bits;
  void Fit(long long len) {
    if (at.size() < static_cast<std::size_t>(len)) {
      at.resize(static_cast<std::size_t>(len));
      keys.resize(static_cast<std::size_t>(len));
    }
  }
};

// Whether pair (i, j), within the first radius, is within the second too (joint recurrence).
bool WithinSecond(const PairRule& rule, const Limits& limit, long long i, long long j) {
  return rule.kind != RecurrenceKind::Joint ||
         Key(rule.cols.x, i, rule.cols.x, j, rule.embedding) <= limit.second;
}

void AllPairsRow(const PairRule& rule, const Limits& limit, long long i, Scratch& scratch,
                 std::vector<int>& out) {
  out.clear();
  const Ranges r = RowRanges(i, rule.Cols(), rule.theiler, rule.Symmetric());
  const float* b = rule.kind == RecurrenceKind::Cross ? rule.cols.x : rule.rows.x;
  for (int part = 0; part < 2; ++part) {
    const long long j0 = r.from[part], j1 = r.to[part];
    if (j1 <= j0) continue;
    scratch.Fit(j1 - j0);
    const long long found =
        FloatCandidates(rule.rows.x, i, b, j0, j1 - j0, rule.embedding, limit.firstFloat.possible,
                        scratch.at.data(), scratch.keys.data());
    for (long long q = 0; q < found; ++q) {
      const long long j = j0 + scratch.at[static_cast<std::size_t>(q)];
      if (Within(scratch.keys[static_cast<std::size_t>(q)], limit.firstFloat, limit.first,
                 [&] { return Key(rule.rows.x, i, b, j, rule.embedding); }) &&
          WithinSecond(rule, limit, i, j))
        out.push_back(static_cast<int>(j));
    }
  }
}

// Boxes of side at least `side` over the first three delay coordinates of the column vectors
// (fewer for a lower dimension), the vectors of each box in increasing order. A third
// coordinate matters: an attractor filling a band of the first plane still leaves most of the
// boxes of space empty.
class BoxGrid {
 public:
  BoxGrid(const VectorSet& v, const Embedding& e, double side) : e_(e) {
    dims_ = std::min(e.dimension, 3);
    double hi[3];
    for (int c = 0; c < 3; ++c) {
      lo_[c] = std::numeric_limits<double>::infinity();
      hi[c] = -lo_[c];
    }
    for (long long j = 0; j < v.n; ++j)
      for (int c = 0; c < dims_; ++c) {
        lo_[c] = std::min(lo_[c], Coordinate(v.x, j, c));
        hi[c] = std::max(hi[c], Coordinate(v.x, j, c));
      }
    // Never narrower than the radius, and no more boxes than the vectors can use: in space at
    // most about four boxes a vector (and 4 million), so that small windows do not pay for
    // walking empty boxes.
    const double perSide =
        dims_ == 3 ? std::clamp(std::cbrt(4.0 * static_cast<double>(v.n)), 8.0, 160.0) : 2048;
    for (int c = 0; c < 3; ++c) {
      if (c >= dims_) {
        size_[c] = 1;
        lo_[c] = 0;
        continue;
      }
      side_[c] = std::max(side, (hi[c] - lo_[c]) / perSide);
      size_[c] = side_[c] > 0 ? static_cast<long long>((hi[c] - lo_[c]) / side_[c]) + 1 : 1;
      if (!(side_[c] > 0)) side_[c] = 1;
    }
    start_.assign(static_cast<std::size_t>(size_[0] * size_[1] * size_[2] + 1), 0);
    std::vector<long long> box(static_cast<std::size_t>(v.n));
    for (long long j = 0; j < v.n; ++j) {
      box[static_cast<std::size_t>(j)] = Box(Cell(v.x, j, 0), Cell(v.x, j, 1), Cell(v.x, j, 2));
      ++start_[static_cast<std::size_t>(box[static_cast<std::size_t>(j)] + 1)];
    }
    for (std::size_t b = 1; b < start_.size(); ++b) start_[b] += start_[b - 1];
    members_.resize(static_cast<std::size_t>(v.n));
    std::vector<long long> fill(start_.begin(), start_.end() - 1);
    for (long long j = 0; j < v.n; ++j)
      members_[static_cast<std::size_t>(
          fill[static_cast<std::size_t>(box[static_cast<std::size_t>(j)])]++)] =
          static_cast<int>(j);
    // The components in box order, one row per component, so that the vectors of neighbouring
    // boxes are read in sequence and their keys computed as a vectorised run.
    n_ = v.n;
    sorted_.resize(static_cast<std::size_t>(n_ * e.dimension));
    for (int c = 0; c < e.dimension; ++c)
      for (long long k = 0; k < n_; ++k)
        sorted_[static_cast<std::size_t>(c * n_ + k)] =
            v.x[members_[static_cast<std::size_t>(k)] + static_cast<long long>(c) * e.delay];
  }
  // Calls run(k0, k1) for runs of positions in box order that together hold the vectors of the
  // boxes next to the one vector i of x falls into: the last coordinate's three boxes are
  // neighbours in that order.
  template <class F>
  void NearRuns(const float* x, long long i, F&& run) const {
    const long long c0 = Cell(x, i, 0), c1 = Cell(x, i, 1), c2 = Cell(x, i, 2);
    const long long from = std::max(0LL, c2 - 1), to = std::min(size_[2] - 1, c2 + 1);
    for (long long a = std::max(0LL, c0 - 1); a <= std::min(size_[0] - 1, c0 + 1); ++a)
      for (long long b = std::max(0LL, c1 - 1); b <= std::min(size_[1] - 1, c1 + 1); ++b) {
        const long long k0 = start_[static_cast<std::size_t>(Box(a, b, from))];
        const long long k1 = start_[static_cast<std::size_t>(Box(a, b, to) + 1)];
        if (k1 > k0) run(k0, k1);
      }
  }
  // The positions k0..k1 of the copy in box order whose float key against vector i of x may be
  // within `possible` (FloatCandidates).
  long long RunCandidates(const float* x, long long i, long long k0, long long k1, float possible,
                          Scratch& scratch) const {
    scratch.Fit(k1 - k0);
    return FloatCandidates(x, i, sorted_.data(), k0, k1 - k0, e_, possible, scratch.at.data(),
                           scratch.keys.data(), n_);
  }
  // The double key of vector i of x and position k, as RowKeys forms it.
  double RunKey(const float* x, long long i, long long k) const {
    return Key(x, i, sorted_.data(), k, e_, n_);
  }
  int Member(long long k) const { return members_[static_cast<std::size_t>(k)]; }
  double Coordinate(const float* x, long long i, int c) const {
    return static_cast<double>(x[i + static_cast<long long>(c) * e_.delay]);
  }
  long long Cell(const float* x, long long i, int c) const {
    if (c >= dims_) return 0;
    return static_cast<long long>(std::floor((Coordinate(x, i, c) - lo_[c]) / side_[c]));
  }
  long long Box(long long c0, long long c1, long long c2) const {
    return (c0 * size_[1] + c1) * size_[2] + c2;
  }
  // Calls f(box) for the boxes next to box (c0, c1, c2), itself included.
  template <class F>
  void Neighbours(long long c0, long long c1, long long c2, F&& f) const {
    for (long long a = std::max(0LL, c0 - 1); a <= std::min(size_[0] - 1, c0 + 1); ++a)
      for (long long b = std::max(0LL, c1 - 1); b <= std::min(size_[1] - 1, c1 + 1); ++b)
        for (long long c = std::max(0LL, c2 - 1); c <= std::min(size_[2] - 1, c2 + 1); ++c)
          f(Box(a, b, c));
  }
  // Calls f(j) for every vector in the boxes next to the one vector i of x falls into.
  template <class F>
  void Near(const float* x, long long i, F&& f) const {
    Neighbours(Cell(x, i, 0), Cell(x, i, 1), Cell(x, i, 2), [&](long long box) {
      for (long long k = start_[static_cast<std::size_t>(box)];
           k < start_[static_cast<std::size_t>(box + 1)]; ++k)
        f(members_[static_cast<std::size_t>(k)]);
    });
  }
  // The pairs Near() visits over all vectors of v (the grid's cost).
  double Visits() const {
    double visits = 0;
    for (long long a = 0; a < size_[0]; ++a)
      for (long long b = 0; b < size_[1]; ++b)
        for (long long c = 0; c < size_[2]; ++c) {
          const double own = Count(Box(a, b, c));
          if (own == 0) continue;
          double near = 0;
          Neighbours(a, b, c, [&](long long box) { near += Count(box); });
          visits += own * near;
        }
    return visits;
  }

 private:
  double Count(long long box) const {
    const auto at = static_cast<std::size_t>(box);
    return static_cast<double>(start_[at + 1] - start_[at]);
  }
  Embedding e_;
  int dims_ = 1;
  double lo_[3] = {0, 0, 0}, side_[3] = {1, 1, 1};
  long long size_[3] = {1, 1, 1};
  std::vector<long long> start_;
  std::vector<int> members_;
  long long n_ = 0;
  std::vector<float> sorted_;
};

bool GridAllowed(const PairRule& rule) {
  return rule.embedding.norm != Norm::Minimum && rule.radius >= 0 && std::isfinite(rule.radius);
}

BoxGrid GridFor(const PairRule& rule) {
  const VectorSet& v = rule.kind == RecurrenceKind::Cross ? rule.cols : rule.rows;
  return BoxGrid(v, rule.embedding, rule.radius);
}

void GridRow(const PairRule& rule, const Limits& limit, const BoxGrid& grid, long long i,
             Scratch& scratch, std::vector<int>& out) {
  out.clear();
  const bool cross = rule.kind == RecurrenceKind::Cross;
  const long long w = rule.theiler;
  const float* x = rule.rows.x;
  // The boxes' columns come out of order: marked in a bitmap and read back in order, which costs
  // a pass over the words instead of a sort.
  auto& bits = scratch.bits;
  if (bits.empty()) bits.assign(static_cast<std::size_t>(rule.Cols() / 64 + 1), 0);
  long long low = static_cast<long long>(bits.size()), high = -1;
  grid.NearRuns(x, i, [&](long long k0, long long k1) {
    const long long found = grid.RunCandidates(x, i, k0, k1, limit.firstFloat.possible, scratch);
    for (long long q = 0; q < found; ++q) {
      const long long k = k0 + scratch.at[static_cast<std::size_t>(q)];
      const int j = grid.Member(k);
      if (cross ? (j - i < w && i - j < w) : j < i + w) continue;
      if (Within(scratch.keys[static_cast<std::size_t>(q)], limit.firstFloat, limit.first,
                 [&] { return grid.RunKey(x, i, k); }) &&
          WithinSecond(rule, limit, i, j)) {
        bits[static_cast<std::size_t>(j >> 6)] |= std::uint64_t{1} << (j & 63);
        low = std::min<long long>(low, j >> 6);
        high = std::max<long long>(high, j >> 6);
      }
    }
  });
  for (long long word = low; word <= high; ++word) {
    std::uint64_t& b = bits[static_cast<std::size_t>(word)];
    for (; b != 0; b &= b - 1) out.push_back(static_cast<int>(word * 64 + __builtin_ctzll(b)));
  }
}

Limits LimitsOf(const PairRule& rule) {
  const double first = KeyLimit(rule.radius, rule.embedding.norm);
  return {first, KeyLimit(rule.otherRadius, rule.embedding.norm),
          FloatLimitOf(first, rule.embedding)};
}

}  // namespace

bool BitsServe(const PairRule& rule, const RecurrenceBits* bits) {
  return bits && bits->Formed() && rule.kind != RecurrenceKind::Joint &&
         bits->Limit() == KeyLimit(rule.radius, rule.embedding.norm);
}

double KeyLimit(double radius, Norm norm) {
  if (norm != Norm::Euclidean || std::isnan(radius)) return radius;
  if (radius < 0) return -1;
  if (std::isinf(radius)) return radius;
  // The root is correctly rounded and monotone, so the keys whose root is within the radius are
  // exactly those up to one largest double; the square lands within a step or two of it.
  double t = radius * radius;
  while (t > 0 && std::sqrt(t) > radius) t = std::nextafter(t, 0.0);
  for (double up = std::nextafter(t, std::numeric_limits<double>::infinity());
       std::isfinite(up) && std::sqrt(up) <= radius;
       up = std::nextafter(t, std::numeric_limits<double>::infinity()))
    t = up;
  return t;
}

double DistanceOfKey(double key, Norm norm) {
  return norm == Norm::Euclidean ? std::sqrt(key) : key;
}

bool GridPays(const PairRule& rule) {
  if (!GridAllowed(rule)) return false;
  const double all = static_cast<double>(rule.Rows()) * static_cast<double>(rule.Cols());
  if (all < 1e6) return false;
  // Counting the visits is cheap next to either pass; the grid pays when it visits far fewer
  // pairs, as each visit costs more than a vectorised pair of a whole row.
  return GridFor(rule).Visits() < 0.15 * all;
}

bool ForEachRowBand(
    const PairRule& rule, PairMethod method,
    const std::function<void(long long, const std::vector<std::vector<int>>&)>& band,
    const std::function<bool(long long)>& goOn, const RecurrenceBits* bits) {
  const Limits limit = LimitsOf(rule);
  const bool fromBits = method == PairMethod::Auto && BitsServe(rule, bits);
  const bool grid =
      !fromBits && (method == PairMethod::Grid || (method == PairMethod::Auto && GridPays(rule)));
  std::optional<BoxGrid> boxes;
  if (grid) boxes.emplace(GridFor(rule));
  const long long rows = rule.Rows();
  const long long bandRows = 512;
  std::vector<std::vector<int>> lists(static_cast<std::size_t>(std::min(rows, bandRows)));
  const double stepsPerRow = fromBits ? static_cast<double>(bits->Words())
                                      : static_cast<double>(rule.Cols()) * rule.embedding.dimension;
  for (long long first = 0; first < rows; first += bandRows) {
    const long long count = std::min(bandRows, rows - first);
    lists.resize(static_cast<std::size_t>(count));
#pragma omp parallel if (WorthThreads(stepsPerRow * static_cast <double>(count)))
    {
      Scratch scratch;
#pragma omp for schedule(dynamic, 8)
      for (long long r = 0; r < count; ++r) {
        auto& out = lists[static_cast<std::size_t>(r)];
        if (fromBits)
          bits->Columns(first + r, out);
        else if (boxes)
          GridRow(rule, limit, *boxes, first + r, scratch, out);
        else
          AllPairsRow(rule, limit, first + r, scratch, out);
      }
    }
    band(first, lists);
    if (!goOn(first + count)) return false;
  }
  return true;
}

namespace {

// The k-th smallest (1-based, each key standing for `weight` ordered pairs) of the keys at most
// `top` that eachDistance(visit) hands to visit, when at least k of them are; else nullopt. Two
// passes: counts in kBins equal bins of [0, top], then the one bin holding the k-th, partially
// sorted. The bin of a key grows with it, so the bins split the order.
template <class EachDistance>
std::optional<double> SelectKth(long long k, long long weight, double top,
                                EachDistance&& eachDistance) {
  constexpr long long kBins = 1 << 14;
  const double scale = top > 0 ? static_cast<double>(kBins) / top : 0;
  const auto binOf = [&](double d) {
    return std::min(kBins - 1, static_cast<long long>(d * scale));
  };
  struct Histogram {
    std::vector<long long> counts;
    Histogram Local() const { return {std::vector<long long>(counts.size(), 0)}; }
    void Merge(const Histogram& o) {
      for (std::size_t b = 0; b < counts.size(); ++b) counts[b] += o.counts[b];
    }
  } histogram{std::vector<long long>(static_cast<std::size_t>(kBins), 0)};
  eachDistance(histogram, [&](Histogram& h, double d) {
    if (d <= top) ++h.counts[static_cast<std::size_t>(binOf(d))];
  });
  long long below = 0, target = 0;
  for (; target < kBins; ++target) {
    const long long here = weight * histogram.counts[static_cast<std::size_t>(target)];
    if (below + here >= k) break;
    below += here;
  }
  if (target == kBins) return std::nullopt;
  struct Collect {
    std::vector<double> values;
    Collect Local() const { return {}; }
    void Merge(const Collect& o) { values.insert(values.end(), o.values.begin(), o.values.end()); }
  } collect;
  eachDistance(collect, [&](Collect& c, double d) {
    if (d <= top && binOf(d) == target) c.values.push_back(d);
  });
  const long long rank = (k - below + weight - 1) / weight - 1;
  const auto nth = collect.values.begin() + rank;
  std::nth_element(collect.values.begin(), nth, collect.values.end());
  return *nth;
}

// Calls add(local, key) for the key of every admissible pair (symmetric: i < j only), each
// thread with its own local copy of acc, merged at the end. With a grid only the pairs in
// neighbouring boxes whose float keys may be within `top` come: all those closer than its box
// side and within top, and some more. Without one, each
// row's keys come at once: addRow(local, keys, count).
template <class Acc, class Add, class AddRow>
void EachPairKey(const VectorSet& rows, const VectorSet& cols, bool symmetric, const Embedding& e,
                 long long theiler, const BoxGrid* grid, double top, Acc& acc, Add&& add,
                 AddRow&& addRow) {
  const FloatLimit topFloat = FloatLimitOf(top, e);
  const long long n = rows.n, m = symmetric ? rows.n : cols.n;
  const long long rowTheiler = symmetric ? std::max(1LL, theiler) : theiler;
  const float* b = symmetric ? rows.x : cols.x;
  const double steps = static_cast<double>(n) * static_cast<double>(m) * e.dimension;
#pragma omp parallel if (WorthThreads(grid ? steps / 10 : steps))
  {
    std::vector<double> d;
    Scratch scratch;
    Acc local = acc.Local();
#pragma omp for schedule(dynamic, 16)
    for (long long i = 0; i < n; ++i) {
      if (grid) {
        grid->NearRuns(rows.x, i, [&](long long k0, long long k1) {
          const long long found =
              grid->RunCandidates(rows.x, i, k0, k1, topFloat.possible, scratch);
          for (long long q = 0; q < found; ++q) {
            const long long k = k0 + scratch.at[static_cast<std::size_t>(q)];
            const int j = grid->Member(k);
            if (symmetric ? j < i + rowTheiler : (j - i < theiler && i - j < theiler)) continue;
            add(local, grid->RunKey(rows.x, i, k));
          }
        });
        continue;
      }
      const Ranges r = RowRanges(i, m, rowTheiler, symmetric);
      for (int part = 0; part < 2; ++part) {
        const long long j0 = r.from[part], j1 = r.to[part];
        if (j1 <= j0) continue;
        if (d.size() < static_cast<std::size_t>(j1 - j0))
          d.resize(static_cast<std::size_t>(j1 - j0));
        RowKeys(rows.x, i, b, j0, j1, e, d.data());
        addRow(local, d.data(), j1 - j0);
      }
    }
#pragma omp critical
    acc.Merge(local);
  }
}

template <class Acc, class Add>
void EachPairKey(const VectorSet& rows, const VectorSet& cols, bool symmetric, const Embedding& e,
                 long long theiler, const BoxGrid* grid, double top, Acc& acc, Add&& add) {
  EachPairKey(rows, cols, symmetric, e, theiler, grid, top, acc, add,
              [&add](Acc& local, const double* keys, long long count) {
                for (long long j = 0; j < count; ++j) add(local, keys[j]);
              });
}

// The keys of a fixed sample of pairs: only a guess for a bracket, which the exact count then
// checks.
std::vector<double> SampledKeys(const VectorSet& rows, const VectorSet& cols, bool symmetric,
                                const Embedding& e, long long theiler, std::size_t size) {
  const long long n = rows.n, m = symmetric ? rows.n : cols.n;
  const float* b = symmetric ? rows.x : cols.x;
  std::vector<double> d;
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  // A draw in [0, range) from the high bits by a product rather than a division.
  const auto next = [&state](long long range) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<long long>(((state >> 32) * static_cast<std::uint64_t>(range)) >> 32);
  };
  const long long minGap = symmetric ? std::max(1LL, theiler) : theiler;
  d.reserve(size);
  for (std::size_t tries = 0; tries < 4 * size && d.size() < size; ++tries) {
    const long long i = next(n), j = next(m);
    if (std::llabs(i - j) < minGap) continue;
    d.push_back(Key(rows.x, i, b, j, e));
  }
  return d;
}

// The sample's key below which about `share` of its pairs lie (infinity without a sample),
// selected in place: the order of the sample changes, not its keys.
double Quantile(std::vector<double>& sample, double share) {
  if (sample.empty()) return std::numeric_limits<double>::infinity();
  const auto at = sample.begin() + static_cast<long long>(std::clamp(share, 0.0, 1.0) *
                                                          static_cast<double>(sample.size() - 1));
  std::nth_element(sample.begin(), at, sample.end());
  return *at;
}

// The bracket [lo, hi] of the sample's quantiles `low` < `high`: lo -1 for a share not above 0,
// hi infinity for one not below 1. The higher is selected first, the lower then among the keys
// below it.
std::pair<double, double> QuantileBracket(std::vector<double>& sample, double low, double high) {
  if (sample.empty())
    return {low > 0 ? std::numeric_limits<double>::infinity() : -1.0,
            std::numeric_limits<double>::infinity()};
  const auto position = [&](double share) {
    return sample.begin() + static_cast<long long>(std::clamp(share, 0.0, 1.0) *
                                                   static_cast<double>(sample.size() - 1));
  };
  auto end = sample.end();
  double hi = std::numeric_limits<double>::infinity(), lo = -1;
  if (high < 1) {
    end = position(high);
    std::nth_element(sample.begin(), end, sample.end());
    hi = *end;
  }
  if (low > 0) {
    const auto at = position(low);
    if (at != end) std::nth_element(sample.begin(), at, end);  // at == end: placed already
    lo = *at;
  }
  return {lo, hi};
}

// The k-th among `below` keys under the bracket [lo, hi] and the keys within it, held in parts
// (one a thread), when it lies there; keyOf gives an element's key. The keys are counted in
// equal bins of the bracket, and only those of the bin that holds the k-th are selected among:
// the bin of a key grows with it.
template <class Parts, class KeyOf>
std::optional<double> KthInBracket(long long k, long long weight, long long below, double lo,
                                   double hi, const Parts& parts, KeyOf&& keyOf) {
  long long within = 0;
  for (const auto& part : parts) within += static_cast<long long>(part.size());
  const long long before = weight * below;
  if (k <= before || k > before + weight * within) return std::nullopt;
  long long rank = (k - before + weight - 1) / weight - 1;
  constexpr long long kBins = 4096;
  const double scale =
      std::isfinite(hi - lo) && hi > lo ? static_cast<double>(kBins) / (hi - lo) : 0;
  const auto binOf = [&](double key) {
    return std::min(kBins - 1, static_cast<long long>((key - lo) * scale));
  };
  std::vector<long long> counts(static_cast<std::size_t>(kBins), 0);
  for (const auto& part : parts)
    for (const auto& p : part) ++counts[static_cast<std::size_t>(binOf(keyOf(p)))];
  long long bin = 0;
  for (; rank >= counts[static_cast<std::size_t>(bin)]; ++bin)
    rank -= counts[static_cast<std::size_t>(bin)];
  std::vector<double> keys;
  keys.reserve(static_cast<std::size_t>(counts[static_cast<std::size_t>(bin)]));
  for (const auto& part : parts)
    for (const auto& p : part)
      if (binOf(keyOf(p)) == bin) keys.push_back(keyOf(p));
  std::nth_element(keys.begin(), keys.begin() + rank, keys.end());
  return keys[static_cast<std::size_t>(rank)];
}

// A pair within the bracket: its key, and where its bit lies.
struct BracketPair {
  double key;
  int row, col;
};

// The admissible columns of row i among the 64 of word w: symmetric, j >= i + theiler; else all
// but those of the band |i - j| < theiler.
std::uint64_t Admissible(long long i, long long w, long long theiler, bool symmetric) {
  const long long s = 64 * w;
  const long long from = std::max(s, symmetric ? s : i - theiler + 1);
  const long long to = std::min(s + 64, i + theiler);
  if (to <= from) return ~std::uint64_t{0};
  const long long left = to - from;
  const std::uint64_t band = left == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
  return ~(band << (from - s));
}

using Bracketed = std::vector<BracketPair, LargePageAllocator<BracketPair>>;

// One row of the pass below: what is fixed across its rows.
struct BracketRow {
  const float *a, *b;
  long long cols, theiler;
  bool symmetric;
  Embedding e;
  float certain, possible;  // float keys certainly below lo, possibly below hi
  double lo, hi;
};

// Row i's words w0.. into out (with its zero words on either side), the pairs within the
// bracket to `within`; returns how many lie below it. Built for each target (a population count
// a word).
TESMAR_CLONES long long RowInBracket(const BracketRow& r, long long i, long long w0,
                                     std::uint64_t* out, std::uint64_t* sure, std::uint64_t* maybe,
                                     Bracketed& within) {
  const long long words = (r.cols + 63) / 64;
  out[w0 - 1] = 0;
  out[words] = 0;
  FloatMasks(r.a, i, r.b, w0, words, r.cols, r.e, r.certain, r.possible, sure, maybe);
  long long below = 0;
  for (long long w = w0; w < words; ++w) {
    const std::uint64_t admissible = Admissible(i, w, r.theiler, r.symmetric);
    std::uint64_t in = sure[w - w0] & admissible;
    below += __builtin_popcountll(in);
    for (std::uint64_t near = maybe[w - w0] & admissible & ~in; near != 0; near &= near - 1) {
      const int q = __builtin_ctzll(near);
      const long long j = 64 * w + q;
      const double key = Key(r.a, i, r.b, j, r.e);
      if (key < r.lo) {
        ++below;
      } else if (key <= r.hi) {
        within.push_back({key, static_cast<int>(i), static_cast<int>(j)});
      } else {
        continue;
      }
      in |= std::uint64_t{1} << q;
    }
    out[w] = in;
  }
  return below;
}

// SelectInBracket over every pair, by words of 64 columns whose float keys decide most pairs:
// those certainly below the bracket are counted by their bits, and only those near the bracket or
// within it form their double key. With `bits`, every row's pairs below hi are written there as
// the pass goes, and once the k-th is known those above its limit are cleared: the bits are then
// the recurrent pairs at the radius, unless pairs above hi share that radius's limit (then the
// bits are dropped).
std::optional<double> SelectInBracketAllPairs(const VectorSet& rows, const VectorSet& cols,
                                              bool symmetric, const Embedding& e, long long theiler,
                                              long long k, long long weight, double lo, double hi,
                                              double expected, RecurrenceBits* bits) {
  const long long n = rows.n, m = symmetric ? rows.n : cols.n;
  const long long rowTheiler = symmetric ? std::max(1LL, theiler) : theiler;
  const float* b = symmetric ? rows.x : cols.x;
  const FloatLimit top = FloatLimitOf(hi, e);
  const FloatLimit under = FloatLimitOf(std::nextafter(lo, -1.0), e);  // certainly below lo
  const long long words = (m + 63) / 64;
  if (bits) bits->Shape(n, m, symmetric, rowTheiler);
  const BracketRow row{rows.x, b, m, rowTheiler, symmetric, e, under.certain, top.possible, lo, hi};
  long long below = 0;
  std::vector<Bracketed> within(static_cast<std::size_t>(omp_get_max_threads()));
  const double steps = static_cast<double>(n) * static_cast<double>(m) * e.dimension;
#pragma omp parallel if (WorthThreads(steps))
  {
    std::vector<std::uint64_t> sure(static_cast<std::size_t>(words) + 2),
        maybe(static_cast<std::size_t>(words) + 2), scratch(static_cast<std::size_t>(words) + 2);
    long long localBelow = 0;
    Bracketed& localWithin = within[static_cast<std::size_t>(omp_get_thread_num())];
    // Room for a fair share of the expected pairs, so that growing copies nothing.
    localWithin.reserve(static_cast<std::size_t>(1.2 * expected / omp_get_num_threads()));
#pragma omp for schedule(dynamic, 16)
    for (long long i = 0; i < n; ++i) {
      const long long w0 = symmetric ? std::min(words, (i + rowTheiler) / 64) : 0;
      std::uint64_t* out = bits ? bits->Row(i) : scratch.data() + 1 - w0;
      localBelow += RowInBracket(row, i, w0, out, sure.data(), maybe.data(), localWithin);
    }
#pragma omp atomic
    below += localBelow;
  }
  const auto kth =
      KthInBracket(k, weight, below, lo, hi, within, [](const BracketPair& p) { return p.key; });
  if (bits) {
    // The limit the pairs will be compared with: that of the radius the k-th key gives.
    const double limit = kth ? KeyLimit(DistanceOfKey(*kth, e.norm), e.norm) : hi;
    if (kth && limit <= hi) {
      for (const Bracketed& part : within)
        for (const BracketPair& p : part)
          if (p.key > limit) bits->Row(p.row)[p.col / 64] &= ~(std::uint64_t{1} << (p.col % 64));
      bits->SetLimit(limit);
    } else {
      bits->Drop();
    }
  }
  return kth;
}

// The k-th smallest key of all pairs in one pass when it lies in [lo, hi]: the keys below lo
// are counted, those within collected and partially sorted; else nullopt.
// With a grid whose boxes are at least the distance of hi wide, only its neighbouring pairs.
std::optional<double> SelectInBracket(const VectorSet& rows, const VectorSet& cols, bool symmetric,
                                      const Embedding& e, long long theiler, const BoxGrid* grid,
                                      long long k, long long weight, double lo, double hi,
                                      double expected, RecurrenceBits* bits) {
  if (!grid)
    return SelectInBracketAllPairs(rows, cols, symmetric, e, theiler, k, weight, lo, hi, expected,
                                   bits);
  struct Acc {
    long long below = 0;
    std::vector<double> within;
    Acc Local() const { return {}; }
    void Merge(const Acc& o) {
      below += o.below;
      within.insert(within.end(), o.within.begin(), o.within.end());
    }
  } acc;
  const auto add = [&](Acc& a, double key) {
    if (key < lo)
      ++a.below;
    else if (key <= hi)
      a.within.push_back(key);
  };
  // Most keys lie above the bracket: one test rejects them.
  const auto addRow = [&](Acc& a, const double* keys, long long count) {
    for (long long j = 0; j < count; ++j)
      if (keys[j] <= hi) add(a, keys[j]);
  };
  EachPairKey(rows, cols, symmetric, e, theiler, grid, hi, acc, add, addRow);
  std::vector<std::vector<double>> parts;
  parts.push_back(std::move(acc.within));
  return KthInBracket(k, weight, acc.below, lo, hi, parts, [](double key) { return key; });
}

double RateKey(const VectorSet& rows, const VectorSet& cols, bool symmetric, const Embedding& e,
               long long theiler, long long k, long long weight, long long pairs, double rate,
               RecurrenceBits* bits) {
  const long long m = symmetric ? rows.n : cols.n;
  const bool large = static_cast<double>(pairs) > 4e6;
  // A larger sample for more pairs: the bracket narrows with its root, and so do the keys held
  // within it.
  const auto drawn =
      static_cast<std::size_t>(std::clamp(static_cast<double>(pairs) / 5000, 1e5, 1e6));
  std::vector<double> sample =
      large ? SampledKeys(rows, cols, symmetric, e, theiler, drawn) : std::vector<double>{};
  // One pass over the pairs that keeps only the keys near the sample's guess, when those are few
  // enough to hold: a margin of four standard errors of the sample's quantile (a wider one costs
  // more in the double keys and the selection within than its rarer misses save). For a sparse plot
  // a box grid as wide as the bracket's top leaves out the far pairs. The count is exact, so a
  // guess that proves wrong only costs the selections below.
  const double share = static_cast<double>(k) / static_cast<double>(weight * pairs);
  const double sampled = static_cast<double>(std::max<std::size_t>(1, sample.size()));
  const double margin = 4 * std::sqrt(share * (1 - share) / sampled) + 2 / sampled;
  if (large && 2 * margin * static_cast<double>(pairs) < 3e7) {
    const auto [lo, hi] = QuantileBracket(sample, share - margin, share + margin);
    // Forming the bits of the pairs as the pass goes spares the pass that collects the recurrent
    // ones; they are formed when they take little enough memory. A float pass over every pair
    // costs about what a grid visiting a tenth of them does.
    const bool keep = bits && RecurrenceBits::BytesFor(rows.n, m, symmetric, theiler) <=
                                  RecurrenceBits::kMaxBytes;
    std::optional<BoxGrid> grid;
    if (e.norm != Norm::Minimum && std::isfinite(hi) && hi > 0) {
      grid.emplace(symmetric ? rows : cols, e, DistanceOfKey(hi, e.norm));
      const double all = static_cast<double>(rows.n) * static_cast<double>(m);
      if (grid->Visits() >= (keep ? 0.1 : 0.3) * all) grid.reset();
    }
    if (const auto r = SelectInBracket(rows, cols, symmetric, e, theiler, grid ? &*grid : nullptr,
                                       k, weight, lo, hi, 2 * margin * static_cast<double>(pairs),
                                       grid || !keep ? nullptr : bits))
      return *r;
  }
  // A sparse plot with too many pairs near the guess to hold: bracket the radius by [0, q] and
  // select among the pairs a box grid finds within q, never visiting the rest.
  const VectorSet& gridded = symmetric ? rows : cols;
  if (large && e.norm != Norm::Minimum && rate <= 0.1) {
    const double top = Quantile(sample, 1.5 * rate + 0.002);
    if (std::isfinite(top) && top > 0) {
      const BoxGrid grid(gridded, e, DistanceOfKey(top, e.norm));
      if (grid.Visits() < 0.3 * static_cast<double>(rows.n) * static_cast<double>(gridded.n)) {
        const auto inBracket = [&](auto& acc, auto&& add) {
          EachPairKey(rows, cols, symmetric, e, theiler, &grid, top, acc, add);
        };
        if (const auto r = SelectKth(k, weight, top, inBracket)) return *r;
      }
    }
  }

  // The largest key the samples allow bounds the histogram.
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  const long long span = EmbeddingSpan(e);
  for (const VectorSet* v : {&rows, &cols})
    for (long long s = 0; s < v->n + span; ++s) {
      lo = std::min(lo, static_cast<double>(v->x[s]));
      hi = std::max(hi, static_cast<double>(v->x[s]));
    }
  const double top = e.norm == Norm::Euclidean ? (hi - lo) * (hi - lo) * e.dimension : hi - lo;
  if (!(top > 0)) return 0;
  const auto all = [&](auto& acc, auto&& add) {
    EachPairKey(rows, cols, symmetric, e, theiler, nullptr, top, acc, add);
  };
  // Rounding may put a key a hair above the bound: widen it so every key is counted.
  return *SelectKth(k, weight, top * (1 + 1e-9) + 1e-300, all);
}

}  // namespace

double RateRadius(const VectorSet& rows, const VectorSet& cols, bool symmetric, const Embedding& e,
                  long long theiler, double rate, RecurrenceBits* bits) {
  if (bits) bits->Drop();
  // The bits of a symmetric plot leave out its main diagonal, which its lines need.
  if (symmetric && theiler == 0) bits = nullptr;
  const long long n = rows.n, m = symmetric ? rows.n : cols.n;
  // Admissible ordered pairs: symmetric ones twice, from their upper part j >= i + max(W, 1),
  // and the n pairs of a vector with itself when W = 0.
  long long pairs = 0;
  for (long long i = 0; i < n; ++i) {
    const Ranges r = RowRanges(i, m, symmetric ? std::max(1LL, theiler) : theiler, symmetric);
    pairs += (r.to[0] - r.from[0]) + std::max(0LL, r.to[1] - r.from[1]);
  }
  const long long weight = symmetric ? 2 : 1;
  const long long selfPairs = symmetric && theiler == 0 ? n : 0;
  const long long total = weight * pairs + selfPairs;
  if (total == 0) return -1;
  long long k = std::llround(rate * static_cast<double>(total));
  k = std::clamp(k, 1LL, total);
  if (k <= selfPairs) return 0;
  k -= selfPairs;
  // The root of the k-th key is the k-th distance: the root is monotone.
  return DistanceOfKey(RateKey(rows, cols, symmetric, e, theiler, k, weight, pairs, rate, bits),
                       e.norm);
}

}  // namespace tesmar::field
