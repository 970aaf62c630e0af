#include "engine/field/RecurrenceKeys.h"

#include <cfloat>
#include <cstdint>

#include "engine/platform/TargetClones.h"
#include "engine/platform/WordMasks.h"

namespace tesmar::field {

TESMAR_CLONES void RowKeys(const float* a, long long i, const float* b, long long j0, long long j1,
                           const Embedding& e, double* out, long long stride) {
  const long long len = j1 - j0;
  const long long tau = e.delay;
  const long long bStride = stride > 0 ? stride : tau;
  switch (e.norm) {
    case Norm::Euclidean:
      for (long long j = 0; j < len; ++j) out[j] = 0;
      for (int c = 0; c < e.dimension; ++c) {
        const double ai = a[i + c * tau];
        const float* bj = b + j0 + c * bStride;
        for (long long j = 0; j < len; ++j) {
          const double d = static_cast<double>(bj[j]) - ai;
          out[j] = out[j] + d * d;
        }
      }
      return;
    case Norm::Maximum:
      for (long long j = 0; j < len; ++j) out[j] = 0;
      for (int c = 0; c < e.dimension; ++c) {
        const double ai = a[i + c * tau];
        const float* bj = b + j0 + c * bStride;
        for (long long j = 0; j < len; ++j)
          out[j] = std::max(out[j], std::fabs(static_cast<double>(bj[j]) - ai));
      }
      return;
    case Norm::Minimum:
      for (long long j = 0; j < len; ++j) out[j] = std::numeric_limits<double>::infinity();
      for (int c = 0; c < e.dimension; ++c) {
        const double ai = a[i + c * tau];
        const float* bj = b + j0 + c * bStride;
        for (long long j = 0; j < len; ++j)
          out[j] = std::min(out[j], std::fabs(static_cast<double>(bj[j]) - ai));
      }
      return;
  }
}

FloatLimit FloatLimitOf(double limit, const Embedding& e) {
  constexpr float kNone = -std::numeric_limits<float>::infinity();
  if (!(limit >= 0)) return {kNone, kNone};  // no key is negative
  // Each float component is within one rounding of its difference and (Euclidean) each square
  // and each of the m - 1 sums add one more: the float key is within (m + 2) units of 2^-24 of
  // the exact one, relatively, the double key far closer. Twice that covers both, and the
  // absolute term the squares that fall below the smallest normal float.
  const double relative = (e.dimension + 3) * std::ldexp(1.0, -23);
  const double absolute = e.dimension * std::ldexp(1.0, -140);
  const double certain = limit * (1 - relative) - absolute;
  const double possible = limit * (1 + relative) + absolute;
  FloatLimit f;
  // Rounded towards the safe side: certain down, possible up.
  f.certain = certain < 0 ? kNone : static_cast<float>(certain);
  if (static_cast<double>(f.certain) > certain) f.certain = std::nextafter(f.certain, kNone);
  f.possible =
      possible > FLT_MAX ? std::numeric_limits<float>::infinity() : static_cast<float>(possible);
  if (static_cast<double>(f.possible) < possible)
    f.possible = std::nextafter(f.possible, std::numeric_limits<float>::infinity());
  return f;
}

namespace {

// The float keys of one block of w columns, by norm; M > 0 fixes the dimension so that the sums
// stay in registers.
template <int M>
TESMAR_INLINE void BlockKeys(const float* a, long long i, const float* b, long long w, int m,
                             long long tau, long long stride, Norm norm, float* out) {
  if constexpr (M > 0) m = M;
  // The first component starts each key as the double keys start (from 0, or from infinity for
  // the minimum), written out so that no loop clears the block first.
  const float a0 = a[i];
  if (norm == Norm::Euclidean) {
    for (long long q = 0; q < w; ++q) {
      const float d = b[q] - a0;
      out[q] = d * d;
    }
    for (int c = 1; c < m; ++c) {
      const float ac = a[i + c * tau];
      const float* bc = b + c * stride;
      for (long long q = 0; q < w; ++q) {
        const float d = bc[q] - ac;
        out[q] = out[q] + d * d;
      }
    }
  } else if (norm == Norm::Maximum) {
    for (long long q = 0; q < w; ++q) out[q] = std::max(0.0f, std::fabs(b[q] - a0));
    for (int c = 1; c < m; ++c) {
      const float ac = a[i + c * tau];
      const float* bc = b + c * stride;
      for (long long q = 0; q < w; ++q) out[q] = std::max(out[q], std::fabs(bc[q] - ac));
    }
  } else {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (long long q = 0; q < w; ++q) out[q] = std::min(kInf, std::fabs(b[q] - a0));
    for (int c = 1; c < m; ++c) {
      const float ac = a[i + c * tau];
      const float* bc = b + c * stride;
      for (long long q = 0; q < w; ++q) out[q] = std::min(out[q], std::fabs(bc[q] - ac));
    }
  }
}

// Full blocks have a fixed width, so that their loops vectorise without remainders; the
// recurrent columns of a row come in runs, so most blocks hold none and are skipped whole, and
// in the others only the keys that pass are visited, through a mask of the block.
template <int M>
TESMAR_INLINE long long Candidates(const float* a, long long i, const float* b, long long len,
                                   int m, long long tau, long long stride, Norm norm,
                                   float possible, int* at, float* keys) {
  constexpr long long kBlock = 32;
  alignas(32) float block[kBlock];
  long long found = 0, s = 0;
  for (; s + kBlock <= len; s += kBlock) {
    BlockKeys<M>(a, i, b + s, kBlock, m, tau, stride, norm, block);
    std::uint32_t mask = 0;
    for (int q = 0; q < kBlock; ++q) mask |= static_cast<std::uint32_t>(block[q] <= possible) << q;
    for (; mask != 0; mask &= mask - 1) {
      const int q = __builtin_ctz(mask);
      at[found] = static_cast<int>(s + q);
      keys[found] = block[q];
      ++found;
    }
  }
  if (s < len) {
    BlockKeys<M>(a, i, b + s, len - s, m, tau, stride, norm, block);
    for (long long q = 0; q < len - s; ++q) {
      at[found] = static_cast<int>(s + q);
      keys[found] = block[q];
      found += block[q] <= possible;
    }
  }
  return found;
}

// FloatMasks for one norm and dimension. Full words have a fixed width, so that their loops
// vectorise without remainders.
template <int M>
TESMAR_INLINE void Masks(const float* a, long long i, const float* b, long long w0, long long w1,
                         long long cols, int m, long long tau, long long stride, Norm norm,
                         float certainLimit, float possibleLimit, std::uint64_t* certain,
                         std::uint64_t* possible) {
  alignas(64) float block[64];
  for (long long w = w0; w < w1; ++w) {
    const long long s = 64 * w;
    std::uint64_t sure = 0, maybe = 0;
    if (s + 64 <= cols) {
      BlockKeys<M>(a, i, b + s, 64, m, tau, stride, norm, block);
      WordMasks(block, certainLimit, possibleLimit, sure, maybe);
    } else if (s < cols) {
      BlockKeys<M>(a, i, b + s, cols - s, m, tau, stride, norm, block);
      for (long long q = 0; q < cols - s; ++q) {
        sure |= static_cast<std::uint64_t>(block[q] <= certainLimit) << q;
        maybe |= static_cast<std::uint64_t>(block[q] <= possibleLimit) << q;
      }
    }
    certain[w - w0] = sure;
    possible[w - w0] = maybe;
  }
}

}  // namespace

TESMAR_CLONES void FloatMasks(const float* a, long long i, const float* b, long long w0,
                              long long w1, long long cols, const Embedding& e, float certainLimit,
                              float possibleLimit, std::uint64_t* certain,
                              std::uint64_t* possible) {
  // Written out rather than through a lambda, which would not be compiled for the clone's target.
  const long long tau = e.delay;
  switch (e.dimension) {
    case 1:
      return Masks<1>(a, i, b, w0, w1, cols, 1, tau, tau, e.norm, certainLimit, possibleLimit,
                      certain, possible);
    case 2:
      return Masks<2>(a, i, b, w0, w1, cols, 2, tau, tau, e.norm, certainLimit, possibleLimit,
                      certain, possible);
    case 3:
      return Masks<3>(a, i, b, w0, w1, cols, 3, tau, tau, e.norm, certainLimit, possibleLimit,
                      certain, possible);
    case 4:
      return Masks<4>(a, i, b, w0, w1, cols, 4, tau, tau, e.norm, certainLimit, possibleLimit,
                      certain, possible);
    default:
      return Masks<0>(a, i, b, w0, w1, cols, e.dimension, tau, tau, e.norm, certainLimit,
                      possibleLimit, certain, possible);
  }
}

TESMAR_CLONES long long FloatCandidates(const float* a, long long i, const float* b, long long j0,
                                        long long len, const Embedding& e, float possible, int* at,
                                        float* keys, long long stride) {
  const long long tau = e.delay, bStride = stride > 0 ? stride : tau;
  const float* b0 = b + j0;
  switch (e.dimension) {
    case 1:
      return Candidates<1>(a, i, b0, len, 1, tau, bStride, e.norm, possible, at, keys);
    case 2:
      return Candidates<2>(a, i, b0, len, 2, tau, bStride, e.norm, possible, at, keys);
    case 3:
      return Candidates<3>(a, i, b0, len, 3, tau, bStride, e.norm, possible, at, keys);
    case 4:
      return Candidates<4>(a, i, b0, len, 4, tau, bStride, e.norm, possible, at, keys);
    default:
      return Candidates<0>(a, i, b0, len, e.dimension, tau, bStride, e.norm, possible, at, keys);
  }
}

}  // namespace tesmar::field
