#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/views/NiceAxis.h"

namespace tesmar {
namespace {

TEST(NiceAxisIncrement, FirstStepAboveTheQuotient) {
  const struct {
    float minimum, maximum;
    int divisions;
    float expected;
  } cases[] = {
      // clang-format off
      {0, 1, 10, 0.2f},      // float(0.1) is above the double 0.1
      {0, 0.1f, 10, 0.01f},  // ... while float(0.01) is below the double 0.01
      {0, 10, 10, 2},        // a quotient equal to a step takes the next one
      {0, 2, 10, 0.5f},
      {0, 1e9f, 10, 10000000},  // past the last step
      {0, 5e-5f, 10, 0},        // quotient just below 5e-6
      {0, 6e-5f, 10, 1e-5f},
      {-3, 4, 10, 1},
      {2.5f, 2.5f, 10, 0},  // equal ends
      {5, 1, 10, 0},        // reversed ends
      {0, 37.5f, 10, 5},
      {0, 1, 0, 0},  // no divisions
      // clang-format on
  };
  for (const auto& c : cases)
    EXPECT_EQ(NiceAxisIncrement(c.minimum, c.maximum, c.divisions), c.expected)
        << c.minimum << ".." << c.maximum << " / " << c.divisions;
  EXPECT_EQ(NiceAxisIncrement(0, std::numeric_limits<float>::quiet_NaN(), 10), 0);
  EXPECT_EQ(NiceAxisIncrement(0, std::numeric_limits<float>::infinity(), 10), 10000000);
}

}  // namespace
}  // namespace tesmar
