#include "engine/field/RecurrenceLines.h"

#include <cmath>

#include "engine/platform/ThreadPolicy.h"

namespace tesmar::field {

LineCounter::LineCounter(long long rows, long long cols, long long theiler, bool symmetric)
    : rows_(rows), cols_(cols), theiler_(theiler), symmetric_(symmetric) {
  diagLast_.assign(static_cast<std::size_t>(rows + cols), -2);
  diagRun_.assign(diagLast_.size(), 0);
  colLast_.assign(static_cast<std::size_t>(cols), -1);
  colRun_.assign(colLast_.size(), 0);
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

// The counters below take no branch on the data: a run that goes on adds its count to slot 0 of
// a histogram, which Finish clears, so that the rows' irregular runs cost no mispredictions.

void LineCounter::CloseVertical(long long col) {
  int& run = colRun_[static_cast<std::size_t>(col)];
  ++h_.vertical[static_cast<std::size_t>(run)];
  run = 0;
}

// Row `row` of column `col` is recurrent; rows of a column come in increasing order.
void LineCounter::Vertical(long long col, long long row) {
  const auto c = static_cast<std::size_t>(col);
  const long long last = colLast_[c];
  const bool goesOn = last >= 0 && row == last + 1;
  const long long run = colRun_[c];
  ++h_.vertical[static_cast<std::size_t>(goesOn ? 0 : run)];
  // The white line between, unless the band lies between its ends.
  const bool white = !goesOn && last >= 0 && (theiler_ == 0 || (last < col) == (row < col));
  ++h_.white[static_cast<std::size_t>(white ? row - last - 1 : 0)];
  colRun_[c] = static_cast<int>(goesOn ? run + 1 : 1);
  colLast_[c] = static_cast<int>(row);
}

void LineCounter::Diagonals(long long row, const int* cols, long long count, long long& recurrent) {
  long long* diagonal = h_.diagonal.data();
  int* last = diagLast_.data();
  int* runs = diagRun_.data();
  const long long weight = symmetric_ ? 2 : 1;
  for (long long n = 0; n < count; ++n) {
    const long long col = cols[n];
    const auto d = static_cast<std::size_t>(col - row + rows_ - 1);
    const bool main = symmetric_ && col == row;
    const long long w = main ? 1 : weight;
    recurrent += w;
    const bool goesOn = last[d] == row - 1;
    const int run = runs[d];
    diagonal[goesOn ? 0 : run] += w;
    runs[d] = goesOn ? run + 1 : 1;
    last[d] = static_cast<int>(row);
  }
}

void LineCounter::Verticals(long long row, const int* cols, long long count) {
  if (!symmetric_) {
    for (long long n = 0; n < count; ++n) Vertical(cols[n], row);
    return;
  }
  // Column `row` is complete with this row: its upper part came from the rows before, its lower
  // part is this row's columns (the matrix is symmetric).
  if (theiler_ == 0) {
    for (long long n = 0; n < count; ++n) Vertical(row, cols[n]);
    CloseVertical(row);
  } else {
    // The band lies between the two parts: the upper part's run ends, and the lower part's
    // lines and gaps are the runs and gaps of this row's columns.
    CloseVertical(row);
    long long* vertical = h_.vertical.data();
    long long* white = h_.white.data();
    long long prev = -2, run = 0;
    for (long long n = 0; n < count; ++n) {
      const long long col = cols[n];
      const bool goesOn = col == prev + 1;
      ++vertical[goesOn ? 0 : run];
      ++white[!goesOn && prev >= 0 ? col - prev - 1 : 0];
      run = goesOn ? run + 1 : 1;
      prev = col;
    }
    ++vertical[run];
  }
  for (long long n = 0; n < count; ++n)
    if (cols[n] > row) Vertical(cols[n], row);
}

void LineCounter::Row(long long row, const int* cols, long long count) {
  Diagonals(row, cols, count, h_.recurrent);
  Verticals(row, cols, count);
}

void LineCounter::Band(long long first, const std::vector<std::vector<int>>& rowCols) {
  long long pairs = 0;
  for (const auto& c : rowCols) pairs += static_cast<long long>(c.size());
  long long recurrent = 0;
#pragma omp parallel sections num_threads(2) if (WorthThreads(20.0 * static_cast <double>(pairs)))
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

LineHistograms LineCounter::Finish() {
  for (std::size_t d = 0; d < diagRun_.size(); ++d) {
    if (diagRun_[d] == 0) continue;
    const bool main = symmetric_ && static_cast<long long>(d) == rows_ - 1;
    h_.diagonal[static_cast<std::size_t>(diagRun_[d])] += main ? 1 : 1 + symmetric_;
    diagRun_[d] = 0;
  }
  for (long long c = 0; c < cols_; ++c) CloseVertical(c);
  h_.diagonal[0] = h_.vertical[0] = h_.white[0] = 0;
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
