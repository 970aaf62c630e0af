#pragma once
// The recurrence measures from their definitions on the full matrix, with plain loops: the
// oracle of the engine's streaming count.

#include <vector>

#include "engine/field/Recurrence.h"

namespace tesmar::field {

// The full matrix of one window: r[i][j], and whether (i, j) lies outside the Theiler band.
struct FullMatrix {
  std::vector<std::vector<char>> recurrent, admissible;
  double radius = 0;
};

// x and y are the two series from index 0 (y empty for auto recurrence); the window's vectors
// start at `start` (0-based) and are `rows` and `cols` many.
FullMatrix FullRecurrenceMatrix(const std::vector<float>& x, const std::vector<float>& y,
                                const RecurrenceSettings& s, long long start, long long rows,
                                long long cols);

RecurrenceMeasures RecurrenceReference(const FullMatrix& m, const RecurrenceSettings& s);

}  // namespace tesmar::field
