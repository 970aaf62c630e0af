// The plain algorithm, step by step as written: bins are recomputed for every pair of every lag.

#include "reference/diagnostics/MutualInformationReference.h"

#include <cmath>
#include <stdexcept>

namespace tesmar::diagnostics {

// The range f .. e is binned into b equal-width bins, and the marginal histogram is built once.
// Then, for each lag 0 .. maxLag, a joint histogram of (value, value lag later) is built and the
// mutual information is summed in bits.
std::optional<AmiResult> ComputeAmiReference(const Signal& signal, const AmiSettings& s,
                                             Feedback& feedback, const OnStep<AmiStep>& onStep) {
  if (const std::string error = ValidateAmi(signal, s); !error.empty())
    throw std::invalid_argument(error);
  const int f = s.first;
  const int lags = s.maxLag + 1;
  feedback.Start(lags);
  // Ending the range lags samples before last keeps signal[i + lag] at or below last - 1; last
  // 1000 with maxLag 20 gives e = 979 and i + lag up to 999.
  const int e = s.last - lags;
  const int n = e - f + 1;
  const int b = AmiBinCount(n, s.detail);

  float min = signal[f], max = signal[f];
  for (int i = f; i <= e; ++i) {
    if (signal[i] < min) min = signal[i];
    if (signal[i] > max) max = signal[i];
  }
  // The width is formed in long double and then rounded to float.
  const float width = static_cast<float>((static_cast<long double>(max) - min) / b);
  const auto binOf = [&](float v) {
    const long double q = (static_cast<long double>(v) - min) / width;
    if (q < 0) return 0;  // below the first bin: the first
    const long double t = std::trunc(q);
    // The maximum lands at q = b exactly and is clamped into bin b - 1, as are lagged values above
    // the range.
    return t >= b ? b - 1 : static_cast<int>(t);
  };

  std::vector<long long> marginal(static_cast<std::size_t>(b), 0);
  // One marginal, over f .. e only, serves both axes of the joint table.
  for (int i = f; i <= e; ++i) ++marginal[binOf(signal[i])];
  std::vector<std::vector<long long>> joint(static_cast<std::size_t>(b),
                                            std::vector<long long>(static_cast<std::size_t>(b)));
  AmiResult result;
  result.bins = b;
  result.ami.assign(static_cast<std::size_t>(lags), 0.0);
  for (int lag = 0; lag < lags; ++lag) {
    // The joint table is reused, so it must be zeroed for each lag.
    for (auto& r : joint) std::fill(r.begin(), r.end(), 0);
    double& ami = result.ami[static_cast<std::size_t>(lag)];
    ami = 0;
    for (int i = f; i <= e; ++i) ++joint[binOf(signal[i])][binOf(signal[i + lag])];
    // Each nonzero cell adds p_ac log2(p_ac / (p_a p_c)), with p = count / n, written as counts.
    for (int a = 0; a < b; ++a)
      for (int c = 0; c < b; ++c)
        if (joint[a][c] != 0 && marginal[a] != 0 && marginal[c] != 0)
          ami += std::log(static_cast<double>(joint[a][c]) * n /
                          (static_cast<double>(marginal[a]) * static_cast<double>(marginal[c]))) /
                 std::log(2.0) * static_cast<double>(joint[a][c]) / n;
    // The lag's value is reported and progress advanced before cancellation is checked, so a
    // canceled run has still completed that lag.
    if (onStep) onStep({lag, ami});
    feedback.SetProgress(lag + 1);
    if (feedback.Canceled()) return std::nullopt;
  }
  // The first minimum is located only after every lag's value is filled in.
  result.firstMinimum = FirstAmiMinimum(result.ami);
  return result;
}

}  // namespace tesmar::diagnostics
