/*
 * Fills an N by N table of distances between delay-embedded vectors. Row i uses the vector
 * starting at values[xIndex[i]], and column j the one starting at values[yIndex[j]], with
 * components delay apart. FillDistances copies the column vectors into a component-major buffer
 * once. Fill then computes each row with Row, using threads when WorthThreads allows, and the norm
 * is fixed at compile time. FillDistancesReference computes each pair on its own through
 * VectorDistance and serves dimensions above 128.
 */
#include "engine/plot/DistanceMatrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/platform/ThreadPolicy.h"
#include "engine/plot/VectorDistance.h"

namespace tesmar {

namespace {

constexpr int N = kPlotSide;

// One row i: combine the components of the fixed vector a with every column vector.
// cols holds component c of column j at cols[c * N + j].
template <int Norm>
void Row(const float* a, const float* cols, int dimension, float* out) {
  alignas(64) float acc[N];
  // A minimum must start from the largest float so the first component replaces it; sum and
  // maximum start at 0.
  const float start = Norm == Minimum ? std::numeric_limits<float>::max() : 0.0f;
  for (int j = 0; j < N; ++j) acc[j] = start;
  for (int c = 0; c < dimension; ++c) {
    const float ac = a[c];
    const float* col = cols + static_cast<std::size_t>(c) * N;
#pragma omp simd
    // Each j is independent. The outer loop fixes the order of components, so every column
    // accumulates in the same order.
    for (int j = 0; j < N; ++j) {
      const float d = col[j] - ac;
      if constexpr (Norm == Euclidean) {
        acc[j] = acc[j] + d * d;
      } else if constexpr (Norm == Minimum) {
        const float ad = std::fabs(d);
        acc[j] = ad < acc[j] ? ad : acc[j];
      } else {
        const float ad = std::fabs(d);
        acc[j] = ad > acc[j] ? ad : acc[j];
      }
    }
  }
  if constexpr (Norm == Euclidean) {
    // sqrtf equals the double root rounded to float: double has more than twice float's bits.
#pragma omp simd
    for (int j = 0; j < N; ++j) out[j] = std::sqrt(acc[j]);
  } else {
    for (int j = 0; j < N; ++j) out[j] = acc[j];
  }
}

template <int Norm>
void Fill(const float* values, const int* xIndex, const float* cols, int dimension, int delay,
          float* out) {
#pragma omp parallel for schedule(static) if (WorthThreads(double(N) * N * dimension))
  for (int i = 0; i < N; ++i) {
    // a is private to each iteration; its 128 slots are enough because FillDistances sends larger
    // dimensions to the reference.
    float a[128];
    for (int c = 0; c < dimension; ++c) a[c] = values[xIndex[i] + c * delay];
    Row<Norm>(a, cols, dimension, out + static_cast<std::size_t>(i) * N);
  }
}

}  // namespace

void FillDistances(const float* values, const int* xIndex, const int* yIndex, int norm,
                   int dimension, int delay, float* out) {
  // A norm out of range zeroes the output; a dimension above 128 would overflow Fill's fixed
  // buffer.
  if (norm < Euclidean || norm > Maximum || dimension > 128) {
    if (norm >= Euclidean && norm <= Maximum) {
      FillDistancesReference(values, xIndex, yIndex, norm, dimension, delay, out);
    } else {
      std::fill(out, out + static_cast<std::size_t>(N) * N, 0.0f);
    }
    return;
  }
  // thread_local keeps the buffer's capacity between calls from one thread, and the resize fits it
  // to each call.
  thread_local std::vector<float> cols;
  cols.resize(static_cast<std::size_t>(dimension) * N);
  // Storing component c of column j at c * N + j lets Row read each component as one contiguous
  // run.
  for (int c = 0; c < dimension; ++c)
    for (int j = 0; j < N; ++j)
      cols[static_cast<std::size_t>(c) * N + j] = values[yIndex[j] + c * delay];
  switch (norm) {
    case Euclidean:
      Fill<Euclidean>(values, xIndex, cols.data(), dimension, delay, out);
      break;
    case Minimum:
      Fill<Minimum>(values, xIndex, cols.data(), dimension, delay, out);
      break;
    // The range check above leaves only Maximum here.
    default:
      Fill<Maximum>(values, xIndex, cols.data(), dimension, delay, out);
      break;
  }
}

void FillDistancesReference(const float* values, const int* xIndex, const int* yIndex, int norm,
                            int dimension, int delay, float* out) {
  // Serial, with one VectorDistance call for each cell.
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j)
      out[static_cast<std::size_t>(i) * N + j] =
          static_cast<float>(VectorDistance(values, xIndex[i], yIndex[j], norm, dimension, delay));
}

}  // namespace tesmar
