#pragma once
// The 423 x 423 sampled distances of the current view, D[i][j] with i the horizontal sample
// (left to right) and j the vertical one (bottom to top). Allocated once and reused.

#include <vector>

#include "engine/plot/PlotParameters.h"

namespace tesmar {

class DistanceMatrix {
 public:
  DistanceMatrix() : d_(static_cast<std::size_t>(kPlotSide) * kPlotSide, 0.0f) {}
  float at(int i, int j) const { return d_[static_cast<std::size_t>(i) * kPlotSide + j]; }
  float* row(int i) { return d_.data() + static_cast<std::size_t>(i) * kPlotSide; }
  const float* row(int i) const { return d_.data() + static_cast<std::size_t>(i) * kPlotSide; }
  const std::vector<float>& values() const { return d_; }

 private:
  std::vector<float> d_;
};

// Fills out[i * 423 + j] with VectorDistance(xIndex[i], yIndex[j]) for the 423 x 423 grid.
// Vectorised and threaded across independent pairs; each distance keeps its own order of sums,
// so the result is bit for bit that of the plain definition.
void FillDistances(const float* values, const int* xIndex, const int* yIndex, int norm,
                   int dimension, int delay, float* out);

// The plain definition, one VectorDistance call per pair: the oracle for FillDistances.
void FillDistancesReference(const float* values, const int* xIndex, const int* yIndex, int norm,
                            int dimension, int delay, float* out);

}  // namespace tesmar
