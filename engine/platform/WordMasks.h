#pragma once
// Comparisons of 64 floats against two limits as two 64-bit masks, one bit a float: the step
// from a block of distances or keys to the bits of a row of a recurrence matrix.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/platform/TargetClones.h"

namespace tesmar {

// Bit q of `first` is set where v[q] <= firstLimit, of `second` where v[q] <= secondLimit
// (q = 0 .. 63; v aligned on 16 bytes). Four floats a compare and a move of their signs where
// SSE2 is there (every x86-64): a 64-lane comparison in plain C++ does not vectorise.
TESMAR_INLINE void WordMasks(const float* v, float firstLimit, float secondLimit,
                             std::uint64_t& first, std::uint64_t& second) {
  std::uint64_t a = 0, b = 0;
#if defined(__SSE2__)
  const __m128 la = _mm_set1_ps(firstLimit), lb = _mm_set1_ps(secondLimit);
  for (int q = 0; q < 16; ++q) {
    const __m128 x = _mm_load_ps(v + 4 * q);
    a |= static_cast<std::uint64_t>(_mm_movemask_ps(_mm_cmple_ps(x, la))) << (4 * q);
    b |= static_cast<std::uint64_t>(_mm_movemask_ps(_mm_cmple_ps(x, lb))) << (4 * q);
  }
#else
  for (int q = 0; q < 64; ++q) {
    a |= static_cast<std::uint64_t>(v[q] <= firstLimit) << q;
    b |= static_cast<std::uint64_t>(v[q] <= secondLimit) << q;
  }
#endif
  first = a;
  second = b;
}

}  // namespace tesmar
