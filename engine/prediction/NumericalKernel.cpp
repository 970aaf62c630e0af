/*
 * Computes the numerical pieces of the local fits: distances between delay vectors, kernel
 * weights, radial basis values, a Cholesky solver, and a weighted linear fit built from them.
 * AllocVector and AllocMatrix turn allocation failures into std::nullopt, so callers can report a
 * lack of memory instead of unwinding. WeightedLinearFit puts a leading 1 column before the
 * neighbours' coordinates and weights each neighbour by the kernel of its distance to the query.
 * It then forms the normal equations, solves them with CholeskySolve and evaluates the fitted
 * plane at the query. A failed solve gives zero coefficients and so the value 0; only a lack of
 * memory gives std::nullopt.
 */
#include "engine/prediction/NumericalKernel.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>
#include <stdexcept>

namespace tesmar::prediction {

namespace {

// True when every element equals the first. An empty span counts as constant, because the lambda
// never runs and front is never read.
bool IsConstant(std::span<const double> v) {
  return std::all_of(v.begin(), v.end(), [&](double c) { return c == v.front(); });
}

// Infinity and NaN never leave the kernel as a distance: the callers drop NoDistance.
double Formed(double distance) {
  return std::isfinite(distance) ? distance : NoDistance;
}

}  // namespace

std::optional<Vector> AllocVector(std::size_t n) {
  // Catches both std::bad_alloc and the std::length_error raised for a size beyond the vector's
  // maximum.
  try {
    return Vector(n);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return std::nullopt;
}

std::optional<Matrix> AllocMatrix(std::size_t rows, std::size_t cols) {
  try {
    Matrix m;
    m.reserve(rows);  // the row pointers first, then each row in order
    // A row that fails partway through discards the rows already built, so no partial matrix is
    // returned.
    for (std::size_t i = 0; i < rows; ++i) m.emplace_back(cols);
    return m;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return std::nullopt;
}

// Only the first x.size() entries of y are read, so y may be a longer window.
double NeighborDistance(std::span<const double> x, std::span<const double> y, DistanceType type) {
  assert(y.size() >= x.size());
  const std::size_t m = x.size();
  switch (type) {
    case DistanceType::Euclidean: {
      double sum = 0;
      for (std::size_t c = 0; c < m; ++c) {
        const double d = y[c] - x[c];
        sum += d * d;
      }
      return Formed(std::sqrt(sum));
    }
    case DistanceType::Manhattan: {
      double sum = 0;
      for (std::size_t c = 0; c < m; ++c) sum += std::fabs(y[c] - x[c]);
      return Formed(sum);
    }
    case DistanceType::MaxNorm: {
      double largest = 0;
      for (std::size_t c = 0; c < m; ++c) {
        const double d = std::fabs(y[c] - x[c]);
        if (d > largest) largest = d;
      }
      return Formed(largest);
    }
    case DistanceType::Cosine: {
      double sxx = 0, syy = 0, sxy = 0;
      for (std::size_t c = 0; c < m; ++c) {
        sxx += x[c] * x[c];
        syy += y[c] * y[c];
        sxy += x[c] * y[c];
      }
      const double norms = std::sqrt(sxx) * std::sqrt(syy);
      if (norms == 0) return NoDistance;  // a zero vector has no direction
      const double cosine = sxy / norms;
      // This maps the cosine from -1..1 onto a distance of 1..0. For example, cosine 1 gives 0,
      // orthogonal vectors (cosine 0) give 0.5, and cosine -1 gives 1.
      return Formed(1 - (cosine + 1) * 0.5);
    }
    case DistanceType::Correlation: {
      // A constant vector has no slope; rounding need not make its denominator exactly 0, so
      // it is recognised directly.
      const std::span<const double> yy = y.first(m);
      if (IsConstant(x) || IsConstant(yy)) return NoDistance;
      double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
      for (std::size_t c = 0; c < m; ++c) {
        sx += x[c];
        sy += y[c];
        sxx += x[c] * x[c];
        syy += y[c] * y[c];
        sxy += x[c] * y[c];
      }
      const double n = static_cast<double>(m);
      const double numerator = n * sxy - sx * sy;
      const double denominatorX = n * sxx - sx * sx;
      const double denominatorY = n * syy - sy * sy;
      // Both are positive for non-constant vectors; anything else is cancellation.
      if (!(denominatorX > 0) || !(denominatorY > 0)) return NoDistance;
      const double b1 = numerator / denominatorX;
      const double b2 = numerator / denominatorY;
      // b1 * b2 equals numerator squared over (denominatorX * denominatorY), the squared
      // correlation, so r is its magnitude and the distance lies in 0..0.5. For example, x =
      // (1,2,3) against y = (3,2,1) gives r = 1 and distance 0.
      const double r = std::sqrt(b1 * b2);
      return Formed(1 - (r + 1) * 0.5);
    }
  }
  return NoDistance;
}

double KernelWeight(double d, double h, KernelType type) {
  // A zero bandwidth makes every weight 1. WeightedLinearFit relies on the same rule when it skips
  // forming distances.
  if (h == 0) return 1;
  const double v = d / h;
  switch (type) {
    // With v = d / h, a neighbour at d = h gets weight 0 from Epanechnikov, Bisquare, Tricube and
    // Triangular, and exp(-1) from Gaussian.
    case KernelType::Epanechnikov:
      return 0.75 * (1 - v * v);
    case KernelType::Gaussian:
      return std::exp(-(v * v));
    case KernelType::Bisquare: {
      const double t = 1 - v * v;
      return t * t;
    }
    case KernelType::Tricube: {
      const double t = 1 - v * v * v;
      return t * t * t;
    }
    case KernelType::Exponential:
      // This uses v unsquared, so d = h gives exp(-1) and d = 2h gives exp(-2).
      return std::exp(-d / h);
    case KernelType::Inverse:
      return 1 / (v * v + 1);
    case KernelType::Triangular:
      return 1 - v;
    case KernelType::Uniform:
      return 1;
  }
  return 0;
}

double RadialBasisValue(double r, RbfType type) {
  switch (type) {
    case RbfType::Linear:
      return r;
    case RbfType::Cubic:
      return r * r * r;
    case RbfType::ThinPlateSpline:
      // r squared times log r tends to 0 as r goes to 0, so r = 0 returns that limit instead of
      // evaluating log(0).
      return r != 0 ? r * r * std::log(r) : 0;
    case RbfType::Gaussian:
      return std::exp(-(r * r));
    case RbfType::Multiquadric:
      return std::sqrt(r * r + 1);
  }
  return 0;
}

// Factors the symmetric matrix as L times L-transposed. The upper triangle and diagonal of a are
// read, L below the diagonal is written into a, and L's diagonal is kept in p. A non-positive or
// non-finite pivot zeroes x, reports CholeskyFailed and returns Failed. A lack of memory zeroes x
// without a report.
SolveStatus CholeskySolve(Matrix& a, std::span<const double> b, std::span<double> x,
                          Feedback& feedback) {
  const std::size_t n = b.size();
  assert(a.size() >= n && x.size() >= n);
  const auto zero = [&] { std::fill(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), 0.0); };
  const auto fail = [&] {
    zero();
    feedback.Report(CholeskyFailed());
    return SolveStatus::Failed;
  };

  std::optional<Vector> diagonal = AllocVector(n);
  if (!diagonal) {
    zero();
    return SolveStatus::OutOfMemory;
  }
  Vector& p = *diagonal;

  // The inner sums run over k downwards in the decomposition and the forward substitution and
  // upwards in the back substitution; that order is part of the result.
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      double sum = a[i][j];
      // k runs from i - 1 down to 0. The unsigned k-- > 0 test stops after 0 without wrapping, and
      // runs no step when i = 0.
      for (std::size_t k = i; k-- > 0;) sum = sum - a[i][k] * a[j][k];
      if (i == j) {
        if (!(sum > 0) || !std::isfinite(sum)) return fail();
        p[i] = std::sqrt(sum);
      } else {
        // Writing a[j][i] with j > i touches only the lower triangle. The upper entries a[i][j]
        // that later rows read stay intact.
        a[j][i] = sum / p[i];
      }
    }
  }
  // Forward substitution solves L w = b, storing w in x.
  for (std::size_t i = 0; i < n; ++i) {
    double sum = b[i];
    for (std::size_t k = i; k-- > 0;) sum = sum - a[i][k] * x[k];
    x[i] = sum / p[i];
  }
  // Back substitution solves L-transposed x = w. Row i of L-transposed is column i of L, hence
  // a[k][i].
  for (std::size_t i = n; i-- > 0;) {
    double sum = x[i];
    for (std::size_t k = i + 1; k < n; ++k) sum = sum - a[k][i] * x[k];
    x[i] = sum / p[i];
  }
  // An overflow in the substitutions must not pass as a solution.
  for (std::size_t i = 0; i < n; ++i)
    if (!std::isfinite(x[i])) return fail();
  return SolveStatus::Solved;
}

std::optional<double> WeightedLinearFit(const Matrix& X, std::size_t p, std::size_t K,
                                        std::span<const double> y, std::span<const double> q,
                                        double h, KernelType kernelType, DistanceType distanceType,
                                        Feedback& feedback) {
  assert(X.size() >= K && y.size() >= K && q.size() >= p);
  // One intercept column plus p coordinates. For example, p = 3 gives 4 columns and z = (1, q0,
  // q1, q2).
  const std::size_t cols = p + 1;

  std::optional<Vector> w = AllocVector(K);
  if (!w) return std::nullopt;
  std::optional<Matrix> S = AllocMatrix(K, cols);
  if (!S) return std::nullopt;
  for (std::size_t k = 0; k < K; ++k) {
    (*S)[k][0] = 1;
    for (std::size_t j = 1; j < cols; ++j) (*S)[k][j] = X[k][j - 1];
  }
  std::optional<Vector> z = AllocVector(cols);
  if (!z) return std::nullopt;
  (*z)[0] = 1;
  for (std::size_t j = 1; j < cols; ++j) (*z)[j] = q[j - 1];
  std::optional<Vector> beta = AllocVector(cols);
  if (!beta) return std::nullopt;

  // With the Uniform kernel or a zero bandwidth every weight is 1 whatever the distance, so the
  // distances are not worth forming.
  const bool allOnes = kernelType == KernelType::Uniform || h == 0;
  for (std::size_t k = 0; k < K; ++k) {
    (*w)[k] = allOnes ? 1.0
                      : KernelWeight(NeighborDistance(std::span<const double>(X[k].data(), p),
                                                      q.first(p), distanceType),
                                     h, kernelType);
  }

  std::optional<Matrix> A = AllocMatrix(cols, cols);
  if (!A) return std::nullopt;
  std::optional<Vector> r = AllocVector(cols);
  if (!r) return std::nullopt;
  const Vector& wk = *w;
  const Matrix& s = *S;
  // Only the upper triangle and diagonal are read by the solver; the strict lower triangle
  // would be overwritten by the factor.
  for (std::size_t i = 0; i < cols; ++i) {
    for (std::size_t j = i; j < cols; ++j) {
      double sum = 0;
      // The squared weights make these the normal equations of rows scaled by w, minimising the
      // sum over k of w_k squared times (s_k · beta - y_k) squared.
      for (std::size_t k = 0; k < K; ++k) sum += wk[k] * wk[k] * s[k][i] * s[k][j];
      (*A)[i][j] = sum;
    }
    (*A)[i][i] += 1e-10;  // keeps A positive definite for K < p + 1 or dependent columns
    double sum = 0;
    for (std::size_t k = 0; k < K; ++k) sum += wk[k] * wk[k] * s[k][i] * y[k];
    (*r)[i] = sum;
  }

  // A Failed solve has left beta all zero, so the fit returns 0 rather than std::nullopt.
  if (CholeskySolve(*A, *r, *beta, feedback) == SolveStatus::OutOfMemory) return std::nullopt;
  double result = 0;
  // The intercept plus the fitted slopes applied to the query, i.e. the fitted value at q.
  for (std::size_t i = 0; i < cols; ++i) result += (*beta)[i] * (*z)[i];
  return result;
}

}  // namespace tesmar::prediction
