#pragma once
// Recurrence-network measures (Donner, Zou, Donges, Marwan & Kurths, New J. Phys. 12, 2010) of a
// symmetric recurrence matrix without self-loops, held as a bit matrix (n^2 / 8 bytes).

#include <cstdint>
#include <vector>

namespace tesmar::field {

class BitMatrix {
 public:
  explicit BitMatrix(long long n);
  void Set(long long i, long long j) { bits_[Word(i, j)] |= std::uint64_t{1} << (j & 63); }
  bool Get(long long i, long long j) const { return (bits_[Word(i, j)] >> (j & 63)) & 1; }
  const std::uint64_t* Row(long long i) const { return bits_.data() + i * words_; }
  long long n() const { return n_; }
  long long words() const { return words_; }

 private:
  std::size_t Word(long long i, long long j) const {
    return static_cast<std::size_t>(i * words_ + (j >> 6));
  }
  long long n_, words_;
  std::vector<std::uint64_t> bits_;
};

struct NetworkMeasures {
  double density = -1, transitivity = -1, clustering = -1, pathLength = -1;
};

// cancelled() is polled between nodes; nullopt-like: returns false when it stopped.
bool MeasureNetwork(const BitMatrix& a, NetworkMeasures& out, bool (*cancelled)(void*),
                    void* context);

}  // namespace tesmar::field
