/*
 * Computes one RQA epoch by brute force. It validates the epoch, then, unless rescaling is
 * absolute, finds the sum and largest of the upper-triangle distances for the rescaling factor.
 * For each recurrent pair above the diagonal it walks the diagonal and the row through it both
 * ways, then hands the tally to FinishEpoch.
 */
#include "reference/rqa/RqaReference.h"

#include <stdexcept>

#include "engine/plot/VectorDistance.h"
#include "engine/rqa/RqaShared.h"

namespace tesmar::rqa {

using namespace detail;

std::optional<RqaEpochResult> ComputeRqaEpochReference(const Signal& signal, const RqaSettings& s,
                                                       int epoch, Feedback& feedback) {
  // Bad settings raise invalid_argument with ValidateEpoch's text; nullopt is kept for
  // cancellation.
  if (const std::string error = ValidateEpoch(s, signal.count(), epoch); !error.empty())
    throw std::invalid_argument(error);
  // The bounds are inclusive: firstStart 0, firstEnd 99, shift 50 and epoch 2 give first 100, last
  // 199, length 100 and 4950 pairs.
  const int first = s.firstStart + epoch * s.shift;
  const int last = s.firstEnd + epoch * s.shift;
  const int length = last - first + 1;
  const double pairs = length * (length - 1.0) * 0.5;
  const float* x = signal.values();
  const Embedding& e = s.embedding;
  const auto distance = [&](int i, int j) {
    return VectorDistance(x, i, j, NormCode(e.norm), e.dimension, e.delay);
  };

  // 1. The rescaling factor.
  RescaleFactor factor;
  if (s.rescaling != Rescaling::Absolute) {
    double sum = 0;
    // The maximum is seeded from a real pair rather than zero. Each distance is rounded to float
    // before it is summed in double or compared.
    float maximum = static_cast<float>(distance(first, first + 1));
    for (int i = first; i < last; ++i) {
      double row = 0;
      for (int j = i + 1; j <= last; ++j) {
        const float d = static_cast<float>(distance(i, j));
        row += d;
        if (d > maximum) maximum = d;
      }
      sum += row;
    }
    // Under Absolute rescaling no distance is looked at here and factor keeps its default value.
    factor = MakeRescaleFactor(s.rescaling, sum, maximum, pairs);
  }
  const float c = factor.c;
  const float radius = s.radius;
  // Line walks test neighbours through WalkRecurrent on the raw distance, c and radius.
  const auto walkRecurrent = [&](int i, int j) { return WalkRecurrent(distance(i, j), c, radius); };

  // 4. The main pass over the upper triangle.
  feedback.Start(length - 1);
  EpochTally tally(length);
  for (int i = first; i < last; ++i) {
    double row = 0;
    for (int j = i + 1; j <= last; ++j) {
      const float d = RescaledDistance(distance(i, j), c);
      row += d;
      // A pair beyond the radius still adds to the distance sum but to no count.
      if (d > radius) continue;
      ++tally.recurrent;
      // density is indexed by offset: pairs just above the diagonal (j = i + 1) land in slot 0.
      ++tally.density[static_cast<std::size_t>(j - i - 1)];

      // n is the length of the diagonal line through (i, j), walked down-left to first and
      // up-right to last. A line of length n is met once from each of its n points, so diagonal[n]
      // and onDiagonals grow n times for it.
      int n = 1;
      for (int a = i - 1, b = j - 1; a >= first && walkRecurrent(a, b); --a, --b) ++n;
      for (int a = i + 1, b = j + 1; b <= last && walkRecurrent(a, b); ++a, ++b) ++n;
      if (n >= s.minLine) {
        ++tally.onDiagonals;
        ++tally.diagonal[static_cast<std::size_t>(n)];
      }

      // The vertical walk stays in row i between column i + 1 and last, so it never crosses the
      // main diagonal.
      n = 1;
      for (int b = j - 1; b > i && walkRecurrent(i, b); --b) ++n;
      for (int b = j + 1; b <= last && walkRecurrent(i, b); ++b) ++n;
      if (n >= s.minLine) {
        ++tally.onVerticals;
        ++tally.vertical[static_cast<std::size_t>(n)];
      }
    }
    tally.distanceSum += row;
    // Progress counts finished rows; on cancel the partial tally is dropped and nullopt returned.
    feedback.SetProgress(i - first + 1);
    if (feedback.Canceled()) return std::nullopt;
  }
  return FinishEpoch(signal, s, first, last, tally, factor.unscaled);
}

}  // namespace tesmar::rqa
