#pragma once
// The recurrent pairs of one window, row by row: which columns j of row i are recurrent, for
// auto, cross and joint recurrence, with the distances of delay vectors formed in double
// precision (components in order; the Euclidean sum in the order of the components, then its
// root). Two ways give the same pairs: every pair of a row (dense plots, and the minimum norm,
// which no box can bound), or a box grid over the first three delay coordinates that visits only
// the pairs in neighbouring boxes (sparse plots of the Euclidean and maximum norms).

#include <functional>
#include <vector>

#include "engine/analysis/Embedding.h"
#include "engine/field/Recurrence.h"
#include "engine/field/RecurrenceBits.h"
#include "engine/field/RecurrenceKeys.h"

namespace tesmar::field {

// The delay vectors of one window: vector i has the components x[i + c * delay].
struct VectorSet {
  const float* x = nullptr;  // the sample where vector 0 starts
  long long n = 0;
};

struct PairRule {
  VectorSet rows, cols;  // auto and joint: cols is the second series for joint, else rows
  Embedding embedding;
  RecurrenceKind kind = RecurrenceKind::Auto;
  double radius = 0, otherRadius = 0;  // joint: rows' series and the second series
  long long theiler = 1;
  // Auto and joint matrices are symmetric: only columns j >= i + theiler come.
  bool Symmetric() const { return kind != RecurrenceKind::Cross; }
  long long Rows() const { return rows.n; }
  long long Cols() const { return kind == RecurrenceKind::Cross ? cols.n : rows.n; }
};

enum class PairMethod { Auto, AllPairs, Grid };

// Calls band(first, rowCols) for consecutive bands of rows, rowCols[r] the increasing recurrent
// columns of row first + r, from the first row to the last. Returns false when cancelled
// (polled between bands). progress(rowsDone) follows the bands. With Auto, the bits the radius
// selection of this rule formed serve when they hold its recurrent pairs (BitsServe).
bool ForEachRowBand(
    const PairRule& rule, PairMethod method,
    const std::function<void(long long, const std::vector<std::vector<int>>&)>& band,
    const std::function<bool(long long)>& goOn, const RecurrenceBits* bits = nullptr);

// Whether the bits the radius selection formed are the recurrent pairs of this rule: formed, and
// cut at its radius (not for joint recurrence, whose pairs must be within both radii).
bool BitsServe(const PairRule& rule, const RecurrenceBits* bits);

// Pairs are compared by a key that orders them as their distances do: the distance, or for the
// Euclidean norm the sum of squares before the root. KeyLimit gives the largest key whose
// distance is at most the radius (so key <= KeyLimit(r) exactly when distance <= r);
// DistanceOfKey turns a key back into its distance.
double KeyLimit(double radius, Norm norm);
double DistanceOfKey(double key, Norm norm);

// Whether the grid is the faster way for this rule (Auto picks by it).
bool GridPays(const PairRule& rule);

// The k-th smallest distance among the admissible ordered pairs of the vectors (symmetric: one
// series; else rows against cols), k = the nearest integer to rate * their number, at least 1.
// Found by selection: the pairs are counted in the bins of a coarse histogram and the bin that
// holds the k-th is sorted partially. -1 when there is no admissible pair. `bits`, when given,
// receives the recurrent pairs at that radius when the selection could form them in its pass
// (not for a symmetric plot with a Theiler window of 0); else it is left unformed.
double RateRadius(const VectorSet& rows, const VectorSet& cols, bool symmetric, const Embedding& e,
                  long long theiler, double rate, RecurrenceBits* bits = nullptr);

}  // namespace tesmar::field
