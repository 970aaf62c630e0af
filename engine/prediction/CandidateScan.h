#pragma once
// The search for a query's neighbours among the training vectors V(i) = (x_i, x_{i+tau}, ...).
// Two versions of one definition: the plain scan forms each distance with NeighborDistance and
// offers every accepted candidate to InsertNeighbor; the fast scan forms the distances of a
// block of candidates at once (vectorised, spread over threads) and offers only those that can
// change the table. Both leave the same neighbours in the same slots.

#include <functional>
#include <memory>
#include <span>
#include <vector>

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

// How a run finds a query's neighbours: Scan takes the distances of the candidates
// V(first..last) to q, Distance reads one back, Offer fills a table from V(from..to) (within
// first..last) in increasing i. The runs use the fast search; the reference library supplies
// the plain one, which forms each distance with CandidateDistance and offers every accepted
// candidate to InsertNeighbor, so that both can be run through the same loop.
class CandidateSearch {
 public:
  virtual ~CandidateSearch() = default;
  // Storage for scans of up to count candidates, taken before a run starts.
  virtual void Reserve(int count) { (void)count; }
  virtual void Scan(const double* x, int first, int last, int tau, std::span<const double> q,
                    DistanceType type) = 0;
  virtual double Distance(int i) const = 0;
  virtual void Offer(std::span<NeighborSlot> table, int K, int from, int to, Acceptance accept,
                     int tau, bool singleOrbit) = 0;
};

// Makes the search of one thread of a run; threads is how many the search itself may use.
using SearchFactory = std::function<std::unique_ptr<CandidateSearch>(int threads)>;

// CandidateDistances and OfferCandidates; threads 0 leaves the count to OpenMP.
std::unique_ptr<CandidateSearch> FastSearch(int threads);

}  // namespace tesmar::prediction
