/*
 * Keeps a K-slot neighbour table, which EmptySlots resets to default slots. InsertNeighbor puts a
 * candidate into the worst slot or, under the single-orbit rule, into a slot whose time index lies
 * within 3 * tau of the new one. The query helpers count leading filled slots, test for a
 * NoDistance slot, and report the largest held distance.
 */
#include "engine/prediction/NeighborTable.h"

#include <cstdlib>

namespace tesmar::prediction {

void EmptySlots(std::span<NeighborSlot> table, int K) {
  for (int s = 0; s < K; ++s) table[s] = NeighborSlot{};
}

void InsertNeighbor(std::span<NeighborSlot> table, int K, double d, int i, int tau,
                    bool singleOrbit) {
  if (K < 1) return;
  double worst = table[0].distance;
  int worstSlot = 0;
  int orbitSlot = -1;
  // Ties keep the first worst slot because the test is a strict >, and the orbit slot is the first
  // near one found.
  for (int s = 0; s < K; ++s) {
    if (table[s].distance > worst) {
      worst = table[s].distance;
      worstSlot = s;
    }
    if (singleOrbit && orbitSlot < 0 && table[s].timeIndex != 0 &&
        std::abs(table[s].timeIndex - i) < 3 * tau)
      orbitSlot = s;
  }
  if (orbitSlot >= 0) {
    // A candidate near a held index can only improve that slot, never take the worst one, so one
    // trajectory does not fill the table. Example: with tau 2, held index 10 and new index 14, |4|
    // < 6 picks the orbit slot.
    if (d < table[orbitSlot].distance) table[orbitSlot] = {d, i};
  } else if (d < worst) {
    table[worstSlot] = {d, i};
  }
}

int FilledSlots(std::span<const NeighborSlot> table, int K) {
  for (int s = 0; s < K; ++s)
    if (table[s].timeIndex == 0) return s;
  return K;
}

bool HasEmptySlot(std::span<const NeighborSlot> table, int K) {
  for (int s = 0; s < K; ++s)
    if (table[s].distance == NoDistance) return true;
  return false;
}

double Bandwidth(std::span<const NeighborSlot> table, int K) {
  if (K < 1) return 0;
  double largest = table[0].distance;
  bool allEqual = true;
  for (int s = 1; s < K; ++s) {
    if (table[s].distance != table[0].distance) allEqual = false;
    if (table[s].distance > largest) largest = table[s].distance;
  }
  // Equal distances everywhere, including any one-slot table, give 0; otherwise the result is the
  // largest held distance.
  return allEqual ? 0 : largest;
}

}  // namespace tesmar::prediction
