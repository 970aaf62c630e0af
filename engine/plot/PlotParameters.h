#pragma once
// The twelve integers that define one recurrence plot (also one history entry), and the view
// that zooming, history and reset ask for.

#include "engine/analysis/Embedding.h"

namespace tesmar {

// The norm codes as the plot's integers store them; any other code gives distance 0.
inline constexpr int Euclidean = NormCode(Norm::Euclidean);
inline constexpr int Minimum = NormCode(Norm::Minimum);
inline constexpr int Maximum = NormCode(Norm::Maximum);

enum MappingMode : int { MapGlobal = 0, MapLocal = 1, MapBetweenBounds = 2 };

enum BoundsMode : int { BoundsGlobal = 0, BoundsLocal = 1 };

struct PlotParameters {
  int dimension = 1;
  int delay = 1;
  int xStart = 1;
  int yStart = 1;
  int size = 0;
  int colorMapIndex = 0;
  int mappingMode = MapLocal;
  int colorCount = 255;
  int norm = Euclidean;
  int lowerStep = 0;
  int upperStep = 20;
  int boundsMode = BoundsLocal;

  bool operator==(const PlotParameters&) const = default;
};

struct ViewRequest {
  int xStart = 1;
  int yStart = 1;
  int size = 0;
};

// The side of the plot image and of the sampled distance matrix.
inline constexpr int kPlotSide = 423;

}  // namespace tesmar
