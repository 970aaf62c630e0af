#include "engine/field/RecurrenceLines.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "engine/platform/TargetClones.h"
#include "engine/platform/ThreadPolicy.h"

namespace tesmar::field {

LineCounter::LineCounter(long long rows, long long cols, long long theiler, bool symmetric)
    : rows_(rows), cols_(cols), theiler_(theiler), symmetric_(symmetric) {
  diag_.assign(static_cast<std::size_t>(rows + cols), Run{-2, 0});
  col_.assign(static_cast<std::size_t>(cols), Run{-1, 0});
  // A row ends at most one line per pair and per column it touches, twice for a symmetric one.
  diagEnded_.resize(static_cast<std::size_t>(cols) + 1);
  verticalEnded_.resize(2 * static_cast<std::size_t>(cols) + 2);
  whiteEnded_.resize(verticalEnded_.size());
  const std::size_t longest = static_cast<std::size_t>(std::max(rows, cols)) + 1;
  h_.diagonal.assign(longest, 0);
  h_.vertical.assign(longest, 0);
  h_.white.assign(longest, 0);
  // Cells outside the band: all, less |i - j| < theiler.
  long long band = 0;
  for (long long k = -(theiler - 1); k <= theiler - 1; ++k) {
    const long long first = std::max(0LL, -k), last = std::min(rows, cols - k);
    if (last > first) band += last - first;
  }
  h_.admissible = rows * cols - band;
}

// The counters below take no branch on the data, and gather the lengths of the lines that end
// in a row before adding them to the histograms: a count added at every pair would chain the
// pairs through one memory cell.

void LineCounter::CloseVertical(long long col) {
  int& run = col_[static_cast<std::size_t>(col)].length;
  if (run > 0) ++h_.vertical[static_cast<std::size_t>(run)];
  run = 0;
}

namespace {

void AddEnded(std::vector<long long>& histogram, const std::vector<int>& ended, long long count,
              long long weight = 1) {
  for (long long k = 0; k < count; ++k)
    histogram[static_cast<std::size_t>(ended[static_cast<std::size_t>(k)])] += weight;
}

}  // namespace

// The lower part of a column of a symmetric matrix whose band lies between its parts: its lines
// and gaps are the runs and gaps of the row of the same number (the matrix is symmetric).
void LineCounter::AddLowerRuns(const int* cols, long long count) {
  int* ends = verticalEnded_.data();
  int* gaps = whiteEnded_.data();
  long long v = 0, w = 0, prev = -2, run = 0;
  for (long long n = 0; n < count; ++n) {
    const long long col = cols[n];
    const bool goesOn = col == prev + 1;
    ends[v] = static_cast<int>(run);
    v += !goesOn && run > 0;
    gaps[w] = static_cast<int>(col - prev - 1);
    w += !goesOn && prev >= 0;
    run = goesOn ? run + 1 : 1;
    prev = col;
  }
  ends[v] = static_cast<int>(run);
  v += run > 0;
  AddEnded(h_.vertical, verticalEnded_, v);
  AddEnded(h_.white, whiteEnded_, w);
}

// Row `row` of column `col` is recurrent; rows of a column come in increasing order. The line
// that ends goes to vertical[v], the white line before this point to white[w].
inline void LineCounter::Vertical(long long col, long long row, int* vertical, long long& v,
                                  int* white, long long& w) {
  Run& state = col_[static_cast<std::size_t>(col)];
  const long long last = state.last;
  const bool goesOn = last >= 0 && row == last + 1;
  vertical[v] = state.length;
  v += !goesOn && state.length > 0;
  // The white line between, unless the band lies between its ends.
  white[w] = static_cast<int>(row - last - 1);
  w += !goesOn && last >= 0 && (theiler_ == 0 || (last < col) == (row < col));
  state = {static_cast<int>(row), goesOn ? state.length + 1 : 1};
}

void LineCounter::Diagonals(long long row, const int* cols, long long count, long long& recurrent) {
  long long n = 0;
  if (symmetric_ && count > 0 && cols[0] == row) {  // the main diagonal counts once
    Run& state = diag_[static_cast<std::size_t>(rows_ - 1)];
    const bool goesOn = state.last == row - 1;
    if (!goesOn && state.length > 0) ++h_.diagonal[static_cast<std::size_t>(state.length)];
    state = {static_cast<int>(row), goesOn ? state.length + 1 : 1};
    ++recurrent;
    n = 1;
  }
  const long long weight = symmetric_ ? 2 : 1;
  recurrent += weight * (count - n);
  Run* diag = diag_.data();
  int* ended = diagEnded_.data();
  long long e = 0;
  for (; n < count; ++n) {
    const auto d = static_cast<std::size_t>(cols[n] - row + rows_ - 1);
    const Run state = diag[d];
    const bool goesOn = state.last == row - 1;
    ended[e] = state.length;
    e += !goesOn && state.length > 0;
    diag[d] = {static_cast<int>(row), goesOn ? state.length + 1 : 1};
  }
  AddEnded(h_.diagonal, diagEnded_, e, weight);
}

void LineCounter::Verticals(long long row, const int* cols, long long count) {
  int* vertical = verticalEnded_.data();
  int* white = whiteEnded_.data();
  long long v = 0, w = 0;
  if (!symmetric_) {
    for (long long n = 0; n < count; ++n) Vertical(cols[n], row, vertical, v, white, w);
  } else {
    // Column `row` is complete with this row: its upper part came from the rows before, its
    // lower part is this row's columns (the matrix is symmetric).
    if (theiler_ == 0) {
      for (long long n = 0; n < count; ++n) Vertical(row, cols[n], vertical, v, white, w);
      CloseVertical(row);
    } else {
      // The band lies between the two parts: the upper part's run ends.
      CloseVertical(row);
      AddLowerRuns(cols, count);
    }
    for (long long n = 0; n < count; ++n)
      if (cols[n] > row) Vertical(cols[n], row, vertical, v, white, w);
  }
  AddEnded(h_.vertical, verticalEnded_, v);
  AddEnded(h_.white, whiteEnded_, w);
}

void LineCounter::Row(long long row, const int* cols, long long count) {
  Diagonals(row, cols, count, h_.recurrent);
  Verticals(row, cols, count);
}

void LineCounter::Band(long long first, const std::vector<std::vector<int>>& rowCols) {
  long long pairs = 0;
  for (const auto& c : rowCols) pairs += static_cast<long long>(c.size());
  long long recurrent = 0;
#pragma omp parallel sections num_threads( \
    std::min(2, omp_get_max_threads())) if (WorthThreads(20.0 * static_cast <double>(pairs)))
  {
#pragma omp section
    for (std::size_t r = 0; r < rowCols.size(); ++r)
      Diagonals(first + static_cast<long long>(r), rowCols[r].data(),
                static_cast<long long>(rowCols[r].size()), recurrent);
#pragma omp section
    for (std::size_t r = 0; r < rowCols.size(); ++r)
      Verticals(first + static_cast<long long>(r), rowCols[r].data(),
                static_cast<long long>(rowCols[r].size()));
  }
  h_.recurrent += recurrent;
}

namespace {

// The lines one thread counted from bits.
struct Tally {
  explicit Tally(std::size_t longest)
      : diagonal(longest, 0), vertical(longest, 0), white(longest, 0) {}
  std::vector<long long> diagonal, vertical, white;
  long long recurrent = 0;
};

// Word w of row i as its diagonal neighbours see it: bit j of UpLeft is cell (i - 1, j - 1), of
// DownRight cell (i + 1, j + 1), with the bits that cross from the word beside.
inline std::uint64_t UpLeft(const std::uint64_t* up, long long w) {
  return (up[w] << 1) | (up[w - 1] >> 63);
}
inline std::uint64_t DownRight(const std::uint64_t* down, long long w) {
  return (down[w] >> 1) | (down[w + 1] << 63);
}

// The loops below take one pass over the cells where lines start or end, without a branch on
// what each is (a bit times a value, a mask and a value): a length that must not count goes to
// the unused bin 0 (cleared at the end), so that the rows' irregular patterns cost no
// mispredictions. The bounds are held in locals: the tallies' stores might otherwise alias them.

// Where bit q of `word` is set, all bits; else none.
inline long long AllIf(std::uint64_t word, int q) {
  return -static_cast<long long>((word >> q) & 1);
}

// A diagonal line starts at a recurrent cell whose neighbour up and to the left is not, and ends
// at one whose neighbour down and to the right is not; a line of one cell does both and needs
// no state. start[d] is where the line on diagonal d (j - i + rows - 1) began.
TESMAR_CLONES void DiagonalsOfRow(const RecurrenceBits& bits, long long i, int* start, Tally& t) {
  const std::uint64_t *up = bits.Row(i - 1), *row = bits.Row(i), *down = bits.Row(i + 1);
  const long long weight = bits.Symmetric() ? 2 : 1, words = bits.Words();
  int* at = start + (bits.Rows() - 1 - i);  // at[j]: the diagonal of (i, j)
  long long* lengths = t.diagonal.data();
  long long recurrent = 0, singles = 0;
  for (long long w = bits.First(i); w < words; ++w) {
    const std::uint64_t here = row[w];
    if (here == 0) continue;
    recurrent += __builtin_popcountll(here);
    const std::uint64_t starts = here & ~UpLeft(up, w), ends = here & ~DownRight(down, w);
    const std::uint64_t single = starts & ends;
    singles += __builtin_popcountll(single);
    for (std::uint64_t b = (starts | ends) & ~single; b != 0; b &= b - 1) {
      const int q = __builtin_ctzll(b);
      int& first = at[64 * w + q];
      first += static_cast<int>((i - first) & AllIf(starts, q));
      lengths[(i - first + 1) & AllIf(ends, q)] += weight;
    }
  }
  t.recurrent += weight * recurrent;
  lengths[1] += weight * singles;
}

// The vertical lines of the columns and the white lines between them: start[j] where the line of
// column j began, lastEnd[j] the row its last line ended (-1 none). A white line counts unless
// the Theiler band lies between its ends.
TESMAR_CLONES void ColumnsOfRow(const RecurrenceBits& bits, long long i, int* start, int* lastEnd,
                                Tally& t) {
  const std::uint64_t *up = bits.Row(i - 1), *row = bits.Row(i), *down = bits.Row(i + 1);
  const long long words = bits.Words();
  const bool band = bits.Theiler() > 0;
  long long *vertical = t.vertical.data(), *white = t.white.data();
  for (long long w = bits.First(i); w < words; ++w) {
    const std::uint64_t here = row[w];
    if (here == 0) continue;
    const std::uint64_t starts = here & ~up[w], ends = here & ~down[w];
    for (std::uint64_t b = starts | ends; b != 0; b &= b - 1) {
      const int q = __builtin_ctzll(b);
      const long long j = 64 * w + q;
      const long long last = lastEnd[j];
      const bool counts = last >= 0 && (!band || (last < j) == (i < j));
      ++white[(i - last - 1) & AllIf(starts, q) & -static_cast<long long>(counts)];
      start[j] += static_cast<int>((i - start[j]) & AllIf(starts, q));
      ++vertical[(i - start[j] + 1) & AllIf(ends, q)];
      lastEnd[j] = static_cast<int>(last + ((i - last) & AllIf(ends, q)));
    }
  }
}

// The lower part of column i of a symmetric matrix, which the band separates from its upper
// part: its lines and gaps are the runs and gaps of row i.
TESMAR_CLONES void RunsOfRow(const RecurrenceBits& bits, long long i, Tally& t) {
  const std::uint64_t* row = bits.Row(i);
  const long long words = bits.Words();
  long long *vertical = t.vertical.data(), *white = t.white.data();
  long long runStart = 0, previousEnd = -1;
  for (long long w = bits.First(i); w < words; ++w) {
    const std::uint64_t here = row[w];
    if (here == 0) continue;
    const std::uint64_t starts = here & ~((here << 1) | (row[w - 1] >> 63));
    const std::uint64_t ends = here & ~((here >> 1) | (row[w + 1] << 63));
    for (std::uint64_t b = starts | ends; b != 0; b &= b - 1) {
      const int q = __builtin_ctzll(b);
      const long long j = 64 * w + q;
      ++white[(j - previousEnd - 1) & AllIf(starts, q) & -static_cast<long long>(previousEnd >= 0)];
      runStart += (j - runStart) & AllIf(starts, q);
      ++vertical[(j - runStart + 1) & AllIf(ends, q)];
      previousEnd += (j - previousEnd) & AllIf(ends, q);
    }
  }
}

void AddTally(LineHistograms& h, const Tally& t) {
  for (std::size_t l = 0; l < t.diagonal.size(); ++l) {
    h.diagonal[l] += t.diagonal[l];
    h.vertical[l] += t.vertical[l];
    h.white[l] += t.white[l];
  }
  h.recurrent += t.recurrent;
}

}  // namespace

bool LineCounter::CountBits(const RecurrenceBits& bits,
                            const std::function<bool(long long)>& goOn) {
  const std::size_t longest = h_.diagonal.size();
  std::vector<int> diagonalStart(static_cast<std::size_t>(rows_ + cols_));
  std::vector<int> columnStart(static_cast<std::size_t>(cols_)),
      lastEnd(static_cast<std::size_t>(cols_), -1);
  Tally rowsTally(longest), columnsTally(longest);
  std::atomic<bool> stop{false};
  const double steps = static_cast<double>(rows_) * static_cast<double>(bits.Words()) * 8;
#pragma omp parallel num_threads(std::min(2, omp_get_max_threads())) if (WorthThreads(steps))
  {
    const bool alone = omp_get_num_threads() == 1;
    const bool caller = omp_get_thread_num() == 0;
    Tally& mine = caller ? rowsTally : columnsTally;
    for (long long i = 0; i < rows_ && !stop.load(std::memory_order_relaxed); ++i) {
      if (caller) DiagonalsOfRow(bits, i, diagonalStart.data(), rowsTally);
      if (!caller || alone) ColumnsOfRow(bits, i, columnStart.data(), lastEnd.data(), mine);
      // The runs of a row need no state: every other row's on each thread, for balance.
      if (symmetric_ && (alone || (i % 2 == 0) == caller)) RunsOfRow(bits, i, mine);
      if (caller && (i + 1) % 512 == 0 && !goOn(i + 1)) stop = true;
    }
  }
  AddTally(h_, rowsTally);
  AddTally(h_, columnsTally);
  h_.diagonal[0] = h_.vertical[0] = h_.white[0] = 0;
  return !stop && goOn(rows_);
}

LineHistograms LineCounter::Finish() {
  for (std::size_t d = 0; d < diag_.size(); ++d) {
    if (diag_[d].length == 0) continue;
    const bool main = symmetric_ && static_cast<long long>(d) == rows_ - 1;
    h_.diagonal[static_cast<std::size_t>(diag_[d].length)] += main ? 1 : 1 + symmetric_;
    diag_[d].length = 0;
  }
  for (long long c = 0; c < cols_; ++c) CloseVertical(c);
  return std::move(h_);
}

LineMeasures MeasureLines(const std::vector<long long>& lengths, long long minLength,
                          long long recurrent) {
  LineMeasures m;
  double lines = 0, points = 0;
  long long longest = 0;
  for (std::size_t l = static_cast<std::size_t>(std::max(1LL, minLength)); l < lengths.size();
       ++l) {
    if (lengths[l] == 0) continue;
    lines += static_cast<double>(lengths[l]);
    points += static_cast<double>(l) * static_cast<double>(lengths[l]);
    longest = static_cast<long long>(l);
  }
  if (recurrent > 0) m.share = points / static_cast<double>(recurrent);
  if (lines == 0) return m;
  m.mean = points / lines;
  m.longest = static_cast<double>(longest);
  double entropy = 0;
  for (std::size_t l = static_cast<std::size_t>(std::max(1LL, minLength)); l < lengths.size();
       ++l) {
    if (lengths[l] == 0) continue;
    const double p = static_cast<double>(lengths[l]) / lines;
    entropy -= p * std::log(p);
  }
  m.entropy = entropy;
  return m;
}

}  // namespace tesmar::field
