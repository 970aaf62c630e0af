/*
 * For each separation dt from 1 to maxSeparation, this gathers the distance of every delay-vector
 * pair dt apart, sorts them, and records one distance per level, giving one row per separation.
 */
#include "reference/field/SpaceTimeReference.h"

#include <algorithm>

namespace tesmar::field {

SpaceTimeResult SpaceTimeReference(const Signal& signal, const SpaceTimeSettings& s) {
  const float* x = signal.values() + 1;
  // n is the number of delay vectors; for example, 100 values with dimension 3 and delay 2 give
  // 96.
  const int n = signal.count() - (s.dimension - 1) * s.delay;
  SpaceTimeResult r;
  for (int dt = 1; dt <= s.maxSeparation; ++dt) {
    std::vector<double> d;
    for (int i = 0; i + dt < n; ++i)
      d.push_back(DelayDistance(x, i, i + dt, s.dimension, s.delay, s.norm));
    std::sort(d.begin(), d.end());
    SpaceTimeRow row;
    row.separation = dt;
    // The integer test 10(k + 1) >= q·size avoids rounding. With 20 pairs, q = 1 picks k = 1, the
    // second smallest, and q = 10 picks the largest. With no pairs this loop sets no level.
    for (int q = 1; q <= kSpaceTimeLevels; ++q) {
      // The first distance with at least q / 10 of the pairs at or below it.
      for (std::size_t k = 0; k < d.size(); ++k)
        if (10 * static_cast<long long>(k + 1) >= static_cast<long long>(q) * d.size()) {
          row.level[q - 1] = d[k];
          break;
        }
    }
    r.rows.push_back(row);
  }
  return r;
}

}  // namespace tesmar::field
