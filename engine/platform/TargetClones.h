#pragma once
// Kernels built twice, for AVX2 and for the baseline, and chosen when the program loads. Either
// gives the same bits: the same IEEE operations in the same order, no contraction into fused
// multiply-adds. Clang cannot clone templates, so its builds (the fuzz and sanitizer builds) keep
// the baseline only.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
#define TESMAR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TESMAR_CLONES
#endif
// For helpers of those kernels: inlined, they are built for each kernel's target.
#if defined(__GNUC__)
#define TESMAR_INLINE inline __attribute__((always_inline))
#else
#define TESMAR_INLINE inline
#endif
