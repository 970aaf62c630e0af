/*
 * Lays out the bit rows that hold a recurrence plot's recurrent pairs and reads them back as
 * column lists. Each row i takes Words() - First(i) + 2 words stored back to back, and begin_
 * holds where row i starts. BytesFor sums the same sizes without allocating, so the memory can be
 * weighed before Shape commits it.
 */
#include "engine/field/RecurrenceBits.h"

#include <algorithm>

namespace tesmar::field {

double RecurrenceBits::BytesFor(long long rows, long long cols, bool symmetric, long long theiler) {
  // A shape-only object, so First and Words see these parameters while nothing is allocated.
  RecurrenceBits shape;
  shape.rows_ = rows;
  shape.cols_ = cols;
  shape.symmetric_ = symmetric;
  shape.theiler_ = theiler;
  double words = 0;
  for (long long i = 0; i < rows; ++i)
    words += static_cast<double>(shape.Words() - shape.First(i) + 2);
  return 8 * words;
}

void RecurrenceBits::Shape(long long rows, long long cols, bool symmetric, long long theiler) {
  rows_ = rows;
  cols_ = cols;
  symmetric_ = symmetric;
  theiler_ = theiler;
  limit_ = -1;
  begin_.resize(static_cast<std::size_t>(rows));
  long long total = 0;
  for (long long i = 0; i < rows; ++i) {
    begin_[static_cast<std::size_t>(i)] = total;
    total += Words() - First(i) + 2;
  }
  // Every word is written by the pass that forms the rows: none is cleared first.
  const auto count = static_cast<std::size_t>(std::max(1LL, total));
  words_ = std::unique_ptr<std::uint64_t[], FreeBitWords>(
      LargePageAllocator<std::uint64_t>().allocate(count), FreeBitWords{count});
  zeros_.assign(static_cast<std::size_t>(Words()) + 2, 0);
}

void RecurrenceBits::Drop() {
  *this = RecurrenceBits();
}

void RecurrenceBits::Columns(long long i, std::vector<int>& out) const {
  out.clear();
  const std::uint64_t* row = Row(i);
  // Each set bit of word w is column 64 w plus its trailing-zero count; clearing the lowest set
  // bit each step lists the columns in increasing order.
  for (long long w = First(i); w < Words(); ++w)
    for (std::uint64_t b = row[w]; b != 0; b &= b - 1)
      out.push_back(static_cast<int>(64 * w + __builtin_ctzll(b)));
}

}  // namespace tesmar::field
