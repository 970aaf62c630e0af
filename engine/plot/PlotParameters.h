#pragma once
// The twelve integers that define one recurrence plot (also one history entry), and the view
// that zooming, history and reset ask for.

namespace tesmar {

// Vector distance methods; any other code gives distance 0.
enum DistanceNorm : int { Euclidean = 0, Minimum = 1, Maximum = 2 };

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
