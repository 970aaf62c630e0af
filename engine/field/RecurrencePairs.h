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
#include "engine/field/RecurrenceKeys.h"
#include "engine/platform/LargePages.h"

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

// The pairs the fixed-rate selection kept for the pass that collects the recurrent ones, so that
// the pairs need not be formed again: for each row, the columns whose key may be at most `top`,
// increasing, with their keys in float (RecurrenceKeys.h). The rows of a symmetric plot leave out
// a vector with itself.
struct KeptPairs {
  double top = -1;  // none kept
  struct Part {     // one thread's
    std::vector<int, LargePageAllocator<int>> cols;
    std::vector<float, LargePageAllocator<float>> keys;
  };
  struct Slice {
    int part = 0;
    long long at = 0, count = 0;
  };
  std::vector<Part> parts;
  std::vector<Slice> rows;
  long long Kept() const;
};

// Calls band(first, rowCols) for consecutive bands of rows, rowCols[r] the increasing recurrent
// columns of row first + r, from the first row to the last. Returns false when cancelled
// (polled between bands). progress(rowsDone) follows the bands. With Auto, the pairs `kept` by
// the radius selection of this rule serve when they hold every recurrent pair.
bool ForEachRowBand(
    const PairRule& rule, PairMethod method,
    const std::function<void(long long, const std::vector<std::vector<int>>&)>& band,
    const std::function<bool(long long)>& goOn, const KeptPairs* kept = nullptr);

// Whether the pairs kept by the radius selection of this rule hold every recurrent pair (the
// limit lies within them).
bool KeptServes(const PairRule& rule, const KeptPairs* kept);

// The recurrent rows of a rule from the pairs kept for it (when KeptServes).
class KeptRows {
 public:
  KeptRows(const PairRule& rule, const KeptPairs& kept);
  // The recurrent columns of row i, increasing; the raw form writes them to `to` (with room for
  // the row's kept pairs and one more) and returns how many.
  void Row(long long i, std::vector<int>& out) const;
  long long Row(long long i, int* to) const;
  // Room for the recurrent pairs of all rows.
  long long Capacity() const;

 private:
  const PairRule& rule_;
  const KeptPairs& kept_;
  double limit_;
  FloatLimit float_;
};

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
// holds the k-th is sorted partially. -1 when there is no admissible pair. `kept`, when given,
// receives the pairs near and below the radius when the selection could keep them.
double RateRadius(const VectorSet& rows, const VectorSet& cols, bool symmetric, const Embedding& e,
                  long long theiler, double rate, KeptPairs* kept = nullptr);

}  // namespace tesmar::field
