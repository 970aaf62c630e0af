/*
 * Computes the distance between two delay vectors of a float series under the Euclidean,
 * minimum-component or maximum-component norm; any other norm gives 0.
 */
#include "engine/plot/VectorDistance.h"

#include <cmath>
#include <limits>

#include "engine/plot/PlotParameters.h"

namespace tesmar {

double VectorDistance(const float* x, int first, int second, int norm, int dimension, int delay) {
  switch (norm) {
    case Euclidean: {
      float sum = 0;
      for (int c = 0; c < dimension; ++c) {
        const float d = x[second + c * delay] - x[first + c * delay];
        // Example: components differing by 3 and 4 give a sum of 25 and a distance of 5.
        sum = sum + d * d;
      }
      return std::sqrt(static_cast<double>(sum));
    }
    case Minimum: {
      // Starting from the float maximum means that dimension 0 returns that maximum, while Maximum
      // returns 0.
      float least = std::numeric_limits<float>::max();
      for (int c = 0; c < dimension; ++c) {
        const float d = std::fabs(x[second + c * delay] - x[first + c * delay]);
        if (d < least) least = d;
      }
      return least;
    }
    case Maximum: {
      float most = 0;
      for (int c = 0; c < dimension; ++c) {
        const float d = std::fabs(x[second + c * delay] - x[first + c * delay]);
        if (d > most) most = d;
      }
      return most;
    }
    default:
      return 0;
  }
}

}  // namespace tesmar
