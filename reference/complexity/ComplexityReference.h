#pragma once
// The complexity measures computed straight from their definitions, pair by pair and box by box:
// the oracles of the fast engines in engine/complexity.

#include <map>
#include <string>
#include <vector>

#include "engine/input/Signal.h"

namespace tesmar::reference {

// B and A: the pairs i < j of templates (i, j = 1 .. N - M) within r in the maximum norm, of M
// and of M + 1 points.
struct SampEnCounts {
  long long m = 0, m1 = 0;
};
SampEnCounts SampEnReference(const Signal& signal, int dimension, double r);

// Each ordinal pattern's count, the ranks found by counting the smaller values.
std::map<std::string, long long> PermEnReference(const Signal& signal, int order, int delay);

// F(s) with each box's polynomial found from its normal equations in extended precision.
double DfaFluctuationReference(const Signal& signal, int order, int s);

// The neighbour of every reference vector (0 for none), found by scanning them all.
std::vector<int> LyapunovNeighborsReference(const Signal& signal, int dimension, int delay,
                                            int theiler, int steps);

}  // namespace tesmar::reference
