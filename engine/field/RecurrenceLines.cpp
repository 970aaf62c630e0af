#include "engine/field/RecurrenceLines.h"

#include <cmath>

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

void LineCounter::CloseVertical(long long col) {
  int& run = colRun_[static_cast<std::size_t>(col)];
  if (run > 0) ++h_.vertical[static_cast<std::size_t>(run)];
  run = 0;
}

// Row `row` of column `col` is recurrent; rows of a column come in increasing order.
void LineCounter::Vertical(long long col, long long row) {
  const auto c = static_cast<std::size_t>(col);
  const long long last = colLast_[c];
  if (last >= 0 && row == last + 1) {
    ++colRun_[c];
  } else {
    CloseVertical(col);
    // The white line between, unless the band lies between its ends.
    if (last >= 0 && (theiler_ == 0 || (last < col) == (row < col)))
      ++h_.white[static_cast<std::size_t>(row - last - 1)];
    colRun_[c] = 1;
  }
  colLast_[c] = static_cast<int>(row);
}

void LineCounter::Row(long long row, const int* cols, long long count) {
  for (long long n = 0; n < count; ++n) {
    const long long col = cols[n];
    const auto d = static_cast<std::size_t>(col - row + rows_ - 1);
    const bool main = symmetric_ && col == row;
    h_.recurrent += (symmetric_ && !main) ? 2 : 1;
    if (diagLast_[d] == row - 1) {
      ++diagRun_[d];
    } else {
      if (diagRun_[d] > 0)
        h_.diagonal[static_cast<std::size_t>(diagRun_[d])] += main ? 1 : 1 + symmetric_;
      diagRun_[d] = 1;
    }
    diagLast_[d] = static_cast<int>(row);
    if (!symmetric_) Vertical(col, row);
  }
  if (!symmetric_) return;
  // Column `row` is complete with this row: its upper part came from the rows before, its lower
  // part is this row's columns (the matrix is symmetric).
  for (long long n = 0; n < count; ++n) Vertical(row, cols[n]);
  CloseVertical(row);
  for (long long n = 0; n < count; ++n)
    if (cols[n] > row) Vertical(cols[n], row);
}

LineHistograms LineCounter::Finish() {
  for (std::size_t d = 0; d < diagRun_.size(); ++d) {
    if (diagRun_[d] == 0) continue;
    const bool main = symmetric_ && static_cast<long long>(d) == rows_ - 1;
    h_.diagonal[static_cast<std::size_t>(diagRun_[d])] += main ? 1 : 1 + symmetric_;
    diagRun_[d] = 0;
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
