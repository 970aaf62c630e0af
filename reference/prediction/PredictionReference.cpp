/*
 * Supplies a candidate search that forms each distance directly with CandidateDistance and hands
 * every accepted candidate to InsertNeighbor. Prediction and noise reduction are then run with it
 * through a RunOptions whose factory builds one such search.
 */
#include "reference/prediction/PredictionReference.h"

namespace tesmar::prediction {

namespace {

class Plain : public CandidateSearch {
 public:
  // Scan only stores the series pointer, tau, query and distance type and ignores its two unnamed
  // ints, so nothing is computed ahead. The span is a view, so the query's storage must outlive
  // the Distance calls that follow.
  void Scan(const double* x, int, int, int tau, std::span<const double> q,
            DistanceType type) override {
    x_ = x, tau_ = tau, q_ = q, type_ = type;
  }
  double Distance(int i) const override { return CandidateDistance(x_, i, tau_, q_, type_); }
  // Offer walks from to to inclusive, with no candidate when from > to. Whether and where each
  // accepted distance enters the table is left to InsertNeighbor with K, tau and singleOrbit.
  void Offer(std::span<NeighborSlot> table, int K, int from, int to, Acceptance accept, int tau,
             bool singleOrbit) override {
    for (int i = from; i <= to; ++i) {
      const double d = Distance(i);
      if (accept.Accepts(d)) InsertNeighbor(table, K, d, i, tau, singleOrbit);
    }
  }

 private:
  const double* x_ = nullptr;
  int tau_ = 1;
  std::span<const double> q_;
  DistanceType type_ = DistanceType::Euclidean;
};

// The factory ignores its argument and makes a new Plain on each call, so no two searches share
// scan state.
const RunOptions kPlain{1, [](int) { return PlainSearchReference(); }};

}  // namespace

std::unique_ptr<CandidateSearch> PlainSearchReference() {
  return std::make_unique<Plain>();
}

Outcome<PredictionResult> PredictionRunReference(const Signal& signal,
                                                 const PredictionSettings& settings,
                                                 Feedback& feedback,
                                                 const OnStep<PredictionStep>& onStep) {
  return PredictionRun(signal, settings, feedback, onStep, kPlain);
}

Outcome<NoiseReductionResult> NoiseReductionRunReference(const Signal& signal,
                                                         const NoiseReductionSettings& settings,
                                                         Feedback& feedback,
                                                         const OnStep<NoiseReductionStep>& onStep) {
  return NoiseReductionRun(signal, settings, feedback, onStep, kPlain);
}

}  // namespace tesmar::prediction
