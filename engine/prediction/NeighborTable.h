#pragma once
// The neighbour table of one query: C slots of (distance, start index), of which the first K
// take part in a point's search. Shared by the predictors and the noise reduction.

#include <cstdint>
#include <span>

#include "engine/prediction/NumericalKernel.h"

namespace tesmar::prediction {

struct NeighborSlot {
  double distance = NoDistance;  // to the query
  std::int32_t timeIndex = 0;    // start index of the neighbour's delay vector; 0 when empty
  bool operator==(const NeighborSlot&) const = default;
};

// Sets the first K slots to (NoDistance, 0).
void EmptySlots(std::span<NeighborSlot> table, int K);

// Offers the candidate with start index i at distance d to the first K slots. It replaces the
// worst neighbour (the lowest slot among equal worst distances) when strictly closer. With
// singleOrbit, a candidate within less than 3 * tau of a held neighbour belongs to that
// neighbour's orbit (the first such slot): it can only replace it, when strictly closer.
void InsertNeighbor(std::span<NeighborSlot> table, int K, double d, int i, int tau,
                    bool singleOrbit);

// The position of the first slot among the first K whose start index is 0, or K.
int FilledSlots(std::span<const NeighborSlot> table, int K);

// True if any of the first K slots has distance NoDistance.
bool HasEmptySlot(std::span<const NeighborSlot> table, int K);

// The largest distance among the first K slots; 0 when all K are equal (so always for K = 1).
double Bandwidth(std::span<const NeighborSlot> table, int K);

}  // namespace tesmar::prediction
