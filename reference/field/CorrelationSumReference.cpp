/*
 * For one dimension m, the code collects the distance of every pair i < j at least theiler apart.
 * It spaces s.radii radii geometrically from the smallest positive distance to the largest one.
 * For each radius it counts the distances strictly below it.
 */
#include "reference/field/CorrelationSumReference.h"

#include <algorithm>
#include <cmath>

namespace tesmar::field {

CorrelationCurve CorrelationCurveReference(const Signal& signal, const CorrelationSumSettings& s,
                                           int m) {
  // The offset makes x 0-based, skipping slot 0.
  const float* x = signal.values() + 1;
  const int n = signal.count() - (m - 1) * s.delay;
  std::vector<double> d;
  for (int i = 0; i < n; ++i)
    for (int j = i + s.theiler; j < n; ++j) d.push_back(DelayDistance(x, i, j, m, s.delay, s.norm));
  double smallest = HUGE_VAL, largest = 0;
  for (double v : d) {
    // Zero distances are left out of smallest so that its logarithm is defined.
    if (v > 0) smallest = std::min(smallest, v);
    largest = std::max(largest, v);
  }
  CorrelationCurve c;
  c.dimension = m;
  c.pairs = static_cast<long long>(d.size());
  // If no distance is positive, every radius stays at largest, which is 0 when there are any pairs
  // at all.
  c.radius.assign(static_cast<std::size_t>(s.radii), largest);
  if (largest > 0) {
    // For example smallest 0.01, largest 1 and 3 radii give a step of ln(100) / 2 and radii 0.01,
    // 0.1 and 1.
    const double a = std::log(smallest), step = (std::log(largest) - a) / (s.radii - 1);
    for (int k = 0; k < s.radii; ++k) c.radius[k] = std::exp(a + k * step);
    // Pinning both ends removes the log/exp rounding at the extremes.
    c.radius.front() = smallest;
    c.radius.back() = largest;
  }
  for (double r : c.radius)
    c.closer.push_back(std::count_if(d.begin(), d.end(), [r](double v) { return v < r; }));
  return c;
}

}  // namespace tesmar::field
