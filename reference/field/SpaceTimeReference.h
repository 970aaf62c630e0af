#pragma once
// The space-time separation levels by the definition: all distances at a separation sorted, and
// for each level the smallest distance with at least that share of the pairs at or below it.

#include "engine/field/SpaceTimeSeparation.h"

namespace tesmar::field {

SpaceTimeResult SpaceTimeReference(const Signal& signal, const SpaceTimeSettings& s);

}  // namespace tesmar::field
