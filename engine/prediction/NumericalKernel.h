#pragma once
// The small numerical kernel shared by the nonparametric predictors and the noise reduction:
// vector and matrix storage, distances between embedded vectors, kernel weights, radial basis
// functions, a Cholesky solver and a kernel-weighted least-squares linear fit with intercept.
// Everything is double precision and stateless; a failed solve is reported through the
// Feedback of the run, which goes on.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/analysis/Feedback.h"

namespace tesmar::prediction {

// Marks a distance that could not be formed and an empty neighbour slot. It is the largest
// finite 32-bit float held as a double, and is compared by exact equality.
inline constexpr double NoDistance = 3.4028234663852886e38;

// Item indices of the "Distance" combo boxes.
enum class DistanceType : int {
  Euclidean = 0,    // "Euclidean"
  Manhattan = 1,    // "Manhattan (Block)"
  MaxNorm = 2,      // "Max Norm"
  Cosine = 3,       // "By Cosine"
  Correlation = 4,  // "By Correlation"
};

// Item indices of the "Kernel" combo boxes. Any other value weighs 0.
enum class KernelType : int {
  Epanechnikov = 0,
  Gaussian = 1,
  Bisquare = 2,
  Tricube = 3,
  Exponential = 4,
  Inverse = 5,
  Triangular = 6,
  Uniform = 7,
};

// Item indices of the "RBF" combo box.
enum class RbfType : int {
  Linear = 0,           // "Linear"
  Cubic = 1,            // "Cubic"
  ThinPlateSpline = 2,  // "Thin Plate Spline"
  Gaussian = 3,         // "Gaussian"
  Multiquadric = 4,     // "Multiquadric"
};

inline constexpr const char* kKernelNoMemoryText =
    "Not enough memory. Please close all running programs and restart Tesmar.";
inline constexpr const char* kKernelNoMemoryCaption = "Not enough memory.";
inline constexpr const char* kCholeskyFailedText =
    "Cholesky decomposition failed while trying to solve A x = b matrix equation. Please report "
    "this error.";
inline constexpr const char* kCholeskyFailedCaption = "Internal Tesmar Error.";

inline Message KernelNoMemory() {
  return {MessageKind::Error, kKernelNoMemoryText, kKernelNoMemoryCaption};
}
inline Message CholeskyFailed() {
  return {MessageKind::Error, kCholeskyFailedText, kCholeskyFailedCaption};
}

// Passes a fit's reports on and counts its errors: a failed solve reports once and gives 0.
class FitReports : public Feedback {
 public:
  explicit FitReports(Feedback& to) : to_(to) {}
  bool Canceled() const override { return to_.Canceled(); }
  void Report(const Message& m) override {
    if (m.kind == MessageKind::Error) ++errors;
    to_.Report(m);
  }
  int errors = 0;

 private:
  Feedback& to_;
};

// n doubles in one contiguous block, addressed 0..n-1.
using Vector = std::vector<double>;
// Rows, each a separately allocated block of doubles; m[i][j] is row i, column j. In a fit,
// row k belongs to the k-th neighbour. Storage is released when the object goes away.
using Matrix = std::vector<Vector>;

// n zeros, or std::nullopt when the storage cannot be had (the caller's KernelNoMemory).
std::optional<Vector> AllocVector(std::size_t n);
// rows x cols zeros, or std::nullopt when the storage cannot be had.
std::optional<Matrix> AllocMatrix(std::size_t rows, std::size_t cols);

// The distance between x and y (x.size() components each; y must have as many), with
// d_c = y_c - x_c and every sum taken over c = 0..m-1 in order:
//   Euclidean    sqrt(sum d_c^2)
//   Manhattan    sum |d_c|
//   MaxNorm      largest |d_c|, the running maximum starting at 0
//   Cosine       1 - (C + 1) * 0.5, C = Sxy / (sqrt(Sxx) * sqrt(Syy))
//   Correlation  1 - (R + 1) * 0.5, R = sqrt(B1 * B2), the two regression slopes
// NoDistance when the distance cannot be formed: Cosine of a vector with zero norm;
// Correlation when either vector is constant (always so for one component) or a denominator
// is not positive; any type whose result overflows or is not a number. An unknown type gives
// NoDistance as well.
double NeighborDistance(std::span<const double> x, std::span<const double> y, DistanceType type);

// The kernel weight of distance d at bandwidth h (v = d / h). When h is exactly 0 the weight is
// 1 whatever the type. The weights are not cut off at v = 1 (Epanechnikov, Tricube and
// Triangular turn negative beyond it); an unknown type weighs 0.
double KernelWeight(double d, double h, KernelType type);

// The radial basis function at the normalised distance r >= 0. An unknown type gives 0.
double RadialBasisValue(double r, RbfType type);

enum class SolveStatus { Solved, Failed, OutOfMemory };

// Solves a x = b for the n x n symmetric positive definite matrix a (n = b.size(); a needs at
// least n rows of n columns and x at least n values). Only the upper triangle and diagonal of a
// are read; the strict lower triangle receives the factor L. b is not changed.
// A pivot that is not a positive finite number, or a solution that is not finite, fails the
// solve: x becomes all zeros and CholeskyFailed is reported once. When the working storage
// cannot be had, x becomes all zeros.
SolveStatus CholeskySolve(Matrix& a, std::span<const double> b, std::span<double> x,
                          Feedback& feedback);

// Fits y ~ b0 + sum_j bj * X[k][j-1] over the rows k = 0..K-1 (the first p columns of each),
// each equation scaled by the kernel weight of its row's distance to q, with 1e-10 added to
// the whole diagonal of the normal equations, and returns b0 + sum_j bj * q[j-1].
// A failed solve gives 0 (after its report); the caller goes on with that value.
// std::nullopt only when working storage could not be had.
std::optional<double> WeightedLinearFit(const Matrix& X, std::size_t p, std::size_t K,
                                        std::span<const double> y, std::span<const double> q,
                                        double h, KernelType kernelType, DistanceType distanceType,
                                        Feedback& feedback);

}  // namespace tesmar::prediction
