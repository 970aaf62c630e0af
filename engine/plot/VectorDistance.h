#pragma once
// Distance between the time-delay embedded vectors that start at two 1-based time indices:
// components x[k], x[k + delay], ..., x[k + (dimension - 1) delay]. Differences and sums are
// 32-bit floats; the Euclidean root is taken in double precision.

#include "engine/input/Signal.h"

namespace tesmar {

// The caller guarantees that first and second plus (dimension - 1) * delay do not exceed count.
double VectorDistance(const float* values, int first, int second, int norm, int dimension,
                      int delay);

inline double VectorDistance(const Signal& s, int first, int second, int norm, int dimension,
                             int delay) {
  return VectorDistance(s.values(), first, second, norm, dimension, delay);
}

}  // namespace tesmar
