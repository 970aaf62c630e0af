#pragma once
// Series the engine tests are run on: given samples, Gaussian noise, a sine, the logistic map,
// the Hénon map.

#include <cmath>
#include <random>
#include <vector>

#include "engine/input/Signal.h"

namespace tesmar::testing {

inline Signal Series(const std::vector<float>& v) {
  Signal s;
  s.Assign(v.data(), static_cast<int>(v.size()), SignalSource::DataFile);
  return s;
}

inline Signal Noise(int n, unsigned seed, float sd = 3.0f) {
  std::mt19937 gen(seed);
  std::normal_distribution<float> dist(0.0f, sd);
  std::vector<float> v(static_cast<std::size_t>(n));
  for (auto& x : v) x = dist(gen);
  return Series(v);
}

inline Signal Sine(int n, double period) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k)
    v[static_cast<std::size_t>(k)] = static_cast<float>(std::sin(2 * M_PI * k / period));
  return Series(v);
}

inline Signal Logistic(int n, double x0 = 0.3) {
  std::vector<float> v(static_cast<std::size_t>(n));
  double x = x0;
  for (auto& y : v) y = static_cast<float>(x = 3.9 * x * (1 - x));
  return Series(v);
}

// The x of the Hénon map (a = 1.4, b = 0.3) from (x0, y0), after skip iterates.
inline Signal Henon(int n, double x0 = 0.1, double y0 = 0.1, int skip = 100) {
  std::vector<float> v(static_cast<std::size_t>(n));
  double x = x0, y = y0;
  for (int k = 0; k < skip + n; ++k) {
    const double nx = 1 - 1.4 * x * x + y;
    y = 0.3 * x;
    x = nx;
    if (k >= skip) v[static_cast<std::size_t>(k - skip)] = static_cast<float>(x);
  }
  return Series(v);
}

}  // namespace tesmar::testing
