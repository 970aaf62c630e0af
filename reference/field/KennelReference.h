#pragma once
// Kennel's false nearest neighbours by the definition: every reference scans every vector.

#include "engine/diagnostics/FalseNearestNeighbors.h"

namespace tesmar::field {

// The false and tested counts per dimension, as KennelCounts gives them for a whole run.
diagnostics::FnnResult KennelCountsReference(const Signal& signal,
                                             const diagnostics::FnnSettings& s);

}  // namespace tesmar::field
