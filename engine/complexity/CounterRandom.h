#pragma once
// Random draws that are a pure function of a key and a position: draw i of stream (seed, k) is
// the same number whatever was drawn before in other streams, on whichever thread, process or
// machine. So surrogate k of a seed does not depend on how many surrogates are made, nor on who
// makes them. The standard library's distributions are not used: their algorithms are left to
// each implementation, and their output differs between them.

#include <cmath>
#include <cstdint>
#include <utility>

namespace tesmar::complexity {

// The finaliser of SplitMix64 (Steele, Lea and Flood 2014): a bijection of 64-bit words that
// spreads every input bit over the whole output.
constexpr std::uint64_t Mix64(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

class CounterRandom {
 public:
  static constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15ULL;  // SplitMix64's increment

  // Stream `stream` of seed `seed`; distinct pairs give unrelated streams.
  CounterRandom(std::uint64_t seed, std::uint64_t stream)
      : key_(Mix64(Mix64(seed ^ 0x5DEECE66DULL) + Mix64(stream + kGamma))) {}

  // Draw number `at` of the stream, without moving it.
  std::uint64_t At(std::uint64_t at) const { return Mix64(key_ + (at + 1) * kGamma); }
  // The next draw: SplitMix64's sequence started from the stream's key.
  std::uint64_t Next() { return At(counter_++); }

  // Uniform in [0, 1), 53 bits.
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1p-53; }

  // Uniform in 0 .. n - 1 for n >= 1, unbiased (Lemire 2019: multiply, reject the short tail).
  std::uint64_t Below(std::uint64_t n) {
    for (;;) {
      const unsigned __int128 m = static_cast<unsigned __int128>(Next()) * n;
      const auto low = static_cast<std::uint64_t>(m);
      if (low >= n || low >= (0 - n) % n) return static_cast<std::uint64_t>(m >> 64);
    }
  }

  // A point on the unit circle, (cos φ, sin φ) with φ uniform: a uniform point of the disc
  // (rejection from the square) scaled to length 1. Only IEEE arithmetic and the square root,
  // which are exact to the last bit everywhere: no sine or cosine of a library.
  std::pair<double, double> UnitPhase() {
    for (;;) {
      const double u = 2 * Uniform() - 1, v = 2 * Uniform() - 1;
      const double r2 = u * u + v * v;
      if (r2 > 1e-12 && r2 < 1) {
        const double r = std::sqrt(r2);
        return {u / r, v / r};
      }
    }
  }

  // A standard normal number (Marsaglia's polar method; one of each pair is used, so that a
  // draw depends only on the draws before it in the stream).
  double Normal() {
    for (;;) {
      const double u = 2 * Uniform() - 1, v = 2 * Uniform() - 1;
      const double s = u * u + v * v;
      if (s > 0 && s < 1) return u * std::sqrt(-2 * std::log(s) / s);
    }
  }

 private:
  std::uint64_t key_;
  std::uint64_t counter_ = 0;
};

}  // namespace tesmar::complexity
