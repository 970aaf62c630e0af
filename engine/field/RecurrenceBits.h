#pragma once
// The recurrent pairs of one window as bits, row by row, as the fixed-rate selection forms them
// in its one pass over the pairs (RecurrencePairs.h): the pairs need not be formed again, and
// the lines are counted from whole words of neighbouring rows (RecurrenceLines.h). Row i holds
// its admissible columns, for a symmetric plot only j >= i + theiler (theiler at least 1), in
// 64-bit words, word w for the columns 64 w .. 64 w + 63. A row's words run from First(i) to the
// last column's, with one zero word on either side, so that a row and its neighbours read as 0
// just outside its range; rows -1 and Rows() read as 0 everywhere. A symmetric window of n
// vectors takes about n^2 / 16 bytes.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/platform/LargePages.h"

namespace tesmar::field {

// Gives back the words of RecurrenceBits.
struct FreeBitWords {
  std::size_t count = 0;
  void operator()(std::uint64_t* p) const {
    LargePageAllocator<std::uint64_t>().deallocate(p, count);
  }
};

class RecurrenceBits {
 public:
  // The most bytes the bits of one window may take.
  static constexpr double kMaxBytes = 128e6;
  static double BytesFor(long long rows, long long cols, bool symmetric, long long theiler);

  // Room for the rows, their words not yet written.
  void Shape(long long rows, long long cols, bool symmetric, long long theiler);
  bool Formed() const { return limit_ >= 0; }
  // The key limit the bits were cut at (KeyLimit of the radius); forgotten by Drop.
  double Limit() const { return limit_; }
  void SetLimit(double limit) { limit_ = limit; }
  void Drop();

  long long Rows() const { return rows_; }
  long long Cols() const { return cols_; }
  bool Symmetric() const { return symmetric_; }
  long long Theiler() const { return theiler_; }
  long long Words() const { return (cols_ + 63) / 64; }
  long long First(long long i) const {
    if (!symmetric_) return 0;
    const long long from = (i + theiler_) / 64;
    return from < Words() ? from : Words();
  }
  // Row i, indexed by word: valid from First(i) - 1 to Words().
  const std::uint64_t* Row(long long i) const {
    if (i < 0 || i >= rows_) return zeros_.data() + 1;
    return words_.get() + begin_[static_cast<std::size_t>(i)] + 1 - First(i);
  }
  std::uint64_t* Row(long long i) {
    return words_.get() + begin_[static_cast<std::size_t>(i)] + 1 - First(i);
  }

  // The recurrent columns of row i, increasing.
  void Columns(long long i, std::vector<int>& out) const;

 private:
  long long rows_ = 0, cols_ = 0, theiler_ = 0;
  bool symmetric_ = true;
  double limit_ = -1;
  std::vector<long long> begin_;  // where row i's leading zero word lies
  std::unique_ptr<std::uint64_t[], FreeBitWords> words_;
  std::vector<std::uint64_t> zeros_;
};

}  // namespace tesmar::field
