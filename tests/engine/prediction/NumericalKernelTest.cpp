#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "RecordingFeedback.h"
#include "engine/prediction/NumericalKernel.h"

namespace tesmar::prediction {
namespace {

using tesmar::testing::RecordingFeedback;

double Distance(std::vector<double> x, std::vector<double> y, DistanceType type) {
  return NeighborDistance(x, y, type);
}

TEST(NumericalKernel, NoDistanceIsTheLargestFloat) {
  EXPECT_EQ(NoDistance, static_cast<double>(std::numeric_limits<float>::max()));
}

TEST(NumericalKernel, AllocationFailureGivesNothing) {
  const auto v = AllocVector(3);
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, Vector(3, 0.0));
  const auto m = AllocMatrix(2, 4);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->size(), 2u);
  EXPECT_EQ((*m)[1].size(), 4u);

  const std::size_t huge = std::numeric_limits<std::size_t>::max();
  EXPECT_FALSE(AllocVector(huge));
  // A matrix whose second row cannot be had: nothing returned.
  EXPECT_FALSE(AllocMatrix(2, huge));
  // What the callers then say.
  EXPECT_EQ(KernelNoMemory(),
            (Message{MessageKind::Error,
                     "Not enough memory. Please close all running programs and restart Tesmar.",
                     "Not enough memory."}));
}

TEST(DistanceType, SmallVectors) {
  const struct {
    std::vector<double> x, y;
    DistanceType type;
    double expected;
  } cases[] = {
      // d = (1, -2, 2)
      {{1, 2, 3}, {2, 0, 5}, DistanceType::Euclidean, 3},
      {{1, 2, 3}, {2, 0, 5}, DistanceType::Manhattan, 5},
      {{1, 2, 3}, {2, 0, 5}, DistanceType::MaxNorm, 2},
      // C = 8 / 9
      {{1, 2, 2}, {2, 1, 2}, DistanceType::Cosine, 1.0 / 18},
      {{1, 0}, {0, 1}, DistanceType::Cosine, 0.5},
      {{1, 0}, {-3, 0}, DistanceType::Cosine, 1},
      // R = sqrt(0.5 * 0.5)
      {{1, 2, 3}, {1, 3, 2}, DistanceType::Correlation, 0.25},
      // Uncorrelated: R = 0.
      {{1, 2, 3}, {1, 0, 1}, DistanceType::Correlation, 0.5},
      // y = 2x + 1: slopes 2 and 0.5, R = 1.
      {{1, 2, 3}, {3, 5, 7}, DistanceType::Correlation, 0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(Distance(c.x, c.y, c.type), c.expected) << static_cast<int>(c.type);
}

TEST(DistanceType, IdenticalAndOppositeVectors) {
  const std::vector<double> x = {1, 2, -2};
  const std::vector<double> minusX = {-1, -2, 2};
  for (int t = 0; t <= 4; ++t) EXPECT_EQ(Distance(x, x, static_cast<DistanceType>(t)), 0) << t;
  EXPECT_EQ(Distance(x, minusX, DistanceType::Cosine), 1);
  EXPECT_EQ(Distance(x, minusX, DistanceType::Correlation), 0);  // only the magnitude of r counts
}

TEST(DistanceType, DegenerateVectorsGiveNoDistance) {
  const struct {
    std::vector<double> x, y;
    DistanceType type;
  } cases[] = {
      {{0, 0, 0}, {1, 2, 3}, DistanceType::Cosine},
      {{1, 2, 3}, {0, 0, 0}, DistanceType::Cosine},
      {{}, {}, DistanceType::Cosine},
      // Rounding leaves 3 Sxx - Sx^2 slightly positive for (0.3, 0.3, 0.3): a constant vector
      // must be recognised as such, not by its denominator.
      {{0.3, 0.3, 0.3}, {1, 2, 4}, DistanceType::Correlation},
      {{1, 2, 4}, {0.3, 0.3, 0.3}, DistanceType::Correlation},
      {{5, 5}, {5, 5}, DistanceType::Correlation},
      {{1}, {2}, DistanceType::Correlation},               // one component is always constant
      {{1e300, 0}, {-1e300, 0}, DistanceType::Euclidean},  // overflows
      {{1e308, 1e308}, {-1e308, -1e308}, DistanceType::Manhattan},
      {{1, 2}, {3, 4}, static_cast<DistanceType>(5)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Distance(c.x, c.y, c.type), NoDistance) << static_cast<int>(c.type);
  // A constant vector is fine for the other distances.
  EXPECT_EQ(Distance({5, 5}, {5, 5}, DistanceType::Euclidean), 0);
}

TEST(KernelType, Weights) {
  const double e1 = std::exp(-1.0);
  const struct {
    KernelType type;
    double atOne, atTwo;
  } cases[] = {
      {KernelType::Epanechnikov, 0, -2.25},
      {KernelType::Gaussian, e1, std::exp(-4.0)},
      {KernelType::Bisquare, 0, 9},
      {KernelType::Tricube, 0, -343},
      {KernelType::Exponential, e1, std::exp(-2.0)},
      {KernelType::Inverse, 0.5, 0.2},
      {KernelType::Triangular, 0, -1},
      {KernelType::Uniform, 1, 1},
      {static_cast<KernelType>(8), 0, 0},
      {static_cast<KernelType>(-1), 0, 0},
  };
  for (const auto& c : cases) {
    const int t = static_cast<int>(c.type);
    EXPECT_DOUBLE_EQ(KernelWeight(2, 2, c.type), c.atOne) << t;
    EXPECT_DOUBLE_EQ(KernelWeight(4, 2, c.type), c.atTwo) << t;
    EXPECT_DOUBLE_EQ(KernelWeight(0, 2, c.type), c.type == KernelType::Epanechnikov ? 0.75
                                                 : t >= 0 && t <= 7                 ? 1
                                                                                    : 0)
        << t;
    // A zero bandwidth weighs 1 before the type is looked at, whatever the distance.
    EXPECT_EQ(KernelWeight(3, 0, c.type), 1) << t;
    EXPECT_EQ(KernelWeight(0, 0, c.type), 1) << t;
  }
}

TEST(RbfType, Values) {
  const struct {
    RbfType type;
    double at0, at1, at2;
  } cases[] = {
      {RbfType::Linear, 0, 1, 2},
      {RbfType::Cubic, 0, 1, 8},
      {RbfType::ThinPlateSpline, 0, 0, 4 * std::log(2.0)},
      {RbfType::Gaussian, 1, std::exp(-1.0), std::exp(-4.0)},
      {RbfType::Multiquadric, 1, std::sqrt(2.0), std::sqrt(5.0)},
      {static_cast<RbfType>(5), 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(RadialBasisValue(0, c.type), c.at0) << static_cast<int>(c.type);
    EXPECT_DOUBLE_EQ(RadialBasisValue(1, c.type), c.at1) << static_cast<int>(c.type);
    EXPECT_DOUBLE_EQ(RadialBasisValue(2, c.type), c.at2) << static_cast<int>(c.type);
  }
}

TEST(CholeskySolve, OneByOne) {
  RecordingFeedback feedback;
  Matrix a = {{4}};
  std::vector<double> x(1, 9);
  EXPECT_EQ(CholeskySolve(a, std::vector<double>{2}, x, feedback), SolveStatus::Solved);
  EXPECT_EQ(x[0], 0.5);
  EXPECT_TRUE(feedback.messages.empty());

  const Message failed{MessageKind::Error,
                       "Cholesky decomposition failed while trying to solve A x = b matrix "
                       "equation. Please report this error.",
                       "Internal Tesmar Error."};
  for (double pivot : {0.0, -4.0, std::nan("")}) {
    a = {{pivot}};
    x[0] = 9;
    EXPECT_EQ(CholeskySolve(a, std::vector<double>{2}, x, feedback), SolveStatus::Failed) << pivot;
    EXPECT_EQ(x[0], 0) << pivot;
  }
  EXPECT_EQ(feedback.messages, std::vector<Message>(3, failed));
}

TEST(CholeskySolve, ReadsTheUpperTriangleAndLeavesTheFactorBelow) {
  // A = L L^T with L = [[2, 0, 0], [1, 3, 0], [-1, 2, 1]]; every step is exact.
  RecordingFeedback feedback;
  Matrix a = {{4, 2, -2}, {99, 10, 5}, {99, 99, 6}};
  const std::vector<double> b = {2, 37, 26};  // A (1, 2, 3)
  std::vector<double> x(3);
  ASSERT_EQ(CholeskySolve(a, b, x, feedback), SolveStatus::Solved);
  EXPECT_EQ(x, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(b, (std::vector<double>{2, 37, 26}));
  EXPECT_EQ(a[1][0], 1);
  EXPECT_EQ(a[2][0], -1);
  EXPECT_EQ(a[2][1], 2);
}

TEST(CholeskySolve, FailedPivotShowsOneMessagePerSolve) {
  RecordingFeedback feedback;
  // The first pivot is fine, the second is 1 - 4 < 0.
  for (int solve = 0; solve < 2; ++solve) {
    Matrix a = {{1, 2}, {0, 1}};
    std::vector<double> x = {7, 7};
    EXPECT_EQ(CholeskySolve(a, std::vector<double>{1, 1}, x, feedback), SolveStatus::Failed);
    EXPECT_EQ(x, (std::vector<double>{0, 0}));
  }
  EXPECT_EQ(feedback.messages, std::vector<Message>(2, CholeskyFailed()));
}

TEST(WeightedLinearFit, SquaredWeightsHandComputed) {
  // q = 0.5, h = 2, Manhattan: v = 0.25, 0.25, 0.75; Triangular weights 0.75, 0.75, 0.25, whose
  // squares weigh the equations 9 : 9 : 1. The weighted normal equations
  // [[19, 11], [11, 13]] b = [14, 19] give b = (-3/14, 23/14) and the forecast 17/28.
  // (Unsquared weights would give 33/48.)
  RecordingFeedback feedback;
  const Matrix X = {{0}, {1}, {2}};
  const std::vector<double> y = {0, 1, 5};
  const auto fit = WeightedLinearFit(X, 1, 3, y, std::vector<double>{0.5}, 2,
                                     KernelType::Triangular, DistanceType::Manhattan, feedback);
  ASSERT_TRUE(fit);
  EXPECT_NEAR(*fit, 17.0 / 28, 1e-8);
}

TEST(WeightedLinearFit, UsesOnlyTheFirstPColumnsAndKRows) {
  // An exact plane y = 1 + 2 a - b; the third column and the fourth row must be ignored.
  RecordingFeedback feedback;
  const Matrix X = {{0, 0, 50}, {1, 0, -8}, {0, 1, 3}, {1, 1, 1e6}};
  const std::vector<double> y = {1, 3, 0, -1e6};
  const auto fit = WeightedLinearFit(X, 2, 3, y, std::vector<double>{2, 3}, 0,
                                     KernelType::Epanechnikov, DistanceType::Euclidean, feedback);
  ASSERT_TRUE(fit);
  EXPECT_NEAR(*fit, 2, 1e-8);
}

TEST(WeightedLinearFit, RidgeSolvesUnderdeterminedFits) {
  // One neighbour, two coefficients: without the ridge the system is singular.
  RecordingFeedback feedback;
  const auto fit =
      WeightedLinearFit(Matrix{{3}}, 1, 1, std::vector<double>{5}, std::vector<double>{3}, 1,
                        KernelType::Uniform, DistanceType::Euclidean, feedback);
  ASSERT_TRUE(fit);
  EXPECT_NEAR(*fit, 5, 1e-8);
}

TEST(WeightedLinearFit, AllZeroWeightsGiveZero) {
  // Both neighbours lie at v = 1, where Epanechnikov weighs 0: A = 1e-10 I, r = 0.
  RecordingFeedback feedback;
  const auto fit =
      WeightedLinearFit(Matrix{{1}, {-1}}, 1, 2, std::vector<double>{5, 7}, std::vector<double>{0},
                        1, KernelType::Epanechnikov, DistanceType::Euclidean, feedback);
  ASSERT_TRUE(fit);
  EXPECT_EQ(*fit, 0);
}

TEST(WeightedLinearFit, FailedSolveGivesZeroAndTheRunGoesOn) {
  // The squares of 1e200 overflow the normal equations: the solve fails instead of letting
  // infinity through, the box comes once per fit, and each fit gives 0.
  RecordingFeedback feedback;
  for (int point = 0; point < 2; ++point) {
    const auto fit = WeightedLinearFit(Matrix{{1e200}, {1}}, 1, 2, std::vector<double>{5, 7},
                                       std::vector<double>{1}, 0, KernelType::Uniform,
                                       DistanceType::Euclidean, feedback);
    ASSERT_TRUE(fit);
    EXPECT_EQ(*fit, 0);
    EXPECT_EQ(feedback.messages.size(), static_cast<std::size_t>(point + 1));
  }
  EXPECT_EQ(feedback.messages.back(), CholeskyFailed());
}

}  // namespace
}  // namespace tesmar::prediction
