#pragma once
// The search for a query's neighbours among the training vectors V(i) = (x_i, x_{i+tau}, ...).
// Two versions of one definition: the plain scan forms each distance with NeighborDistance and
// offers every accepted candidate to InsertNeighbor; the fast scan forms the distances of a
// block of candidates at once (vectorised, spread over threads) and offers only those that can
// change the table. Both leave the same neighbours in the same slots.

#include <span>

#include "engine/prediction/NeighborTable.h"
#include "engine/prediction/NumericalKernel.h"

namespace tesmar::prediction {

// The delay vector (m values) of a series x starting at index i.
void GatherVector(const double* x, int i, int tau, std::span<double> out);

// NeighborDistance between V(i) of the series x and the query q (q.size() = m).
double CandidateDistance(const double* x, int i, int tau, std::span<const double> q,
                         DistanceType type);

// Distances of V(i), i = from..to, to q into out[0..to-from], each equal to CandidateDistance.
// threads 0 leaves the count to OpenMP; the result does not depend on it.
void CandidateDistances(const double* x, int from, int to, int tau, std::span<const double> q,
                        DistanceType type, double* out, int threads);

// Which candidates a scan accepts: every formed distance, or in percent mode those within radius.
struct Acceptance {
  bool withinRadius = false;
  double radius = 0;
  bool Accepts(double d) const { return d != NoDistance && (!withinRadius || d <= radius); }
};

// Offers the candidates i = from..to (distance dist[i - from]) in increasing i, as the plain
// scan does with InsertNeighbor, leaving out only offers that cannot change the table.
void OfferCandidates(std::span<NeighborSlot> table, int K, const double* dist, int from, int to,
                     Acceptance accept, int tau, bool singleOrbit);

}  // namespace tesmar::prediction
