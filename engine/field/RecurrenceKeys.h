#pragma once
// The keys by which pairs of delay vectors are compared with a radius, formed in double precision
// (components in order), and a float pre-filter that decides most pairs without them: a key formed
// in float lies within a known relative distance of the double one, so only the pairs whose float
// key falls near the limit need their double key. The pairs found are those of the double
// comparison, bit for bit.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/analysis/Embedding.h"

namespace tesmar::field {

// out[j - j0] = the key of d(a_i, b_j) for j0 <= j < j1: the distance, but for the Euclidean norm
// the sum of squares before its root. The root is monotone, so keys order the pairs as their
// distances do, and no pair pays for a root. The loop runs across j so that it vectorises; each
// key still adds its components in their order, so its root equals the distance to the bit.
// `stride` is how far apart b's components lie: the delay in a series, the count of vectors in
// the grid's copy in box order.
void RowKeys(const float* a, long long i, const float* b, long long j0, long long j1,
             const Embedding& e, double* out, long long stride = 0);

// One pair's key, by the same operations in the same order as RowKeys.
inline double Key(const float* a, long long i, const float* b, long long j, const Embedding& e,
                  long long stride = 0) {
  const long long tau = e.delay, bStride = stride > 0 ? stride : tau;
  double out = e.norm == Norm::Minimum ? std::numeric_limits<double>::infinity() : 0;
  for (int c = 0; c < e.dimension; ++c) {
    const double d = static_cast<double>(b[j + c * bStride]) - static_cast<double>(a[i + c * tau]);
    if (e.norm == Norm::Euclidean)
      out = out + d * d;
    else if (e.norm == Norm::Maximum)
      out = std::max(out, std::fabs(d));
    else
      out = std::min(out, std::fabs(d));
  }
  return out;
}

// A key limit as seen from float keys: a float key at most `certain` has its double key within
// the limit; one above `possible` has it beyond; those between need the double key.
struct FloatLimit {
  float certain, possible;
};
FloatLimit FloatLimitOf(double limit, const Embedding& e);

// Whether the pair with float key f has its double key within `limit`; key() forms the double key
// when the float one cannot tell.
template <class DoubleKey>
inline bool Within(float f, const FloatLimit& fl, double limit, DoubleKey&& key) {
  if (f <= fl.certain) return true;
  if (!(f <= fl.possible)) return false;
  return key() <= limit;
}

// The columns j0 <= j < j0 + len of row i whose float key is at most `possible` (every pair that
// can be within the limit): their offsets j - j0, increasing, to at[] and their float keys to
// keys[] (each with room for len); returns how many. Strides as RowKeys.
long long FloatCandidates(const float* a, long long i, const float* b, long long j0, long long len,
                          const Embedding& e, float possible, int* at, float* keys,
                          long long stride = 0);

// The float keys of row i against the columns of words w0 .. w1 - 1 (word w holds the columns
// 64 w .. 64 w + 63; those at or beyond `cols` are left out) as word masks: bit q of
// certain[w - w0] is set for a key at most `certainLimit`, of possible[w - w0] for one at most
// `possibleLimit`. Strides as RowKeys.
void FloatMasks(const float* a, long long i, const float* b, long long w0, long long w1,
                long long cols, const Embedding& e, float certainLimit, float possibleLimit,
                std::uint64_t* certain, std::uint64_t* possible);

}  // namespace tesmar::field
