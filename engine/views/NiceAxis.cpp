#include "engine/views/NiceAxis.h"

namespace tesmar {

float NiceAxisIncrement(float minimum, float maximum, int divisions) {
  // No quotient to speak of: the axis keeps its automatic spacing.
  if (divisions <= 0) return 0;
  const float range = maximum - minimum;
  const float d = range / static_cast<float>(divisions);
  // Written as "not greater" so that a NaN quotient also gives 0.
  if (!(static_cast<double>(d) > 5e-6)) return 0;
  static constexpr double kSteps[] = {
      1e-5,   2e-5,   5e-5,   1e-4,    2e-4,    5e-4,    0.001,   0.002, 0.005, 0.01,
      0.02,   0.05,   0.1,    0.2,     0.5,     1,       2,       5,     10,    20,
      50,     100,    200,    500,     1000,    2000,    5000,    10000, 20000, 50000,
      100000, 200000, 500000, 1000000, 2000000, 5000000, 10000000};
  for (const double step : kSteps)
    if (static_cast<double>(d) < step) return static_cast<float>(step);
  return 10000000.0f;
}

}  // namespace tesmar
