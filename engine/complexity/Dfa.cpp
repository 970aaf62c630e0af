/*
 * Computes detrended fluctuation analysis. DfaBoxSizes spreads the box sizes evenly on a log
 * scale, and DfaProfile forms the running sum of the deviations from the mean. For each box size,
 * Fluctuation detrends every box by projecting out an orthonormal polynomial basis. Run computes
 * the sizes' fluctuations in parallel, one size per iteration, then fits ln F against ln s
 * serially. Run relies on what Validate checks: at least two distinct sizes, none longer than the
 * series.
 */
#include "engine/complexity/Dfa.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "engine/complexity/Complexity.h"
#include "engine/platform/ThreadPolicy.h"

namespace tesmar::complexity {

namespace {

// An orthonormal basis of the polynomials of order 0..Q on t = 1..s (Gram-Schmidt, each vector
// orthogonalised twice, on a centred and scaled t so that the powers are not nearly parallel).
// Taking away the projections on it is the least-squares fit.
std::vector<std::vector<double>> PolynomialBasis(int order, int s) {
  std::vector<std::vector<double>> basis;
  // Centring and dividing by s keeps |t'| below 1/2; for s = 4, t = 1..4 maps to -0.375..0.375, so
  // higher powers stay small instead of growing like s^q.
  const double centre = (s + 1.0) / 2;
  for (int q = 0; q <= order; ++q) {
    std::vector<double> v(static_cast<std::size_t>(s));
    for (std::int64_t t = 1; t <= s; ++t) v[t - 1] = std::pow((t - centre) / s, q);
    // A second pass removes the components that rounding left in the first, keeping the basis
    // orthogonal to machine precision.
    for (int pass = 0; pass < 2; ++pass) {
      for (const auto& b : basis) {
        double dot = 0;
        for (int k = 0; k < s; ++k) dot += v[k] * b[k];
        for (int k = 0; k < s; ++k) v[k] -= dot * b[k];
      }
    }
    // The norm is nonzero when s exceeds the order, because s distinct points cannot make a
    // polynomial of lower degree vanish; Clamp keeps s >= Q + 2.
    double norm = 0;
    for (double e : v) norm += e * e;
    norm = std::sqrt(norm);
    for (double& e : v) e /= norm;
    basis.push_back(std::move(v));
  }
  return basis;
}

// Boxes run from Y_1 in steps of s, and the last n mod s values are left out; for n = 10 and s =
// 4, the boxes are Y_1..Y_4 and Y_5..Y_8, and Y_9 and Y_10 are unused.
double Fluctuation(const std::vector<double>& profile, int n, int order, int s) {
  const auto basis = PolynomialBasis(order, s);
  const int boxes = n / s;
  std::vector<double> residual(static_cast<std::size_t>(s));
  double sum = 0;
  for (int b = 0; b < boxes; ++b) {
    // The + 1 skips Y_0, which the profile does not use.
    const double* y = profile.data() + 1 + static_cast<std::size_t>(b) * s;
    std::copy(y, y + s, residual.begin());
    // Because the basis is orthonormal, taking away each projection in turn leaves the
    // least-squares residual of the order-Q fit.
    for (const auto& p : basis) {
      double dot = 0;
      for (int k = 0; k < s; ++k) dot += residual[k] * p[k];
      for (int k = 0; k < s; ++k) residual[k] -= dot * p[k];
    }
    for (double r : residual) sum += r * r;
  }
  // The mean square is taken over the points of the full boxes only, boxes * s of them.
  return std::sqrt(sum / (static_cast<double>(boxes) * s));
}

}  // namespace

// For A = 4, B = 16 and K = 3, the sizes are exp(ln 4) = 4, exp((ln 4 + ln 16) / 2) = 8 and 16;
// adding 0.5 before the floor turns a 15.9999 into 16. On a narrow range neighbouring j round to
// the same size, and only its first occurrence is kept, so the list stays ascending. K >= 2 keeps
// K - 1 nonzero.
std::vector<int> DfaBoxSizes(int minBox, int maxBox, int boxes) {
  std::vector<int> sizes;
  const double a = std::log(minBox), b = std::log(maxBox);
  for (int j = 0; j < boxes; ++j) {
    const int s = static_cast<int>(std::floor(std::exp(a + j * (b - a) / (boxes - 1)) + 0.5));
    if (std::find(sizes.begin(), sizes.end(), s) == sizes.end()) sizes.push_back(s);
  }
  return sizes;
}

std::vector<double> DfaProfile(const Signal& signal) {
  const int n = signal.count();
  const float* x = signal.values();
  double mean = 0;
  for (std::int64_t i = 1; i <= n; ++i) mean += x[i];
  mean /= n;
  std::vector<double> y(static_cast<std::size_t>(n) + 1, 0.0);
  // The sum is kept in double, and y[0] = 0 starts it.
  for (std::int64_t i = 1; i <= n; ++i) y[i] = y[i - 1] + (x[i] - mean);
  return y;
}

DfaSettings DfaAnalysis::Defaults(const Signal& signal) {
  DfaSettings s;
  // For N = 100 the largest box is 25; order, minBox and boxes keep the DfaSettings defaults.
  s.maxBox = signal.count() / 4;
  return s;
}

DfaSettings DfaAnalysis::Clamp(Settings s, const Signal& signal) {
  s.order = kOrder.Clamp(s.order);
  // The lower end Q + 2 leaves at least one degree of freedom after fitting Q + 1 coefficients.
  // The max keeps the range non-empty when the series is shorter than Q + 2. Clamp does not order
  // minBox and maxBox; Validate refuses a reversed pair.
  const IntRange box{s.order + 2, std::max(s.order + 2, signal.count())};
  s.minBox = box.Clamp(s.minBox);
  s.maxBox = box.Clamp(s.maxBox);
  s.boxes = kBoxes.Clamp(s.boxes);
  return s;
}

std::optional<Message> DfaAnalysis::Validate(const Signal& signal, const Settings& s) {
  if (s.maxBox > signal.count())
    return Refusal("The series is too short for a box of " + std::to_string(s.maxBox) + " points.");
  if (s.maxBox < s.minBox)
    return Refusal("The largest box size must not be smaller than the smallest.");
  if (DfaBoxSizes(s.minBox, s.maxBox, s.boxes).size() < 2)
    return Refusal("The range of box sizes " + std::to_string(s.minBox) + " to " +
                   std::to_string(s.maxBox) +
                   " holds fewer than two box sizes, so no slope can be fitted. Choose a wider "
                   "range.");
  return RefuseConstant(signal, "fluctuation function");
}

Outcome<DfaResult> DfaAnalysis::Run(const Signal& signal, const Settings& s, Feedback& feedback,
                                    const OnStep<Step>&) {
  return GuardedRun<DfaAnalysis>(signal, s, [&]() -> Outcome<Result> {
    Result r;
    r.sizes = DfaBoxSizes(s.minBox, s.maxBox, s.boxes);
    const int count = static_cast<int>(r.sizes.size());
    const auto profile = DfaProfile(signal);
    // An overflow anywhere in the running sum stays infinite or NaN in every later term, so
    // checking the last term covers the whole profile.
    RequireFinite(profile[signal.count()], "The profile of the series");
    r.fluctuation.assign(r.sizes.size(), 0.0);
    feedback.Start(count);
    // Only thread 0 polls Canceled and reports progress; once stop is set, the other threads skip
    // their remaining iterations.
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
#pragma omp parallel for schedule( \
    dynamic, 1) if (WorthThreads(4.0 * signal.count() * (s.order + 1) * count))
    for (int k = 0; k < count; ++k) {
      if (stop.load(std::memory_order_relaxed)) continue;
      r.fluctuation[k] = Fluctuation(profile, signal.count(), s.order, r.sizes[k]);
      ++done;
      if (omp_get_thread_num() == 0) {
        if (feedback.Canceled()) stop = true;
        // Taking the max keeps the shown progress from ever going below what feedback already
        // holds.
        feedback.SetProgress(std::max(feedback.done(), static_cast<double>(done.load())));
      }
    }
    // A canceled run leaves some fluctuations unset, so no result is returned.
    if (stop) return Outcome<Result>::Canceled();
    feedback.SetProgress(count);
    std::vector<double> lx, ly;
    for (int k = 0; k < count; ++k) {
      // Throws FloatRangeError out of the lambda, which GuardedRun turns into its error box.
      RequireFinite(r.fluctuation[k], "The fluctuation of a box size");
      // F(s) can be exactly 0: x_i = i has a quadratic profile, which Q >= 2 can remove entirely,
      // and the logarithm would then be -infinity.
      if (!(r.fluctuation[k] > 0))
        return Outcome<Result>::Failed(
            Refusal("The fluctuation at box size " + std::to_string(r.sizes[k]) +
                    " is 0 (the polynomial fits the profile exactly), so its logarithm and "
                    "alpha are undefined."));
      lx.push_back(std::log(r.sizes[k]));
      ly.push_back(std::log(r.fluctuation[k]));
    }
    r.alpha = Slope(lx, ly);
    double mx = 0, my = 0;
    for (int k = 0; k < count; ++k) mx += lx[k], my += ly[k];
    // Computes intercept = mean(ln F) - alpha * mean(ln s), written with sums divided once by
    // count.
    r.intercept = (my - r.alpha * mx) / count;
    return Outcome<Result>::Done(std::move(r));
  });
}

// Sizes are written as integers, and F goes through Number, which turns an undefined value into
// -1.
std::string DfaAnalysis::ResultFile(const Settings&, const Result& r) {
  std::vector<std::string> rows;
  for (std::size_t k = 0; k < r.sizes.size(); ++k)
    rows.push_back(std::to_string(r.sizes[k]) + "," + Number(r.fluctuation[k]));
  return CsvText("s,F", rows);
}

}  // namespace tesmar::complexity
